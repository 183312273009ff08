/*
 * Makes and checks the store's own 13-digit codes. Randomness comes in only through the byte
 * source, whose bytes become digits one at a time; ten of them follow the fixed prefix and the
 * check digit closes the code. The unique form redraws until the caller's test reports a code
 * free, and the batch form widens that test so that the codes of one run also exclude each other.
 */
#include "core/catalog/barcode_generator.h"

#include "core/errors.h"
#include "core/pos/barcode_digits.h"

#include <sodium.h>

#include <QSet>

#include <algorithm>

namespace tarlex {

uint8_t SecureRandomBytes::nextByte()
{
    // sodium_init is idempotent and thread-safe; randombytes works without it on Linux but
    // the library asks for it first.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StateError(QStringLiteral("libsodium konnte nicht initialisiert werden"));
    uint8_t byte = 0;
    randombytes_buf(&byte, 1);
    return byte;
}

namespace barcode_generator {

namespace {

bool eanAsciiDigits(const QString& text, qsizetype length)
{
    return text.size() == length
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int randomDigit(RandomByteSource& random)
{
    for (;;) {
        const uint8_t byte = random.nextByte();
        // Bytes 250 to 255 are dropped, not folded in: 256 is no multiple of 10, so they would
        // make 0 to 5 likelier than 6 to 9. A source that never gives a smaller byte keeps this
        // loop running.
        if (byte < 250)
            return byte % 10;
    }
}

} // namespace

int ean13CheckDigit(const QString& first12)
{
    if (!eanAsciiDigits(first12, 12))
        throw ArgumentError(QStringLiteral("first12"), first12, QStringLiteral("genau 12 Ziffern"));
    return ean13CheckOf(first12);
}

bool isValidEan13(const QString& code)
{
    // The digit test comes first, so at(12) is not reached for a shorter text.
    return eanAsciiDigits(code, 13) && code.at(12).unicode() - u'0' == ean13CheckOf(code);
}

QString generateInternalBarcode(RandomByteSource& random)
{
    QString code = QStringLiteral("99");
    for (int i = 0; i < 10; ++i)
        code.append(QChar(u'0' + randomDigit(random)));
    code.append(QChar(u'0' + ean13CheckDigit(code)));
    return code;
}

QString generateUniqueBarcode(RandomByteSource& random, const BarcodeInUse& inUse)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QString code = generateInternalBarcode(random);
        if (!inUse(code))
            return code;
    }
    throw StateError(QStringLiteral("Kein freier Barcode nach 20 Versuchen"));
}

std::vector<QString> generateBarcodeBatch(int count, RandomByteSource& random, const BarcodeInUse& inUse)
{
    std::vector<QString> codes;
    QSet<QString> handedOut;
    for (int i = 0; i < count; ++i) {
        QString code
            = generateUniqueBarcode(random, [&](const QString& c) { return handedOut.contains(c) || inUse(c); });
        // Inserted before the move below, which leaves code with unspecified content.
        handedOut.insert(code);
        codes.push_back(std::move(code));
    }
    return codes;
}

} // namespace barcode_generator

} // namespace tarlex
