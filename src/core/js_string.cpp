/*
 * Implements white space handling, number text and upper-casing by ECMAScript's rules on top of
 * QString. The trimming functions share one template and differ in the predicate they pass. Number
 * text takes the shortest digits from std::to_chars and places the point itself. Upper-casing
 * works on whole code points and looks up multi-character expansions before the simple mapping.
 */
#include "core/js_string.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tarlex {

bool isJsWhiteSpace(char32_t c)
{
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isTrimSpace(char32_t c)
{
    return c == 0x0085 || isJsWhiteSpace(c);
}

namespace {

// Every character of these sets lies in the basic plane, so trimming by code unit is exact.
template <typename Pred> QString trimBy(const QString& text, Pred isSpace)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin).unicode()))
        ++begin;
    // The begin bound stops this loop on a text of nothing but white space: begin has then reached
    // end, and the result is empty.
    while (end > begin && isSpace(text.at(end - 1).unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

} // namespace

QString jsTrim(const QString& text)
{
    return trimBy(text, isJsWhiteSpace);
}

std::optional<QString> jsTrimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = jsTrim(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString trimSpace(const QString& text)
{
    return trimBy(text, isTrimSpace);
}

QString removeJsWhiteSpace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (!isJsWhiteSpace(ch.unicode()))
            out.append(ch);
    }
    return out;
}

QString collapseJsWhiteSpace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar ch : text) {
        if (isJsWhiteSpace(ch.unicode())) {
            if (!inRun)
                out.append(u' ');
            // Later characters of the same run are skipped until a visible one resets the flag, so
            // a tab followed by two spaces becomes one space.
            inRun = true;
        } else {
            out.append(ch);
            inRun = false;
        }
    }
    return out;
}

QString jsNumberText(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero also compares equal to 0, so it loses its sign here.
    if (x == 0)
        return QStringLiteral("0");
    // Below 1e15 a whole double fits a qint64 exactly, so the cast is lossless.
    if (x == std::trunc(x) && std::fabs(x) < 1e15)
        return QString::number(static_cast<qint64>(x));

    const bool negative = x < 0;
    // Shortest round-trip digits in scientific form: d[.ddd]e<sign><exp>.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    const std::string sci(buffer, res.ptr);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    if (digits.size() > 1)
        digits.erase(1, 1); // the "."
    // The exponent text has a sign and at least two digits, as in "+03"; atoi reads both forms.
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // position of the decimal point after the first digit

    std::string out;
    // Whole number with zeros to fill: 1e15 has digits "1", k = 1 and n = 16, so 15 zeros follow.
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 1234.5 has digits "12345" and n = 4, which splits
        // them into "1234" and "5".
        out = digits.substr(0, static_cast<size_t>(n)) + '.' + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions get -n zeros after the point: 0.00025 has digits "25" and n = -3, giving
        // "0." then "000" then "25". The limit is 0.000001 with n = -5; 1e-7 has n = -6 and takes
        // the exponent form.
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        const int e = n - 1;
        out = digits.substr(0, 1);
        // The point is written only when more digits follow: 1.5e-7 keeps it, while 1e+21 has
        // none.
        if (k > 1)
            out += '.' + digits.substr(1);
        out += e >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(e));
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

namespace {

// Unconditional expansions of ECMAScript's toUpperCase that a simple mapping lacks.
const char16_t* upperExpansion(char32_t c)
{
    switch (c) {
    case 0x00DF:
        return u"SS";
    case 0x0149:
        return u"\u02BCN";
    case 0x01F0:
        return u"J\u030C";
    case 0x1E96:
        return u"H\u0331";
    case 0x1E97:
        return u"T\u0308";
    case 0x1E98:
        return u"W\u030A";
    case 0x1E99:
        return u"Y\u030A";
    case 0x1E9A:
        return u"A\u02BE";
    case 0xFB00:
        return u"FF";
    case 0xFB01:
        return u"FI";
    case 0xFB02:
        return u"FL";
    case 0xFB03:
        return u"FFI";
    case 0xFB04:
        return u"FFL";
    case 0xFB05:
        return u"ST";
    case 0xFB06:
        return u"ST";
    default:
        return nullptr;
    }
}

void appendCodePoint(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(static_cast<char16_t>(c)));
    }
}

} // namespace

QString upperCaseLikeJs(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        // A valid surrogate pair is joined into one code point and its second half skipped, so
        // letters outside the basic plane are mapped too. The length check keeps a high surrogate
        // at the end of the text from reading past it.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // Expansions come first because QChar::toUpper returns a single code point and cannot turn
        // one letter into two.
        if (const char16_t* expansion = upperExpansion(c)) {
            out.append(QString::fromUtf16(expansion));
            continue;
        }
        // A lone surrogate has no mapping and is copied as it is.
        appendCodePoint(out, QChar::toUpper(c));
    }
    return out;
}

} // namespace tarlex
