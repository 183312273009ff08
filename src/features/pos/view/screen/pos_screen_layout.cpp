/*
 * Pure arithmetic on sizes and one look through the navigation list; no state is kept, so equal
 * input gives equal answers.
 */
#include "features/pos/view/screen/pos_screen_layout.h"

#include "core/profiles/store_navigation.h"

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr double kWideFrom = 1024;
constexpr double kCompactBelow = 600;
constexpr double kCartMin = 300;
constexpr double kProductsKeep = 240;

} // namespace

PosBreakpoints posBreakpoints(double width, double height)
{
    PosBreakpoints out;
    out.wide = width >= kWideFrom;
    out.compact = width < kCompactBelow;
    // The strict comparison keeps a square stacked: 700 by 700 stacks, 700 by 500 goes side by
    // side, and 1024 by 1400 does so by its width alone.
    out.sideBySide = out.wide || (width >= kCompactBelow && width > height);
    out.headerSize = out.wide ? PosHeaderSize::wide : (out.compact ? PosHeaderSize::compact : PosHeaderSize::medium);
    return out;
}

double posCartWidth(double width, int cartStep)
{
    const int step = std::clamp(cartStep, 1, 3);
    const double twelfths = step == 1 ? 3 : (step == 2 ? 6 : 8);
    // The outer cap wins over the share: at 700 and step 3 the share is 466.7 but the cap is 460.
    // At 500 the cap itself stops at 300, which leaves the products 200.
    return std::min(std::max(twelfths * width / 12, kCartMin), std::max(width - kProductsKeep, kCartMin));
}

bool posHasBackControl(const std::vector<StoreNavItem>& visibleNavigation)
{
    return std::any_of(visibleNavigation.begin(), visibleNavigation.end(),
        [](const StoreNavItem& item) { return item.key != QLatin1String("pos"); });
}

} // namespace tarlex::pos
