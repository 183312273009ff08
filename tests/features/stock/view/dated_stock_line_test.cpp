/*
 * Works the dated stock line of one product, and the expiry field used in its sheets, by mouse
 * clicks and key presses. Each LineWindow books the same stock first, then shows the line and
 * waits for its rows. A test opens a sheet from a row or from the assign button, fills it in and
 * saves. The booking can be read from the database straight away, but the line replays the lots on
 * a worker, so its changed rows are polled with until(). The last test hosts the expiry field
 * alone, without the line.
 */
#include "../stock_window.h"

#include "app_state/timer/store_day.h"
#include "features/stock/face/expiry_field.h"
#include "features/stock/view/dated_stock_line.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/forms/date_field.h"
#include "ui/forms/text_controller.h"

#include <QVBoxLayout>

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarlex::stock {
namespace dated_stock_line_test {
namespace {

using stock_window::StockWindow;

// Passed for the optional arguments a booking leaves out.
const std::optional<QString> none;

struct LineWindow : StockWindow {
    explicit LineWindow(bool editable = true, const char* locale = "en")
        : StockWindow("OWNER", locale)
    {
        // Written before the line is made, so the line is built in a store that is already a
        // pharmacy.
        app().db().execute(QStringLiteral("UPDATE \"stores\" SET \"business_type_key\" = 'PHARMACY'"));
        // 4 undated, 2 expired yesterday, 3 expiring in ten days.
        // A minute between the writes: the lots replay their movements in time order.
        stock().adjustStock(4000, none, QStringLiteral("p-soap"), QStringLiteral("PURCHASE"), none);
        m_wall.advance(std::chrono::minutes(1));
        stock().receiveStock(
            2000, QStringLiteral("2026-03-06"), QStringLiteral("L-old"), none, QStringLiteral("p-soap"), none);
        m_wall.advance(std::chrono::minutes(1));
        stock().receiveStock(3000, QStringLiteral("2026-03-17"), none, none, QStringLiteral("p-soap"), none);
        // Leaves a minute between the last seeded booking and the first one a test makes.
        m_wall.advance(std::chrono::minutes(1));
        line = show(new DatedStockLine(
            *container, DatedLayout::rows, QStringLiteral("p-soap"), QStringLiteral("piece"), editable, &window));
        waitForLots();
    }
    void waitForLots()
    {
        // The undated part marks the replay as shown, which works because 4 undated pieces are
        // always seeded. A timeout is not reported here; the tests notice it by the rows they
        // miss.
        test::processEventsUntil([this] { return findRow(QStringLiteral("dated-undated")) != nullptr; }, 5000);
        settle();
    }
    // The lots are replayed on a worker: waits until the line shows what `done` asks for.
    bool until(const std::function<bool()>& done)
    {
        return test::processEventsUntil(
            [&] {
                settle();
                return done();
            },
            5000);
    }
    // Searches below the line only, so a widget of the same name in a sheet is not found, and
    // passes over rows that are hidden.
    template <class T = QWidget> T* findRow(const QString& name) const
    {
        const QList<T*> all = line->findChildren<T*>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisibleTo(&window))
                return *it;
        }
        return nullptr;
    }
    // Keeps the order of the line's children, which the tests read as the order on screen: index 0
    // is the soonest expiry.
    std::vector<DatedEntryRow*> rows() const
    {
        std::vector<DatedEntryRow*> shown;
        for (DatedEntryRow* row : line->findChildren<DatedEntryRow*>())
            if (row->isVisibleTo(&window))
                shown.push_back(row);
        return shown;
    }
    // Reads the database, so it knows a new day before the line shows it. The result is empty when
    // no live lot has that day; undated lots match no day.
    QString lotId(const QString& day)
    {
        for (const StockLotRow& row : lots(QStringLiteral("p-soap")))
            if (row.expiryDate == day)
                return row.id;
        return {};
    }
    void typeDate(ExpiryField* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->dateField()->setFocus();
        // Twelve presses are more than the ten characters of a date such as 06.03.2026, so the old
        // text is gone before the new one is typed.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(field->dateField(), Qt::Key_Backspace);
        QTest::keyClicks(field->dateField(), text);
        settle();
    }

    // Null until the constructor has booked the stock and made the line. The line is created with
    // the window as its parent, so nothing is deleted here.
    DatedStockLine* line = nullptr;
};

TEST(DatedStockLine, ShowsDatedLotsFirstExpiryFirstWithTheUndatedRest)
{
    LineWindow w;
    const std::vector<DatedEntryRow*> rows = w.rows();
    ASSERT_EQ(rows.size(), 2u);
    // Rows are named after their lot's id. The lot of the 6th comes first, and the undated stock,
    // though booked before it, has no row among them.
    EXPECT_EQ(rows[0]->objectName(), QStringLiteral("dated-") + w.lotId(QStringLiteral("2026-03-06")));
    EXPECT_TRUE(rows[0]->expired());
    // The escapes are Unicode isolate marks around the number and the date, which keep each of
    // them left to right inside the sentence. The text must match them too.
    EXPECT_EQ(rows[0]->text(), QStringLiteral("\u20662\u2069 pcs until \u206606.03.2026\u2069 · expired"));
    EXPECT_FALSE(rows[1]->expired());
    EXPECT_TRUE(rows[1]->tappable());
    auto* undated = w.findRow<QLabel>(QStringLiteral("dated-undated"));
    ASSERT_NE(undated, nullptr);
    EXPECT_EQ(undated->text(), QStringLiteral("no date: \u20664\u2069 pcs"));
    EXPECT_NE(w.findRow(QStringLiteral("dated-assign")), nullptr);
    w.grab(QStringLiteral("dated_stock_line_en"));

    // A line that is not editable still tells the undated quantity, but its rows cannot be tapped
    // and nothing can be assigned.
    LineWindow plain(false);
    EXPECT_FALSE(plain.rows().front()->tappable());
    EXPECT_EQ(plain.findRow(QStringLiteral("dated-assign")), nullptr);
    EXPECT_NE(plain.findRow(QStringLiteral("dated-undated")), nullptr);
}

TEST(DatedStockLine, AssignsChangesWritesOffAndDeletesLots)
{
    LineWindow w;
    // Assign: more than the undated stock is refused, no date warns, then 3 get a date.
    w.click(w.findRow(QStringLiteral("dated-assign")));
    auto* qty = w.inSheet<ui::KTextField>(QStringLiteral("assign-qty"));
    ASSERT_NE(qty, nullptr);
    // The sheet opens with the whole undated quantity filled in, which is also the upper limit: 5
    // is refused below, 3 is accepted.
    EXPECT_EQ(qty->text(), u"4");
    qty->lineEdit()->selectAll();
    QTest::keyClicks(qty->lineEdit(), QStringLiteral("5"));
    w.click(w.inSheet<QWidget>(QStringLiteral("assign-save")));
    EXPECT_EQ(qty->errorShown(), u"Enter a quantity above 0, up to 4");
    qty->lineEdit()->selectAll();
    QTest::keyClicks(qty->lineEdit(), QStringLiteral("3"));
    w.click(w.inSheet<QWidget>(QStringLiteral("assign-save")));
    // The quantity is valid by now, so the missing date is what stops the save. It is told as a
    // notice, not as an error on the quantity field, and the sheet stays open for the next
    // entries.
    EXPECT_EQ(w.notice(), u"Please enter a date");
    w.typeDate(w.newest<ExpiryField>(), QStringLiteral("01.05.2026"));
    // Spaces around the lot number do not keep the sheet from saving.
    w.newest<ExpiryField>()->lotField()->lineEdit()->setText(QStringLiteral(" B-7 "));
    QTest::keyClick(w.newest<ExpiryField>()->lotField()->lineEdit(), Qt::Key_End);
    w.click(w.inSheet<QWidget>(QStringLiteral("assign-save")));
    EXPECT_EQ(w.sheetCount(), 0);
    EXPECT_EQ(w.notice(), u"Saved.");
    const QString assigned = w.lotId(QStringLiteral("2026-05-01"));
    ASSERT_FALSE(assigned.isEmpty());
    // A separate repository works out the lots here, without waiting for the line's worker. They
    // only feed the message of the wait below.
    const std::optional<ProductLots> stored = StockRepository(w.app()).lotsOf(QStringLiteral("p-soap"));
    ASSERT_TRUE(stored);
    std::vector<std::pair<QString, double>> held;
    for (const Lot& lot : stored->lots)
        held.emplace_back(lot.expiryDate.value_or(QString()), lot.quantity);
    // Two seeded rows and the assigned one make three. The message is built only when the wait
    // fails and shows what the database held, which tells a slow line from a booking that went
    // wrong.
    ASSERT_TRUE(w.until([&] { return w.rows().size() == 3u; }))
        << w.rows().size() << " rows; lots " << ::testing::PrintToString(held.size()) << " first "
        << held.back().first.toStdString() << " " << held.back().second;

    // Change: the lot of the 17th moves to the 20th.
    const QString later = w.lotId(QStringLiteral("2026-03-17"));
    w.click(w.findRow(QStringLiteral("dated-") + later));
    EXPECT_NE(w.inSheet(QStringLiteral("lot-delete")), nullptr);
    w.typeDate(w.newest<ExpiryField>(), QStringLiteral("20.03.2026"));
    w.click(w.inSheet<QWidget>(QStringLiteral("lot-save")));
    // The same id under the new day: the lot was changed in place, not deleted and made again.
    EXPECT_EQ(w.lotId(QStringLiteral("2026-03-20")), later);
    // The row is looked up anew on each try, as the line may replace its widgets when the lots
    // change, and may be missing for a moment.
    ASSERT_TRUE(w.until([&] {
        auto* row = w.findRow<DatedEntryRow>(QStringLiteral("dated-") + later);
        return row && row->text().contains(QStringLiteral("20.03.2026"));
    }));

    // The expired lot offers its write-off; "Change date" reopens it with the date field.
    const QString old = w.lotId(QStringLiteral("2026-03-06"));
    w.settle();
    w.click(w.findRow(QStringLiteral("dated-") + old));
    EXPECT_NE(w.inSheet(QStringLiteral("lot-writeoff")), nullptr);
    // The sheet of an expired lot starts without a date field; that of the unexpired lot above had
    // it from the start.
    EXPECT_EQ(w.newest<ExpiryField>(), nullptr);
    w.click(w.inSheet<QWidget>(QStringLiteral("lot-change")));
    EXPECT_NE(w.newest<ExpiryField>(), nullptr);
    EXPECT_EQ(w.inSheet(QStringLiteral("lot-writeoff")), nullptr);
    // Saving the stored (past) day again asks nothing.
    w.click(w.inSheet<QWidget>(QStringLiteral("lot-save")));
    EXPECT_EQ(w.sheetCount(), 0);
    w.click(w.findRow(QStringLiteral("dated-") + old));
    w.click(w.inSheet<QWidget>(QStringLiteral("lot-writeoff")));
    EXPECT_EQ(w.notice(), u"Booked as thrown away");
    const std::vector<StockMovementRow> moves = w.movements(QStringLiteral("p-soap"));
    EXPECT_EQ(moves.back().typeKey, u"EXPIRED");
    // The whole lot goes: 2 pieces, booked as -2000.
    EXPECT_EQ(moves.back().qtyDeltaMilli, -2000);

    // Delete: confirmed with the sum, the quantity goes back to undated stock.
    ASSERT_TRUE(w.until([&] { return w.rows().size() == 2u; }));
    // Two rows were left after the write-off: the assigned lot, deleted here, and the one moved to
    // the 20th.
    w.click(w.findRow(QStringLiteral("dated-") + assigned));
    w.click(w.inSheet<QWidget>(QStringLiteral("lot-delete")));
    w.answer(true);
    EXPECT_EQ(w.notice(), u"Entry deleted");
    EXPECT_TRUE(w.lotId(QStringLiteral("2026-05-01")).isEmpty());
    ASSERT_TRUE(w.until([&] { return w.rows().size() == 1u; }));
    // Assigning 3 of the 4 had left 1 undated; the deleted lot gives its 3 back, so 4 again. The
    // write-off took its 2 from the expired lot and does not show in this sum.
    EXPECT_EQ(w.findRow<QLabel>(QStringLiteral("dated-undated"))->text(), QStringLiteral("no date: \u20664\u2069 pcs"));
}

TEST(DatedStockLine, FailedWriteKeepsTheSheetOpen)
{
    LineWindow w;
    w.click(w.findRow(QStringLiteral("dated-") + w.lotId(QStringLiteral("2026-03-06"))));
    // Comes after the sheet is open and the stock is booked, so the write-off is the write that
    // fails.
    w.refuseWrites();
    w.click(w.inSheet<QWidget>(QStringLiteral("lot-writeoff")));
    EXPECT_EQ(w.sheetCount(), 1);
    EXPECT_EQ(w.notice(), u"Something went wrong. Please try again.");
    // The lot is still stored under its day, so the failed write-off can be tried again from the
    // open sheet.
    EXPECT_FALSE(w.lotId(QStringLiteral("2026-03-06")).isEmpty());
}

// An expiry is typed day first in every language, and read back so in right-to-left ones too:
// on the lot's row and under the field that changes it.
TEST(DatedStockLine, InArabicTheExpiryReadsBackAsItWasTyped)
{
    LineWindow w(true, "ar");
    const std::vector<DatedEntryRow*> rows = w.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->text().contains(QStringLiteral("06.03.2026"))) << rows[0]->text().toStdString();
    // Rules out the date with its parts reversed, year first.
    EXPECT_FALSE(rows[0]->text().contains(QStringLiteral("2026.03.06"))) << rows[0]->text().toStdString();
    // The lot of the 17th has not expired, so its sheet has the date field at once, with no
    // "Change date" step before it.
    w.click(rows[1]);
    ExpiryField* field = w.newest<ExpiryField>();
    ASSERT_NE(field, nullptr);
    w.typeDate(field, QStringLiteral("20.03.2026"));
    EXPECT_TRUE(field->noteShown().contains(QStringLiteral("20.03.2026"))) << field->noteShown().toStdString();
    w.grab(QStringLiteral("dated_stock_line_ar_expiry"));
}

