/*
 * Builds version 7 UUID texts from a time and 10 further bytes. Those bytes come from the secure
 * generator for a new id and from a name's hash for a derived one, so equal inputs to the latter
 * give equal ids.
 */
#include "core/ids.h"

#include "core/errors.h"
#include "core/time/clock.h"

#include <sodium.h>

#include <algorithm>

namespace tarlex {

void secureRandomBytes(void* buffer, size_t size)
{
    // Initialised once per process; sodium_init returns 1 when the library was already set up,
    // which also counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StateError(QStringLiteral("Zufallsquelle nicht verfügbar"));
    randombytes_buf(buffer, size);
}

QString uuidV7Text(int64_t unixMillis, const std::array<uint8_t, 10>& r)
{
    const auto ms = static_cast<uint64_t>(unixMillis) & 0xFFFF'FFFF'FFFFull;
    std::array<uint8_t, 16> b {};
    // Most significant byte first, so the hex text sorts by time.
    for (int i = 0; i < 6; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(ms >> (8 * (5 - i)));
    b[6] = static_cast<uint8_t>(0x70 | (r[0] & 0x0F)); // version 7
    b[7] = r[1];
    b[8] = static_cast<uint8_t>(0x80 | (r[2] & 0x3F)); // variant 10
    for (size_t i = 9; i < 16; ++i)
        b[i] = r[i - 6];

    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.append(QLatin1Char('-'));
        out.append(QLatin1Char(hex[b[i] >> 4]));
        out.append(QLatin1Char(hex[b[i] & 0x0F]));
    }
    return out;
}

QString derivedId(int64_t unixMillis, const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    std::array<uint8_t, crypto_hash_sha256_BYTES> hash {};
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long long>(bytes.size()));
    std::array<uint8_t, 10> bits {};
    // The first 10 of the 32 hash bytes are used; changing this choice would change the derived
    // ids.
    std::copy_n(hash.begin(), bits.size(), bits.begin());
    return uuidV7Text(unixMillis, bits);
}

QString newId(const Clock& clock)
{
    std::array<uint8_t, 10> random {};
    secureRandomBytes(random.data(), random.size());
    return uuidV7Text(clock.nowMillis(), random);
}

} // namespace tarlex
