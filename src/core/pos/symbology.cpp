/*
 * Guesses which kind of barcode a scanned text came from, using its characters alone.
 * guessSymbology trims the text and reads a leading AIM identifier; without one it knows,
 * guessPlain tries its rules in a fixed order and returns at the first that fits, so moving a rule
 * changes results. Code 128 is the answer when no rule fits. isRetailSymbology also takes part in
 * the guess: it decides which results are kept after an "]E" prefix.
 */
#include "core/pos/symbology.h"

#include "core/pos/barcode_digits.h"

namespace tarlex {

namespace {

bool symbologyAllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    // Compares with the ASCII digits instead of asking Unicode, so Arabic-Indic digits do not
    // count as digits here.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Digits, A–Z and "-. $/+%": what Code 39 can carry.
bool inCode39Set(QStringView text)
{
    static const QString extra = QStringLiteral("-. $/+%");
    for (const QChar c : text) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || extra.contains(c);
        if (!ok)
            return false;
    }
    return !text.isEmpty();
}

bool hasUpperLetter(QStringView text)
{
    for (const QChar c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return true;
    }
    return false;
}

Symbology guessPlain(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return Symbology::qr;
    // Stands before the digit test because such a text may be all digits and would then end as
    // Code 128. More than 16 characters means that something follows "01" and the 14-digit GTIN.
    if (text.size() > 16 && text.startsWith(QLatin1String("01")) && gtinCheckValid(text.mid(2, 14)))
        return Symbology::gs1;
    if (!symbologyAllDigits(text)) {
        if (text.size() > 48)
            return Symbology::qr;
        // The set alone is not enough: "AB-12" is taken for Code 39, while "12-34" has no letter
        // and goes to Code 128.
        if (inCode39Set(text) && hasUpperLetter(text))
            return Symbology::code39;
        return Symbology::code128;
    }
    switch (text.size()) {
    case 8:
        // A number that passes both 8-digit checks counts as EAN-8, since that test comes first.
        if (gtinCheckValid(text))
            return Symbology::ean8;
        return upcECheckValid(text) ? Symbology::upcE : Symbology::code128;
    case 12:
        return gtinCheckValid(text) ? Symbology::upcA : Symbology::code128;
    case 13:
        // Decided before the check digit is looked at, so a scale label is recognised even if its
        // last digit does not match.
        if (text.startsWith(QLatin1Char('2')))
            return Symbology::weightLabel;
        return gtinCheckValid(text) ? Symbology::ean13 : Symbology::code128;
    case 14:
        return gtinCheckValid(text) ? Symbology::itf14 : Symbology::code128;
    default:
        return Symbology::code128;
    }
}

} // namespace

std::optional<QString> symbologyFixedName(Symbology symbology)
{
    switch (symbology) {
    case Symbology::ean13:
        return QStringLiteral("EAN-13");
    case Symbology::ean8:
        return QStringLiteral("EAN-8");
    case Symbology::upcA:
        return QStringLiteral("UPC-A");
    case Symbology::upcE:
        return QStringLiteral("UPC-E");
    case Symbology::itf14:
        return QStringLiteral("ITF-14");
    case Symbology::gs1:
        return QStringLiteral("GS1-128");
    case Symbology::code39:
        return QStringLiteral("Code 39");
    case Symbology::code128:
        return QStringLiteral("Code 128");
    case Symbology::dataMatrix:
        return QStringLiteral("DataMatrix");
    case Symbology::qr:
    case Symbology::weightLabel:
        break;
    }
    return std::nullopt;
}

bool isRetailSymbology(Symbology symbology)
{
    switch (symbology) {
    case Symbology::ean13:
    case Symbology::ean8:
    case Symbology::upcA:
    case Symbology::upcE:
    case Symbology::weightLabel:
        return true;
    default:
        return false;
    }
}

Symbology guessSymbology(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return Symbology::code128;
    if (text.size() > 3 && text.at(0) == QLatin1Char(']')) {
        const QString payload = text.mid(3);
        switch (text.at(1).unicode()) {
        case u'E': {
            // The payload is guessed afresh: 13 digits starting with 2 stay a scale label, while a
            // non-retail guess becomes EAN-13. Each round drops three characters, so the recursion
            // ends.
            const Symbology inner = guessSymbology(payload);
            return isRetailSymbology(inner) ? inner : Symbology::ean13;
        }
        case u'C':
            return text.at(2) == QLatin1Char('1') ? Symbology::gs1 : Symbology::code128;
        case u'A':
            return Symbology::code39;
        case u'I':
            return Symbology::itf14;
        case u'Q':
            return Symbology::qr;
        case u'd':
            return Symbology::dataMatrix;
        default:
            break;
        }
    }
    return guessPlain(text);
}

} // namespace tarlex
