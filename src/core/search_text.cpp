#include "core/search_text.h"

#include "core/js_string.h"
#include "core/typed_text.h"

#include <QStringList>

namespace tarlex {

namespace {

bool isDropped(char32_t cp)
{
    return (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || (cp >= 0x06D6 && cp <= 0x06ED) || cp == 0x0640
        || cp == 0x200C || cp == 0x200D || isDirectionMark(cp);
}

bool isFoldedSpace(char32_t cp)
{
    return cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == U' ' || cp == 0x00A0;
}

char32_t fold(char32_t cp)
{
    if (const char32_t digit = latinDigit(cp); digit != cp) {
        return digit;
    }
    switch (cp) {
    case 0x0622:
    case 0x0623:
    case 0x0625:
    case 0x0671:
        return 0x0627;
    case 0x0624:
        return 0x0648;
    case 0x0626:
    case 0x0649:
    case 0x06CC:
        return 0x064A;
    case 0x0629:
    case 0x06BE:
        return 0x0647;
    case 0x06A9:
        return 0x0643;
    case 0x066B:
        return U'.';
    default:
        return cp;
    }
}

bool isLoneSurrogateAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) {
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    }
    if (c.isLowSurrogate()) {
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    }
    return false;
}

// QString::toLower turns a lone surrogate into U+FFFD: lower the runs between them.
QString lowerKeepingLoneSurrogates(const QString& text)
{
    QString out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLoneSurrogateAt(text, i)) {
            out += QStringView(text).sliced(runStart, i - runStart).toString().toLower();
            out += text.at(i);
            runStart = i + 1;
        }
    }
    if (runStart == 0) {
        return text.toLower();
    }
    out += QStringView(text).sliced(runStart).toString().toLower();
    return out;
}

} // namespace

QString normalizeSearch(const QString& text)
{
    // Every folded, dropped or space character lies in the basic plane, so walking code
    // units is walking code points: pairs pass whole, and a lone surrogate stays as it is
    // (toUcs4 and toLower would turn it into U+FFFD).
    const QString lower = lowerKeepingLoneSurrogates(text);
    QString out;
    out.reserve(lower.size());
    bool pendingSpace = false;
    for (const QChar unit : lower) {
        const char32_t cp = unit.unicode();
        if (isDropped(cp)) {
            continue;
        }
        if (isFoldedSpace(cp)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out.append(u' ');
            pendingSpace = false;
        }
        out.append(QChar(static_cast<char16_t>(fold(cp))));
    }
    // The folded spaces never end the text; other white space that passed unchanged
    // (an em space, a narrow no-break space ...) is trimmed off the end as well.
    qsizetype end = out.size();
    while (end > 0 && isJsWhiteSpace(out.at(end - 1).unicode())) {
        --end;
    }
    out.truncate(end);
    return out;
}

QString buildProductSearch(const LocalizedText& names, const std::optional<QString>& activeIngredient,
    const std::optional<QString>& barcode, const std::optional<QString>& sku)
{
    QStringList pieces;
    for (const auto& [locale, name] : names) {
        pieces.append(name);
    }
    if (barcode) {
        pieces.append(*barcode);
    }
    if (sku) {
        pieces.append(*sku);
    }
    if (activeIngredient && !jsTrim(*activeIngredient).isEmpty()) {
        pieces.append(*activeIngredient);
    }
    return normalizeSearch(pieces.join(u' '));
}

std::vector<QString> searchTokens(const QString& text)
{
    std::vector<QString> tokens;
    for (const QString& piece : normalizeSearch(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        tokens.push_back(piece);
    return tokens;
}

QString buildCustomerSearch(const QString& name, const std::optional<QString>& phone)
{
    QStringList parts { name };
    if (phone) {
        QString digits;
        for (const QChar c : normalizeSearch(*phone)) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        }
        parts << *phone << digits;
        if (digits.startsWith(QLatin1String("964")) && digits.size() > 3)
            parts << QLatin1Char('0') + digits.mid(3);
    }
    // An empty part leaves a doubled blank, which the normalisation collapses.
    return normalizeSearch(parts.join(QLatin1Char(' ')));
}

} // namespace tarlex
