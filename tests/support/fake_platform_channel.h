#pragma once

// A platform channel whose other side is a table of canned replies, recording each call;
// calls from the platform side are sent with `fromPlatform`.

#include "platform/platform_channel.h"

#include <map>
#include <utility>
#include <vector>

namespace tarlex::test {

class FakePlatformChannel final : public platform::PlatformChannel {
public:
    explicit FakePlatformChannel(QString name)
        : m_name(std::move(name))
    {
    }

    QString name() const override { return m_name; }
    void invoke(const QString& method, const nlohmann::ordered_json& arguments, Reply reply) override
    {
        calls.emplace_back(method, arguments);
        const auto it = replies.find(method);
        reply(it == replies.end() ? platform::ChannelReply {} : it->second);
    }
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    void fromPlatform(const QString& method, const nlohmann::ordered_json& arguments)
    {
        if (m_handler)
            m_handler(method, arguments);
    }

    // A method without a reply answers notImplemented.
    std::map<QString, platform::ChannelReply> replies;
    std::vector<std::pair<QString, nlohmann::ordered_json>> calls;

private:
    QString m_name;
    Handler m_handler;
};

} // namespace tarlex::test
