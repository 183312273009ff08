#pragma once

// The report as a CSV file for spreadsheet programs: a short header block, the figures of
// each day, every product sold with its figures and the payment split; the figures' columns
// are those of the report figures (report_figures.h). Cells that a spreadsheet would read as a
// formula are defused, and amounts are written with "." and no grouping whatever the
// language, so that the file reads the same everywhere.

#include "features/reports/state/report_figures.h"
#include "features/reports/state/report_snapshot.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::reports {

// The texts of the file, in the user's language when the export starts.
struct ReportCsvLabels {
    QString title;
    QString from;
    QString to;
    QString currency;
    QString day;
    QString product;
    QString quantity;
    QString method;
    QString amount;
    QString customItem; // the name of rows without a product
    std::function<QString(const QString&)> methodLabel;
    std::function<QString(const ReportFigure&)> figureLabel; // a figure's column
};

ReportCsvLabels reportCsvLabels(const AppLocalizations& texts);

// The rows joined by CR LF, the file ending in one more CR LF. A figure's column is there
// while the report shows the figure.
QString buildReportCsv(const ReportSnapshot& snapshot, const ReportCsvLabels& labels, const QString& localeTag,
    const QString& storeName, const std::vector<ReportFigure>& figures = *reportFigures());
// A UTF-8 byte-order mark (which spreadsheet programs need to read UTF-8), then the text.
QByteArray csvBytes(const QString& text);

// The cell texts, for the tests of the rules: "'" before a text a spreadsheet would run as
// a formula; a cell quoted (inner quotes doubled) when it holds a quote, a comma, a line
// break or white space at either end; a fixed-point amount of `digits` minor digits.
QString csvFormulaGuard(const QString& text);
QString csvField(const QString& cell);
QString csvFixed(int64_t value, int digits);
// Thousandths of a unit with at most three digits, trailing zeros dropped: 2.5, 3, 0.
QString csvQuantity(double quantity);

} // namespace tarlex::reports
