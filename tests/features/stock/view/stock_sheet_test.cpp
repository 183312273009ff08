/*
 * Drives the stock sheet as a user would, by opening it over a host widget, choosing an operation,
 * typing and submitting, and then checks both what the sheet displays and which movements and lots
 * were booked. Quantities are typed in pieces or packs but stored in thousandths, so 3 pieces
 * become 3000. A test puts stock in place by booking a movement before it opens the sheet, and
 * that movement is part of the counts compared later. The sheet reacts through the event loop, so
 * the helpers settle after opening, typing or choosing a segment, and a test that calls select()
 * has to settle before it reads a label.
 */
#include "../stock_window.h"

#include "app_state/timer/store_day.h"
#include "features/stock/face/expiry_field.h"
#include "features/stock/view/stock_sheet.h"
#include "features/stock/view/stock_sheet_body.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/forms/date_field.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarlex::stock {
namespace stock_sheet_test {
namespace {

using stock_window::StockWindow;

// Passed to adjustStock as its second and last argument, where these tests have nothing to give.
const std::optional<QString> none;

// One window can open the sheet several times. body() looks up the newest one at each call, so a
// StockSheetBody pointer kept from an earlier opening has to be fetched again after the next
// open().
struct SheetWindow : StockWindow {
    explicit SheetWindow(const char* locale = "en", const char* business = nullptr)
        : StockWindow("OWNER", locale)
    {
        // The UPDATE has no WHERE clause, so every row of stores gets the key. It runs in the
        // constructor, ahead of any sheet; a null business leaves the table as the base class set
        // it up.
        if (business) {
            app().db().execute(QStringLiteral("UPDATE \"stores\" SET \"business_type_key\" = ?"),
                { SqlValue(QString::fromLatin1(business)) });
        }
        host = show(new QWidget(&window));
    }

    // Reads the product and its stock anew at each call, so a movement booked between two openings
    // shows in the second sheet. Without op the sheet picks the operation itself: a count for an
    // untracked product, a purchase for a tracked one. The close callback captures this, so the
    // window must outlive the sheet.
    void open(const QString& productId, std::optional<StockOp> op = std::nullopt)
    {
        closed = false;
        showStockSheet(host, op, product(productId), stock().stockMilliOf(productId), [this] { closed = true; });
        settle();
        settle(); // the lots arrive after the first frame
    }
    StockSheetBody* body() const { return newest<StockSheetBody>(); }
    // Selecting everything first makes the keystrokes replace what the field holds, such as a
    // prefilled 12. An empty text sends no keys and leaves the old value standing, so a caller who
    // wants an empty field has to clear it separately.
    void type(const QString& text)
    {
        QLineEdit* line = body()->quantityField()->lineEdit();
        line->selectAll();
        QTest::keyClicks(line, text);
        settle();
    }
    ui::AppButton* button() const { return inSheet<ui::AppButton>(QStringLiteral("stock-submit")); }
    // Gives an empty string when the sheet has no submit button, so a comparison fails instead of
    // reading through a null pointer.
    QString buttonText() const { return button() ? button()->options().label : QString(); }
    void submit() { click(button()); }
    // A missing label and a label without text both come back as an empty string, so isEmpty() in
    // a test means that nothing is displayed, for either reason.
    QString shown(const QString& name) const
    {
        auto* label = inSheet<QLabel>(name);
        return label ? label->text() : QString();
    }
    // Clicks the centre of the segment's rectangle, so the control's own mouse handling makes the
    // choice. The ASSERT ends this helper only: the calling test goes on, with the failure
    // recorded.
    void chooseSegment(const QString& name, int index)
    {
        auto* choice = inSheet<ui::SegmentedChoice>(name);
        ASSERT_NE(choice, nullptr) << name.toStdString();
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->segmentRect(index).center());
        settle();
    }
    // Booking a PURCHASE is what makes the product tracked, and it leaves one movement behind. The
    // amount is in thousandths: 12000 stands for 12 pieces.
    void track(const QString& id, int64_t milli)
    {
        stock().adjustStock(milli, none, id, QStringLiteral("PURCHASE"), none);
    }

