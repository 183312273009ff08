/*
 * Takes a sale through the till screen of a store with shifts enabled, once confirming the
 * open-shift sheet and once closing it, and checks that an open shift and a taken payment either
 * both appear or both stay away.
 */
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/shift_repository.h"
#include "features/pos/flow/code_entry_actions.h"
#include "features/pos/flow/payment_actions.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/view/screen/pos_screen.h"
#include "features/shifts/face/open_shift_sheet.h"
#include "ui/controls/adaptive_sheet.h"

#include "../pos/pos_screen_support.h"
#include "support/event_loop.h"

#include <QTest>

#include <gtest/gtest.h>

namespace shift_till_test {

namespace {

using namespace tarlex;
using tarlex::test::drainEvents;
using tarlex::test::TillScreenWindow;

// Where the store works in shifts, paying first opens a shift through the gate's sheet; the
// payment goes on once it is open, and a dismissed sheet stops it.
TEST(TillShiftGate, ASaleGoesOnOnceTheGateOpenedAShift)
{
    for (const bool submit : { true, false }) {
        SCOPED_TRACE(submit ? "opened" : "dismissed");
        // Each pass builds its own till, because the dismissed pass must find no open shift
        // although the pass before it opened one.
        TillScreenWindow till({ .store = [](StoresCompanion& store) { store.shiftsEnabled = true; } });
        pos::PosScreen& screen = till.screen();
        screen.actions().codes().handleCode(QStringLiteral("4006381333931"));
        drainEvents();
        ASSERT_EQ(till.cart()->lines.size(), 1u);
        screen.actions().payment().pay(true);
        drainEvents();
        // Nothing may be paid yet: the first tap only brings up the sheet, and the payment waits
        // for its outcome.
        EXPECT_TRUE(till.payments.empty());
        auto* sheet = till.find<shifts::OpenShiftSheet>(QStringLiteral("open-shift-sheet"));
        ASSERT_NE(sheet, nullptr);
        // A second tap while the sheet is up shows no second sheet.
        screen.actions().payment().pay(true);
        drainEvents();
        EXPECT_EQ(till.window().window()->findChildren<shifts::OpenShiftSheet*>().size(), 1);
        if (submit) {
            sheet->entry()->pressKey(QStringLiteral("5"));
            QTest::mouseClick(till.find(QStringLiteral("shift-open-submit")), Qt::LeftButton);
        } else {
            // The list of sheets is taken once before the loop, so closing one does not disturb
            // the iteration.
            for (ui::AdaptiveSheet* open : till.window().window()->findChildren<ui::AdaptiveSheet*>())
                open->close();
        }
        drainEvents();
        std::shared_ptr<ShiftRepository> shifts = till.container().read(shiftRepositoryProvider);
        const std::optional<ShiftRow> open = shifts->currentOpenShift(std::nullopt, QStringLiteral("c1"));
        // Comparing with submit covers both passes: true demands a shift and a payment, false
        // demands that neither exists.
        EXPECT_EQ(open.has_value(), submit);
        EXPECT_EQ(!till.payments.empty(), submit);
    }
}

} // namespace

} // namespace shift_till_test
