/*
 * Answers each call at once, inside invoke, with a default ChannelReply, whose kind is
 * notImplemented; a handler is discarded unused, because no call can come from the other side.
 */
#include "platform/platform_channel.h"

namespace tarlex::platform {

namespace {

class UnattachedChannel final : public PlatformChannel {
public:
    explicit UnattachedChannel(QString name)
        : m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }
    void invoke(const QString&, const nlohmann::ordered_json&, Reply reply) override { reply(ChannelReply {}); }
    void setHandler(Handler) override { }

private:
    QString m_name;
};

} // namespace

std::unique_ptr<PlatformChannel> unattachedChannel(const QString& name)
{
    return std::make_unique<UnattachedChannel>(name);
}

} // namespace tarlex::platform
