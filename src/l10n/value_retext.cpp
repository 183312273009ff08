#include "l10n/value_retext.h"

#include "core/format/datetime.h"
#include "core/format/locales.h"
#include "core/format/number.h"
#include "core/money/currency.h"

#include <QDate>
#include <QRegularExpression>

#include <limits>

namespace tarlex {

namespace {

constexpr QChar kLrm(0x200E);
constexpr QChar kRlm(0x200F);
constexpr QChar kNbsp(0x00A0);
// More digits than this do not fit an int64 count of minor units.
constexpr qsizetype kMostDigits = 18;

struct Marks {
    QChar group;
    QChar decimal;
    QString minus;
    QString plus;
};

// The marks of the three number profiles, as core/format writes them.
Marks marksOf(const QString& language)
{
    switch (numberProfileFor(language)) {
    case NumberProfile::arIQ:
        return { u',', u'.', QStringLiteral(u"\u200E-"), QStringLiteral(u"\u200E+") };
    case NumberProfile::deDE:
        return { u'.', u',', QStringLiteral("-"), QStringLiteral("+") };
    case NumberProfile::en:
        break;
    }
    return { u',', u'.', QStringLiteral("-"), QStringLiteral("+") };
}

// A number as read back: its digits as an integer count of 10^-fraction.
struct Figure {
    int64_t scaled = 0;
    int fraction = 0;
    bool plus = false;
    bool grouped = true;
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a whole text as a number in the language's profile: its sign, then "0" or digits
// without a leading zero, grouped by threes throughout or not at all, then its decimals.
std::optional<Figure> readFigure(QStringView text, const QString& language)
{
    const Marks marks = marksOf(language);
    Figure figure;
    bool negative = false;
    if (text.startsWith(marks.minus)) {
        negative = true;
        text = text.mid(marks.minus.size());
    } else if (text.startsWith(marks.plus)) {
        figure.plus = true;
        text = text.mid(marks.plus.size());
    }
    const qsizetype decimal = text.indexOf(marks.decimal);
    const QStringView whole = decimal < 0 ? text : text.left(decimal);
    const QStringView part = decimal < 0 ? QStringView() : text.mid(decimal + 1);
    if (decimal >= 0 && part.isEmpty())
        return std::nullopt;
    for (QChar c : part)
        if (!isAsciiDigit(c))
            return std::nullopt;
    const QList<QStringView> groups = whole.split(marks.group);
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups[i];
        const bool sized = groups.size() == 1 || (i == 0 ? group.size() <= 3 : group.size() == 3);
        if (group.isEmpty() || !sized)
            return std::nullopt;
        for (QChar c : group)
            if (!isAsciiDigit(c))
                return std::nullopt;
        digits += group;
    }
    if (digits.size() > 1 && digits.front() == u'0')
        return std::nullopt;
    figure.grouped = groups.size() > 1 || digits.size() <= 3;
    figure.fraction = int(part.size());
    digits += part;
    if (digits.size() > kMostDigits)
        return std::nullopt;
    figure.scaled = digits.toLongLong();
    // A minus before nothing but zeros is no amount the formatters write.
    if (negative && figure.scaled == 0)
        return std::nullopt;
    if (negative)
        figure.scaled = -figure.scaled;
    return figure;
}

QString writeFigure(const Figure& figure, const QString& language)
{
    return formatScaled(figure.scaled, figure.fraction, language,
        DecimalFormat { .grouping = figure.grouped,
            .maxFractionDigits = figure.fraction,
            .minFractionDigits = figure.fraction,
            .signDisplay = figure.plus ? SignDisplay::always : SignDisplay::auto_ });
}

// The one known currency the language writes with this symbol.
std::optional<Currency> currencyOfSymbol(const QString& symbol, const QString& language)
{
    std::optional<Currency> found;
    for (const Currency& currency : knownCurrencies()) {
        if (narrowCurrencySymbol(currency.code, language) != symbol)
            continue;
        if (found)
            return std::nullopt; // two currencies share it ("kr")
        found = currency;
    }
    return found;
}

// An amount as formatCurrencyMinor writes it in the language's profile, with the minor digits
// of its currency.
std::optional<QString> rewriteAmount(const QString& text, const QString& from, const QString& to)
{
    QString figureText;
    QString symbol;
    switch (numberProfileFor(from)) {
    case NumberProfile::arIQ:
    case NumberProfile::deDE: {
        // The figure, a no-break space and the symbol; Arabic's amount starts with its mark.
        QString rest = text;
        if (rest.startsWith(kRlm))
            rest.remove(0, 1);
        const qsizetype space = rest.indexOf(kNbsp);
        if (space < 0)
            return std::nullopt;
        figureText = rest.left(space);
        symbol = rest.mid(space + 1);
        break;
    }
    case NumberProfile::en: {
        const Marks marks = marksOf(from);
        QString sign;
        QString rest = text;
        for (const QString& mark : { marks.minus, marks.plus })
            if (rest.startsWith(mark)) {
                sign = mark;
                rest.remove(0, mark.size());
            }
        qsizetype first = 0;
        while (first < rest.size() && !isAsciiDigit(rest[first]))
            ++first;
        symbol = rest.left(first);
        if (symbol.endsWith(kNbsp))
            symbol.chop(1);
        figureText = sign + rest.mid(first);
        break;
    }
    }
    if (symbol.isEmpty() || figureText.isEmpty())
        return std::nullopt;
    std::optional<Currency> currency = currencyOfSymbol(symbol, from);
    if (!currency) {
        // A Latin symbol that ends in a sign carries a closing mark in right-to-left text.
        if (!symbol.endsWith(kLrm) || !(currency = currencyOfSymbol(symbol.chopped(1), from)))
            return std::nullopt;
    }
    const std::optional<Figure> figure = readFigure(figureText, from);
    if (!figure || !figure->grouped || figure->fraction != currency->minorUnits)
        return std::nullopt;
    const QString written = formatCurrencyMinor(figure->scaled, currency->code, from, currency->minorUnits,
        figure->plus ? SignDisplay::always : SignDisplay::auto_);
    // Read back exactly as it was written, or it was no amount of ours.
    if (written != text)
        return std::nullopt;
    return formatCurrencyMinor(figure->scaled, currency->code, to, currency->minorUnits,
        figure->plus ? SignDisplay::always : SignDisplay::auto_);
}

QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A date, a date with its time, a day of the year or a month, as core/format writes them: the
// year first behind a left-to-right mark in right-to-left languages, the day first otherwise.
std::optional<QString> rewriteDate(const QString& text, const QString& from, const QString& to)
{
    static const QRegularExpression yearFirst(QRegularExpression::anchoredPattern(
        QStringLiteral(u"\u200E([0-9]{4})\\.([0-9]{2})(?:\\.([0-9]{2}))?( [0-9]{2}:[0-9]{2})?")));
    static const QRegularExpression shortYearFirst(
        QRegularExpression::anchoredPattern(QStringLiteral(u"\u200E([0-9]{2})\\.([0-9]{2})")));
    static const QRegularExpression dayFirst(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:([0-9]{2})\\.)?([0-9]{2})\\.([0-9]{4})( [0-9]{2}:[0-9]{2})?")));
    static const QRegularExpression shortDayFirst(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{2})\\.([0-9]{2})")));
    const bool rtl = isRtlLocale(languageOf(from));
    int year = 2000; // a leap year, for a day of the year without one
    int month = 0;
    int day = 0;
    QString time;
    bool shortForm = false;
    if (const QRegularExpressionMatch m = (rtl ? yearFirst : dayFirst).match(text); m.hasMatch()) {
        year = m.captured(rtl ? 1 : 3).toInt();
        month = m.captured(2).toInt();
        const QString dayText = m.captured(rtl ? 3 : 1);
        day = dayText.isEmpty() ? 0 : dayText.toInt();
        time = m.captured(4);
        if (day == 0 && (!dayText.isEmpty() || !time.isEmpty()))
            return std::nullopt;
    } else if (const QRegularExpressionMatch s = (rtl ? shortYearFirst : shortDayFirst).match(text); s.hasMatch()) {
        month = s.captured(rtl ? 1 : 2).toInt();
        day = s.captured(rtl ? 2 : 1).toInt();
        shortForm = true;
        if (day == 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!QDate(year, month, day == 0 ? 1 : day).isValid())
        return std::nullopt;
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const auto write = [&](const QString& language) {
        if (day == 0)
            return formatMonthKey(yearText + u'-' + two(month), language);
        return formatDayKey(yearText + u'-' + two(month) + u'-' + two(day), language, shortForm) + time;
    };
    // Read back exactly as it was written, or it was no date of ours.
    if (write(from) != text)
        return std::nullopt;
    return write(to);
}

} // namespace

std::optional<QString> rewriteValue(const QString& text, const QString& from, const QString& to)
{
    if (text.isEmpty() || languageOf(from) == languageOf(to))
        return std::nullopt;
    std::optional<QString> said = rewriteAmount(text, from, to);
    if (!said) {
        const std::optional<QString> date = rewriteDate(text, from, to);
        const std::optional<Figure> figure = readFigure(text, from);
        // A text that reads as a date and as a number alike is left as it stands.
        if (date && figure)
            return std::nullopt;
        if (date)
            said = date;
        else if (figure && writeFigure(*figure, from) == text)
            said = writeFigure(*figure, to);
    }
    if (!said || *said == text)
        return std::nullopt;
    return said;
}

} // namespace tarlex
