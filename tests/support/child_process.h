#pragma once

// A test program that runs as a child process of its own tests, so that a test can kill a
// piece of work with SIGKILL at any moment, as a pulled plug or `kill -9` would, and look at
// what the work left on disk. A test file registers a role by name; the parent starts the
// program again with that role and its arguments, and the child runs the role instead of the
// tests.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex::test {

// What a child does: given its arguments, the exit code of the process. It may print lines on
// its standard output for the parent (readChildLine).
using ChildRole = std::function<int(const QStringList& arguments)>;

// A role that measures: prints the figures `measure` gives on one line, a blank between them
// (exit 0), or "failed: " and the error when it throws (exit 2).
ChildRole figuresRole(std::function<QList<int64_t>(const QStringList& arguments)> measure);

// Registers `role` under `name`; returns true so that it can initialise a static.
bool registerChildRole(const char* name, ChildRole role);

// In a process started by startChild: runs its role and answers the exit code; none in a
// process that runs the tests. Called by the tests' main() once the application object exists.
std::optional<int> runChildRoleIfAsked();

// Starts this test program as the child `role` with `arguments`; it is running when returned.
std::unique_ptr<QProcess> startChild(const char* role, const QStringList& arguments);
// The same for a child that measures its own peak memory: in an AddressSanitizer build it runs
// without the sanitizer's quarantine, whose freed blocks, held back to catch a use after free,
// would count as memory the work still holds.
std::unique_ptr<QProcess> startMeasuredChild(const char* role, const QStringList& arguments);

// The next line the child printed, without its line break; none when the child ended first or
// `timeoutMs` passed.
std::optional<QString> readChildLine(QProcess& child, int timeoutMs = 30000);

} // namespace tarlex::test
