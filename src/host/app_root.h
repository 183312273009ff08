#pragma once

// The root of the screen tree inside the main window: the state container with the
// providers it keeps alive (bootstrap, app services, session guard), the router with its
// redirect and its view, the auto-lock, and the language and theme of the saved preferences.

#include "core/state/provider_container.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTranslator;
class QWidget;

namespace tarlex::app_state {
class AutoLock;
class Router;
class RouterView;
class ScreenRegistry;
} // namespace tarlex::app_state

namespace tarlex::backup {
class DamageNoticeWatch;
}

namespace tarlex::host {

class LockCover;

class TarlexApp final : public QObject {
    Q_DISABLE_COPY_MOVE(TarlexApp)

public:
    // Fills `root` (the main window's content). Tests pass overrides (database path, timers).
    explicit TarlexApp(QWidget& root, std::vector<state::Override> overrides = {});
    ~TarlexApp() override;

    state::ProviderContainer& container() { return *m_container; }
    app_state::Router& router() { return *m_router; }
    app_state::RouterView& view() { return *m_view; }
    app_state::ScreenRegistry& screens() { return *m_screens; }
    // The notice of a damaged database, watched from the end of the bootstrap on.
    backup::DamageNoticeWatch* damageNotice() const { return m_damageNotice; }

private:
    void applyPreferences();
    void applyLanguage(const QString& locale, Qt::LayoutDirection direction);
    void watchDatabaseHealth();
    void watchSearchIndexBuild();
    void watchCustomerDisplay();
    // The rest of the screens' fonts, set up in short parts in the loop's next turns; once at a
    // time.
    void warmUpFontsSoon();
    // The window that shows the root: the language and theme scopes live on it.
    QWidget& scopeHost() const;

    QWidget& m_root;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<app_state::ScreenRegistry> m_screens;
    std::unique_ptr<app_state::Router> m_router;
    app_state::RouterView* m_view = nullptr;
    std::unique_ptr<app_state::AutoLock> m_autoLock;
    std::unique_ptr<LockCover> m_lockCover;
    backup::DamageNoticeWatch* m_damageNotice = nullptr;
    // The window's mark with the container, for the sheets drawn over the whole window.
    QPointer<QObject> m_windowScope;
    std::vector<state::Subscription> m_subscriptions;
    bool m_tillOpen = false;
    bool m_watchingSearchIndex = false;
    bool m_watchingCustomerDisplay = false;
    QString m_appliedLocale;
    // Qt's own texts (its dialogs' buttons and labels) in the app's language.
    std::shared_ptr<QTranslator> m_qtTexts;
    int m_appliedScheme = -1;
    bool m_warmingFonts = false;
};

// Registers the frame's screens (splash, not-found page, style guide, shell frame) and the
// family screens of screen_table.h with the registry.
void registerFrameScreens(app_state::ScreenRegistry& screens);

} // namespace tarlex::host
