/*
 * Runs the customer display as a second process and feeds it over a loopback connection. show()
 * opens the listening socket if there is none, makes a new token and starts the process with a
 * launch value holding the port and the token. Its answer waits until a connection presents that
 * token, the start fails or the timeout passes. The accepted connection becomes the link that
 * send() writes to, and the last state is kept for a display that connects later. hide() says
 * "bye" and closes the link, while the listening socket stays open for the next show().
 */
#include "platform/customer_display/desktop_customer_display_host.h"

#include "core/pos/customer_display.h"
#include "platform/customer_display/customer_display_link.h"
#include "platform/customer_display/display_scheduler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWindow>

#include <nlohmann/json.hpp>

namespace tarlex::platform {

bool startDetachedProcess(const QString& executable, const QStringList& arguments, const QHash<QString, QString>& env)
{
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    // The child gets the whole environment of this process, and an entry of `env` replaces one of
    // the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    // The child outlives this QProcess object, so its standard streams go to the null device and
    // not to anything the till holds.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

// Takes the first visible top-level window of plain window type, and gives 0 without a GUI
// application or such a window.
qint64 ownTopLevelWindowId()
{
    if (!qGuiApp)
        return 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The tests come first because winId() creates a native window for one that has none yet.
        if (window->isVisible() && window->type() == Qt::Window)
            return static_cast<qint64>(window->winId());
    }
    return 0;
}

// Holds the connection state. show() sets `pending` and complete() clears it; read() sets `link`,
// and gone() or hide() clears it. Being a QObject, it is the context of the signal handlers and
// the timeout, so they stop with it.
struct DesktopCustomerDisplayHost::Impl final : QObject {
    // One connection that has not proven itself yet, or the link.
    struct Peer {
        // Turns null when the socket is destroyed, which read() and gone() check before they use
        // it.
        QPointer<QTcpSocket> socket;
        LinkLineReader reader;
        bool examined = false;
    };

    // One start of the process, shared by the show() calls that arrive while it is under way.
    struct PendingStart {
        std::vector<std::function<void(bool)>> waiting;
        bool done = false;
    };

    DesktopDisplayConfig config;
    QTcpServer* server = nullptr;
    QPointer<QTcpSocket> link;
    std::optional<QString> token;
    std::optional<DisplayState> lastState;
    std::shared_ptr<PendingStart> pending;
    std::vector<std::shared_ptr<Peer>> peers;

    explicit Impl(DesktopDisplayConfig c)
        : config(std::move(c))
    {
        if (!config.scheduler)
            config.scheduler = qtDisplayScheduler();
        if (!config.newToken)
            config.newToken = newDisplayToken;
    }

    // Ends a pending start once; later completions of the same start do nothing. Takes its own
    // hold on the start, which may be the very one `pending` lets go of.
    void complete(std::shared_ptr<PendingStart> start, bool result)
    {
        // The hello and the timeout can both end the same start; the first one decides the answer.
        if (!start || start->done)
            return;
        start->done = true;
        // Released before the waiters run, so a waiter that calls show() again does not add itself
        // to the list being walked.
        if (pending == start)
            pending.reset();
        for (auto& waiter : start->waiting) {
            if (waiter)
                waiter(result);
        }
    }

    QTcpServer* listen()
    {
        auto* socket = new QTcpServer(this);
        // Errors of the listening socket after it is bound are no concern of the till.
        connect(socket, &QTcpServer::newConnection, this, [this, socket] {
            // One signal may stand for several connections, so the queue is emptied.
            while (QTcpSocket* incoming = socket->nextPendingConnection())
                accept(incoming);
        });
        // Port 0 lets the system pick a free port, which start() reads back with serverPort() for
        // the launch value.
        if (!socket->listen(QHostAddress::LocalHost, 0)) {
            delete socket;
            return nullptr;
        }
        return socket;
    }

