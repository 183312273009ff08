#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace tarlex::printing {

// A raw send that did not reach the printer: which step failed and the socket's own text.
class RawSendError : public TarlexError {
public:
    enum class Step { connect, write, close };

    RawSendError(Step step, QString message, bool timedOut);

    Step step() const noexcept { return m_step; }
    bool timedOut() const noexcept { return m_timedOut; }

private:
    Step m_step;
    bool m_timedOut;
};

struct RawSendTimeouts {
    int connectMs = 5000;
    int writeMs = 5000;
    int closeMs = 5000;
};

// Null when the bytes were sent and the connection closed, else a RawSendError.
using RawSendDone = std::function<void(std::exception_ptr error)>;

// Sends the bytes unchanged over TCP (a network receipt printer, port 9100 as a rule) and
// reports once through `done`, on the event loop of the calling thread. The socket lives as
// a child of `context`: destroying the context aborts the send and nothing is reported.
// Never blocks: a printer that does not answer costs the till no frozen seconds.
void sendRawToPrinter(const QString& host, quint16 port, const QByteArray& bytes, RawSendDone done, QObject* context,
    RawSendTimeouts timeouts = {});

} // namespace tarlex::printing
