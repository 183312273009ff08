#pragma once

// The SHA-256 of a downloaded artifact, read as a stream (an installer can be hundreds of
// megabytes), and its comparison with the manifest's checksum.

#include <QString>

class QIODevice;

namespace tarlex {

// 64 lower-case hexadecimal digits of everything the device still gives; throws
// StateError when reading fails.
QString sha256Hex(QIODevice& stream);
// False without reading for an expected text that is not 64 hexadecimal digits (after
// trimming); otherwise compares all digits, never stopping at the first difference.
bool matchesSha256(QIODevice& stream, const QString& expected);
// Whether two checksum texts name the same SHA-256: both trimmed and lower-cased must be 64
// hexadecimal digits, compared without stopping at the first difference.
bool sameSha256(const QString& actual, const QString& expected);
// The same for a file on disk; false when it cannot be opened or read.
bool fileMatchesSha256(const QString& path, const QString& expected);

// Incremental SHA-256, for the download that hashes while it writes.
class Sha256Stream {
public:
    Sha256Stream();
    void add(const char* data, qsizetype size);
    QString hex();

private:
    alignas(16) unsigned char m_state[128];
};

} // namespace tarlex
