#pragma once

// Running the system's command-line tools (the print spooler's lp and lpstat): a program and
// an argument list, never a shell, so no printer or queue name can change what runs.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class QObject;

namespace tarlex::printing {

struct CommandResult {
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
};

// The result, or the error when the tool could not be started, ran past its limit (a
// PrinterTimeoutError) or wrote output that is not UTF-8.
using CommandDone = std::function<void(const CommandResult& result, std::exception_ptr error)>;

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Reports once on the event loop; the process lives as a child of `context`.
    virtual void run(const QString& executable, const QStringList& arguments,
        const std::optional<QByteArray>& stdinBytes, CommandDone done, QObject* context)
        = 0;
};

// Child processes with LANG and LC_ALL set to "C" on top of the base environment (by default
// the program's own), so that the tools answer in English; a tool still running after the
// limit is killed.
class ProcessCommandRunner final : public CommandRunner {
public:
    static constexpr int kDefaultTimeoutMs = 20000;

    explicit ProcessCommandRunner(
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment(), int timeoutMs = kDefaultTimeoutMs);

    void run(const QString& executable, const QStringList& arguments, const std::optional<QByteArray>& stdinBytes,
        CommandDone done, QObject* context) override;

private:
    QProcessEnvironment m_environment;
    int m_timeoutMs;
};

} // namespace tarlex::printing
