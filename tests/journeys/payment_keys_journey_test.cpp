// The payment from the keyboard alone: Tab and Shift+Tab go round every control of the payment
// sheet with its ring (the ways to pay, the quick amounts, "pay differently", the close and
// confirm buttons), a change of the payment keeps the keys on the control that made it, and the
// sheet's own keys (the digits of the amount, F8) still work wherever the keys are. After the
// sale, Tab from "New sale" stops the countdown and reaches "Print receipt", which Return
// presses.

#include "journey.h"

#include "features/pos/view/payment/payment_sheet.h"
#include "support/event_loop.h"
#include "ui/controls/app_button.h"
#include "ui/focus_ring.h"

#include <set>

namespace payment_keys_journey_test {

using namespace tarlex;

const QString kCode = QStringLiteral("1234567890128");

class PaymentKeys : public journey::Journey {
protected:
    // A shop with one product, its payment open at the till with nothing typed yet.
    void openThePayment()
    {
        start();
        setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
        ASSERT_FALSE(HasFatalFailure());
        addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), kCode, journey::kTypingGapMs);
        ASSERT_FALSE(HasFatalFailure());
        payAtTill(kCode, QString());
        ASSERT_FALSE(HasFatalFailure());
        m_sheet = find<pos::PaymentSheet>(QStringLiteral("pos-payment-sheet"));
        ASSERT_NE(m_sheet, nullptr);
    }

    QString keysName() const { return focused() ? focused()->objectName() : QString(); }

    // Tab (or Shift+Tab) until the keys are on the control of that name; false when a whole
    // round of the sheet never reaches it.
    bool tabTo(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int i = 0; i < 40; ++i) {
            if (keysName() == name)
                return true;
            key(Qt::Key_Tab, modifiers);
        }
        return keysName() == name;
    }

    pos::PaymentSheet* m_sheet = nullptr;
};

TEST_F(PaymentKeys, TabGoesRoundEveryControlOfTheSheetAndItsOwnKeysStillWork)
{
    ASSERT_NO_FATAL_FAILURE(openThePayment());
    std::set<QString> reached;
    for (int i = 0; i < 30; ++i) {
        key(Qt::Key_Tab);
        ASSERT_TRUE(keysWithin(QStringLiteral("pos-payment-sheet"))) << "Tab stays in the sheet, now on " << where();
        reached.insert(keysName());
    }
    for (const char* name :
        { "pos-pay-exact", "pos-mode-cash", "pos-mode-electronic", "pos-pay-other", "pos-pay-close", "pos-confirm" })
        EXPECT_TRUE(reached.count(QString::fromLatin1(name))) << name << " is a Tab stop";
    EXPECT_TRUE(std::any_of(reached.begin(), reached.end(), [](const QString& name) {
        return name.startsWith(QStringLiteral("pos-quick-tender-"));
    })) << "the quick amounts are Tab stops";
    EXPECT_TRUE(ui::FocusHighlight::keyboardMode()) << "the focus shows its ring";

    // Shift+Tab goes back the same way.
    ASSERT_TRUE(tabTo(QStringLiteral("pos-mode-electronic")));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(keysName(), QStringLiteral("pos-mode-cash"));

    // Space chooses the tile with the keys; the sheet is made again and the keys stay on it.
    ASSERT_TRUE(tabTo(QStringLiteral("pos-mode-electronic")));
    key(Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return m_sheet->mode() == pos::PayMode::electronic; }, 3000))
        << "Space on \"Electronic\" pays electronically";
    EXPECT_EQ(keysName(), QStringLiteral("pos-mode-electronic")) << "the keys stay on the tile, now on " << where();
    EXPECT_TRUE(tabTo(QStringLiteral("pos-not-paid"))) << "the way back without a sale is reached by Tab";

    // Return presses the control Tab put the keys on, not the confirmation behind it.
    ASSERT_TRUE(tabTo(QStringLiteral("pos-mode-cash")));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return m_sheet->mode() == pos::PayMode::cash; }, 3000));
    EXPECT_FALSE(m_sheet->result().has_value()) << "Return on a tile books nothing";

    // The digits still type the amount with the keys on a tile, and F8 still pays.
    type(QStringLiteral("2000"));
    ASSERT_TRUE(m_sheet->session().active().has_value());
    EXPECT_EQ(m_sheet->session().active()->input, QStringLiteral("2000"));
    key(Qt::Key_F8);
    EXPECT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "F8 pays the exact amount";
}

TEST_F(PaymentKeys, TabOnTheSuccessViewStopsTheCountdownAndReturnPrintsTheReceipt)
{
    ASSERT_NO_FATAL_FAILURE(openThePayment());
    type(QStringLiteral("2000"));
    click(QStringLiteral("pos-confirm"));
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
    auto* newSale = find<ui::AppButton>(QStringLiteral("pos-success-new-sale"));
    ASSERT_NE(newSale, nullptr);
    // The view takes keys other than Return and Space once it has shown a moment: the countdown's
    // first second tells that moment has passed.
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            newSale = find<ui::AppButton>(QStringLiteral("pos-success-new-sale"), 0);
            return newSale && newSale->text().endsWith(QStringLiteral(" 9"));
        },
        5000))
        << "the countdown runs";
    EXPECT_EQ(keysName(), QStringLiteral("pos-success-new-sale"));

    key(Qt::Key_Tab);
    EXPECT_EQ(keysName(), QStringLiteral("pos-success-print")) << "Tab reaches \"Print receipt\", now on " << where();
    newSale = find<ui::AppButton>(QStringLiteral("pos-success-new-sale"), 0);
    ASSERT_NE(newSale, nullptr);
    EXPECT_EQ(newSale->text(), QStringLiteral("New sale")) << "Tab stops the countdown";
    EXPECT_EQ(find(QStringLiteral("pos-success-countdown"), 0), nullptr) << "the countdown's bar is gone";

    key(Qt::Key_Return);
    EXPECT_NE(find(QStringLiteral("pos-success-receipt-status"), 10000), nullptr)
        << "Return on \"Print receipt\" prints (here: no printer is set up)";
    EXPECT_NE(find(QStringLiteral("pos-success"), 0), nullptr) << "the sale's view stays";
}

// The free split opened with the keys: every Tab stop of the sheet, the split's own included,
// shows the ring that tells where the keys are.
TEST_F(PaymentKeys, EveryTabStopOfTheSplitShowsTheRing)
{
    ASSERT_NO_FATAL_FAILURE(openThePayment());
    ASSERT_TRUE(tabTo(QStringLiteral("pos-pay-other")));
    key(Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("pos-method-chips"), 0) != nullptr; }, 3000))
        << "Space opened the split";
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    std::set<QString> reached;
    for (int i = 0; i < 40; ++i) {
        key(Qt::Key_Tab);
        test::processEventsUntil([&] { return ring->target() == focused(); }, 500);
        ASSERT_TRUE(keysWithin(QStringLiteral("pos-payment-sheet"))) << "Tab stays in the sheet, now on " << where();
        reached.insert(keysName());
        EXPECT_EQ(ring->target(), focused()) << "no ring around " << where();
    }
    EXPECT_TRUE(std::any_of(reached.begin(), reached.end(), [](const QString& name) {
        return name.startsWith(QStringLiteral("pos-method-"));
    })) << "the split's ways to pay are Tab stops";
}

} // namespace payment_keys_journey_test
