#pragma once

// The key figures at the top of a report (revenue, receipts, average receipt, gross profit
// with its margin, discounts), the tax and service tiles under them and the note on why
// profit is missing. The home dashboard builds its figures of today with the same tiles.

#include "features/reports/state/report_snapshot.h"
#include "ui/controls/kpi_tiles.h"
#include "ui/controls/note_box.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tarlex::reports {

struct KpiTexts {
    QString revenueTitle {};
    QString receiptsTitle {};
    QString profitTitle {};
    std::optional<QString> revenueHint {};
    std::function<void()> onRevenueTap {};
    std::function<void()> onReceiptsTap {};
};

// Revenue, receipts, average receipt, then gross profit (only with a profit summary) and
// discounts (only when there were any). `context` gives the language.
std::vector<ui::KpiTile> reportKpis(const QWidget& context, const ReportSnapshot& snapshot, const KpiTexts& texts);
// "12.3 %" for 1,234 basis points.
QString marginText(int64_t marginBp, const QString& localeTag);
// "of which tax <amount>", or none without tax.
std::optional<QString> revenueTaxHint(const QWidget& context, const ReportSnapshot& snapshot);
std::optional<ui::KpiTile> taxTile(const QWidget& context, const ReportSnapshot& snapshot);
std::optional<ui::KpiTile> serviceTile(const QWidget& context, const ReportSnapshot& snapshot);
// The note on missing or doubtful profit, or none.
std::optional<ui::NoteBox::Options> profitNoteOptions(const QWidget& context, const ReportSnapshot& snapshot);
ui::NoteBox* profitNote(QWidget& parent, const ReportSnapshot& snapshot);

} // namespace tarlex::reports
