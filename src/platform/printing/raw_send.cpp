/*
 * Sends one byte array over TCP as a small state machine driven by socket and timer signals, so no
 * call waits. sendRawToPrinter creates a RawSend and starts the connection; the connected signal
 * leads to the write, the drained write buffer to beginClose, and the disconnect to finish. m_step
 * holds the current phase, which decides how a disconnect, an error or a timeout is judged and
 * which step a RawSendError names. Success and failure both end in finish.
 */
#include "platform/printing/raw_send.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace tarlex::printing {

RawSendError::RawSendError(Step step, QString message, bool timedOut)
    : TarlexError(std::move(message))
    , m_step(step)
    , m_timedOut(timedOut)
{
}

namespace {

// One send: connect, write everything, close, each step under its own deadline. The object
// deletes itself (with its socket) after reporting, or with the context.
class RawSend : public QObject {
public:
    RawSend(QByteArray bytes, RawSendDone done, RawSendTimeouts timeouts, QObject* context)
        : QObject(context)
        , m_bytes(std::move(bytes))
        , m_done(std::move(done))
        , m_timeouts(timeouts)
        , m_socket(new QTcpSocket(this))
        , m_deadline(new QTimer(this))
    {
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, &RawSend::onDeadline);
        connect(m_socket, &QTcpSocket::connected, this, &RawSend::onConnected);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &RawSend::onBytesWritten);
        connect(m_socket, &QTcpSocket::disconnected, this, &RawSend::onDisconnected);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &RawSend::onSocketError);
    }

    void start(const QString& host, quint16 port)
    {
        m_step = RawSendError::Step::connect;
        // One timer serves all three steps: starting it again drops the time left from the step
        // before, so the defaults allow 5000 ms for each step, not for the whole send.
        m_deadline->start(m_timeouts.connectMs);
        m_socket->connectToHost(host, port);
    }

private:
    void onConnected()
    {
        m_step = RawSendError::Step::write;
        // With nothing to write, bytesWritten would never fire and the send would sit until the
        // deadline.
        if (m_bytes.isEmpty()) {
            beginClose();
            return;
        }
        m_deadline->start(m_timeouts.writeMs);
        if (m_socket->write(m_bytes) != m_bytes.size()) {
            fail(m_socket->errorString(), false);
        }
    }

    void onBytesWritten(qint64)
    {
        // The signal can come several times for one job, and only an empty buffer ends the step.
        // The write deadline is not restarted in between, so it covers the whole job.
        if (m_step == RawSendError::Step::write && m_socket->bytesToWrite() == 0) {
            beginClose();
        }
    }

    void beginClose()
    {
        // The step must change before disconnectFromHost, which may emit disconnected at once;
        // onDisconnected would otherwise still see the write step and report a failure.
        m_step = RawSendError::Step::close;
        m_deadline->start(m_timeouts.closeMs);
        m_socket->disconnectFromHost();
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            finish(nullptr);
        }
    }

    void onDisconnected()
    {
        if (m_step == RawSendError::Step::close) {
            finish(nullptr);
        } else {
            fail(QStringLiteral("Verbindung vom Drucker getrennt"), false);
        }
    }

    void onSocketError(QAbstractSocket::SocketError error)
    {
        // The printer closing its end after our close is the ordinary way a send ends.
        if (m_step == RawSendError::Step::close && error == QAbstractSocket::RemoteHostClosedError) {
            finish(nullptr);
            return;
        }
        fail(m_socket->errorString(), false);
    }

    void onDeadline()
    {
        if (m_step == RawSendError::Step::close) {
            // The bytes are out; a printer that never acknowledges the close has still
            // been sent the job, so the socket is dropped and the send counts as done.
            finish(nullptr);
            return;
        }
        fail(m_step == RawSendError::Step::connect ? QStringLiteral("Zeitüberschreitung beim Verbinden mit dem Drucker")
                                                   : QStringLiteral("Zeitüberschreitung beim Senden an den Drucker"),
            true);
    }

    void fail(const QString& message, bool timedOut)
    {
        finish(std::make_exception_ptr(RawSendError(m_step, message, timedOut)));
    }

    void finish(std::exception_ptr error)
    {
        // A second arrival is normal: a disconnect signalled inside beginClose finishes the send,
        // then the state check there calls finish again.
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_deadline->stop();
        // This cuts the signal connections to this object, not the network link, so the abort
        // below cannot call back into the handlers.
        m_socket->disconnect(this);
        m_socket->abort();
        RawSendDone done = std::move(m_done);
        deleteLater();
        if (done) {
            done(error);
        }
    }

    QByteArray m_bytes;
    RawSendDone m_done;
    RawSendTimeouts m_timeouts;
    QTcpSocket* m_socket;
    QTimer* m_deadline;
    RawSendError::Step m_step = RawSendError::Step::connect;
    bool m_finished = false;
};

} // namespace

void sendRawToPrinter(const QString& host, quint16 port, const QByteArray& bytes, RawSendDone done, QObject* context,
    RawSendTimeouts timeouts)
{
    auto* send = new RawSend(bytes, std::move(done), timeouts, context);
    send->start(host, port);
}

} // namespace tarlex::printing
