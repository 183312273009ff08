/*
 * Computes and verifies check digits of retail barcodes and maps local digits to ASCII. The
 * validity checks meet in gtinCheckValid, which weighs from the right and so serves several
 * lengths; UPC-E codes are first expanded to twelve digits. These checks accept ASCII digits only,
 * so scanned or typed text has to pass latinizeBarcodeDigits beforehand.
 */
#include "core/pos/barcode_digits.h"

#include <algorithm>

namespace tarlex {

namespace {

bool allAsciiDigitsIn(const QString& text)
{
    // An empty text passes this loop, so callers test the length themselves.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The GTIN check digit of the digits before the last: weights 3, 1, 3 … from the right.
int gtinCheckDigit(QStringView body)
{
    int sum = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const int digit = body.at(body.size() - 1 - i).unicode() - u'0';
        sum += (i % 2 == 0) ? 3 * digit : digit;
    }
    // The outer remainder turns 10 into 0. For "1234567" the weighted sum is 60, so the check
    // digit is 0.
    return (10 - sum % 10) % 10;
}

} // namespace

QString latinizeBarcodeDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

int ean13CheckOf(QStringView text)
{
    int sum = 0;
    // At most twelve characters count, so a thirteenth is ignored. Weights run 1, 3, 1 from the
    // left, which agrees with gtinCheckDigit for exactly twelve digits: "123456789012" sums to 92
    // and gives 8.
    const qsizetype weighed = std::min<qsizetype>(12, text.size());
    for (qsizetype i = 0; i < weighed; ++i) {
        const int digit = text.at(i).unicode() - 48;
        sum += (i % 2 == 0) ? digit : 3 * digit;
    }
    // The remainder of a sum of non-digits can be negative; the check digit stays 0 … 9.
    return ((10 - sum % 10) % 10 + 10) % 10;
}

QString withCheckDigit(const QString& text)
{
    return text + QChar(u'0' + ean13CheckOf(text));
}

QString stripZeros(const QString& text)
{
    qsizetype zeros = 0;
    while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
        ++zeros;
    // An empty result means that there was no leading zero to strip, and also that the text was
    // all zeros. "0012" gives "12", but "12" gives an empty text, not itself.
    return zeros == 0 ? QString() : text.mid(zeros);
}

bool gtinCheckValid(const QString& text)
{
    const qsizetype n = text.size();
    if (n < 2 || !allAsciiDigitsIn(text))
        return false;
    return text.at(n - 1).unicode() - u'0' == gtinCheckDigit(QStringView(text).left(n - 1));
}

bool upcECheckValid(const QString& text)
{
    if (text.size() != 8 || !allAsciiDigitsIn(text))
        return false;
    const QChar system = text.at(0);
    if (system != QLatin1Char('0') && system != QLatin1Char('1'))
        return false;
    const QStringView m = QStringView(text).mid(1, 6);
    const QChar d = m.at(5);
    QString body;
    body.reserve(12);
    body += system;
    // The last of the six middle digits selects where the dropped zeros go back. Each branch
    // builds eleven digits, to which the check digit is added. "04252614" has the selector 1 and
    // expands to "042100005264", whose check digit 4 is right.
    if (d <= QLatin1Char('2')) {
        body += m.left(2);
        body += d;
        body += QStringLiteral("0000");
        body += m.mid(2, 3);
    } else if (d == QLatin1Char('3')) {
        body += m.left(3);
        body += QStringLiteral("00000");
        body += m.mid(3, 2);
    } else if (d == QLatin1Char('4')) {
        body += m.left(4);
        body += QStringLiteral("00000");
        body += m.at(4);
    } else {
        body += m.left(5);
        body += QStringLiteral("0000");
        body += d;
    }
    body += text.at(7);
    return gtinCheckValid(body);
}

bool isRetailCode(const QString& text)
{
    const qsizetype n = text.size();
    // Eight digits are weighed as they stand here; UPC-E expansion is left to upcECheckValid.
    return (n == 8 || n == 12 || n == 13) && gtinCheckValid(text);
}

bool hasValidEan13CheckDigit(const QString& code)
{
    return code.size() == 13 && isRetailCode(code);
}

} // namespace tarlex
