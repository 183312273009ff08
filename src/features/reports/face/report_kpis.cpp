#include "features/reports/face/report_kpis.h"

#include "core/format/number.h"
#include "ui/catalogue.h"

namespace tarlex::reports {

namespace {

constexpr char32_t kRevenueIcon = 0xE052; // banknote
constexpr char32_t kReceiptsIcon = 0xE3D3; // receipt
constexpr char32_t kAverageIcon = 0xE204; // wallet
constexpr char32_t kProfitIcon = 0xE2A3; // chart-column
constexpr char32_t kDiscountIcon = 0xE5B8; // hand-coins
constexpr char32_t kTaxIcon = 0xE3D3;
constexpr char32_t kServiceIcon = 0xE5B8;

QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString money(const QWidget& context, int64_t minor, const QString& currency)
{
    return isolated(ui::defaultMoneyFormat(&context, minor, currency));
}

ui::MoneyTextOptions amount(int64_t minor, const QString& currency, bool negativeTone = false)
{
    return { .minor = minor,
        .currency = currency,
        .size = ui::MoneySize::title,
        .tone = negativeTone && minor < 0 ? ui::MoneyTone::negative : ui::MoneyTone::normal };
}

QString marginFigure(int64_t marginBp, const QString& localeTag)
{
    return formatDecimal(double(marginBp) / 100.0, localeTag, { .maxFractionDigits = 1, .minFractionDigits = 1 });
}

// "Margin 12.3 %" read in the line's direction: the number, then the sign, as the till's
// discount keypad reads it. Right to left only the number keeps its left-to-right order
// (its minus before it); the percent sign outside it follows the line, to the number's left.
// Inside one left-to-right run it stood at the number's right, read before the number.
QString marginHint(const QWidget& context, const AppLocalizations& l, int64_t marginBp)
{
    const QString locale = l.localeName();
    if (context.layoutDirection() == Qt::RightToLeft)
        return l.reportsMargin() + QLatin1Char(' ') + isolated(marginFigure(marginBp, locale)) + QStringLiteral(" %");
    return l.reportsMargin() + QLatin1Char(' ') + isolated(marginText(marginBp, locale));
}

} // namespace

QString marginText(int64_t marginBp, const QString& localeTag)
{
    return marginFigure(marginBp, localeTag) + QStringLiteral(" %");
}

std::optional<QString> revenueTaxHint(const QWidget& context, const ReportSnapshot& snapshot)
{
    if (snapshot.taxMinor < 1)
        return std::nullopt;
    return ui::catalogueOf(&context).reportsRevenueTaxHint(money(context, snapshot.taxMinor, snapshot.currencyCode));
}

std::vector<ui::KpiTile> reportKpis(const QWidget& context, const ReportSnapshot& snapshot, const KpiTexts& texts)
{
    const AppLocalizations l = ui::catalogueOf(&context);
    const QString locale = l.localeName();
    const QString& currency = snapshot.currencyCode;
    std::vector<ui::KpiTile> tiles;
    ui::MoneyTextOptions revenue = amount(snapshot.revenueMinor, currency);
    if (const auto second = snapshot.revenueSecondaryMinor()) {
        revenue.approxMinor = *second;
        revenue.approxCurrency = snapshot.secondaryCurrencyCode;
        revenue.stacked = true;
    }
    tiles.push_back({ QStringLiteral("report-revenue"), kRevenueIcon, texts.revenueTitle, { revenue },
        texts.revenueHint.value_or(QString()), texts.onRevenueTap });
    tiles.push_back({ QStringLiteral("report-receipts"), kReceiptsIcon, texts.receiptsTitle,
        ui::KpiTile::countValue(formatDecimal(snapshot.orderCount, locale)), QString(), texts.onReceiptsTap });
    tiles.push_back({ QStringLiteral("report-avg-ticket"), kAverageIcon, l.reportsAvgTicket(),
        { amount(snapshot.avgTicketMinor, currency) } });
    if (snapshot.profit) {
        tiles.push_back({ QStringLiteral("report-profit"), kProfitIcon, texts.profitTitle,
            { amount(snapshot.profit->grossProfitMinor, currency, true) },
            marginHint(context, l, snapshot.profit->marginBp) });
    }
    if (snapshot.discountMinor > 0) {
        QStringList hint;
        if (snapshot.promoDiscountMinor > 0)
            hint << l.promotionsReportDiscountsPromoHint(money(context, snapshot.promoDiscountMinor, currency));
        if (snapshot.codeDiscountMinor > 0)
            hint << l.couponsReportDiscountHint(money(context, snapshot.codeDiscountMinor, currency));
        tiles.push_back({ QStringLiteral("report-discounts"), kDiscountIcon, l.promotionsReportDiscounts(),
            { amount(snapshot.discountMinor, currency) }, hint.join(QLatin1Char('\n')) });
    }
    return tiles;
}

std::optional<ui::KpiTile> taxTile(const QWidget& context, const ReportSnapshot& snapshot)
{
    if (snapshot.taxMinor < 1)
        return std::nullopt;
    const AppLocalizations l = ui::catalogueOf(&context);
    QStringList parts;
    if (snapshot.taxByRate.size() >= 2) {
        for (const TaxRateTotal& rate : snapshot.taxByRate) {
            parts << l.reportsTaxRateLine(money(context, rate.taxMinor, snapshot.currencyCode),
                formatDecimal(
                    double(rate.taxBp) / 100.0, l.localeName(), { .grouping = false, .maxFractionDigits = 2 }));
        }
    }
    return ui::KpiTile { QStringLiteral("report-tax"), kTaxIcon, l.reportsTaxCollected(),
        { amount(snapshot.taxMinor, snapshot.currencyCode) }, parts.join(QStringLiteral(" · ")) };
}

std::optional<ui::KpiTile> serviceTile(const QWidget& context, const ReportSnapshot& snapshot)
{
    if (snapshot.serviceMinor < 1)
        return std::nullopt;
    return ui::KpiTile { QStringLiteral("report-service"), kServiceIcon, ui::catalogueOf(&context).moneyReportService(),
        { amount(snapshot.serviceMinor, snapshot.currencyCode) } };
}

std::optional<ui::NoteBox::Options> profitNoteOptions(const QWidget& context, const ReportSnapshot& snapshot)
{
    const AppLocalizations l = ui::catalogueOf(&context);
    switch (snapshot.profitNote) {
    case ProfitNote::ownerOnly:
        return ui::NoteBox::Options { l.reportsOwnerOnly(), ui::StatusTone::info,
            ui::statusToneIcon(ui::StatusTone::info), true };
    case ProfitNote::costNotOnDevice:
        return ui::NoteBox::Options { l.reportsCostNotOnDevice(), ui::StatusTone::info,
            ui::statusToneIcon(ui::StatusTone::info) };
    case ProfitNote::noCostRecorded:
        return ui::NoteBox::Options { l.reportsNoCostRecorded(), ui::StatusTone::info };
    case ProfitNote::none:
        break;
    }
    if (snapshot.profit && snapshot.profit->linesWithoutCost >= 1) {
        return ui::NoteBox::Options {
            l.reportsMissingCost(formatDecimal(snapshot.profit->linesWithoutCost, l.localeName())), ui::StatusTone::warn
        };
    }
    return std::nullopt;
}

ui::NoteBox* profitNote(QWidget& parent, const ReportSnapshot& snapshot)
{
    const std::optional<ui::NoteBox::Options> options = profitNoteOptions(parent, snapshot);
    if (!options)
        return nullptr;
    auto* note = new ui::NoteBox(*options, &parent);
    note->setObjectName(QStringLiteral("report-profit-note"));
    return note;
}

} // namespace tarlex::reports
