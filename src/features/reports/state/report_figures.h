#pragma once

// The figures a report shows, declared once: each one's key, the catalogue's words for it,
// which sum of the report it is and how it is written, and where it shows (the key figures at
// the top of a report and of the home dashboard, a tile of its own under a report's key
// figures, a column of the exported file). The tiles, the file and the dashboard go through
// this list, so that a figure is added here alone. A figure whose sum the report does not keep
// yet adds it to the summed part (SalesPart) and raises the part's version, so that the days
// summed before are summed again rather than shown with that sum at zero.

#include "features/reports/state/report_snapshot.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::reports {

enum class FigureFormat {
    money, // an amount in the report's currency
    count, // a whole number
};

// Where a figure shows; one figure may show in several places.
enum FigurePlace : unsigned {
    keyFigures = 1u << 0, // among the key figures atop a report and the home dashboard
    ownTile = 1u << 1, // a tile of its own under a report's key figures
    dayColumn = 1u << 2, // a column of the exported file's rows per day
    productColumn = 1u << 3, // a column of its rows per product
};

// A text of the catalogue, by its member.
using FigureLabel = QString (AppLocalizations::*)() const;

struct ReportFigure {
    QString key {}; // "revenue": its tile is named "report-revenue"
    char32_t icon = 0;
    FigureLabel label = nullptr; // the tile's title; the file's column too, unless columnLabel
    FigureLabel columnLabel = nullptr;
    FigureFormat format = FigureFormat::money;
    unsigned places = 0;
    // Its place among the file's columns, left to right (the tiles follow the list's order).
    int column = 0;
    // The range's figure; none where the report leaves it out (profit hidden, no tax taken),
    // in the tiles and the file alike.
    std::function<std::optional<int64_t>(const ReportSnapshot&)> total {};
    // Its part in one day's and in one product's row of the file.
    std::function<int64_t(const DayBucket&)> ofDay {};
    std::function<int64_t(const TopRow&)> ofProduct {};
    // The line under the tile's value, written for `context` (its language, direction and
    // money format); empty for none.
    std::function<QString(const QWidget& context, const ReportSnapshot&)> hint {};
    bool lossTone = false; // a negative amount shows in the negative tone
    bool withSecondCurrency = false; // the amount in the second currency under it, once a rate gives it

    bool shows(FigurePlace place) const { return (places & place) != 0; }
};

using ReportFigures = std::shared_ptr<const std::vector<ReportFigure>>;

// The program's figures, in the order their tiles show.
const ReportFigures& reportFigures();
// The figure of a key in `figures`; none when there is no such figure.
const ReportFigure* findFigure(const std::vector<ReportFigure>& figures, const QString& key);
// The figures of a place, in the list's order; the file's columns by their column.
std::vector<const ReportFigure*> figuresIn(const std::vector<ReportFigure>& figures, FigurePlace place);

// "12.3 %" for 1,234 basis points.
QString marginText(int64_t marginBp, const QString& localeTag);
// "of which tax <amount>", or none without tax.
std::optional<QString> revenueTaxHint(const QWidget& context, const ReportSnapshot& snapshot);

} // namespace tarlex::reports
