/*
 * Drives the expiry screen in a test window and checks what it shows and what a write-off does to
 * the stock. ScreenWindow seeds lots through the catalog, puts the screen up and waits for
 * expiryDataProvider to have a value; the tests then find widgets by object name, and the row
 * names end in the lot id. Quantities are stored in thousandths, so 2000 is 2 pieces of soap and
 * 1500 is 1.500 kg of rice. Day counts rest on the test clock standing at 7 March 2026.
 */
#include "stock_window.h"

#include "features/stock/state/expiry_data.h"
#include "features/stock/view/expiry_screen.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarlex::stock {
namespace expiry_screen_test {
namespace {

using stock_window::StockWindow;

const std::optional<QString> none;

// On the 7th of March: soap expired on the 4th, rice expires today, milk in June.
void seedLots(StockWindow& w)
{
    w.catalog().receiveStock(
        2000, QStringLiteral("2026-03-04"), QStringLiteral("L-9"), none, QStringLiteral("p-soap"), none);
    w.catalog().receiveStock(1500, QStringLiteral("2026-03-07"), none, none, QStringLiteral("p-rice"), none);
    w.catalog().receiveStock(24000, QStringLiteral("2026-06-30"), none, none, QStringLiteral("p-milk"), none);
}

// The lots go in before the screen is created, so its first load already finds them. Any role
// other than OWNER leaves the store unseeded, even with seed set to true.
struct ScreenWindow : StockWindow {
    explicit ScreenWindow(const char* role = "OWNER", const char* locale = "en", bool seed = true)
        : StockWindow(role, locale)
    {
        if (seed) {
            // Seeding needs a member allowed to write.
            if (QByteArray(role) == "OWNER")
                seedLots(*this);
        }
        screen = show(new ExpiryScreen(*container, nullptr, &window));
        waitForData();
    }
    // Rows and tiles can be looked up only after this returns. It is called again after a
    // write-off, before the changed list is read.
    void waitForData()
    {
        test::processEventsUntil(
            [this] {
                const auto data = container->read(expiryDataProvider);
                return data.hasValue();
            },
            5000);
        settle();
        settle();
    }
    // Gives -1 when no such tile is found, so a missing tile can't pass for one that counts 0.
    int tile(const char* name) const
    {
        auto* tile = find(QString::fromLatin1(name));
        if (!tile)
            return -1;
        return tile->findChild<QLabel*>(QStringLiteral("tile-count"))->text().toInt();
    }
    QWidget* row(const QString& lotId) const { return newestNamed(QStringLiteral("expiry-row-") + lotId); }
    // Searches from the last child back and skips hidden widgets, so when several share a name the
    // latest visible one wins. A null result means nothing with that name is showing, which the
    // tests use to check that a row is gone.
    QWidget* newestNamed(const QString& name) const
    {
        const QList<QWidget*> all = window.findChildren<QWidget*>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isVisibleTo(&window))
                return *it;
        return nullptr;
    }
    // The product must have at least one lot, since front() on an empty list is undefined.
    QString lotOf(const QString& productId) { return lots(productId).front().id; }

    ExpiryScreen* screen = nullptr;
};

TEST(ExpiryScreen, TilesRowsBadgesAndRights)
{
    ScreenWindow w;
    // Soap is the one expired lot and rice, due today, falls in the week. Milk is 115 days off and
    // counts in none of the three tiles.
    EXPECT_EQ(w.tile("expiry-tile-expired"), 1);
    EXPECT_EQ(w.tile("expiry-tile-week"), 1);
    EXPECT_EQ(w.tile("expiry-tile-month"), 0);
    const QString soap = w.lotOf(QStringLiteral("p-soap"));
    const QString rice = w.lotOf(QStringLiteral("p-rice"));
    const QString milk = w.lotOf(QStringLiteral("p-milk"));
    struct Case {
        QString lot;
        const char* badge;
        ui::StatusTone tone;
        bool writeOff;
    };
    // Milk's 115 days are 24 left in March, 30 in April, 31 in May and 30 in June. Rice on its
    // last day is still only a warning: the write-off button appears from the day after.
    const Case cases[] = {
        { soap, "expired 3 days ago", ui::StatusTone::danger, true },
        { rice, "expires today", ui::StatusTone::warn, false },
        { milk, "115 days left", ui::StatusTone::pending, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        QWidget* card = w.row(c.lot);
        ASSERT_NE(card, nullptr);
        auto* badge = card->findChild<ui::StatusBadge*>(QStringLiteral("expiry-badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->property("tone").toInt(), static_cast<int>(c.tone));
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("expiry-writeoff-") + c.lot) != nullptr, c.writeOff);
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("expiry-value")), nullptr); // no cost
        EXPECT_TRUE(card->property("tappable").toBool()); // the owner may open the product
    }
    EXPECT_EQ(w.row(soap)->findChild<QLabel*>(QStringLiteral("expiry-lot-number"))->text(), u"Lot number L-9");
    // The expected text includes U+2066 and U+2069, the Unicode marks that isolate a left-to-right
    // run, so the number and unit keep their order inside Arabic text.
    EXPECT_EQ(w.row(rice)->findChild<QLabel*>(QStringLiteral("expiry-quantity"))->text(),
        QStringLiteral("\u20661.500 kg\u2069")); // weighed: three decimals
    w.grab(QStringLiteral("expiry_screen_en_wide"));
    w.window.resize(400, 900);
    w.settle();
    EXPECT_EQ(w.newestNamed(QStringLiteral("tile-hint")), nullptr); // hints need 480
    w.grab(QStringLiteral("expiry_screen_en_narrow"));
}

