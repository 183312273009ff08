#pragma once

// Collects, while it lives, the warnings Qt gives about painting that went wrong even when
// nothing shows: a painter begun on a device that another painter holds, a font scaled to a
// size of zero or less. Other messages pass on to the handler that was there before.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tarlex::test {

class PaintWarnings final {
public:
    PaintWarnings()
        : m_previous(qInstallMessageHandler(&PaintWarnings::handle))
    {
        caught().clear();
        previous() = m_previous;
    }
    ~PaintWarnings() { qInstallMessageHandler(m_previous); }
    PaintWarnings(const PaintWarnings&) = delete;
    PaintWarnings& operator=(const PaintWarnings&) = delete;

    const QStringList& messages() const { return caught(); }

private:
    static QStringList& caught()
    {
        static QStringList list;
        return list;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("QPainter::")) || message.startsWith(QLatin1String("QFont::set"))
            || message.contains(QLatin1String("Painter not active"))) {
            caught().push_back(message);
            return;
        }
        if (previous() != nullptr)
            previous()(type, context, message);
    }

    QtMessageHandler m_previous;
};

} // namespace tarlex::test
