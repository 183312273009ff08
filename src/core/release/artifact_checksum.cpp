#include "core/release/artifact_checksum.h"

#include "core/errors.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

#include <sodium.h>

#include <cstring>

namespace tarlex {

static_assert(sizeof(crypto_hash_sha256_state) <= 128, "the state buffer holds libsodium's SHA-256 state");

namespace {

crypto_hash_sha256_state* stateOf(unsigned char* buffer)
{
    return reinterpret_cast<crypto_hash_sha256_state*>(buffer);
}

} // namespace

Sha256Stream::Sha256Stream()
{
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    crypto_hash_sha256_init(stateOf(m_state));
}

void Sha256Stream::add(const char* data, qsizetype size)
{
    crypto_hash_sha256_update(
        stateOf(m_state), reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long long>(size));
}

QString Sha256Stream::hex()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(stateOf(m_state), digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString sha256Hex(QIODevice& stream)
{
    Sha256Stream hash;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    while (true) {
        const qint64 read = stream.read(chunk.data(), chunk.size());
        if (read < 0)
            throw StateError(QStringLiteral("Lesen gescheitert: ") + stream.errorString());
        if (read == 0)
            break;
        hash.add(chunk.constData(), static_cast<qsizetype>(read));
    }
    return hash.hex();
}

namespace {

bool isSha256Text(const QString& text)
{
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return hex.match(text).hasMatch();
}

} // namespace

bool sameSha256(const QString& actual, const QString& expected)
{
    const QString got = actual.trimmed().toLower();
    const QString want = expected.trimmed().toLower();
    if (!isSha256Text(got) || !isSha256Text(want))
        return false;
    // All 64 digits, no early exit: the time taken tells nothing about how much matched.
    unsigned difference = 0;
    for (qsizetype i = 0; i < 64; ++i)
        difference |= static_cast<unsigned>(got.at(i).unicode() ^ want.at(i).unicode());
    return difference == 0;
}

bool matchesSha256(QIODevice& stream, const QString& expected)
{
    if (!isSha256Text(expected.trimmed().toLower()))
        return false; // the stream is not read
    return sameSha256(sha256Hex(stream), expected);
}

bool fileMatchesSha256(const QString& path, const QString& expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        return matchesSha256(file, expected);
    } catch (const StateError&) {
        return false;
    }
}

} // namespace tarlex
