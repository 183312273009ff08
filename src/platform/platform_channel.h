#pragma once

// A named message channel to the platform's own code (the Android side of the program),
// with the standard method codec's values as JSON. On this machine no such side exists:
// a channel without a handler answers every call with notImplemented.

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace tarlex::platform {

struct ChannelReply {
    enum class Kind { value, platformError, notImplemented };
    Kind kind = Kind::notImplemented;
    nlohmann::ordered_json value {};
    // For platformError.
    QString code {};
    QString message {};

    static ChannelReply of(nlohmann::ordered_json v) { return { Kind::value, std::move(v), {}, {} }; }
    static ChannelReply error(QString code, QString message)
    {
        return { Kind::platformError, nullptr, std::move(code), std::move(message) };
    }
};

class PlatformChannel {
public:
    using Reply = std::function<void(ChannelReply)>;
    using Handler = std::function<void(const QString& method, const nlohmann::ordered_json& arguments)>;

    virtual ~PlatformChannel() = default;
    virtual QString name() const = 0;
    virtual void invoke(const QString& method, const nlohmann::ordered_json& arguments, Reply reply) = 0;
    // Calls coming from the platform side.
    virtual void setHandler(Handler handler) = 0;
};

// A channel with nobody on the other side, as on every platform but Android.
std::unique_ptr<PlatformChannel> unattachedChannel(const QString& name);

} // namespace tarlex::platform
