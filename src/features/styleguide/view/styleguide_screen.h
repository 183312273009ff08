#pragma once

#include "l10n/app_locale.h"
#include "ui/tarlex_palette.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace tarlex {
class AppLocalizations;
class LocalizationScope;
} // namespace tarlex

namespace tarlex::styleguide {

enum class StyleguideSection { colors, type, spacing, buttons, forms, feedback, data, pos };

QString styleguideSectionLabel(const AppLocalizations& texts, StyleguideSection section);

// The kit in one place: palette, type scale, tokens and every shared control in its main
// states. Two switches at its top redraw the whole screen in any surface and language;
// nothing outside the screen changes. All samples are fixed values and every action is
// inert or only closes what it opened.
class StyleguideScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StyleguideScreen)

public:
    explicit StyleguideScreen(QWidget* parent = nullptr);

    StyleguideSection section() const { return m_section; }
    void showSection(StyleguideSection section);
    void setAppearance(ui::TarlexSurface surface);
    void setLanguage(const AppLocale& locale);
    ui::TarlexSurface surface() const;
    AppLocale language() const;
    QWidget* sectionWidget() const { return m_sectionWidget; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* buildControls(QWidget& parent);

    StyleguideSection m_section = StyleguideSection::colors;
    std::optional<ui::TarlexSurface> m_appearance;
    std::optional<AppLocale> m_language;
    LocalizationScope* m_scope = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_sectionWidget = nullptr;
};

} // namespace tarlex::styleguide
