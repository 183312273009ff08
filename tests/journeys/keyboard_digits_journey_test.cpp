// PINs typed on an Arabic or Persian keyboard layout: its digit keys give Arabic-Indic
// (U+0660..U+0669) or Persian (U+06F0..U+06F9) digits, which the PIN pads take as the ASCII
// digits they stand for, at the first start, on the lock screen and in an owner's approval.
// The pads took only ASCII digits, so an owner with such a layout could not type a PIN at all.

#include "journey.h"

#include "support/event_loop.h"

namespace keyboard_digits_journey_test {

using namespace tarlex;

class KeyboardDigits : public journey::Journey { };

// The owner's PIN set up in Arabic-Indic digits at the first start, the shop locked with
// Ctrl+L and opened again with the same PIN in Persian and then in ASCII digits: one PIN.
TEST_F(KeyboardDigits, APinTypedInArabicDigitsSetsUpTheShopAndUnlocksIt)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("Nour"), QStringLiteral("Sam"),
        QStringLiteral("\u0661\u0663\u0665\u0667"));
    ASSERT_FALSE(HasFatalFailure());

    key(Qt::Key_L, Qt::ControlModifier);
    unlockAs(QStringLiteral("persian"), QStringLiteral("\u06F1\u06F3\u06F5\u06F7"));
    ASSERT_FALSE(location().startsWith(QStringLiteral("/lock"))) << "the Persian digits of the PIN unlock";

    key(Qt::Key_L, Qt::ControlModifier);
    unlockAs(QStringLiteral("ascii"), QStringLiteral("1357"));
    EXPECT_FALSE(location().startsWith(QStringLiteral("/lock"))) << "the PIN was kept as its ASCII digits";
}

// The demo pharmacy's cashier signs in with Arabic-Indic digits; a discount over the cashier's
// limit is approved by the owner's PIN in Persian digits on the approval's pad.
TEST_F(KeyboardDigits, ACashierAndTheOwnersApprovalTypeArabicDigits)
{
    startTheDemoPharmacy(QStringLiteral("ar"));
    ASSERT_FALSE(HasFatalFailure());
    // The demo's members in their order: the owner, the manager, then the cashier (3872).
    signInWithTheKeys(2, QStringLiteral("\u0663\u0668\u0667\u0662"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos"))) << "at " << location().toStdString();
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* search = find(QStringLiteral("pos-search"), 0);
            return search && focused() && search->isAncestorOf(focused());
        },
        5000));
    type(QStringLiteral("5901000000289"), journey::kScannerGapMs);
    key(Qt::Key_Return);
    ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the scan added the product";

    key(Qt::Key_F7);
    ASSERT_NE(find(QStringLiteral("pos-discount-body")), nullptr) << "F7 opened the discount";
    // The demo's cashier may give up to 10 % alone.
    type(QStringLiteral("15"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-discount-approve")), nullptr) << "15 % asks for the owner";
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* sheet = find(QStringLiteral("pos-discount-approval"), 0);
            return sheet && focused() && sheet->isAncestorOf(focused());
        },
        5000));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-discount-pin"), 5000), nullptr) << "Return asked the owner";
    // The owner's 6058.
    type(QStringLiteral("\u06F6\u06F0\u06F5\u06F8"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-discount-approval"), 0); }, 10000))
        << "the owner's PIN in Persian digits approved the discount";
    const auto openCart
        = [&] { return scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'pos.openCart'")).toString(); };
    EXPECT_TRUE(
        test::processEventsUntil([&] { return openCart().contains(QStringLiteral("\"cartDiscountBp\":1500")); }, 10000))
        << "the sale carries the discount";
}

} // namespace keyboard_digits_journey_test