    QWidget* host = nullptr;
    // Set by the close callback and cleared by open(), so after reopening it no longer reports the
    // earlier close.
    bool closed = false;
};

// Each row gets a window of its own, so the stock and movements of one row can't reach the next.
TEST(StockSheet, BooksEachOperationInPieceAndPackMode)
{
    // One booking: the stock before, what is chosen and typed, and the movement expected from it.
    // The delta is signed; less is read for an adjustment only, as a waste is negative by itself
    // and a count takes its sign from the stock.
    struct Case {
        const char* product;
        int64_t tracked; // -1: not tracked
        StockOp op;
        bool less;
        const char* typed;
        int64_t delta;
        const char* typeKey;
    };
    // A count books the difference to the stock, not the number typed: 7 counted against 12 gives
    // 7000 - 12000 = -5000, while an untracked product starts from nothing, so 4 gives 4000. For
    // the other operations a pack is multiplied out: 1 carton of milk wasted is 1 x 12 x 1000 =
    // 12000, booked as -12000. The rice takes a fraction typed with a comma.
    const Case cases[] = {
        { "p-soap", -1, StockOp::purchase, false, "3", 3000, "PURCHASE" },
        { "p-soap", -1, StockOp::returnFromCustomer, false, "1", 1000, "RETURN" },
        { "p-soap", -1, StockOp::count, false, "4", 4000, "COUNT" },
        { "p-soap", 12000, StockOp::waste, false, "2", -2000, "WASTE" },
        { "p-soap", 12000, StockOp::count, false, "7", -5000, "COUNT" },
        { "p-soap", 12000, StockOp::adjustment, true, "2", -2000, "ADJUSTMENT" },
        { "p-soap", 12000, StockOp::adjustment, false, "2", 2000, "ADJUSTMENT" },
        { "p-milk", 24000, StockOp::purchase, false, "2", 24000, "PURCHASE" }, // 2 cartons of 12
        { "p-milk", 24000, StockOp::waste, false, "1", -12000, "WASTE" },
        { "p-milk", -1, StockOp::count, false, "5", 5000, "COUNT" }, // a count is in pieces
        { "p-milk", -1, StockOp::returnFromCustomer, false, "1", 12000, "RETURN" },
        { "p-rice", 2000, StockOp::purchase, false, "1,5", 1500, "PURCHASE" },
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.product);
        SCOPED_TRACE(id.toStdString() + " " + toString(c.op).toStdString() + " " + c.typed);
        SheetWindow w;
        if (c.tracked >= 0)
            w.track(id, c.tracked);
        // Taken after the optional track(), so the comparison further down sees the sheet's
        // booking alone: from 0 to 1 for an untracked product, from 1 to 2 for a tracked one.
        const size_t before = w.movements(id).size();
        // No operation is passed, so the sheet's own choice can be checked before the row's
        // operation replaces it.
        w.open(id);
        ASSERT_NE(w.body(), nullptr);
        EXPECT_EQ(w.body()->op(), c.tracked >= 0 ? StockOp::purchase : StockOp::count);
        w.body()->select(c.op);
        w.settle();
        // The direction control belongs to the adjustment, so the operation must be selected and
        // settled before the segment is looked up. Segment 1 takes away and segment 0 adds.
        if (c.op == StockOp::adjustment)
            w.chooseSegment(QStringLiteral("stock-direction"), c.less ? 1 : 0);
        w.type(QString::fromLatin1(c.typed));
        EXPECT_FALSE(w.shown(QStringLiteral("stock-after")).isEmpty());
        w.submit();
        EXPECT_TRUE(w.closed);
        const std::vector<StockMovementRow> rows = w.movements(id);
        ASSERT_EQ(rows.size(), before + 1);
        // back() is used as the sheet's own booking, which relies on movements() listing the
        // newest row last.
        EXPECT_EQ(rows.back().qtyDeltaMilli, c.delta);
        EXPECT_EQ(rows.back().typeKey, QLatin1String(c.typeKey));
        EXPECT_EQ(rows.back().userId, QStringLiteral("m-owner"));
        // After each operation but a customer return the product has to be tracked. For a return
        // the second operand is already true, so the flag may stand either way.
        EXPECT_TRUE(w.product(id).stockTracked || c.op == StockOp::returnFromCustomer);
        EXPECT_FALSE(w.notice().isEmpty());
    }
}

