#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::shell {

enum class ThemeModeChoice { system, light, dark };

QString themeModeLabel(const AppLocalizations& texts, ThemeModeChoice mode);

// The theme modes offered, in order, each with its icon; the settings screen offers the same.
struct ThemeModeOption {
    ThemeModeChoice mode;
    char32_t icon;
};
const std::array<ThemeModeOption, 3>& themeModeOptions();

// The language tags offered, in order: Arabic, Central Kurdish, Northern Kurdish, English,
// German; the settings' language screen offers the same.
const std::array<const char*, 5>& languageChoiceTags();

// A row of a choice sheet: label, optional leading icon, the check when selected; its fill
// follows the selection over 200 ms.
class ChoiceRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceRow)

public:
    ChoiceRow(const QString& label, bool selected, std::function<void()> onTap, char32_t icon = 0,
        Qt::LayoutDirection labelDirection = Qt::LayoutDirectionAuto, QWidget* parent = nullptr);
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_selected;
    std::function<void()> m_onTap;
};

// The five languages, Arabic first, each named in its own language and script direction; a
// choice hands the language tag to `choose` and closes the sheet.
void showLanguageSheet(QWidget* context, const QString& currentTag, std::function<void(const QString& tag)> choose);

// System, light and dark; a choice hands the mode to `choose` and closes the sheet.
void showThemeSheet(QWidget* context, ThemeModeChoice current, std::function<void(ThemeModeChoice)> choose);

} // namespace tarlex::shell
