/*
 * Prepares what a cashier types for a custom amount line: the cleaned name is stored under one
 * locale, with the default names as the fallback, and the amount is grouped as text without being
 * parsed as a number.
 */
#include "core/pos/custom_line.h"

#include "core/js_string.h"
#include "core/kitchen/print_stations.h"

#include <QRegularExpression>

namespace tarlex {

QString cleanCustomName(const QString& typed)
{
    const QString collapsed = collapseJsWhitespace(typed);
    qsizetype end = 0;
    int characters = 0;
    while (end < collapsed.size() && characters < kCustomNameMaxLength) {
        if (collapsed[end].isHighSurrogate() && end + 1 < collapsed.size() && collapsed[end + 1].isLowSurrogate())
            ++end;
        ++end;
        ++characters;
    }
    // The cut at 60 can leave a space at the end, which the collapse before it could not have
    // removed.
    return jsTrim(collapsed.left(end));
}

LocalizedText customLineNames(const QString& typed, const QString& localeCode, const LocalizedText& defaultNames)
{
    const QString name = cleanCustomName(typed);
    if (name.isEmpty())
        return defaultNames;
    return LocalizedText { { localeCode, name } };
}

QString groupAmountText(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? text : text.left(dot);
    const QString rest = dot < 0 ? QString() : text.mid(dot);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    // The grouping rule of the pattern \B(?=(\d{3})+(?!\d)), with ASCII word characters.
    static const QRegularExpression groups(QStringLiteral("\\B(?=(\\d{3})+(?!\\d))"));
    // The \B keeps a comma from the front, so "123456" gives "123,456" and not ",123,456".
    integer.replace(groups, QStringLiteral(","));
    return integer + rest;
}

} // namespace tarlex
