/*
 * Runs a command-line tool as a child process and reports its exit code and its output as text.
 * ProcessCommandRunner::run creates one CommandRun per call, which belongs to the caller's context
 * and deletes itself after reporting. The process ending, its failure to start and the time limit
 * compete to report; they meet in report, where the first one wins.
 */
#include "platform/printing/command_runner.h"

#include "core/errors.h"
#include "platform/printing/printer_failure.h"

#include <QObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <utility>

namespace tarlex::printing {

namespace {

// The strict UTF-8 text of a tool's output; throws FormatException for malformed bytes.
QString strictUtf8(const QByteArray& bytes)
{
    // Stateless, so that a character cut off at the end of the output counts as an error instead
    // of being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens as the result becomes a QString, so hasError() means something only
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw FormatException(QStringLiteral("Ausgabe ist kein gültiges UTF-8"));
    }
    return text;
}

class CommandRun final : public QObject {
public:
    CommandRun(QString executable, CommandDone done, QObject* context)
        : QObject(context)
        , m_executable(std::move(executable))
        , m_done(std::move(done))
        , m_process(new QProcess(this))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &CommandRun::onTimeout);
        connect(m_process, &QProcess::finished, this, &CommandRun::onFinished);
        connect(m_process, &QProcess::errorOccurred, this, &CommandRun::onError);
    }

    ~CommandRun() override
    {
        // Reached with a live process when the context goes mid-run or right after a timeout. The
        // wait blocks for at most a second while the killed process ends.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }

    void start(const QStringList& arguments, const QProcessEnvironment& environment,
        const std::optional<QByteArray>& stdinBytes, int timeoutMs)
    {
        m_process->setProcessEnvironment(environment);
        m_process->setProgram(m_executable);
        m_process->setArguments(arguments);
        // Started before the process, so that the limit covers its start as well.
        m_timer.start(timeoutMs);
        m_process->start(QIODevice::ReadWrite);
        if (stdinBytes) {
            m_process->write(*stdinBytes);
        }
        // Closes once the bytes written above have gone out. A tool that reads its input to the
        // end, as lp does, would otherwise wait until the time limit; without stdinBytes it sees
        // an empty input.
        m_process->closeWriteChannel(); // an error while closing is of no interest
    }

private:
    void onFinished(int exitCode, QProcess::ExitStatus)
    {
        // After a timeout the killed process still ends here; its output is no longer wanted.
        if (m_reported) {
            return;
        }
        CommandResult result;
        result.exitCode = exitCode;
        // Malformed output on either stream turns the whole run into an error, exit code included.
        // A non-zero exit code alone is still a result, left to the caller to judge.
        try {
            result.stdoutText = strictUtf8(m_process->readAllStandardOutput());
            result.stderrText = strictUtf8(m_process->readAllStandardError());
        } catch (...) {
            report({}, std::current_exception());
            return;
        }
        report(result, nullptr);
    }

    void onError(QProcess::ProcessError error)
    {
        // finished() does not come for a program that never started, so without this report the
        // run would last until the timer fires.
        if (error == QProcess::FailedToStart) {
            report({},
                std::make_exception_ptr(
                    TarlexError(m_executable + QStringLiteral(" startet nicht: ") + m_process->errorString())));
        }
        // A crash or a broken pipe still ends in finished(), which reports.
    }

    void onTimeout()
    {
        m_process->kill();
        // The limit is named in whole seconds: 20000 ms gives "timeout nach 20 Sekunden".
        report({},
            std::make_exception_ptr(PrinterTimeoutError(
                m_executable + QStringLiteral(": timeout nach %1 Sekunden").arg(m_timer.interval() / 1000))));
    }

    void report(const CommandResult& result, std::exception_ptr error)
    {
        if (m_reported) {
            return;
        }
        m_reported = true;
        m_timer.stop();
        // Not an immediate delete: this runs inside a signal of the object's own process or timer.
        deleteLater();
        auto done = std::move(m_done);
        if (done) {
            done(result, error);
        }
    }

    QString m_executable;
    CommandDone m_done;
    QProcess* m_process;
    QTimer m_timer;
    bool m_reported = false;
};

} // namespace

ProcessCommandRunner::ProcessCommandRunner(QProcessEnvironment base, int timeoutMs)
    : m_environment(std::move(base))
    , m_timeoutMs(timeoutMs)
{
    m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    // LC_ALL overrides the other locale variables, whatever the base environment holds.
    // parseLpstat and the error texts checked after lp depend on the English wording.
    m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
}

void ProcessCommandRunner::run(const QString& executable, const QStringList& arguments,
    const std::optional<QByteArray>& stdinBytes, CommandDone done, QObject* context)
{
    auto* run = new CommandRun(executable, std::move(done), context);
    run->start(arguments, m_environment, stdinBytes, m_timeoutMs);
}

} // namespace tarlex::printing
