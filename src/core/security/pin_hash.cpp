/*
 * Creates and checks salted Argon2id hashes that carry their own cost parameters as text. hash
 * draws a salt, derives the digest and writes both with the current constants; verify parses a
 * stored text and derives again with the parameters found there, so changing the constants leaves
 * older hashes verifiable. Both go through derive, and parse is the gate that bounds stored
 * parameters before any derivation.
 */
#include "core/security/pin_hash.h"

#include "core/errors.h"

#include <QStringList>

#include <argon2.h>
#include <sodium.h>

#include <charconv>
#include <cstdint>
#include <map>

namespace tarlex {

namespace {

// The cost m is in KiB and length is in bytes. A refusal by Argon2 becomes an empty result, which
// hash turns into an exception and verify into false.
std::optional<QByteArray> derive(const QString& pin, const QByteArray& salt, int m, int t, int p, int length)
{
    const QByteArray password = pin.toUtf8();
    QByteArray out(length, '\0');
    const int rc = argon2id_hash_raw(static_cast<uint32_t>(t), static_cast<uint32_t>(m), static_cast<uint32_t>(p),
        password.constData(), static_cast<size_t>(password.size()), salt.constData(), static_cast<size_t>(salt.size()),
        out.data(), static_cast<size_t>(out.size()));
    if (rc != ARGON2_OK)
        return std::nullopt;
    return out;
}

// Decimal digits with an optional sign, nothing else; nothing on overflow.
std::optional<int64_t> readInteger(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    // toLatin1 replaces characters it can't represent, so the round trip detects them. The empty
    // check also protects the read of the first character below.
    if (text.isEmpty() || QString::fromLatin1(ascii) != text)
        return std::nullopt;
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    bool negative = false;
    // from_chars takes no leading plus, so the sign is removed by hand. The digit loop then
    // rejects a second sign, as in "+-5".
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    for (const char* c = begin; c != end; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
    }
    int64_t value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    // The magnitude is at most INT64_MAX, so negating it can't overflow.
    return negative ? -value : value;
}

void ensureSodium()
{
    if (sodium_init() < 0)
        throw StateError(QStringLiteral("Zufallsquelle nicht verfügbar"));
}

} // namespace

QString PinHash::b64(const QByteArray& bytes)
{
    QByteArray text = bytes.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(text);
}

std::optional<QByteArray> PinHash::unb64(const QString& text)
{
    QString padded = text;
    // The decoder gets whole groups of four: a 16-byte salt is written as 22 characters and needs
    // two "=" here.
    while (padded.size() % 4 != 0)
        padded.append(QLatin1Char('='));
    // Maps the URL-safe letters to the standard alphabet and refuses non-ASCII text before the
    // lossy toLatin1 below.
    for (QChar& c : padded) {
        if (c == QLatin1Char('-'))
            c = QLatin1Char('+');
        else if (c == QLatin1Char('_'))
            c = QLatin1Char('/');
        else if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const auto result = QByteArray::fromBase64Encoding(padded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

bool PinHash::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all positions: 0x41 against 0x43 leaves 0x02 set, and later
    // equal bytes can't clear it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::optional<PinHash::Phc> PinHash::parse(const QString& stored)
{
    if (stored.size() > kMaxTextLength)
        return std::nullopt;
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The leading "$" yields an empty first part, followed by the algorithm, version, parameters,
    // salt and hash: six in all.
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[1] != QLatin1String("argon2id")
        || parts[2] != QLatin1String("v=19"))
        return std::nullopt;

    // Parameters may come in any order; a repeated name keeps its last value, and other names are
    // accepted if their value is an integer.
    std::map<QString, int64_t> params;
    for (const QString& piece : parts[3].split(QLatin1Char(','))) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        // Rejects both a missing "=" (-1) and an empty name (0).
        if (eq < 1)
            return std::nullopt;
        const std::optional<int64_t> value = readInteger(piece.mid(eq + 1));
        if (!value)
            return std::nullopt;
        params[piece.left(eq)] = *value;
    }
    const auto m = params.find(QStringLiteral("m"));
    const auto t = params.find(QStringLiteral("t"));
    const auto p = params.find(QStringLiteral("p"));
    if (m == params.end() || t == params.end() || p == params.end())
        return std::nullopt;
    // The range check runs on 64-bit values, before the casts to int below; 4294967304 would
    // otherwise narrow to 8 and look valid.
    if (m->second < 8 || m->second > 65536 || t->second < 1 || t->second > 10 || p->second < 1 || p->second > 4)
        return std::nullopt;

    const std::optional<QByteArray> salt = unb64(parts[4]);
    const std::optional<QByteArray> hash = unb64(parts[5]);
    if (!salt || !hash || salt->size() < 8 || salt->size() > kMaxSaltBytes || hash->size() < 16
        || hash->size() > kMaxHashBytes)
        return std::nullopt;
    return Phc { static_cast<int>(m->second), static_cast<int>(t->second), static_cast<int>(p->second), *salt, *hash };
}

QString PinHash::hash(const QString& pin, const RandomSource& random)
{
    QByteArray salt(kSaltBytes, '\0');
    if (random) {
        for (char& byte : salt) {
            const int value = random(256);
            // Checked before the cast to char, which would silently wrap 256 to 0.
            if (value < 0 || value > 255)
                throw ArgumentError(
                    QStringLiteral("random"), QString::number(value), QStringLiteral("muss zwischen 0 und 255 liegen"));
            byte = static_cast<char>(value);
        }
    } else {
        ensureSodium();
        randombytes_buf(salt.data(), static_cast<size_t>(salt.size()));
    }
    const std::optional<QByteArray> digest = derive(pin, salt, kMemoryKiB, kPasses, kParallelism, kHashBytes);
    if (!digest)
        throw StateError(QStringLiteral("PIN-Hash fehlgeschlagen"));
    // With the present sizes the salt takes 22 characters and the digest 43. Base64 contains no
    // "$", so parse can split the text unambiguously.
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=%3$").arg(kMemoryKiB).arg(kPasses).arg(kParallelism) + b64(salt)
        + QLatin1Char('$') + b64(*digest);
}

bool PinHash::verify(const QString& pin, const QString& stored)
{
    const std::optional<Phc> phc = parse(stored);
    if (!phc)
        return false;
    // Argon2 refuses some combinations the reader lets through (memory below 8 KiB per
    // lane); that is a failed check, never an error.
    const std::optional<QByteArray> digest
        = derive(pin, phc->salt, phc->m, phc->t, phc->p, static_cast<int>(phc->hash.size()));
    // The digest was derived at the stored hash's own length, so the sizes agree. With m=8 and p=4
    // Argon2 wants 32 KiB, the digest is empty and the result is false.
    return digest && constantTimeEquals(*digest, phc->hash);
}

bool PinHash::isWellFormed(const QString& stored)
{
    return parse(stored).has_value();
}

std::future<QString> PinHash::hashAsync(QString pin, RandomSource random)
{
    // The lambda owns its copies, so the caller's strings may go away. An exception from hash
    // surfaces at get(), and destroying the unfinished future blocks until the worker ends.
    return std::async(
        std::launch::async, [pin = std::move(pin), random = std::move(random)] { return hash(pin, random); });
}

std::future<bool> PinHash::verifyAsync(QString pin, QString stored)
{
    return std::async(
        std::launch::async, [pin = std::move(pin), stored = std::move(stored)] { return verify(pin, stored); });
}

} // namespace tarlex
