#pragma once

// Shows the router's stack: the top page of the root navigator fills the view; shell pages
// are shown inside one shell frame (the top shell page in its content area). A page's
// screen is built once per page key and kept while the page stays on the stack, so popping
// back returns to the same widget with its state.
//
// When the window's language changes (Qt's LanguageChange, sent to every widget of the window),
// the screens are built again in the new language where they stand; pages below the top are
// built again when they come back on top. A screen that holds what the user typed and not yet
// saved re-texts itself in place instead and says so with a property named
// `kKeptOnLanguageChange` (a Q_PROPERTY whose getter answers at the moment of the switch).
//
// A cover page (the lock over the page in use) hides the page beneath with the sheets and
// dialogs it opened, and holds the page's refreshes; when the router takes the cover off, the
// same page shows again with them, the keys where they were. When the covered page leaves the
// stack instead, what it opened is dismissed and the shell frame around it goes with it.

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QEvent;
class QStackedLayout;

namespace tarlex::app_state {

// The property of a screen that follows a language change by itself, keeping the user's input.
inline constexpr char kKeptOnLanguageChange[] = "keptOnLanguageChange";

class RouterView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouterView)

public:
    RouterView(
        Router& router, const ScreenRegistry& screens, state::ProviderContainer& container, QWidget* parent = nullptr);
    ~RouterView() override;

    // The widget of the page on top (inside the shell frame for a shell page).
    QWidget* currentScreen() const;
    ShellFrame* shellFrame() const { return m_shell; }
    // The names (ui::declareUnsavedInput) of the unsaved input on the covered page, or without a cover
    // on the page on top, and in what that page opened, each once.
    std::vector<QString> unsavedInput() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void sync();
    void rebuildForLanguage();
    // Gives `page` the keys once it shows again after the shell's own rebuild, unless they are
    // on it already; `turns` bounds the wait.
    void keysBackAfterShell(QPointer<QWidget> page, const QString& name, int turns);
    QWidget* screenFor(const RouterPage& page, QWidget& parent);
    // The page shown in place of the one that had the keys takes them: the control it chose,
    // else its first control.
    void giveKeysTo(QWidget& screen);
    // The page shown until now goes under the cover: hidden with its overlays, its refreshes
    // held, the keys noted.
    void coverPage(QWidget& page, const QWidget* keys);
    // The covered page shows again with its overlays and the keys where they were.
    void uncoverPage(QWidget& page);
    // The covered page left the stack: its overlays are dismissed, and the shell frame that
    // lay under the cover with it goes.
    void dropCoveredPage();

    struct Covered {
        uint64_t key = 0;
        QPointer<QWidget> screen;
        // The widget marked covered: the shell frame around a shell page, else the page.
        QPointer<QWidget> held;
        // Oldest first, as they were raised.
        std::vector<QPointer<QWidget>> overlays;
        QPointer<QWidget> keys;
        // The page or sheet that holds the keys, and the names that find them again there.
        QPointer<QWidget> keysRoot;
        QStringList keysNames;
    };

    Router& m_router;
    const ScreenRegistry& m_screens;
    state::ProviderContainer& m_container;
    QStackedLayout* m_layout = nullptr;
    QPointer<ShellFrame> m_shell;
    std::map<uint64_t, QPointer<QWidget>> m_built;
    QPointer<QWidget> m_current;
    // The name of the page's control that had the keys at the last language switch.
    QString m_keysName;
    uint64_t m_currentKey = 0;
    std::optional<Covered> m_covered;
    QMetaObject::Connection m_focusGuard;
};

} // namespace tarlex::app_state
