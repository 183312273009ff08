#include "core/restaurant/floor_plan.h"

#include "core/format/datetime.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tarlex::tables {

namespace {

std::optional<QDateTime> readInstant(const QString& iso)
{
    return toInstant(QVariant(iso));
}

int64_t clampSize(int64_t v)
{
    return std::clamp(v, kMinTableSize, kMaxTableSize);
}

double clampPosition(int64_t v, int64_t size)
{
    return static_cast<double>(std::min(std::max<int64_t>(v, 0), kPlanSize - size));
}

} // namespace

QString PlanRect::toString() const
{
    return QStringLiteral("PlanRect(x: %1, y: %2, w: %3, h: %4)")
        .arg(jsNumberText(x), jsNumberText(y), QString::number(w), QString::number(h));
}

int64_t snapToGrid(double value)
{
    const double snapped = jsRoundDouble(value / kGrid) * kGrid;
    if (!std::isfinite(snapped))
        return 0;
    // Far outside the plan any value is clamped later; keep the conversion defined.
    constexpr double kLimit = 9.0e15;
    return static_cast<int64_t>(std::clamp(snapped, -kLimit, kLimit));
}

PlanRect clampToPlan(const PlanRect& rect)
{
    PlanRect out;
    out.w = clampSize(snapToGrid(static_cast<double>(rect.w)));
    out.h = clampSize(snapToGrid(static_cast<double>(rect.h)));
    out.x = clampPosition(snapToGrid(rect.x), out.w);
    out.y = clampPosition(snapToGrid(rect.y), out.h);
    return out;
}

PlanRect initialPlacement(int64_t index)
{
    // Floor division, so that the column stays in 0..3 for any index; the row's offset
    // is computed as a number, so no index overflows.
    const int64_t column = ((index % 4) + 4) % 4;
    const int64_t row = (index - column) / 4;
    return { static_cast<double>(column * 220 + 60), static_cast<double>(row) * 200 + 80, 140, 140 };
}

TableView viewTable(const TableInfo& info, const QString& nowIso)
{
    TableView view;
    static_cast<TableInfo&>(view) = info;
    if (!info.openBill)
        return view;
    view.state = TableState::occupied;
    const auto opened = readInstant(info.openBill->openedAt);
    const auto now = readInstant(nowIso);
    if (opened && now) {
        const int64_t ms = opened->msecsTo(*now);
        view.minutesOpen = ms <= 0 ? 0 : ms / 60000;
    }
    return view;
}

std::optional<Reservation> nextReservation(const std::vector<Reservation>& reservations, const QString& nowIso)
{
    const auto now = readInstant(nowIso);
    if (!now)
        return std::nullopt;
    std::vector<std::pair<QDateTime, const Reservation*>> candidates;
    for (const Reservation& r : reservations) {
        if (r.status != QLatin1String("booked") && r.status != QLatin1String("seated"))
            continue;
        const auto start = readInstant(r.startsAt);
        if (!start)
            continue;
        // Wide enough for any stored duration, so a huge one cannot wrap into the past.
        const Int128 endMs = Int128(start->toMSecsSinceEpoch()) + Int128(r.durationMin) * 60'000;
        if (endMs <= Int128(now->toMSecsSinceEpoch()))
            continue;
        candidates.emplace_back(*start, &r);
    }
    if (candidates.empty())
        return std::nullopt;
    const auto first = std::min_element(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return *first->second;
}

} // namespace tarlex::tables
