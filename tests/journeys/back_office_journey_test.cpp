// What a shop owner meets in the back office between sales: the drawer counted on the close
// sheet with the pad where the pointer left it, a PIN sheet that Escape closes, and the keys
// that come back to the page when a sheet goes.

#include "journey.h"

#include "features/pos/view/cart/cart_line_list.h"
#include "support/event_loop.h"
#include "ui/controls/sliver_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace back_office_journey_test {

using namespace tarlex;

class BackOffice : public journey::Journey {
protected:
    QRect placeOf(const QString& name)
    {
        QWidget* widget = find(name);
        if (!widget)
            return {};
        return QRect(widget->mapTo(&window(), QPoint()), widget->size());
    }
};

// A sale of 1,050 paid with 2,000 gets 750 back (dinar change goes in steps of 250) and leaves
// 1,250 in the drawer; counted on the close sheet, the keypad and the Next button stay where
// they were while the amount is typed.
TEST_F(BackOffice, TheCloseSheetKeepsItsHeightWhileTheCountIsTyped)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    switchShiftsOn();
    addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), QStringLiteral("1234567890128"), journey::kTypingGapMs);
    sellAtTill(QStringLiteral("1234567890128"), QStringLiteral("2000"));
    click(QStringLiteral("pos-success-new-sale"));
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("pos-success"), 50) == nullptr; }, 5000));

    go(QStringLiteral("/shifts"));
    ASSERT_TRUE(reach(QStringLiteral("/shifts")));
    click(QStringLiteral("shift-card-close"));
    ASSERT_NE(find(QStringLiteral("close-step-count")), nullptr);
    test::drainEvents();
    const QRect pad = placeOf(QStringLiteral("cash-pad"));
    const QRect next = placeOf(QStringLiteral("shift-close-next"));
    ASSERT_TRUE(pad.isValid());
    type(QStringLiteral("1250"));
    test::drainEvents();
    EXPECT_EQ(placeOf(QStringLiteral("cash-pad")), pad) << "the keypad stays under the pointer";
    EXPECT_EQ(placeOf(QStringLiteral("shift-close-next")), next);
    grab(QStringLiteral("close_shift_typed"));

    click(QStringLiteral("shift-close-next"));
    ASSERT_NE(find(QStringLiteral("close-step-review")), nullptr) << "Next took the click, not a key of the pad";
    click(QStringLiteral("shift-close-submit"));
    ASSERT_NE(find(QStringLiteral("shift-closed-exact")), nullptr) << "1,250 counted against 1,250 kept";
    EXPECT_EQ(scalar(QStringLiteral("SELECT expected_minor FROM shift_cash_counts")).toLongLong(), 1250);
}

// Escape on the own-PIN sheet first empties what was typed, then closes the sheet, and the
// keys are back on the settings page where the sheet was opened.
TEST_F(BackOffice, EscapeClosesThePinSheetAndTheFocusComesBack)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    click(QStringLiteral("settings-own-pin"));
    ASSERT_NE(find(QStringLiteral("own-pin-body")), nullptr);
    type(QStringLiteral("13"));
    key(Qt::Key_Escape);
    EXPECT_NE(find(QStringLiteral("own-pin-body"), 500), nullptr) << "the first Escape empties the pad";
    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("own-pin-body"), 50) == nullptr; }, 3000))
        << "the second closes the sheet";
    test::drainEvents();
    QWidget* page = find(QStringLiteral("settings-screen"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(focused(), nullptr) << "the keys reach something";
    EXPECT_TRUE(focused()->isVisible() && page->isAncestorOf(focused()))
        << "the focus is back on the settings page, at " << focused()->metaObject()->className() << " "
        << focused()->objectName().toStdString();
}

// A line removed through its sheet takes its row along; the till's keys still work after it:
// F10 opens the payment at once, without a click first.
TEST_F(BackOffice, AfterALineIsRemovedThroughItsSheetF10StillPays)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), QStringLiteral("1234567890128"), journey::kTypingGapMs);
    addProduct(QStringLiteral("Sugar"), QStringLiteral("2000"), QStringLiteral("4006381333931"), journey::kTypingGapMs);
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_NE(find(QStringLiteral("pos-search")), nullptr);
    test::processEventsUntil([&] { return focused() != nullptr; }, 3000);
    for (const QString& code : { QStringLiteral("1234567890128"), QStringLiteral("4006381333931") }) {
        type(code, journey::kScannerGapMs);
        key(Qt::Key_Return);
        test::drainEvents();
    }
    ASSERT_TRUE(cartShows(QStringLiteral("2")));

    auto* lines = find<pos::CartLineList>(QStringLiteral("pos-cart-lines"));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->rowCount(), 2);
    const std::optional<QRect> row = lines->rowRect(lines->rows().front().line.id);
    ASSERT_TRUE(row);
    clickAt(*lines->viewport(), QPoint(row->left() + 24, row->center().y()));
    click(QStringLiteral("line-remove"));
    ASSERT_TRUE(cartShows(QStringLiteral("1")));
    test::drainEvents();
    ASSERT_NE(focused(), nullptr) << "the keys reach something after the sheet";

    key(Qt::Key_F10);
    EXPECT_NE(find(QStringLiteral("pos-payment-sheet"), 3000), nullptr) << "F10 pays without a click first";
}

// A new offer form starts at its top, however far down the last one was left.
TEST_F(BackOffice, ANewOfferFormOpensAtItsTop)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    const auto formPage = [&]() -> ui::KSliverPage* {
        QWidget* form = find(QStringLiteral("offer-form-body"));
        for (QWidget* up = form; up != nullptr; up = up->parentWidget()) {
            if (auto* page = qobject_cast<ui::KSliverPage*>(up))
                return page;
        }
        return nullptr;
    };
    go(QStringLiteral("/products/offers/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/offers/new")));
    ui::KSliverPage* first = formPage();
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->maxScrollOffset(), 0) << "the form is longer than the window";
    wheel(*find(QStringLiteral("offer-form-body")), 6);
    ASSERT_GT(first->scrollOffset(), 0) << "the wheel scrolled the form";

    go(QStringLiteral("/products/offers"));
    ASSERT_TRUE(reach(QStringLiteral("/products/offers")));
    go(QStringLiteral("/products/offers/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/offers/new")));
    test::drainEvents();
    ui::KSliverPage* second = formPage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->scrollOffset(), 0) << "the new form shows its first field";
}

} // namespace back_office_journey_test