TEST(ExpiryScreen, WritesOffPartThenAllOfAnExpiredLot)
{
    ScreenWindow w;
    const QString soap = w.lotOf(QStringLiteral("p-soap"));
    w.click(w.row(soap)->findChild<QWidget*>(QStringLiteral("expiry-writeoff-") + soap));
    auto* qty = w.inSheet<ui::KTextField>(QStringLiteral("writeoff-qty"));
    ASSERT_NE(qty, nullptr);
    // The sheet opens filled with everything the lot holds, 2000 thousandths shown as 2.
    EXPECT_EQ(qty->text(), u"2");
    struct Case {
        const char* typed;
        const char* error;
    };
    // One value for each limit: zero, more than the 2 in the lot, and a fraction of a product
    // counted in whole pieces. The sheet stays open after each refusal, so the same field is used
    // again.
    const Case refused[] = {
        { "0", "Enter a quantity above zero." },
        { "3", "Enter a quantity above 0, up to 2" },
        { "1.5", "Enter a whole number." },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        qty->lineEdit()->selectAll();
        QTest::keyClicks(qty->lineEdit(), QString::fromLatin1(c.typed));
        w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
        EXPECT_EQ(qty->errorShown(), QLatin1String(c.error));
    }
    qty->lineEdit()->selectAll();
    QTest::keyClicks(qty->lineEdit(), QStringLiteral("1"));
    w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
    EXPECT_EQ(w.notice(), u"Booked as thrown away");
    w.waitForData();
    // The first sheet must be closed and the row back before the next click, because inSheet would
    // otherwise have the old sheet to search.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.row(soap) != nullptr && w.sheetCount() == 0; }, 5000));
    EXPECT_EQ(w.movements(QStringLiteral("p-soap")).back().qtyDeltaMilli, -1000);

    // Nothing is typed this time: the prefilled quantity, now the 1 piece left, is submitted as it
    // stands. That empties the lot, so its row goes and the expired tile drops to 0.
    w.click(w.row(soap)->findChild<QWidget*>(QStringLiteral("expiry-writeoff-") + soap));
    w.click(w.inSheet<QWidget>(QStringLiteral("writeoff-submit")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            w.settle();
            return w.row(soap) == nullptr;
        },
        5000));
    EXPECT_EQ(w.tile("expiry-tile-expired"), 0);
}

TEST(ExpiryScreen, CashierEmptyStateAndArabicGrabs)
{
    {
        ScreenWindow cashier("CASHIER", "en", false);
        EXPECT_NE(cashier.newestNamed(QStringLiteral("expiry-empty")), nullptr);
    }
    {
        // A cashier can't seed lots, so they are written first and the session changes to the
        // cashier before the screen is built. The expired soap would give an owner the button, so
        // its absence here comes from the role.
        StockWindow owner;
        seedLots(owner);
        auto& session = owner.container->notifier(app_state::sessionProvider);
        session.unlock({ QStringLiteral("m-cash"), QStringLiteral("Sara"), QStringLiteral("CASHIER") });
        auto* screen = owner.show(new ExpiryScreen(*owner.container, nullptr, &owner.window));
        Q_UNUSED(screen);
        test::processEventsUntil([&] { return owner.container->read(expiryDataProvider).hasValue(); }, 5000);
        owner.settle();
        owner.settle();
        const QString soap = owner.lots(QStringLiteral("p-soap")).front().id;
        EXPECT_EQ(owner.window.findChild<QWidget*>(QStringLiteral("expiry-writeoff-") + soap), nullptr);
    }
    for (const QSize size : { QSize(1100, 900), QSize(420, 860) }) {
        ScreenWindow ar("OWNER", "ar");
        ar.window.resize(size);
        ar.settle();
        ar.grab(QStringLiteral("expiry_screen_ar_%1").arg(size.width()));
    }
}

} // namespace
} // namespace expiry_screen_test
} // namespace tarlex::stock
