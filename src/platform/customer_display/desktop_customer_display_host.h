#pragma once

// The customer display of a desktop: a second, detached process of this program on a
// secondary screen, started with the launch value in its environment and fed over a
// loopback connection that only the process holding the latest token may make.

#include "platform/customer_display/customer_display_host.h"
#include "platform/customer_display/desktop_screens.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace tarlex::platform {

class DisplayScheduler;

// Starts a program detached from the till (no standard streams, not waited for), with the
// variables added to the till's own environment; false when it could not be started.
using DetachedStarter
    = std::function<bool(const QString& executable, const QStringList& arguments, const QHash<QString, QString>& env)>;
bool startDetachedProcess(const QString& executable, const QStringList& arguments, const QHash<QString, QString>& env);

// The id of the till's main window from the window manager; 0 when it cannot be had.
qint64 ownTopLevelWindowId();

struct DesktopDisplayConfig {
    QString executable {};
    QStringList arguments {};
    DetachedStarter start = startDetachedProcess;
    ScreenLister screens = qtScreenListing;
    std::function<qint64()> windowId = ownTopLevelWindowId;
    std::shared_ptr<DisplayScheduler> scheduler {}; // the Qt event loop when none
    std::function<QString()> newToken {}; // newDisplayToken when none
    std::chrono::milliseconds helloTimeout { 20000 };
};

class DesktopCustomerDisplayHost final : public CustomerDisplayHost {
public:
    explicit DesktopCustomerDisplayHost(DesktopDisplayConfig config);
    ~DesktopCustomerDisplayHost() override;
    DesktopCustomerDisplayHost(const DesktopCustomerDisplayHost&) = delete;
    DesktopCustomerDisplayHost& operator=(const DesktopCustomerDisplayHost&) = delete;

    bool isSupported() const override { return true; }
    void show(std::optional<QString> screen, bool force, std::function<void(bool)> done) override;
    void hide(std::function<void()> done) override;
    void send(const DisplayState& state, std::function<void()> done) override;
    void screens(std::function<void(std::vector<DisplayScreen>)> done) override;

    // What tests look at: whether a display is linked, the listening port (0 before the first
    // start) and the token of the latest start.
    bool isLinked() const;
    bool isStarting() const;
    quint16 port() const;
    QString currentToken() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// On the desktops the executable is this program; Windows passes "--customer-display" too.
// Any other platform has none.
std::shared_ptr<CustomerDisplayHost> nativeDisplayHost(HostPlatform platform);

} // namespace tarlex::platform
