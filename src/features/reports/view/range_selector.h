#pragma once

// The choice of a report's range: the six named ranges and own dates, as a row of pills
// on wider screens and one button opening a sheet on compact ones. It keeps no state: every
// choice goes to its owner as a new request.

#include "core/reports/report_range.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::reports {

// The label of a range key; "Pick dates" for "custom" and any other key.
QString reportRangeLabel(const AppLocalizations& texts, const QString& key);
// The named range keys in the order every list of choices shows them.
const std::vector<QString>& namedReportRanges();

// The first day own dates may start on.
inline constexpr const char* kFirstPickableDay = "2020-01-01";

class RangeSelector final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RangeSelector)

public:
    struct Options {
        ReportRange range {};
        std::function<void(const ReportRequest&)> onChanged {};
        bool compact = false; // the button and its sheet instead of the pills
    };
    explicit RangeSelector(Options options, QWidget* parent = nullptr);

    // Opens the sheet of choices (compact) and the picker of own dates.
    void openSheet();
    void pickDates();

private:
    void choose(const QString& key);

    Options m_options;
};

// The two days of own dates, checked against the pickable span: both complete and not after
// `today` (none otherwise); a day before 2020-01-01 moves up to it; ordered.
std::optional<std::pair<QString, QString>> pickedRange(const QString& from, const QString& to, const QString& today);

} // namespace tarlex::reports