// Takes one product through three openings: not counted yet, tracked with 12, and opened directly
// on a count. The order matters, since the 12 booked after the first sheet is what the later
// prefill shows.
TEST(StockSheet, OpeningTextsPrefillLabelsAndUnchangedCount)
{
    SheetWindow w;
    w.open(QStringLiteral("p-soap"));
    StockSheetBody* body = w.body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->op(), StockOp::count);
    EXPECT_EQ(w.shown(QStringLiteral("stock-subtitle")), u"Item p-soap · not counted yet");
    EXPECT_TRUE(body->quantityField()->text().isEmpty());
    EXPECT_EQ(w.buttonText(), u"Enter");
    w.type(QStringLiteral("6"));
    // With nothing counted yet a dash takes the place of the stock before the arrow. startsWith
    // leaves the rest of the line unchecked.
    EXPECT_TRUE(w.shown(QStringLiteral("stock-after")).startsWith(QStringLiteral("–  →  6")));
    w.grab(QStringLiteral("stock_sheet_count_untracked_en"));
    // The 6 typed above is unsaved input, so the close button raises a question first, and the
    // sheet stays until answer() has dealt with it.
    w.click(w.inSheet<QWidget>(QStringLiteral("stock-close")));
    w.answer(true); // discard what was typed

    // A tracked product with 12: goods arrived first; a count prefills 12, fully selected,
    // and closing untouched closes at once.
    w.track(QStringLiteral("p-soap"), 12000);
    w.open(QStringLiteral("p-soap"));
    // The pointer from the first opening belongs to a sheet that was closed, so it is replaced
    // before use.
    body = w.body();
    EXPECT_EQ(body->op(), StockOp::purchase);
    EXPECT_TRUE(w.shown(QStringLiteral("stock-subtitle")).contains(QStringLiteral("12")));
    // Only the chosen tile carries the check mark: the count tile, not chosen, has an icon of
    // its own.
    for (const char* key : { "PURCHASE", "COUNT", "WASTE", "RETURN" }) {
        SCOPED_TRACE(key);
        auto* tile = w.inSheet<ui::KChoicePill>(QStringLiteral("stock-op-") + QString::fromLatin1(key));
        ASSERT_NE(tile, nullptr);
        // Wrapping key in a QByteArray compares the characters; comparing two const char pointers
        // would compare addresses.
        EXPECT_EQ(tile->checkShown(), QByteArray(key) == "PURCHASE");
        // This holds for the chosen tile as well: its check mark is reported by checkShown() and
        // does not replace the icon in its options.
        EXPECT_NE(tile->options().leadingIcon, std::optional<char32_t>(ui::icons::check.codePoint));
    }
    body->select(StockOp::count);
    w.settle();
    EXPECT_EQ(body->quantityField()->text(), u"12");
    EXPECT_EQ(body->quantityField()->lineEdit()->selectedText(), u"12");
    // The field holds text here, but it is the prefill and not the user's input, so there is
    // nothing to ask about on closing.
    EXPECT_FALSE(body->dirty());
    // Counting exactly the stock records nothing.
    w.submit();
    EXPECT_TRUE(w.closed);
    // The single movement is the one from track(); 12 counted against 12 leaves a difference of
    // zero.
    EXPECT_EQ(w.movements(QStringLiteral("p-soap")).size(), 1u);
    EXPECT_EQ(w.notice(), u"The stock was already right — nothing recorded.");

    // Switching away from a count empties the quantity; between other operations it stays.
    w.open(QStringLiteral("p-soap"), StockOp::count);
    body = w.body();
    body->select(StockOp::waste);
    w.settle();
    EXPECT_TRUE(body->quantityField()->text().isEmpty());
    w.type(QStringLiteral("3"));
    // U+2066 and U+2069 open and close a left-to-right isolate, which keeps a number and its sign
    // in order within right-to-left text. They are invisible but part of the label, so the
    // expected string must contain them.
    EXPECT_EQ(w.buttonText(), QStringLiteral("Remove \u20663\u2069 pcs"));
    body->select(StockOp::purchase);
    w.settle();
    EXPECT_EQ(body->quantityField()->text(), u"3");
    EXPECT_EQ(w.buttonText(), QStringLiteral("Add \u2066+3\u2069 pcs"));
    w.grab(QStringLiteral("stock_sheet_purchase_en"));
}

