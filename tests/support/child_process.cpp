/*
 * The parent starts its own executable again with a role name and arguments in the environment,
 * and the child looks the role up in a registry filled by registerChildRole(). Roles must be
 * registered before runChildRoleIfAsked() runs, and under the same name in both processes, which
 * holds because both are the same program. Results come back as lines on standard output, which
 * readChildLine() takes one at a time.
 */
#include "support/child_process.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace tarlex::test {

namespace {

// The role and its arguments travel in the environment, so that GoogleTest never sees them on
// the command line.
constexpr const char* kRoleVariable = "TARLEX_TEST_CHILD_ROLE";
// Holds a compact JSON array, so blanks, quotes and empty arguments survive: the two arguments "a
// b" and "" travel as ["a b",""].
constexpr const char* kArgumentsVariable = "TARLEX_TEST_CHILD_ARGUMENTS";

// Created on first use, because roles are registered from static initialisers whose order across
// source files is not fixed.
std::map<std::string, ChildRole>& roles()
{
    static std::map<std::string, ChildRole> all;
    return all;
}

} // namespace

bool registerChildRole(const char* name, ChildRole role)
{
    // A name registered twice keeps the later role.
    roles()[name] = std::move(role);
    return true;
}

std::optional<int> runChildRoleIfAsked()
{
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        return std::nullopt;
    const auto it = roles().find(role.toStdString());
    // An unknown role still gives an exit code; an empty result would make the child run the
    // tests.
    if (it == roles().end())
        return 127;
    QStringList arguments;
    // A missing or malformed value parses to an empty array, so the role then gets no arguments.
    for (const QJsonValue& value : QJsonDocument::fromJson(qEnvironmentVariable(kArgumentsVariable).toUtf8()).array())
        arguments.append(value.toString());
    return it->second(arguments);
}

namespace {

std::unique_ptr<QProcess> startChildWith(
    QProcessEnvironment environment, const char* role, const QStringList& arguments)
{
    auto child = std::make_unique<QProcess>();
    environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    environment.insert(QString::fromLatin1(kArgumentsVariable),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact)));
    child->setProcessEnvironment(environment);
    // Only standard output is piped to the parent's reader; the child's error output appears
    // directly in the parent's.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {});
    child->waitForStarted();
    // The caller owns the child, and destroying a QProcess kills a process that is still running.
    return child;
}

} // namespace

std::unique_ptr<QProcess> startChild(const char* role, const QStringList& arguments)
{
    return startChildWith(QProcessEnvironment::systemEnvironment(), role, arguments);
}

std::unique_ptr<QProcess> startMeasuredChild(const char* role, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(__SANITIZE_ADDRESS__)
    // Options set by hand stay, the quarantine's apart: the last value of an option wins.
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // For example, detect_leaks=0 becomes detect_leaks=0:quarantine_size_mb=0.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        options.isEmpty() ? QStringLiteral("quarantine_size_mb=0") : options + QStringLiteral(":quarantine_size_mb=0"));
#endif
    return startChildWith(std::move(environment), role, arguments);
}

ChildRole figuresRole(std::function<QList<int64_t>(const QStringList& arguments)> measure)
{
    return [measure = std::move(measure)](const QStringList& arguments) {
        try {
            const QList<int64_t> figures = measure(arguments);
            // The figures 12 and 7 give "12 7"; an empty list prints an empty line.
            QByteArray line;
            for (const int64_t figure : figures)
                line += (line.isEmpty() ? QByteArray() : QByteArray(" ")) + QByteArray::number(qlonglong(figure));
            std::printf("%s\n", line.constData());
            // Output to a pipe is buffered in blocks, so without the flush the parent would not
            // see the line until the process exits.
            std::fflush(stdout);
            return 0;
        } catch (const std::exception& error) {
            std::printf("failed: %s\n", error.what());
            std::fflush(stdout);
            return 2;
        }
    };
}

// The time limit applies to each wait, so a line arriving in pieces may take longer in total.
std::optional<QString> readChildLine(QProcess& child, int timeoutMs)
{
    while (!child.canReadLine()) {
        if (child.state() == QProcess::NotRunning || !child.waitForReadyRead(timeoutMs)) {
            // Checked again because output may already hold a full line when the child ends; a
            // last piece without a line break is not returned.
            if (!child.canReadLine())
                return std::nullopt;
        }
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

} // namespace tarlex::test
