#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <future>
#include <optional>

namespace tarlex {

// PIN hashes in the PHC text form of Argon2id (version 19):
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>", salt and hash in standard Base64
// without padding. The PIN itself is never stored.
//
// Hashing and verifying need about 19 MiB and are slow: run them off the UI thread. The
// functions share no state and may run on any thread; the *Async variants start one
// worker thread per call.
//
// A stored hash comes from outside (sync, backups), so its parameters are bounded before
// Argon2 runs: memory 8..65536 KiB, passes 1..10, parallelism 1..4, salt 8..64 bytes,
// hash 16..64 bytes, and the whole text at most 512 characters. Anything outside is
// unreadable and verifies as false without any derivation.
class PinHash {
public:
    // Random integers in [0, bound); used to draw the salt bytes (bound 256). Without one,
    // libsodium's secure generator is used.
    using RandomSource = std::function<int(int bound)>;

    static constexpr int kMemoryKiB = 19456;
    static constexpr int kPasses = 2;
    static constexpr int kParallelism = 1;
    static constexpr int kSaltBytes = 16;
    static constexpr int kHashBytes = 32;

    static constexpr int kMaxTextLength = 512;
    static constexpr int kMaxSaltBytes = 64;
    static constexpr int kMaxHashBytes = 64;

    // A new hash of the PIN. Raises StateError when Argon2 or the random source fails,
    // ArgumentError when a given random source answers outside 0..255.
    static QString hash(const QString& pin, const RandomSource& random = {});
    // True exactly when the stored text is readable and the PIN gives its hash. Never raises.
    static bool verify(const QString& pin, const QString& stored);
    // True when the stored text is a readable hash (a member with a usable PIN).
    static bool isWellFormed(const QString& stored);

    static std::future<QString> hashAsync(QString pin, RandomSource random = {});
    static std::future<bool> verifyAsync(QString pin, QString stored);

    // The parsed form of a stored text.
    struct Phc {
        int m = 0;
        int t = 0;
        int p = 0;
        QByteArray salt;
        QByteArray hash;
    };
    static std::optional<Phc> parse(const QString& stored);

    // Standard Base64 without "="; the reader pads, accepts "-" and "_" too, and gives
    // nothing for a text that does not decode.
    static QString b64(const QByteArray& bytes);
    static std::optional<QByteArray> unb64(const QString& text);

    // Compares every position, without an early exit; different lengths are unequal.
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);
};

} // namespace tarlex
