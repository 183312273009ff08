#include "platform/customer_display/android_customer_display_host.h"

#include "core/pos/customer_display.h"
#include "platform/customer_display/display_method_channel.h"

#include <QVariantList>
#include <QVariantMap>

namespace tarlex::platform {

namespace {

constexpr std::chrono::milliseconds kReshowPause { 5000 };

class MissingChannel final : public DisplayMethodChannel {
public:
    void invoke(const QString&, const QVariant&, std::function<void(DisplayChannelReply)> done) override
    {
        if (done)
            done({ DisplayChannelReply::Outcome::missing, {} });
    }
};

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

int sizeOf(const QVariant& value)
{
    if (!isInteger(value))
        return 0;
    const qlonglong n = value.toLongLong();
    return n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min() ? 0 : static_cast<int>(n);
}

} // namespace

std::shared_ptr<DisplayMethodChannel> missingDisplayChannel()
{
    return std::make_shared<MissingChannel>();
}

AndroidCustomerDisplayHost::AndroidCustomerDisplayHost(
    std::shared_ptr<DisplayMethodChannel> channel, std::function<std::chrono::milliseconds()> now)
    : m_channel(channel ? std::move(channel) : missingDisplayChannel())
    , m_now(std::move(now))
{
    if (!m_now)
        m_now = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
}

void AndroidCustomerDisplayHost::show(std::optional<QString> screen, bool, std::function<void(bool)> done)
{
    m_state->wanted = true;
    m_state->screen = screen;
    const QVariantMap argument { { QStringLiteral("display"), screen.value_or(QStringLiteral("auto")) } };
    m_channel->invoke(QStringLiteral("show"), argument,
        [alive = std::weak_ptr<State>(m_state), done = std::move(done)](DisplayChannelReply reply) {
            bool shown = false;
            if (reply.outcome == DisplayChannelReply::Outcome::answered && reply.value.typeId() == QMetaType::Bool)
                shown = reply.value.toBool();
            if (const auto state = alive.lock())
                state->showing = shown;
            if (done)
                done(shown);
        });
}

void AndroidCustomerDisplayHost::hide(std::function<void()> done)
{
    m_state->wanted = false;
    m_state->showing = false;
    m_channel->invoke(QStringLiteral("hide"), QVariant(), [done = std::move(done)](DisplayChannelReply) {
        if (done)
            done();
    });
}

void AndroidCustomerDisplayHost::frame(const DisplayState& displayState, std::function<void(bool)> done)
{
    const QVariantMap argument { { QStringLiteral("json"), QString::fromStdString(displayState.toJsonText()) } };
    m_channel->invoke(QStringLiteral("frame"), argument,
        [alive = std::weak_ptr<State>(m_state), done = std::move(done)](DisplayChannelReply reply) {
            const auto state = alive.lock();
            if (!state) {
                if (done)
                    done(false);
                return;
            }
            switch (reply.outcome) {
            case DisplayChannelReply::Outcome::answered:
                state->showing = reply.value.typeId() == QMetaType::Bool && reply.value.toBool();
                break;
            case DisplayChannelReply::Outcome::missing:
                // Nobody will ever answer: stop trying to bring the presentation back.
                state->showing = false;
                state->wanted = false;
                break;
            case DisplayChannelReply::Outcome::platformError:
                break;
            }
            if (done)
                done(state->showing);
        });
}

void AndroidCustomerDisplayHost::send(const DisplayState& displayState, std::function<void()> done)
{
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    frame(displayState, [this, alive = std::weak_ptr<State>(m_state), displayState, finish](bool delivered) {
        const auto state = alive.lock();
        if (delivered || !state || !state->wanted) {
            if (*finish)
                (*finish)();
            return;
        }
        const std::chrono::milliseconds now = m_now();
        if (state->lastReshow && now - *state->lastReshow < kReshowPause) {
            if (*finish)
                (*finish)();
            return;
        }
        state->lastReshow = now;
        show(state->screen, false, [this, alive, displayState, finish](bool shown) {
            if (shown && alive.lock()) {
                frame(displayState, [finish](bool) {
                    if (*finish)
                        (*finish)();
                });
                return;
            }
            if (*finish)
                (*finish)();
        });
    });
}

void AndroidCustomerDisplayHost::screens(std::function<void(std::vector<DisplayScreen>)> done)
{
    m_channel->invoke(QStringLiteral("displays"), QVariant(), [done = std::move(done)](DisplayChannelReply reply) {
        std::vector<DisplayScreen> list;
        if (reply.outcome == DisplayChannelReply::Outcome::answered
            && reply.value.typeId() == QMetaType::QVariantList) {
            for (const QVariant& entry : reply.value.toList()) {
                if (std::optional<DisplayScreen> screen = screenFrom(entry))
                    list.push_back(std::move(*screen));
            }
        }
        if (done)
            done(std::move(list));
    });
}

std::optional<DisplayScreen> AndroidCustomerDisplayHost::screenFrom(const QVariant& entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    const auto id = map.find(QStringLiteral("id"));
    if (id == map.end() || !id->isValid() || id->isNull())
        return std::nullopt;
    DisplayScreen screen;
    screen.id = id->toString();
    const QVariant name = map.value(QStringLiteral("name"));
    if (name.typeId() == QMetaType::QString && !name.toString().trimmed().isEmpty())
        screen.name = name.toString();
    else
        screen.name = QStringLiteral("Display ") + screen.id;
    screen.width = sizeOf(map.value(QStringLiteral("width")));
    screen.height = sizeOf(map.value(QStringLiteral("height")));
    return screen;
}

} // namespace tarlex::platform
