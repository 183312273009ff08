/*
 * Starts external programs through QProcess and opens links through the desktop services. A
 * detached start reports at once whether it worked, while a normal run returns immediately and
 * answers later from the process's signals, which needs a running event loop.
 */
#include "platform/updater/process_starter.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace tarlex::updater {

namespace {

class QtProcessStarter final : public ProcessStarter {
public:
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments) override
    {
        // Only carries the settings; the detached program lives on after this object is destroyed.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        qint64 pid = 0;
        if (process.startDetached(&pid))
            return std::nullopt;
        return process.errorString();
    }

    void run(const QString& program, const QStringList& arguments, std::function<void(ProcessResult)> done) override
    {
        // Lives on the heap because it must outlast this call; the answer below disposes of it.
        auto* process = new QProcess();
        auto answered = std::make_shared<bool>(false);
        // Both handlers hold copies of this closure, and the shared flag lets only the first
        // answer through. Deletion is deferred because the process is still emitting its signal.
        auto answer = [process, answered, done](ProcessResult result) {
            if (*answered)
                return;
            *answered = true;
            process->deleteLater();
            done(std::move(result));
        };
        QObject::connect(
            process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
                // A crash has no meaningful exit code and is reported as -1.
                answer({ status == QProcess::NormalExit ? code : -1,
                    QString::fromLocal8Bit(process->readAllStandardError()) });
            });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
            // Only a failed start is not followed by finished. Other errors, such as a crash, are
            // left to the handler above.
            if (error == QProcess::FailedToStart)
                answer({ -1, process->errorString() });
        });
        // Comes after the connections, since a failed start can be signalled from within this
        // call.
        process->start(program, arguments);
    }
};

} // namespace

std::shared_ptr<ProcessStarter> systemProcessStarter()
{
    return std::make_shared<QtProcessStarter>();
}

LinkOpener systemLinkOpener()
{
    // Only one browser window exists for a desktop program: "same tab" has no meaning here.
    return [](const QString& url, bool) { return QDesktopServices::openUrl(QUrl(url)); };
}

} // namespace tarlex::updater