TEST(StockSheet, QuantityErrorsAndWarnings)
{
    SheetWindow w;
    w.open(QStringLiteral("p-soap"), StockOp::purchase);
    struct Case {
        const char* typed;
        const char* error;
    };
    // Whether a fraction is accepted depends on the product: soap refuses 1.5, while the rice in
    // the booking test takes 1,5. All four rows use the same open sheet, which works because a
    // refused quantity leaves it open.
    const Case cases[] = {
        { "0", "Enter a quantity above zero." },
        { "1.5", "Enter a whole number." },
        { "", "This field is required." },
        { "abc", "Invalid number." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.type(QString::fromLatin1(c.typed));
        // type() sends no keys for an empty text, so without clear() the 1.5 of the row before
        // would be submitted again.
        if (!*c.typed)
            w.body()->quantityField()->lineEdit()->clear();
        w.settle();
        w.submit();
        EXPECT_EQ(w.body()->quantityField()->errorShown(), QLatin1String(c.error));
        EXPECT_TRUE(w.movements(QStringLiteral("p-soap")).empty());
    }
    // In pack mode the cartons are converted to pieces.
    w.click(w.inSheet<QWidget>(QStringLiteral("stock-close")));
    w.answer(true);
    w.open(QStringLiteral("p-milk"), StockOp::purchase);
    w.type(QStringLiteral("2"));
    EXPECT_EQ(w.shown(QStringLiteral("stock-pack-equals")), u"= 24 pcs");
    EXPECT_EQ(w.buttonText(), QStringLiteral("Add \u2066+24\u2069 pcs"));
    w.grab(QStringLiteral("stock_sheet_pack_en"));

    // An untracked product below zero warns for every operation but a count.
    SheetWindow minus;
    // Unlike the PURCHASE in track(), this SALE leaves the product untracked while its stock goes
    // to minus 5.
    minus.stock().adjustStock(-5000, none, QStringLiteral("p-soap"), QStringLiteral("SALE"), none);
    minus.open(QStringLiteral("p-soap"), StockOp::waste);
    EXPECT_TRUE(minus.shown(QStringLiteral("stock-from-sales")).contains(QStringLiteral("5")));
    minus.body()->select(StockOp::count);
    minus.settle();
    EXPECT_TRUE(minus.shown(QStringLiteral("stock-from-sales")).isEmpty());
    // Waste of more than the stock goes below zero, in the danger colour, and is booked.
    minus.body()->select(StockOp::waste);
    minus.type(QStringLiteral("9"));
    auto* after = minus.inSheet<QLabel>(QStringLiteral("stock-after"));
    ASSERT_NE(after, nullptr);
    // The label carries its state as a dynamic property. One that was never set reads as an
    // invalid QVariant, which toBool() turns into false. Here the stock after is -5 - 9 = -14.
    EXPECT_TRUE(after->property("negative").toBool());
    minus.submit();
    EXPECT_EQ(minus.movements(QStringLiteral("p-soap")).back().qtyDeltaMilli, -9000);
}

// Right to left the stock now stands at the right and the arrow points the way the line reads,
// to the stock after it; the unit follows the number after.
TEST(StockSheet, TheAfterLineReadsRightToLeftInArabic)
{
    SheetWindow w("ar");
    w.track(QStringLiteral("p-soap"), 40000);
    w.open(QStringLiteral("p-soap"));
    w.body()->select(StockOp::purchase);
    w.settle();
    w.type(QStringLiteral("10"));
    const QString shown = w.shown(QStringLiteral("stock-after"));
    EXPECT_TRUE(shown.contains(u'←')) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'→'));
    // indexOf() counts in the order the text is stored, not as it is drawn: 40 comes first in the
    // string, and right-to-left layout places it at the right.
    EXPECT_LT(shown.indexOf(QStringLiteral("40")), shown.indexOf(QStringLiteral("50")));
    auto* after = w.inSheet<QLabel>(QStringLiteral("stock-after"));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->layoutDirection(), Qt::RightToLeft);
    // U+200F is the invisible right-to-left mark. Digits have no strong direction of their own, so
    // a mark at the front settles the direction of a line that would otherwise begin with a
    // number.
    EXPECT_EQ(after->text().front(), QChar(0x200F));
}