TEST(ExpiryField, ReadsTheTypedDayAgainstToday)
{
    StockWindow w;
    auto* host = w.show(new QWidget(&w.window));
    ui::TextController expiry;
    ui::TextController lot;
    int changes = 0;
    ExpiryFieldOptions options;
    // The options point to the two controllers, which belong to the test; setting their text is
    // how the cases below fill the field.
    options.expiry = &expiry;
    options.lotNumber = &lot;
    options.today = QStringLiteral("2026-03-07");
    options.onChanged = [&] { ++changes; };
    bool opened = false;
    options.onOpened = [&](bool value) { opened = value; };
    auto* field = new ExpiryField(std::move(options), host);
    host->setLayout(new QVBoxLayout);
    host->layout()->addWidget(field);
    w.settle();
    EXPECT_FALSE(field->isOpen());
    // A closed field has no lot number input at all. Opening it is reported through onOpened.
    EXPECT_EQ(field->lotField(), nullptr);
    w.click(field->findChild<QWidget*>(QStringLiteral("expiry-add")));
    EXPECT_TRUE(field->isOpen());
    EXPECT_TRUE(opened);
    struct Case {
        const char* typed;
        const char* note;
    };
    // Three spellings of one day: a two-digit year is read as 2026, a date may start with the
    // year, and a month alone means its last day. The limit of fifteen years from 7 March 2026
    // ends in March 2041, so January 2042 is past it.
    const Case cases[] = {
        { "31.12.26", "= 31.12.2026" }, { "2026-12-31", "= 31.12.2026" }, { "12/2026", "= 31.12.2026" },
        { "01.01.2042", "Date not readable" }, // more than fifteen years ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        expiry.setText(QString::fromLatin1(c.typed));
        w.settle();
        // The text is set through the controller instead of typed, and the check is asked for by
        // hand before the note is read.
        field->findChild<ui::KDateField*>()->validate();
        EXPECT_EQ(field->noteShown(), QString::fromUtf8(c.note));
    }
}

} // namespace
} // namespace dated_stock_line_test
} // namespace tarlex::stock
