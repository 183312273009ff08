/*
 * Runs the display's side of the connection as a chain of callbacks on the event loop.
 * connectToHost starts a series of tries; each one either reaches onConnected or goes through
 * failedAttempt, which waits and then tries again or gives up. Every try has its own number in
 * m_attempt, and callbacks carrying an older number do nothing. Once linked there is no
 * reconnecting: whatever breaks the link leads to end.
 */
#include "platform/customer_display/display_link_client.h"

#include "core/pos/customer_display.h"
#include "platform/customer_display/display_scheduler.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

namespace tarlex::platform {

DisplayLinkClient::DisplayLinkClient(CustomerDisplayLaunch launch, DisplayLinkOptions options, QObject* parent)
    : QObject(parent)
    , m_launch(std::move(launch))
    , m_options(std::move(options))
{
    if (!m_options.scheduler)
        m_options.scheduler = qtDisplayScheduler();
}

DisplayLinkClient::~DisplayLinkClient() = default;

void DisplayLinkClient::connectToHost()
{
    m_tried = 0;
    attempt();
}

void DisplayLinkClient::attempt()
{
    if (m_ended)
        return;
    ++m_tried;
    const uint64_t attempt = ++m_attempt;
    if (m_socket) {
        // Disconnected first, because abort can emit signals of the old socket that would
        // otherwise reach this object.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this, attempt] {
        if (attempt == m_attempt)
            onConnected();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this, attempt] {
        if (attempt != m_attempt)
            return;
        // Before the link an error costs one try; after it the same signal means the till is gone.
        if (m_linked)
            end();
        else
            failedAttempt();
    });
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(m_launch.port));
    // The scheduler offers no way to cancel, so the task checks that its try is still current and
    // not yet linked.
    m_options.scheduler->after(m_options.connectTimeout, this, [this, attempt] {
        if (attempt == m_attempt && !m_linked)
            failedAttempt();
    });
}

void DisplayLinkClient::failedAttempt()
{
    // Later signals of this try count no more.
    const uint64_t failed = m_attempt;
    ++m_attempt;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    const bool last = m_tried >= m_options.tries;
    m_options.scheduler->after(m_options.retryPause, this, [this, failed, last] {
        // If try 5 failed, m_attempt is now 6 and the task goes on only while it is still 6; a
        // newer try makes it void.
        if (failed + 1 != m_attempt)
            return;
        // Even the last failure waits out the pause before ending.
        if (last)
            end();
        else
            attempt();
    });
}

void DisplayLinkClient::onConnected()
{
    m_linked = true;
    connect(m_socket, &QTcpSocket::readyRead, this, &DisplayLinkClient::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &DisplayLinkClient::end);
    m_socket->write(helloLine(m_launch.token));
    // Bytes already buffered when readyRead was connected may not be signalled again, so they are
    // read here.
    if (m_socket->bytesAvailable() > 0)
        onReadable();
}

void DisplayLinkClient::onReadable()
{
    if (m_ended || !m_socket)
        return;
    std::vector<QString> lines;
    // Lines completed before the stream broke are still handled; the link ends after them.
    const bool sound = m_reader.feed(m_socket->readAll(), lines);
    for (const QString& line : lines) {
        const std::optional<nlohmann::ordered_json> message = decodeLinkLine(line);
        if (!message)
            continue;
        const auto kind = message->find("t");
        if (kind == message->end() || !kind->is_string())
            continue;
        if (*kind == "bye") {
            end();
            return;
        }
        if (*kind != "state")
            continue;
        const auto body = message->find("state");
        if (body == message->end())
            continue;
        if (std::optional<DisplayState> state = DisplayState::tryParse(*body, m_options.appSupportDir)) {
            if (m_options.sink)
                m_options.sink(*state);
        }
        // The link may have ended while the sink ran; the remaining lines are then dropped.
        if (m_ended)
            return;
    }
    if (!sound)
        end();
}

void DisplayLinkClient::end()
{
    // A closing connection can report both an error and a disconnect; the flag lets quit run only
    // once.
    if (m_ended)
        return;
    m_ended = true;
    if (m_socket)
        m_socket->disconnect(this);
    if (m_options.quit)
        m_options.quit();
}

} // namespace tarlex::platform
