#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarlex {

class Clock;

// A new entity id: the 36-character lower-case text of a fresh UUID version 7 (RFC 9562)
// whose first 48 bits are the clock's time (the application's corrected clock), the rest
// secure random bits. Ids made in the same millisecond are not ordered among themselves.
QString newId(const Clock& clock);

// The UUID version 7 text of a time and 10 random bytes (74 of their bits are used).
QString uuidV7Text(int64_t unixMillis, const std::array<uint8_t, 10>& randomBytes);

// The id of a record that follows from others, the same on every device that writes it: a
// UUID version 7 text whose time is the given one and whose other bits come from a hash of
// the name (SHA-256), so that two devices deriving it from the same records write one record.
QString derivedId(int64_t unixMillis, const QString& name);

// Fills the buffer with cryptographically secure random bytes (libsodium).
void secureRandomBytes(void* buffer, size_t size);

} // namespace tarlex