TEST(StockSheet, ExpiryDayLotNumberAndPastDate)
{
    SheetWindow w("en", "PHARMACY");
    // Uses the app's store day, so that the day derived from it below is past by the app's own
    // reckoning.
    const QString today = app_state::storeToday(*w.container);
    w.track(QStringLiteral("p-soap"), 1000);
    w.open(QStringLiteral("p-soap"));
    ASSERT_EQ(w.body()->op(), StockOp::purchase);
    // The end of the name tells whether the product has dated stock: false here, true once this
    // test has booked its lot.
    auto* field = w.inSheet<ExpiryField>(QStringLiteral("stock-expiry-false"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isOpen()); // the lots module opens it
    ASSERT_NE(field->lotField(), nullptr);

    // A lot number alone is input the sheet holds: a close asks before it drops it.
    QTest::keyClicks(field->lotField()->lineEdit(), QStringLiteral("L"));
    w.settle();
    EXPECT_TRUE(w.body()->dirty());
    QTest::keyClick(field->lotField()->lineEdit(), Qt::Key_Backspace);

    // A lot number without a day is asked about and books nothing.
    w.type(QStringLiteral("4"));
    field->lotField()->lineEdit()->setText(QStringLiteral("L-1"));
    // setText() emits textChanged but not textEdited, the signal for input by a user. Typing a
    // space and deleting it again leaves L-1 in place and sends that signal as well.
    QTest::keyClick(field->lotField()->lineEdit(), Qt::Key_Space);
    QTest::keyClick(field->lotField()->lineEdit(), Qt::Key_Backspace);
    w.settle();
    w.submit();
    EXPECT_FALSE(w.closed);
    EXPECT_EQ(field->noteShown(), u"Please enter a date");
    EXPECT_EQ(w.movements(QStringLiteral("p-soap")).size(), 1u);

    // A day in the past warns, and "Add anyway" books the lot.
    const QDate past = QDate::fromString(today, Qt::ISODate).addDays(-3);
    field->dateField()->setFocus();
    QTest::keyClicks(field->dateField(), past.toString(QStringLiteral("dd.MM.yyyy")));
    w.settle();
    EXPECT_FALSE(w.shown(QStringLiteral("stock-past-date")).isEmpty());
    // The button itself carries the warning, so one submit() books the lot without a further
    // question.
    EXPECT_EQ(w.buttonText(), u"Add anyway");
    w.submit();
    EXPECT_TRUE(w.closed);
    const std::vector<StockLotRow> lots = w.lots(QStringLiteral("p-soap"));
    // The stock from track() was booked without a day and does not appear here, so the sheet's lot
    // is the only one. The ASSERT also keeps front() from being called on an empty vector.
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots.front().expiryDate, past.toString(Qt::ISODate));
    EXPECT_EQ(lots.front().lotNumber, QStringLiteral("L-1"));
    EXPECT_TRUE(w.notice().contains(QStringLiteral("until")));

    // With dated stock the field starts afresh, open.
    w.open(QStringLiteral("p-soap"));
    EXPECT_NE(w.inSheet<ExpiryField>(QStringLiteral("stock-expiry-true")), nullptr);
}