    void accept(QTcpSocket* socket)
    {
        // The socket comes as a child of the server; from here on it belongs to this object.
        socket->setParent(this);
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        peers.push_back(peer);
        // The handlers hold the peer weakly, so `peers` is its owner and erasing it there also
        // silences them.
        std::weak_ptr<Peer> weak = peer;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (const auto p = weak.lock())
                read(p);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            if (const auto p = weak.lock())
                gone(p);
        });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, weak] {
            if (const auto p = weak.lock())
                gone(p);
        });
        // Bytes that came before readyRead was connected may bring no signal of their own.
        if (socket->bytesAvailable() > 0)
            read(peer);
    }

    void read(const std::shared_ptr<Peer>& peer)
    {
        if (!peer->socket)
            return;
        std::vector<QString> lines;
        // Later bytes are fed as well, so a malformed stream ends an established link too.
        if (!peer->reader.feed(peer->socket->readAll(), lines)) {
            gone(peer);
            return;
        }
        // With no complete line yet the peer stays unexamined and waits for more bytes.
        if (peer->examined || lines.empty())
            return;
        // Only the first line counts; whatever the display writes later has no effect.
        peer->examined = true;
        const std::optional<nlohmann::ordered_json> message = decodeLinkLine(lines.front());
        const bool hello = message && message->value("t", nlohmann::ordered_json()) == "hello";
        const auto tokenIt = message ? message->find("token") : nlohmann::ordered_json::const_iterator {};
        // `hello` is false when there is no message, so the short circuit keeps `tokenIt` and
        // `message` from being used then.
        const bool tokenMatches = hello && tokenIt != message->end() && tokenIt->is_string() && token
            && QString::fromStdString(tokenIt->get<std::string>()) == *token;
        // While a link exists, a second connection is closed even with the right token.
        if (!tokenMatches || link) {
            gone(peer);
            return;
        }
        link = peer->socket;
        // Sent before the waiters are answered, so the kept state goes out ahead of anything they
        // send.
        if (lastState)
            write(link, stateLine(*lastState));
        // If the start has already timed out, `pending` may be empty; the link is still taken and
        // this call does nothing.
        complete(pending, true);
    }

    void gone(const std::shared_ptr<Peer>& peer)
    {
        const QPointer<QTcpSocket> socket = peer->socket;
        std::erase(peers, peer);
        if (!socket)
            return;
        if (link == socket)
            link = nullptr;
        // The handlers are cut before abort(), whose disconnected signal would otherwise lead back
        // here.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    std::shared_ptr<Peer> peerOf(QTcpSocket* socket) const
    {
        for (const auto& peer : peers) {
            if (peer->socket == socket)
                return peer;
        }
        return nullptr;
    }

    // Never waits and never fails the caller: a dead link shows itself by its end.
    static void write(QTcpSocket* socket, const QByteArray& line)
    {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(line);
    }

    void start(std::optional<QString> screen, bool force, const std::shared_ptr<PendingStart>& starting)
    {
        // The server is kept between starts, so the port stays the same. The token is replaced
        // each time, so a display from an earlier start can no longer link.
        if (!server)
            server = listen();
        if (!server) {
            complete(starting, false);
            return;
        }
        token = config.newToken();
        qint64 windowId = 0;
        // The window id is optional for the launch, so an exception costs the id and not the
        // start.
        try {
            windowId = config.windowId ? config.windowId() : 0;
        } catch (...) {
            windowId = 0;
        }
        const CustomerDisplayLaunch launch { server->serverPort(), *token, windowId, std::move(screen), force };
        bool started = false;
        try {
            started = config.start
                && config.start(config.executable, config.arguments,
                    { { QString::fromLatin1(kCustomerDisplayVariable), launch.encode() } });
        } catch (...) {
            started = false;
        }
        // A process that did not start is answered at once, without waiting for the timeout.
        if (!started) {
            complete(starting, false);
            return;
        }
        // `pending` owns the start; once it is completed, the timer usually finds nothing left to
        // end.
        std::weak_ptr<PendingStart> weak = starting;
        config.scheduler->after(config.helloTimeout, this, [this, weak] {
            if (const auto start = weak.lock())
                complete(start, false);
        });
    }
};

DesktopCustomerDisplayHost::DesktopCustomerDisplayHost(DesktopDisplayConfig config)
    : m_impl(std::make_unique<Impl>(std::move(config)))
{
}

