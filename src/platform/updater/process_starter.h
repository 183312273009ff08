#pragma once

// Starting the operating system's tools and the downloaded setup program, behind a seam so
// that tests record the calls (or run a harmless program) instead of installing anything.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::updater {

struct ProcessResult {
    int exitCode = -1;
    QString errorOutput;
};

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts the program detached (it outlives this process); none when it started, else
    // the reason it did not.
    virtual std::optional<QString> startDetached(const QString& program, const QStringList& arguments) = 0;
    // Runs the program and answers, on this thread, its exit code and error output once it
    // has ended (exit code -1 when it could not be started).
    virtual void run(const QString& program, const QStringList& arguments, std::function<void(ProcessResult)> done) = 0;
};

// QProcess.
std::shared_ptr<ProcessStarter> systemProcessStarter();

// Opens a link in the default browser (external) or, on the web, the same tab; false when
// that failed.
using LinkOpener = std::function<bool(const QString& url, bool sameTab)>;
LinkOpener systemLinkOpener();

} // namespace tarlex::updater
