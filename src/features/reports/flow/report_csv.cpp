/*
 * Collects the report as rows of cell strings, then joins them into one CSV text in a single pass
 * at the end. Text cells go through the formula guard while the rows are built, whereas numbers
 * skip it so that a negative amount stays a number. Quoting comes last and covers each cell, so an
 * apostrophe added by the guard ends up inside the quotes. The figure list decides the columns of
 * the day and product blocks, and csvBytes is a separate step for turning the finished text into
 * file content.
 */
#include "features/reports/flow/report_csv.h"

#include "core/catalog/measure.h"
#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"

#include <QStringList>

namespace tarlex::reports {

namespace {

using Row = QStringList;

// The minor digits of a code; 0 for a code no table knows, whose amounts are then written
// as the plain integers they are stored as.
int digitsOf(const QString& code)
{
    const std::optional<Currency> currency = tryGetCurrency(code);
    return currency ? currency->minorUnits : 0;
}

bool isCsvSpace(QChar c)
{
    // U+FEFF is not white space to Qt, so it is tested for by itself.
    return c.isSpace() || c == QChar(0xFEFF);
}

// Every text cell, labels and codes too: a currency code registered through sync is text
// from outside. Day keys and ordinary codes start with none of the guarded characters.
QString text(const QString& cell)
{
    return csvFormulaGuard(cell);
}

} // namespace

QString csvFormulaGuard(const QString& text)
{
    // front() needs a non-empty string, so the empty cell leaves here.
    if (text.isEmpty())
        return text;
    // Only the first character decides: "=1+2" becomes "'=1+2", while "1=2" stays as it is.
    const QChar first = text.front();
    if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
        return QLatin1Char('\'') + text;
    return text;
}

QString csvField(const QString& cell)
{
    // The empty test must come before front() and back(), which need at least one character. An
    // empty cell is written as nothing at all, without quotes.
    const bool quote = cell.contains(u'"') || cell.contains(u',') || cell.contains(u'\r') || cell.contains(u'\n')
        || (!cell.isEmpty() && (isCsvSpace(cell.front()) || isCsvSpace(cell.back())));
    if (!quote)
        return cell;
    // The inner quotes are doubled before the outer ones are added, otherwise the outer pair would
    // be doubled too: a"b becomes "a""b".
    QString doubled = cell;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csvFixed(int64_t value, int digits)
{
    // Without minor digits there is no point to write; the code below would end the number in
    // ".0".
    if (digits < 1)
        return QString::number(value);
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // Ten to the power of `digits` must fit in 64 unsigned bits, which holds up to 19 digits.
    uint64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    // The sign is written by itself because the whole part can be 0 and would lose it: -5 with two
    // digits is "-0.05".
    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / scale);
    out += QLatin1Char('.');
    // The remainder is padded with zeros on the left to the full width: 1205 with two digits gives
    // 12 and 5, written "12.05".
    out += QStringLiteral("%1").arg(magnitude % scale, digits, 10, QLatin1Char('0'));
    return out;
}

QString csvQuantity(double quantity)
{
    // 2.5 goes through "2.500" to "2.5", and 10 through "10.000" and "10." to "10". The point
    // stops the loop, so the zeros of the whole part survive.
    QString out = csvFixed(quantityToMilli(quantity), 3);
    // The written form always has its point and three digits: drop the zeros at the end,
    // and the point when nothing is left after it.
    while (out.endsWith(u'0'))
        out.chop(1);
    if (out.endsWith(u'.'))
        out.chop(1);
    return out;
}

ReportCsvLabels reportCsvLabels(const AppLocalizations& texts)
{
    ReportCsvLabels labels;
    labels.title = texts.reportsTitle();
    labels.from = texts.reportsRangeFrom();
    labels.to = texts.reportsRangeTo();
    labels.currency = texts.commonCurrency();
    labels.day = texts.commonDate();
    labels.product = texts.commonProduct();
    labels.quantity = texts.commonQuantity();
    labels.method = texts.reportsCsvMethod();
    labels.amount = texts.commonAmount();
    labels.customItem = texts.posCustomAmount();
    // Both functions capture the texts by value, so the labels stay usable after the reference
    // passed in has gone.
    labels.methodLabel = [texts](const QString& method) { return paymentMethodLabel(texts, method); };
    labels.figureLabel = [texts](const ReportFigure& figure) {
        // The column label wins over the general label, and a figure with neither is headed by its
        // key.
        const FigureLabel label = figure.columnLabel ? figure.columnLabel : figure.label;
        return label ? (texts.*label)() : figure.key;
    };
    return labels;
}

QString buildReportCsv(const ReportSnapshot& snapshot, const ReportCsvLabels& labels, const QString& localeTag,
    const QString& storeName, const std::vector<ReportFigure>& figures)
{
    const int digits = digitsOf(snapshot.currencyCode);
    // The figures the report shows, each a column where it has a part per day or product.
    const auto shown = [&](FigurePlace place) {
        std::vector<const ReportFigure*> out;
        for (const ReportFigure* figure : figuresIn(figures, place)) {
            // A figure without a total function, or whose total tests false for this snapshot,
            // gets no column in either block.
            if (figure->total && figure->total(snapshot))
                out.push_back(figure);
        }
        return out;
    };
    const auto header = [&labels](const ReportFigure& figure) {
        return text(labels.figureLabel ? labels.figureLabel(figure) : figure.key);
    };
    // Counts are plain integers; other figures are amounts in the report's currency.
    const auto cell = [digits](const ReportFigure& figure, int64_t value) {
        return figure.format == FigureFormat::count ? QString::number(value) : csvFixed(value, digits);
    };

    std::vector<Row> rows;
    rows.push_back({ text(labels.title), text(storeName) });
    rows.push_back({ text(labels.from), text(snapshot.range.fromDay) });
    rows.push_back({ text(labels.to), text(snapshot.range.toDay) });
    rows.push_back({ text(labels.currency), text(snapshot.currencyCode) });
    rows.push_back({});

    const std::vector<const ReportFigure*> dayFigures = shown(dayColumn);
    Row dayHeader { text(labels.day) };
    for (const ReportFigure* figure : dayFigures)
        dayHeader << header(*figure);
    rows.push_back(dayHeader);
    for (const DayBucket& day : snapshot.byDay) {
        Row row { text(day.day) };
        // A figure without a value per day still writes a zero, so that each row keeps as many
        // cells as the header.
        for (const ReportFigure* figure : dayFigures)
            row << cell(*figure, figure->ofDay ? figure->ofDay(day) : 0);
        rows.push_back(row);
    }
    rows.push_back({});

    const std::vector<const ReportFigure*> productFigures = shown(productColumn);
    Row productHeader { text(labels.product), text(labels.quantity) };
    for (const ReportFigure* figure : productFigures)
        productHeader << header(*figure);
    rows.push_back(productHeader);
    for (const TopRow& product : snapshot.products) {
        const QString name = product.productId ? pickI18n(product.nameI18n, localeTag) : labels.customItem;
        Row row { text(name), csvQuantity(product.quantity) };
        for (const ReportFigure* figure : productFigures)
            row << cell(*figure, figure->ofProduct ? figure->ofProduct(product) : 0);
        rows.push_back(row);
    }
    rows.push_back({});

    rows.push_back({ text(labels.method), text(labels.currency), text(labels.amount) });
    // Each payment row keeps its own currency and that currency's digits; nothing is converted
    // here.
    for (const PaymentShare& share : snapshot.payments) {
        const QString method = labels.methodLabel ? labels.methodLabel(share.methodKey) : share.methodKey;
        rows.push_back(
            { text(method), text(share.currencyCode), csvFixed(share.amountMinor, digitsOf(share.currencyCode)) });
    }

    QString out;
    for (const Row& row : rows) {
        // A row without cells adds only the line end, which makes the blank line between two
        // blocks.
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += csvField(row[i]);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

QByteArray csvBytes(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

} // namespace tarlex::reports
