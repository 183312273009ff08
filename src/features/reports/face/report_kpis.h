#pragma once

// The tiles of the report figures (report_figures.h): the key figures at the top of a report,
// which the home dashboard shows for today too, the tiles of their own under them (tax,
// service), and the note on why profit is missing.

#include "features/reports/state/report_figures.h"
#include "ui/controls/kpi_tiles.h"
#include "ui/controls/note_box.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tarlex::reports {

// What a screen says in place of the figures' own words for the revenue, the receipts and
// the profit (an empty title keeps the figure's own, a hint given, even empty, replaces the
// figure's), and where a tap on the revenue or the receipts leads.
struct KpiTexts {
    QString revenueTitle {};
    QString receiptsTitle {};
    QString profitTitle {};
    std::optional<QString> revenueHint {};
    std::function<void()> onRevenueTap {};
    std::function<void()> onReceiptsTap {};
};

// The tile of a figure, or none where the report leaves the figure out. `context` gives the
// language.
std::optional<ui::KpiTile> figureTile(
    const QWidget& context, const ReportSnapshot& snapshot, const ReportFigure& figure);
// The key figures, in the list's order: revenue, receipts, average receipt, then gross
// profit (only with a profit summary) and discounts (only when there were any).
std::vector<ui::KpiTile> reportKpis(const QWidget& context, const ReportSnapshot& snapshot, const KpiTexts& texts,
    const std::vector<ReportFigure>& figures = *reportFigures());
// The tiles of their own, in the list's order.
std::vector<ui::KpiTile> ownTiles(const QWidget& context, const ReportSnapshot& snapshot,
    const std::vector<ReportFigure>& figures = *reportFigures());
std::optional<ui::KpiTile> taxTile(const QWidget& context, const ReportSnapshot& snapshot);
std::optional<ui::KpiTile> serviceTile(const QWidget& context, const ReportSnapshot& snapshot);
// The note on missing or doubtful profit, or none.
std::optional<ui::NoteBox::Options> profitNoteOptions(const QWidget& context, const ReportSnapshot& snapshot);
ui::NoteBox* profitNote(QWidget& parent, const ReportSnapshot& snapshot);

} // namespace tarlex::reports
