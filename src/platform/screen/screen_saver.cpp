#include "platform/screen/screen_saver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

#include <optional>
#include <utility>

namespace tarlex::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusConnection connectionFor(const QString& busAddress)
{
    if (busAddress.isEmpty())
        return QDBusConnection::sessionBus();
    // A connection of its own per inhibitor: a name already used would hand back that
    // connection, whatever bus it went to.
    static int connections = 0;
    return QDBusConnection::connectToBus(busAddress, QStringLiteral("tarlex-screen-saver-%1").arg(++connections));
}

QDBusMessage call(const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return message;
}

// What a hold is: kept apart from the inhibitor, so that an answer arriving after the inhibitor
// is gone still lets the hold go.
struct Hold {
    QDBusConnection bus;
    std::optional<uint> cookie = std::nullopt;
    bool wanted = false;
    bool asking = false;

    void release()
    {
        bus.asyncCall(call(QStringLiteral("UnInhibit"), { *cookie }));
        cookie.reset();
    }
};

class DbusScreenSaver final : public ScreenSaverInhibitor {
public:
    explicit DbusScreenSaver(QDBusConnection bus)
        : m_hold(std::make_shared<Hold>(Hold { std::move(bus) }))
    {
    }

    ~DbusScreenSaver() override
    {
        m_hold->wanted = false;
        if (m_hold->cookie)
            m_hold->release();
    }

    void setInhibited(bool on, Failed failed) override
    {
        m_hold->wanted = on;
        if (!m_hold->bus.isConnected()) {
            if (failed)
                failed(m_hold->bus.lastError().message().isEmpty() ? QStringLiteral("kein Sitzungsbus")
                                                                   : m_hold->bus.lastError().message());
            return;
        }
        if (on && !m_hold->cookie && !m_hold->asking)
            inhibit(std::move(failed));
        else if (!on && m_hold->cookie)
            m_hold->release();
    }

private:
    void inhibit(Failed failed)
    {
        m_hold->asking = true;
        // Asked without waiting: the screen saver may be slow to answer or not there at all, and
        // the till must not wait for it.
        auto* watcher = new QDBusPendingCallWatcher(m_hold->bus.asyncCall(
            call(QStringLiteral("Inhibit"), { QStringLiteral("Tarlex"), QStringLiteral("The till is open") })));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [hold = m_hold, failed = std::move(failed)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                hold->asking = false;
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (failed && hold->wanted)
                        failed(reply.error().message());
                    return;
                }
                hold->cookie = reply.value();
                // The till closed while the question was on its way.
                if (!hold->wanted)
                    hold->release();
            });
    }

    std::shared_ptr<Hold> m_hold;
};

} // namespace

std::shared_ptr<ScreenSaverInhibitor> desktopScreenSaver(const QString& busAddress)
{
    return std::make_shared<DbusScreenSaver>(connectionFor(busAddress));
}

} // namespace tarlex::platform
