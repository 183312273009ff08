#pragma once

// The wipe of a whole device (reset, branch switch) as a job behind a busy view: it runs on
// a connection of its own on a worker thread, in one transaction, so that the screens' event
// loop keeps drawing while a large shop is deleted. The tables it emptied are then announced
// on the owner's connection, as if it had written them itself.

#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace tarlex {

class AppDatabase;

struct DeviceWipe {
    QSet<QString> keep;
    // Key-value entries written back inside the same transaction (the invoice sequence).
    std::map<QString, QString> writeBack {};
};

// In one transaction on `database`: `wipeLocalData` with the kept keys, then the entries
// written back. Synchronous.
void runDeviceWipe(AppDatabase& database, const DeviceWipe& wipe);

// Runs `job` on a connection of its own on a worker thread and hands its error (none on
// success) to `done` on the owner's thread; every table then counts as written on the owner's
// connection, after a failure too (a job may commit in steps before it fails). Where no second connection would see the
// same data (an in-memory or temporary database) or no event loop would carry the answer, it runs at once on `owner`.
void runOnWorkerConnection(
    AppDatabase& owner, std::function<void(AppDatabase&)> job, std::function<void(std::exception_ptr)> done);
// The same for a job that writes `written` alone: only those count as written on the owner's
// connection once it has ended.
void runOnWorkerConnection(AppDatabase& owner, std::function<void(AppDatabase&)> job,
    std::function<void(std::exception_ptr)> done, std::set<QString> written);

// Runs the wipe on a worker connection and hands the outcome (none on success) to `done` on
// the owner's thread. Where no second connection would see the same data (an in-memory or
// temporary database) or no event loop would carry the answer, it runs at once on `owner`.
void runDeviceWipeOnWorker(AppDatabase& owner, DeviceWipe wipe, std::function<void(std::exception_ptr)> done);

} // namespace tarlex
