#pragma once

// The restore itself, once the member has confirmed it: the till is locked for its length,
// the sale and the right are asked again, the backup's database is staged and checked on a
// worker, and the copy into the live tables runs over a connection of its own while this
// one's writes are held. Plain C++ over its ports; the restore sheet drives it.

#include "data/backup/backup_restore.h"
#include "data/backup/tarlex_format.h"
#include "features/backup/state/backup_job_ports.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::backup {

class BackupFiles;
struct TarlexContent;

class RestoreJob final : public std::enable_shared_from_this<RestoreJob> {
public:
    // Why a restore did not go on: the member may not restore (any more), or a sale is open.
    enum class Refusal { notAllowed, saleOpen };

    struct Events {
        std::function<void(Refusal)> refused;
        // The restore failed; `fileError` when the file itself was found unreadable.
        std::function<void(std::optional<TarlexError> fileError)> failed;
        std::function<void(const RestoreResult&)> restored;
    };

    RestoreJob(RestorePorts ports, std::shared_ptr<const TarlexContent> content);
    // Unlocks the till. The copy on the worker, once started, still ends with its last steps.
    ~RestoreJob();
    RestoreJob(const RestoreJob&) = delete;
    RestoreJob& operator=(const RestoreJob&) = delete;

    // The till takes no sale from here until the restore has ended.
    void lockTill();
    void unlockTill();
    bool tillLocked() const { return m_lockedTill; }

    // Runs the restore; exactly one of the events comes, at once or later, unless the job is
    // gone by then. A refusal and a failure unlock the till; after a restore it stays locked
    // until the job goes or unlockTill.
    void run(Events events);

private:
    // Whether the restore may not go on now; answers the refusal.
    bool refused();
    void fail(std::optional<TarlexError> fileError = std::nullopt);
    // Copies the staged database in (or the sections only, with none staged).
    void copyIn(const std::shared_ptr<BackupFiles>& files, const QString& stagedPath);
    void finish(const std::optional<RestoreResult>& result);

    RestorePorts m_ports;
    std::shared_ptr<const TarlexContent> m_content;
    Events m_events;
    bool m_lockedTill = false;
};

} // namespace tarlex::backup
