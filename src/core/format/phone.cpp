/*
 * Brings phone numbers to one form, "+" and digits where the country code can be told and bare
 * digits otherwise. whatsappNumber and phoneDigitCount run normalizePhone themselves and so accept
 * typed and stored numbers alike, while formatPhone expects its result and returns texts it does
 * not recognise unchanged.
 */
#include "core/format/phone.h"

#include "core/js_string.h"
#include "core/money/input.h"

#include <QRegularExpression>

namespace tarlex {

namespace {

QString asciiDigits(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            out.append(ch);
    }
    return out;
}

} // namespace

std::optional<QString> normalizePhone(const std::optional<QString>& phone)
{
    if (!phone)
        return std::nullopt;
    const QString text = trimSpace(normalizeDigits(*phone));
    if (text.isEmpty())
        return std::nullopt;
    const QString digits = asciiDigits(text);
    if (digits.isEmpty())
        return std::nullopt;
    // The country code alone is no number, whether written "+964", "00964" or "964", and gives
    // nothing.
    const QString iraq = QStringLiteral("964");

    if (text.startsWith(QLatin1Char('+'))) {
        if (digits == iraq)
            return std::nullopt;
        return QLatin1Char('+') + digits;
    }
    if (digits.startsWith(QLatin1String("00"))) {
        const QString rest = digits.mid(2);
        if (rest.isEmpty() || rest == iraq)
            return std::nullopt;
        return QLatin1Char('+') + rest;
    }
    if (digits == iraq)
        return std::nullopt;
    // The length tells a country code from a shorter number that merely starts with 964:
    // "9647701234567" gets a plus, "96412345" stays as it is.
    if (digits.startsWith(iraq) && digits.size() > 11)
        return QLatin1Char('+') + digits;
    // "07701234567" loses its 0 here and ends as the same text as "7701234567" below.
    if (digits.size() == 11 && digits.startsWith(QLatin1String("07")))
        return QStringLiteral("+964") + digits.mid(1);
    if (digits.size() == 10 && digits.startsWith(QLatin1Char('7')))
        return QStringLiteral("+964") + digits;
    return digits;
}

QString formatPhone(const QString& stored)
{
    static const QRegularExpression mobile(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\+964(7[0-9]{2})([0-9]{3})([0-9]{4}))")));
    static const QRegularExpression iraqi(QRegularExpression::anchoredPattern(QStringLiteral(R"(\+964([0-9]+))")));
    // Must be tried first, because the iraqi pattern matches mobile numbers too and would leave
    // them ungrouped.
    if (const auto m = mobile.match(stored); m.hasMatch())
        return QStringLiteral("+964 ") + m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ')
            + m.captured(3);
    if (const auto m = iraqi.match(stored); m.hasMatch())
        return QStringLiteral("+964 ") + m.captured(1);
    return stored;
}

std::optional<QString> whatsappNumber(const std::optional<QString>& phone)
{
    const auto stored = normalizePhone(phone);
    // Bare digits lack a known country code and give nothing. The plus is not counted, so eight
    // digits are the least accepted.
    if (!stored || !stored->startsWith(QLatin1Char('+')) || stored->size() - 1 <= 7)
        return std::nullopt;
    return stored->mid(1);
}

int phoneDigitCount(const QString& phone)
{
    const auto stored = normalizePhone(phone);
    return stored ? static_cast<int>(asciiDigits(*stored).size()) : 0;
}

} // namespace tarlex
