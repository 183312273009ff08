#include "platform/autostart/android_autostart.h"

#include "platform/platform_channel.h"

namespace tarlex::autostart {

namespace {

bool isTrue(const nlohmann::ordered_json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

AutostartStatus statusOf(const platform::ChannelReply& reply)
{
    using Kind = platform::ChannelReply::Kind;
    if (reply.kind == Kind::notImplemented)
        return {};
    if (reply.kind == Kind::platformError)
        return { true, false, AutostartIssue::failed };
    if (!reply.value.is_object())
        return {};
    const bool enabled = isTrue(reply.value, "enabled");
    const bool overlayMissing
        = enabled && isTrue(reply.value, "needsOverlay") && !isTrue(reply.value, "canDrawOverlays");
    return { true, enabled,
        overlayMissing ? std::optional<AutostartIssue>(AutostartIssue::needsOverlayPermission) : std::nullopt };
}

} // namespace

AndroidAutostart::AndroidAutostart(std::shared_ptr<platform::PlatformChannel> channel)
    : m_channel(std::move(channel))
{
}

void AndroidAutostart::ask(const QString& method, bool withArgument, bool on, Answer done)
{
    m_channel->invoke(method, withArgument ? nlohmann::ordered_json { { "on", on } } : nlohmann::ordered_json(),
        [done](platform::ChannelReply reply) { done(statusOf(reply)); });
}

void AndroidAutostart::status(Answer done)
{
    ask(QStringLiteral("status"), false, false, std::move(done));
}

void AndroidAutostart::setEnabled(bool on, Answer done)
{
    ask(QStringLiteral("setEnabled"), true, on, std::move(done));
}

void AndroidAutostart::open(const QString& method, std::function<void(bool)> done)
{
    m_channel->invoke(method, nullptr, [done](platform::ChannelReply reply) {
        done(reply.kind == platform::ChannelReply::Kind::value && reply.value.is_boolean() && reply.value.get<bool>());
    });
}

void AndroidAutostart::openAppInfo(std::function<void(bool)> done)
{
    open(QStringLiteral("openAppInfo"), std::move(done));
}

void AndroidAutostart::openPermissionSettings(std::function<void(bool)> done)
{
    open(QStringLiteral("openOverlaySettings"), std::move(done));
}

} // namespace tarlex::autostart
