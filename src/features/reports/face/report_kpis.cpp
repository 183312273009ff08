/*
 * Turns report figures into tiles and explains absent or doubtful profit in a note. figureTile
 * does the central work: it takes one figure's description and a snapshot and gives a tile, or
 * none when the figure has no total. reportKpis and ownTiles each run a selection of the list
 * through it, and reportKpis then lays the screen's own titles, hint and taps over the result. The
 * note is worked out separately from the snapshot, and nothing here keeps state between calls.
 */
#include "features/reports/face/report_kpis.h"

#include "core/format/number.h"
#include "ui/catalogue.h"

namespace tarlex::reports {

namespace {

// The figures of the program's list by key, for the tiles other code asks for by name.
std::optional<ui::KpiTile> programTile(const QWidget& context, const ReportSnapshot& snapshot, const QString& key)
{
    // Searches the program's own list, not one a caller may have passed to reportKpis or ownTiles.
    // An unknown key gives no tile.
    const ReportFigure* figure = findFigure(*reportFigures(), key);
    return figure ? figureTile(context, snapshot, *figure) : std::nullopt;
}

} // namespace

std::optional<ui::KpiTile> figureTile(
    const QWidget& context, const ReportSnapshot& snapshot, const ReportFigure& figure)
{
    // A figure without a total function and one whose function returns nothing both end without a
    // tile. A total of 0 is a value and does get one.
    const std::optional<int64_t> total = figure.total ? figure.total(snapshot) : std::nullopt;
    if (!total)
        return std::nullopt;
    const AppLocalizations l = ui::catalogueOf(&context);
    ui::KpiTile tile;
    tile.key = QStringLiteral("report-") + figure.key;
    tile.icon = figure.icon;
    // The label is a pointer to a member function of the catalogue, called here on the catalogue
    // of the context's language.
    tile.title = figure.label ? (l.*figure.label)() : QString();
    if (figure.format == FigureFormat::count) {
        tile.value = ui::KpiTile::countValue(formatDecimal(*total, l.localeName()));
    } else {
        // The negative tone needs both the figure's lossTone and a total below 0: -500 on a figure
        // without lossTone keeps the normal tone.
        ui::MoneyTextOptions amount { .minor = *total,
            .currency = snapshot.currencyCode,
            .size = ui::MoneySize::title,
            .tone = figure.lossTone && *total < 0 ? ui::MoneyTone::negative : ui::MoneyTone::normal };
        // The approximate second amount appears only if the figure wants it, the snapshot names a
        // second currency and the conversion yields a value. Otherwise the tile shows the main
        // amount alone.
        if (figure.withSecondCurrency && snapshot.secondaryCurrencyCode) {
            if (const auto second
                = convertReportAmount(*total, snapshot.currencyCode, *snapshot.secondaryCurrencyCode, snapshot.rate)) {
                amount.approxMinor = *second;
                amount.approxCurrency = snapshot.secondaryCurrencyCode;
                amount.stacked = true;
            }
        }
        tile.value = { amount };
    }
    if (figure.hint)
        tile.hint = figure.hint(context, snapshot);
    return tile;
}

std::vector<ui::KpiTile> reportKpis(const QWidget& context, const ReportSnapshot& snapshot, const KpiTexts& texts,
    const std::vector<ReportFigure>& figures)
{
    std::vector<ui::KpiTile> tiles;
    for (const ReportFigure* figure : figuresIn(figures, keyFigures)) {
        std::optional<ui::KpiTile> tile = figureTile(context, snapshot, *figure);
        if (!tile)
            continue;
        // Changes the tile only for a non-empty text, so a screen can replace one title and leave
        // the others alone.
        const auto titled = [&tile](const QString& title) {
            if (!title.isEmpty())
                tile->title = title;
        };
        // The screen's texts are matched by the figure's key. A key changed in the list would
        // silently lose its title and tap here, as figures with other keys pass through unchanged.
        if (figure->key == QLatin1String("revenue")) {
            titled(texts.revenueTitle);
            if (texts.revenueHint)
                tile->hint = *texts.revenueHint;
            tile->onTap = texts.onRevenueTap;
        } else if (figure->key == QLatin1String("receipts")) {
            titled(texts.receiptsTitle);
            tile->onTap = texts.onReceiptsTap;
        } else if (figure->key == QLatin1String("profit")) {
            titled(texts.profitTitle);
        }
        tiles.push_back(std::move(*tile));
    }
    return tiles;
}

std::vector<ui::KpiTile> ownTiles(
    const QWidget& context, const ReportSnapshot& snapshot, const std::vector<ReportFigure>& figures)
{
    std::vector<ui::KpiTile> tiles;
    // These tiles keep the figures' own titles and hints; figures without a total are skipped.
    for (const ReportFigure* figure : figuresIn(figures, ownTile)) {
        if (std::optional<ui::KpiTile> tile = figureTile(context, snapshot, *figure))
            tiles.push_back(std::move(*tile));
    }
    return tiles;
}

std::optional<ui::KpiTile> taxTile(const QWidget& context, const ReportSnapshot& snapshot)
{
    return programTile(context, snapshot, QStringLiteral("tax"));
}

std::optional<ui::KpiTile> serviceTile(const QWidget& context, const ReportSnapshot& snapshot)
{
    return programTile(context, snapshot, QStringLiteral("service"));
}

std::optional<ui::NoteBox::Options> profitNoteOptions(const QWidget& context, const ReportSnapshot& snapshot)
{
    const AppLocalizations l = ui::catalogueOf(&context);
    // A stated reason wins over the count of lines without cost: with ownerOnly and 3 such lines,
    // only the owner note is given. The count is looked at for ProfitNote::none alone.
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
    // Needs a profit summary with at least one line lacking its cost, so 0 such lines give no
    // note.
    if (snapshot.profit && snapshot.profit->linesWithoutCost >= 1) {
        return ui::NoteBox::Options {
            l.reportsMissingCost(formatDecimal(snapshot.profit->linesWithoutCost, l.localeName())), ui::StatusTone::warn
        };
    }
    return std::nullopt;
}

// Returns null when there is nothing to say, which the caller must check. The note is created
// under the parent but put into no layout here.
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
