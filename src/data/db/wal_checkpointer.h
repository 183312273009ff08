#pragma once

// The checkpoints of one connection's write-ahead log, moved to a worker thread with a
// connection of its own. The connection stops checkpointing inside its commits (where a
// checkpoint copies and syncs the pages of many commits while the sale's thread waits); a
// commit that leaves the log at `pages` pages or more wakes the worker instead, which waits
// a moment for the commits that follow and then runs one passive checkpoint for all of
// them. A passive checkpoint never waits for the writer, and the writer never waits for it.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace tarlex {

class Database;

// A checkpoint that copied the whole log of a file: the next write to it starts the log over and
// syncs the log's header first, inside its lock. Noted by file (whichever connection of this
// program checkpointed it), so that the builder of derived data can leave that start to the
// till's next commit, which syncs anyway; taking the note clears it.
void noteLogCheckpointedWhole(sqlite3* db);
bool takeLogCheckpointedWhole(sqlite3* db);

// What one passive checkpoint did: copied all the log held (nothing, out of write-ahead mode),
// part of it (a reader of the moment keeps the rest), nothing as another connection's
// checkpoint ran, or failed with SQLite's code.
struct PassiveCheckpoint {
    enum class Outcome { whole, partial, busy, failed };
    Outcome outcome = Outcome::failed;
    int code = 0;
};

// A passive checkpoint of `schema` (all files when none): it takes no lock that a writer waits
// for. A log copied whole is noted as above.
PassiveCheckpoint checkpointPassively(sqlite3* db, const char* schema);

// A connection that writes batch after batch and checkpoints the log in its own commits (a
// catalog import) holds the file's checkpoints while it runs, and the checkpointers below leave
// the log to it: otherwise a worker's passive checkpoint copied the same log beside the batches'
// own, each commit's checkpoint gave way to it, and a till's synced commit waited behind both
// copies (backup_import_bench, 100,000 products: the import 85 s instead of 93, a till's write
// at most 83 ms instead of 135). By file, for any connection of this program; given back when
// destroyed.
class LogCheckpointsHeld {
public:
    explicit LogCheckpointsHeld(sqlite3* db);
    ~LogCheckpointsHeld();
    LogCheckpointsHeld(const LogCheckpointsHeld&) = delete;
    LogCheckpointsHeld& operator=(const LogCheckpointsHeld&) = delete;

private:
    std::string m_file;
};

class WalCheckpointer {
public:
    struct Options {
        // Log pages after a commit that ask for a checkpoint (SQLite's own default).
        int pages = 1000;
        // How long the worker waits after a wake for further commits.
        int coalesceMs = 100;
    };

    // The checkpointer of `db`, for the connection of the application's thread: its commits
    // then only write and sync their own pages. None for a database without a file of its
    // own or not in write-ahead mode, which keeps its own checkpoints. Destroy it before
    // the connection.
    static std::unique_ptr<WalCheckpointer> takeOver(Database& db, Options options);
    static std::unique_ptr<WalCheckpointer> takeOver(Database& db) { return takeOver(db, Options()); }

    // Takes over the checkpoints of `db` (a file in write-ahead mode) until destroyed.
    WalCheckpointer(Database& db, Options options);
    // Gives the checkpoints back to the connection, after the worker's last one.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // The checkpoints run so far, and those left to a connection that held the file's.
    int checkpoints() const { return m_checkpoints.load(); }
    int leftToTheirHolder() const { return m_left.load(); }
    // Waits until the worker has run `runs` times (checkpoints and those left to a holder
    // together), at most `bound`; false when the bound passed first.
    bool waitForRuns(int runs, std::chrono::milliseconds bound);

private:
    static int committed(void* self, sqlite3* db, const char* schema, int pages);
    void loop();
    void count(std::atomic<int>& runs);

    Database& m_db;
    QString m_path;
    Options m_options;
    int m_ownPages = 1000; // the connection's own setting, given back at the end
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ran;
    bool m_due = false;
    bool m_stopping = false;
    std::atomic<int> m_checkpoints { 0 };
    std::atomic<int> m_left { 0 };
    std::string m_file;
    std::thread m_thread;
};

} // namespace tarlex
