#pragma once

// The system print path as the tests reach it: every `lp` job is kept and accepted, and a
// printed PDF is read back as text through poppler's pdftotext.

#include "platform/printing/command_runner.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarlex::test {

struct SpoolerRunner final : printing::CommandRunner {
    void run(const QString& executable, const QStringList& arguments, const std::optional<QByteArray>& stdinBytes,
        printing::CommandDone done, QObject* context) override
    {
        if (executable.endsWith(QLatin1String("/lp")))
            jobs.push_back({ arguments, stdinBytes.value_or(QByteArray()) });
        QTimer::singleShot(0, context, [done = std::move(done)] {
            done(printing::CommandResult { 0, QStringLiteral("request id is Office_A4-1"), {} }, nullptr);
        });
    }
    std::vector<std::pair<QStringList, QByteArray>> jobs;
};

// The text of a PDF laid out as printed; an empty text when pdftotext fails (which the
// expectations inside report).
inline QString pdfText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(QStringLiteral("/usr/bin/pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace tarlex::test
