#pragma once

// Shows the router's stack: the top page of the root navigator fills the view; shell pages
// are shown inside one shell frame (the top shell page in its content area). A page's
// screen is built once per page key and kept while the page stays on the stack, so popping
// back returns to the same widget with its state.

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QStackedLayout;

namespace tarlex::app_state {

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

private:
    void sync();
    QWidget* screenFor(const RouterPage& page, QWidget& parent);

    Router& m_router;
    const ScreenRegistry& m_screens;
    state::ProviderContainer& m_container;
    QStackedLayout* m_layout = nullptr;
    QPointer<ShellFrame> m_shell;
    std::map<uint64_t, QPointer<QWidget>> m_built;
    QPointer<QWidget> m_current;
};

} // namespace tarlex::app_state