DesktopCustomerDisplayHost::~DesktopCustomerDisplayHost() = default;

// Answers true at once when linked. During a start the call joins it, and its own `screen` and
// `force` are not used. Otherwise, without `force`, a secondary screen must exist before a process
// is started.
void DesktopCustomerDisplayHost::show(std::optional<QString> screen, bool force, std::function<void(bool)> done)
{
    Impl& d = *m_impl;
    if (d.link) {
        if (done)
            done(true);
        return;
    }
    if (d.pending) {
        d.pending->waiting.push_back(std::move(done));
        return;
    }
    if (!force && secondaryScreens(d.config.screens).empty()) {
        if (done)
            done(false);
        return;
    }
    auto starting = std::make_shared<Impl::PendingStart>();
    starting->waiting.push_back(std::move(done));
    // Set before start(), which may fail and complete at once; complete() must find it here to
    // clear it.
    d.pending = starting;
    d.start(std::move(screen), force, starting);
}

void DesktopCustomerDisplayHost::hide(std::function<void()> done)
{
    Impl& d = *m_impl;
    const QPointer<QTcpSocket> socket = d.link;
    // Cleared first, so isLinked() is already false while the socket closes and a new show()
    // begins a new start.
    d.link = nullptr;
    if (!socket) {
        if (done)
            done();
        return;
    }
    // The peer and its handlers go before the "bye" is written, because gone() would abort the
    // socket and lose unsent bytes. This must also precede the connections to `finish`, which the
    // disconnect would remove.
    if (const auto peer = d.peerOf(socket))
        std::erase(d.peers, peer);
    socket->disconnect(&d);
    Impl::write(socket, byeLine());
    // Closing waits for what is still to be written, so the "bye" goes out before the end.
    auto finished = std::make_shared<bool>(false);
    auto finish = [socket, finished, done = std::move(done)] {
        // Either signal or the direct call below may come first. The flag is shared because every
        // connection holds its own copy of the lambda, and it lets `done` run once.
        if (*finished)
            return;
        *finished = true;
        if (socket)
            socket->deleteLater();
        if (done)
            done();
    };
    QObject::connect(socket, &QTcpSocket::disconnected, &d, finish);
    QObject::connect(socket, &QTcpSocket::errorOccurred, &d, finish);
    socket->disconnectFromHost();
    // A socket that is already closed sends no further signal, so the end is reported here.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        finish();
}

void DesktopCustomerDisplayHost::send(const DisplayState& state, std::function<void()> done)
{
    Impl& d = *m_impl;
    // Kept without a link too, so read() can send it as soon as a display has proven itself.
    d.lastState = state;
    if (d.link)
        Impl::write(d.link, stateLine(state));
    if (done)
        done();
}

void DesktopCustomerDisplayHost::screens(std::function<void(std::vector<DisplayScreen>)> done)
{
    std::vector<DisplayScreen> list = secondaryScreens(m_impl->config.screens);
    if (done)
        done(std::move(list));
}

bool DesktopCustomerDisplayHost::isLinked() const
{
    return m_impl->link != nullptr;
}

bool DesktopCustomerDisplayHost::isStarting() const
{
    return m_impl->pending != nullptr;
}

quint16 DesktopCustomerDisplayHost::port() const
{
    return m_impl->server ? m_impl->server->serverPort() : 0;
}

QString DesktopCustomerDisplayHost::currentToken() const
{
    return m_impl->token.value_or(QString());
}

std::shared_ptr<CustomerDisplayHost> nativeDisplayHost(HostPlatform platform)
{
    // The null answer lets platformCustomerDisplayHost() fall back to the do-nothing host.
    if (platform != HostPlatform::desktopLinux && platform != HostPlatform::windows && platform != HostPlatform::macos)
        return nullptr;
    DesktopDisplayConfig config;
    // The display is this same program, started a second time.
    config.executable = QCoreApplication::applicationFilePath();
    if (platform == HostPlatform::windows)
        config.arguments = { QStringLiteral("--customer-display") };
    return std::make_shared<DesktopCustomerDisplayHost>(std::move(config));
}

} // namespace tarlex::platform
