#pragma once

// Which widget each screen name of the location table builds. The layers above register
// their screens here (the host at start-up); a name that nobody registered builds the
// not-found screen the host hands over (an empty page until then), so a location of a screen
// that is not written yet never fails.

#include "app_state/router/router.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {

struct ScreenRequest {
    const RouterPage& page;
    Router& router;
    state::ProviderContainer& container;
};

using ScreenBuilder = std::function<QWidget*(const ScreenRequest& request, QWidget& parent)>;

// The frame of the shell pages: shows one shell page (the top of the shell stack) for the
// given location. The app shell registers its own; the default frame just holds the page.
class ShellFrame : public QWidget {
public:
    using QWidget::QWidget;
    // Takes no ownership away: the router view owns the page widgets and re-parents them
    // into the frame's content area through contentArea().
    virtual QWidget& contentArea() = 0;
    virtual void setLocation(const Location& location) = 0;
};
using ShellFrameBuilder
    = std::function<ShellFrame*(Router& router, state::ProviderContainer& container, QWidget& parent)>;

class ScreenRegistry {
public:
    ScreenRegistry();

    void add(const QString& screen, ScreenBuilder builder);
    bool has(const QString& screen) const;
    // The builder for the page: its screen's, or the not-found builder.
    const ScreenBuilder& builderFor(const RouterPage& page) const;
    // The builder registered under `screen`, or the not-found builder: for a screen that shows
    // another one in place under its own location.
    const ScreenBuilder& builderOf(const QString& screen) const;
    void setNotFound(ScreenBuilder builder);
    void setShellFrame(ShellFrameBuilder builder);
    const ShellFrameBuilder& shellFrame() const { return m_shellFrame; }

private:
    std::map<QString, ScreenBuilder> m_builders;
    ScreenBuilder m_notFound;
    ShellFrameBuilder m_shellFrame;
};

} // namespace tarlex::app_state
