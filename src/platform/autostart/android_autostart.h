#pragma once

#include "platform/autostart/autostart.h"

namespace tarlex::autostart {

// Start at boot on Android, over the "tarlex/autostart" channel.
class AndroidAutostart final : public Autostart {
public:
    explicit AndroidAutostart(std::shared_ptr<platform::PlatformChannel> channel);

    void status(Answer done) override;
    void setEnabled(bool on, Answer done) override;
    void openAppInfo(std::function<void(bool)> done) override;
    void openPermissionSettings(std::function<void(bool)> done) override;

private:
    void ask(const QString& method, bool withArgument, bool on, Answer done);
    void open(const QString& method, std::function<void(bool)> done);

    std::shared_ptr<platform::PlatformChannel> m_channel;
};

} // namespace tarlex::autostart
