/*
 * Holds the program's list of figures and picks from it, by key or by place. Each entry carries
 * small functions that read its number out of a snapshot, a day or a product row, and some carry
 * one that writes the hint under the tile. The hints share the helpers at the top, which format
 * money and percentages and keep them readable inside right-to-left text. The list is built once
 * and then handed out as shared, constant data, so the lookups return pointers into it rather than
 * copies.
 */
#include "features/reports/state/report_figures.h"

#include "core/format/number.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace tarlex::reports {

namespace {

// These code points lie in Unicode's private use area, so they draw a picture only in an icon font
// that maps them.
constexpr char32_t kRevenueIcon = 0xE052; // banknote
constexpr char32_t kReceiptsIcon = 0xE3D3; // receipt
constexpr char32_t kAverageIcon = 0xE204; // wallet
constexpr char32_t kProfitIcon = 0xE2A3; // chart-column
constexpr char32_t kDiscountIcon = 0xE5B8; // hand-coins
constexpr char32_t kTaxIcon = 0xE3D3;
constexpr char32_t kServiceIcon = 0xE5B8;

// Puts the text between a left-to-right isolate and its closing mark. The digits, minus and
// currency inside keep their order, and the words around them in a right-to-left line are not
// reordered by them.
QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// Isolated here, so that the hints can place the result in a catalogue sentence of either
// direction without further care.
QString money(const QWidget& context, int64_t minor, const QString& currency)
{
    return isolated(ui::defaultMoneyFormat(&context, minor, currency));
}

// A basis point is a hundredth of a percent: 1234 gives 12.34, written with one decimal as 12.3,
// and 1200 keeps its decimal as 12.0. The decimal sign follows the locale tag.
QString marginFigure(int64_t marginBp, const QString& localeTag)
{
    return formatDecimal(double(marginBp) / 100.0, localeTag, { .maxFractionDigits = 1, .minFractionDigits = 1 });
}

// "Margin 12.3 %" read in the line's direction: the number, then the sign, as the till's
// discount keypad reads it. Right to left only the number keeps its left-to-right order
// (its minus before it); the percent sign outside it follows the line, to the number's left.
// Inside one left-to-right run it stood at the number's right, read before the number.
QString marginHint(const QWidget& context, const ReportSnapshot& snapshot)
{
    // Without profit there is no margin to write, and an empty text means no line under the tile.
    if (!snapshot.profit)
        return {};
    const AppLocalizations l = ui::catalogueOf(&context);
    const QString locale = l.localeName();
    const int64_t marginBp = snapshot.profit->marginBp;
    if (context.layoutDirection() == Qt::RightToLeft)
        return l.reportsMargin() + QLatin1Char(' ') + isolated(marginFigure(marginBp, locale)) + QStringLiteral(" %");
    return l.reportsMargin() + QLatin1Char(' ') + isolated(marginText(marginBp, locale));
}

// What the discounts are made of: the offers' and the coupons' share.
QString discountHint(const QWidget& context, const ReportSnapshot& snapshot)
{
    const AppLocalizations l = ui::catalogueOf(&context);
    QStringList hint;
    // Each share gets a line of its own, and only when it is above zero. With neither, joining the
    // empty list gives an empty text, so the tile has no hint even though its total may come from
    // other discounts.
    if (snapshot.promoDiscountMinor > 0)
        hint << l.promotionsReportDiscountsPromoHint(
            money(context, snapshot.promoDiscountMinor, snapshot.currencyCode));
    if (snapshot.codeDiscountMinor > 0)
        hint << l.couponsReportDiscountHint(money(context, snapshot.codeDiscountMinor, snapshot.currencyCode));
    return hint.join(QLatin1Char('\n'));
}

// The tax of each rate, when there were several.
QString taxRatesHint(const QWidget& context, const ReportSnapshot& snapshot)
{
    if (snapshot.taxByRate.size() < 2)
        return {};
    const AppLocalizations l = ui::catalogueOf(&context);
    QStringList parts;
    for (const TaxRateTotal& rate : snapshot.taxByRate) {
        // Two decimals are allowed because rates may have them: 825 basis points are written as
        // 8.25. Grouping is off, as this is a rate and not an amount.
        parts << l.reportsTaxRateLine(money(context, rate.taxMinor, snapshot.currencyCode),
            formatDecimal(double(rate.taxBp) / 100.0, l.localeName(), { .grouping = false, .maxFractionDigits = 2 }));
    }
    return parts.join(QStringLiteral(" · "));
}

// The bound itself is left out: above(0, 0) is none, above(250, 0) is 250. Figures that use it
// disappear from the report when there is nothing to show, instead of standing at zero.
std::optional<int64_t> above(int64_t value, int64_t floor)
{
    return value > floor ? std::optional<int64_t>(value) : std::nullopt;
}

// The order of the entries is the order of the tiles, while `column` orders the file on its own.
// An entry placed in dayColumn must set `ofDay`, and one in productColumn `ofProduct`, since
// calling an empty std::function throws. Fields left out keep their defaults: money format, column
// 0, no hint.
std::vector<ReportFigure> programFigures()
{
    return {
        { .key = QStringLiteral("revenue"),
            .icon = kRevenueIcon,
            .label = &AppLocalizations::reportsRevenue,
            .places = keyFigures | dayColumn | productColumn,
            .column = 2,
            .total = [](const ReportSnapshot& s) { return std::optional<int64_t>(s.revenueMinor); },
            .ofDay = [](const DayBucket& day) { return day.revenueMinor; },
            .ofProduct = [](const TopRow& product) { return product.revenueMinor; },
            .hint = [](const QWidget& context,
                        const ReportSnapshot& s) { return revenueTaxHint(context, s).value_or(QString()); },
            .withSecondCurrency = true },
        { .key = QStringLiteral("receipts"),
            .icon = kReceiptsIcon,
            .label = &AppLocalizations::reportsReceipts,
            .format = FigureFormat::count,
            .places = keyFigures | dayColumn,
            .column = 1,
            .total = [](const ReportSnapshot& s) { return std::optional<int64_t>(s.orderCount); },
            .ofDay = [](const DayBucket& day) { return day.orders; } },
        { .key = QStringLiteral("avg-ticket"),
            .icon = kAverageIcon,
            .label = &AppLocalizations::reportsAvgTicket,
            .places = keyFigures,
            .total = [](const ReportSnapshot& s) { return std::optional<int64_t>(s.avgTicketMinor); } },
        // Present only while the member may see profit and the costs are known.
        { .key = QStringLiteral("profit"),
            .icon = kProfitIcon,
            .label = &AppLocalizations::reportsGrossProfit,
            .places = keyFigures | productColumn,
            .column = 4,
            .total =
                [](const ReportSnapshot& s) {
                    // Only a hidden profit gives none; a profit of zero or a loss is still a
                    // figure. A product row has to give a plain number, so there a missing profit
                    // is written as 0.
                    return s.profit ? std::optional<int64_t>(s.profit->grossProfitMinor) : std::nullopt;
                },
            .ofProduct = [](const TopRow& product) { return product.profitMinor.value_or(0); },
            .hint = marginHint,
            .lossTone = true },
        { .key = QStringLiteral("discounts"),
            .icon = kDiscountIcon,
            .label = &AppLocalizations::promotionsReportDiscounts,
            .places = keyFigures,
            .total = [](const ReportSnapshot& s) { return above(s.discountMinor, 0); },
            .hint = discountHint },
        { .key = QStringLiteral("tax"),
            .icon = kTaxIcon,
            .label = &AppLocalizations::reportsTaxCollected,
            .columnLabel = &AppLocalizations::reportsCsvTax,
            .places = ownTile | dayColumn,
            .column = 3,
            .total = [](const ReportSnapshot& s) { return above(s.taxMinor, 0); },
            .ofDay = [](const DayBucket& day) { return day.taxMinor; },
            .hint = taxRatesHint },
        { .key = QStringLiteral("service"),
            .icon = kServiceIcon,
            .label = &AppLocalizations::moneyReportService,
            .places = ownTile,
            .total = [](const ReportSnapshot& s) { return above(s.serviceMinor, 0); } },
    };
}

} // namespace

