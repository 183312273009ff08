#pragma once

// The language screen at "/settings/language": the five languages of the user interface,
// each in its own name and writing direction, the current one checked. The choice is this
// device's preference; the whole interface follows it at once.

#include "l10n/app_locale.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::settings_hub {

// One language: its own name, the name in the interface language below it when the two
// differ, and a check mark when it is the current one. Named "language-row-<code>".
class LanguageRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageRow)

public:
    static constexpr int kMinHeight = 72;

    LanguageRow(
        const AppLocale& locale, const QString& label, bool selected, std::function<void()> onTap, QWidget* parent);

    bool selected() const { return m_selected; }
    QLabel* nativeLabel() const { return m_native; }
    // None when the label equals the own name.
    QLabel* label() const { return m_label; }
    QLabel* check() const { return m_check; }
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_selected;
    std::function<void()> m_onTap;
    QLabel* m_native = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_check = nullptr;
};

class LanguageScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageScreen)

public:
    explicit LanguageScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~LanguageScreen() override;

    void choose(const QString& languageCode);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    // The language and direction the page was built in.
    QString m_builtLanguage;
    Qt::LayoutDirection m_builtDirection = Qt::LeftToRight;
};

} // namespace tarlex::settings_hub
