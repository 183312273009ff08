#pragma once

// Keeps the corrected clock in step with the cloud service. Every measured offset (server time
// minus device time, in ms) is adopted by the clock at once; it is stored under
// "serverOffsetMs", for the next start, only when it says something new: the first
// measurement of a run, one after a wall-clock jump, one that moved a second or more from
// the stored one, and otherwise one an hour after the last stored one. So a steady clock
// writes the key-value store at most once an hour instead of after every answer.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tarlex {

class KvRepository;

class ServerOffsetRecorder final {
public:
    // A stored measurement within this distance of the last stored one is not stored again...
    static constexpr int64_t kSameOffsetMs = 1000;
    // ...while it is taken less than this long after it.
    static constexpr int64_t kRestoreAfterMs = 60LL * 60 * 1000;

    // Reaches the program's clock through the key-value store; records nothing once it is gone.
    explicit ServerOffsetRecorder(std::weak_ptr<KvRepository> kv);

    // Adopts `offsetMs` and stores it where needed. A failed write throws, after the clock
    // adopted the offset; the measurement is then not remembered as stored.
    void record(int64_t offsetMs);

private:
    struct Stored {
        int64_t wallMs = 0; // when it was measured, by the device's uncorrected clock
        int64_t offsetMs = 0;
    };

    std::weak_ptr<KvRepository> m_kv;
    std::optional<Stored> m_lastStored;
};

} // namespace tarlex