TEST(StockSheet, DiscardGuardFailureAndRights)
{
    SheetWindow w;
    w.track(QStringLiteral("p-soap"), 12000);
    w.open(QStringLiteral("p-soap"));
    w.click(w.inSheet<QWidget>(QStringLiteral("stock-note-add")));
    auto* note = w.inSheet<ui::KTextField>(QStringLiteral("stock-note"));
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note->lineEdit(), QStringLiteral("broken"));
    w.settle();
    EXPECT_TRUE(w.body()->dirty());
    // sendEvent() delivers at once and leaves the event with the caller, so it can live on the
    // stack; it also reaches the body whichever widget has the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.body(), &escape);
    w.settle();
    w.answer(false); // "Back" keeps the sheet and the note
    EXPECT_FALSE(w.closed);
    EXPECT_EQ(w.inSheet<ui::KTextField>(QStringLiteral("stock-note"))->text(), u"broken");

    // A refused booking keeps everything and says so.
    w.type(QStringLiteral("2"));
    // Comes after track() and open(), since the stock has to be written before writes are refused.
    w.refuseWrites();
    w.submit();
    EXPECT_FALSE(w.closed);
    EXPECT_EQ(w.notice(), u"Something went wrong. Please try again.");
    EXPECT_EQ(w.body()->quantityField()->text(), u"2");
    EXPECT_EQ(w.movements(QStringLiteral("p-soap")).size(), 1u);

    // A cashier gets no sheet at all.
    StockWindow cashier("CASHIER");
    QWidget* host = cashier.show(new QWidget(&cashier.window));
    bool closed = false;
    showStockSheet(host, std::nullopt, cashier.product(QStringLiteral("p-soap")), 0, [&] { closed = true; });
    cashier.settle();
    // The close callback runs even though no sheet appears, so a caller that waits for it is not
    // left hanging.
    EXPECT_TRUE(closed);
    EXPECT_EQ(cashier.sheetCount(), 0);
}

// Checks no values itself but saves images to look at: 2 sizes times 5 operations make 10.
TEST(StockSheet, GrabsInArabicWideAndNarrow)
{
    for (const QSize size : { QSize(1100, 900), QSize(420, 860) }) {
        SheetWindow w("ar");
        w.window.resize(size);
        w.track(QStringLiteral("p-milk"), 24000);
        for (StockOp op :
            { StockOp::purchase, StockOp::adjustment, StockOp::count, StockOp::waste, StockOp::returnFromCustomer }) {
            w.open(QStringLiteral("p-milk"), op);
            w.type(QStringLiteral("2"));
            // mid(8) drops the first eight characters of the operation's text. The width at the
            // end keeps the wide and narrow images apart, 1100 and 420.
            w.grab(QStringLiteral("stock_sheet_%1_ar_%2").arg(toString(op).mid(8)).arg(size.width()));
            w.click(w.inSheet<QWidget>(QStringLiteral("stock-close")));
            // The dialog comes up only if the sheet holds input to lose, so it is answered only
            // when it is there.
            if (w.newest<ui::ConfirmDialog>())
                w.answer(true);
        }
    }
}

} // namespace
} // namespace stock_sheet_test
} // namespace tarlex::stock
