/*
 * Checks the sync chip against its options: the short text on the pill, the tooltip and accessible
 * name, the tone, the compact size and the reaction to a click. Form supplies a themed window as
 * parent, and the chips are stack objects created after it, so they are gone before the window is.
 */
#include "ui/controls/sync_status_chip.h"
#include "ui/theme_scope.h"

#include <QTest>

#include <gtest/gtest.h>

namespace sync_status_chip_test {

namespace {

using namespace tarlex::ui;

struct Form {
    explicit Form(bool rtl = false) { applyTheme(window, TarlexTheme::build(TarlexSurface::light, rtl)); }
    QWidget window;
};

TEST(SyncStatusChip, LabelsTooltipsAndSizes)
{
    Form form(true);
    struct Case {
        const char* name;
        // Counts left out stay at their defaults: attention then shows the word "Check", and with
        // two rejected records it shows 2.
        SyncStatusChipOptions options;
        QString pill;
        QString tooltip;
        StatusTone tone;
    } cases[] = {
        { "pending", { .indicator = SyncIndicator::pending, .pending = 3 }, QStringLiteral("3"),
            QStringLiteral("3 changes waiting to sync"), StatusTone::pending },
        { "attention without rejected", { .indicator = SyncIndicator::attention }, QStringLiteral("Check"),
            QStringLiteral("Syncing needs your attention"), StatusTone::warn },
        { "attention with two rejected", { .indicator = SyncIndicator::attention, .rejected = 2 }, QStringLiteral("2"),
            QStringLiteral("2 records need your attention"), StatusTone::warn },
        { "synced", { .indicator = SyncIndicator::synced }, QStringLiteral("All synced"), QStringLiteral("All synced"),
            StatusTone::ok },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncStatusChip chip(c.options, &form.window);
        EXPECT_EQ(chip.look().shortLabel, c.pill);
        EXPECT_EQ(chip.toolTip(), c.tooltip);
        EXPECT_EQ(chip.accessibleName(), c.tooltip);
        EXPECT_EQ(chip.look().tone, c.tone);
    }
    SyncStatusChip compact({ .indicator = SyncIndicator::offline, .compact = true }, &form.window);
    compact.resize(compact.sizeHint());
    EXPECT_EQ(compact.size(), QSize(44, 44));
    // The pill is 12 smaller than the chip each way, so the area that takes a tap is larger than
    // the pill drawn in it.
    EXPECT_EQ(compact.pillRect().size(), QSize(32, 32));
    int taps = 0;
    SyncStatusChip tappable({ .indicator = SyncIndicator::syncing, .onTap = [&] { ++taps; } }, &form.window);
    tappable.resize(tappable.sizeHint());
    tappable.click();
    EXPECT_EQ(taps, 1);
    SyncStatusChip inert({ .indicator = SyncIndicator::syncing }, &form.window);
    // Without onTap there is no callback to run, so the click must pass without effect, and the
    // chip takes no keyboard focus.
    inert.click();
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
}

} // namespace

} // namespace sync_status_chip_test