const ReportFigures& reportFigures()
{
    // Built on the first call and kept until the program ends; the language makes this
    // initialisation safe across threads. Callers may hold the reference or copy the pointer.
    static const ReportFigures figures = std::make_shared<const std::vector<ReportFigure>>(programFigures());
    return figures;
}

// The result points into the caller's vector, so it is valid only while that vector lives
// unchanged. If a key occurs twice, the first entry wins.
const ReportFigure* findFigure(const std::vector<ReportFigure>& figures, const QString& key)
{
    const auto found = std::find_if(
        figures.begin(), figures.end(), [&key](const ReportFigure& figure) { return figure.key == key; });
    return found == figures.end() ? nullptr : &*found;
}

// As with findFigure, the pointers belong to `figures`, which must outlive the result.
std::vector<const ReportFigure*> figuresIn(const std::vector<ReportFigure>& figures, FigurePlace place)
{
    std::vector<const ReportFigure*> out;
    for (const ReportFigure& figure : figures) {
        if (figure.shows(place))
            out.push_back(&figure);
    }
    // Tiles keep the list's order; only the file's places are sorted. For the days, revenue (2),
    // receipts (1) and tax (3) become receipts, revenue, tax. The sort is stable, so figures
    // sharing a column number stay in list order.
    if (place == dayColumn || place == productColumn) {
        std::stable_sort(
            out.begin(), out.end(), [](const ReportFigure* a, const ReportFigure* b) { return a->column < b->column; });
    }
    return out;
}

// Adds no isolating marks: a caller that puts the text into a sentence, as marginHint does, wraps
// it itself.
QString marginText(int64_t marginBp, const QString& localeTag)
{
    return marginFigure(marginBp, localeTag) + QStringLiteral(" %");
}

// A tax of zero or below gives none, which the revenue figure turns into an empty hint.
std::optional<QString> revenueTaxHint(const QWidget& context, const ReportSnapshot& snapshot)
{
    if (snapshot.taxMinor < 1)
        return std::nullopt;
    return ui::catalogueOf(&context).reportsRevenueTaxHint(money(context, snapshot.taxMinor, snapshot.currencyCode));
}

} // namespace tarlex::reports
