// A new shop owner's first hour: the shop set up in Arabic, a product added by clicking into
// its form and typing or scanning into each field, the wheel turned over a long form, a sale
// at the till and its receipt, and the program started again on the same folder.

#include "journey.h"

#include "app_state/session/app_session.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "ui/catalogue.h"
#include "ui/controls/text_field.h"
#include "ui/focus_ring.h"
#include "ui/lists/column_list.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

namespace first_shop_journey_test {

using namespace tarlex;
using tarlex::journey::Journey;
using tarlex::journey::kScannerGapMs;

AppLocalizations ar()
{
    return lookupAppLocalizations(AppLocale(QStringLiteral("ar")));
}

class FirstShop : public Journey {
protected:
    void startTheDemoWithTheKeys()
    {
        start();
        ASSERT_TRUE(reach(QStringLiteral("/welcome")));
        click(QStringLiteral("welcome-next"));
        click(QStringLiteral("welcome-demo-link"));
        ASSERT_NE(find(QStringLiteral("demo-start-type")), nullptr);
        ASSERT_NE(find(QStringLiteral("type-tile-PHARMACY")), nullptr);
        click(QStringLiteral("type-tile-SUPERMARKET"));
        // Arabic reads from the right: the next trade in the row is to the left.
        key(Qt::Key_Left);
        ASSERT_NE(focused(), nullptr);
        ASSERT_EQ(focused()->objectName(), QStringLiteral("type-tile-PHARMACY"));
        key(Qt::Key_Return);
        ASSERT_NE(find(QStringLiteral("demo-start-contact")), nullptr) << "Return on a type went on";
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                QWidget* name = find(QStringLiteral("demo-start-name"), 0);
                return name && focused() && name->isAncestorOf(focused());
            },
            5000))
            << "the form takes the keys";
        type(QStringLiteral("Lina"));
        key(Qt::Key_Return);
        type(QStringLiteral("07701234567"));
        key(Qt::Key_Return);
        type(QStringLiteral("lina@example.com"));
        key(Qt::Key_Return);
        ASSERT_TRUE(reach(QStringLiteral("/lock"), 30000)) << "Return on the last field sent the form";
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT business_type_key FROM stores")).toString(), QStringLiteral("PHARMACY"));
    }
    void signInTheManagerWithTheKeys()
    {

        EXPECT_TRUE(test::processEventsUntil(
            [&] { return focused() && focused()->objectName().startsWith(QStringLiteral("lock-member-")); }, 5000))
            << "the keys start on the names";
        // The demo's members in their order: the owner, then the manager.
        key(Qt::Key_Tab);
        ASSERT_NE(focused(), nullptr);
        const QString manager = focused()->objectName();
        ASSERT_TRUE(manager.startsWith(QStringLiteral("lock-member-")));
        key(Qt::Key_Return);
        type(QStringLiteral("2947"));
        key(Qt::Key_Return);
        EXPECT_TRUE(test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 20000))
            << "the manager's PIN typed after Return on the name signed in";
        const auto user = container().read(app_state::sessionProvider).user;
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->role, QStringLiteral("MANAGER"));
    }
};

TEST_F(FirstShop, AProductTypedOrScannedIntoItsFormIsSavedAsTyped)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    addProduct(QStringLiteral("شاي"), QStringLiteral("2500"), QStringLiteral("1234567890128"), journey::kTypingGapMs);
    addProduct(QStringLiteral("قهوة"), QStringLiteral("4000"), QStringLiteral("6291041500213"), kScannerGapMs);

    EXPECT_EQ(
        productByBarcode(QStringLiteral("1234567890128"), "name_i18n").toString(), QStringLiteral("{\"ar\":\"شاي\"}"));
    EXPECT_EQ(
        productByBarcode(QStringLiteral("6291041500213"), "name_i18n").toString(), QStringLiteral("{\"ar\":\"قهوة\"}"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sell_minor FROM product_prices p JOIN products q ON q.id = p.product_id "
                                    "WHERE q.barcode = ?"),
                  { QStringLiteral("1234567890128") })
                  .toLongLong(),
        2500);
}

// The first screen answers the keys: the chosen language keeps them after the page says itself
// again in that language, the arrows move to the next one, and Return goes on as "Next" does.
TEST_F(FirstShop, TheFirstScreensLanguagesAreChosenAndConfirmedWithTheKeys)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName().startsWith(QStringLiteral("welcome-language-")); }, 5000))
        << "the keys start on the language shown";
    click(QStringLiteral("welcome-language-ckb"));
    ASSERT_NE(focused(), nullptr) << "the keys stay on the chosen language";
    EXPECT_EQ(focused()->objectName(), QStringLiteral("welcome-language-ckb"));
    key(Qt::Key_Down);
    ASSERT_NE(find(QStringLiteral("welcome-language-kmr")), nullptr);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return ui::catalogueOf(&window()).localeName() == QStringLiteral("kmr"); }, 5000))
        << "the arrow chose the next language";
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("welcome-language-kmr"));
    key(Qt::Key_Return);
    EXPECT_NE(find(QStringLiteral("welcome-create-account"), 5000), nullptr) << "Return went on";
    EXPECT_EQ(ui::catalogueOf(&window()).localeName(), QStringLiteral("kmr"));
}

// The demo reached and signed into with the keys alone: Return on a shop type goes on as
// "Next" does, the contact form takes the typing at once and Return on its last field sends
// it, and the lock screen starts the keys on the first name, which Return picks for the PIN.
// The demo's contact form sent by Return with its email left empty: the check says so under
// the email, and the keys stay there for the address typed next (they went nowhere, so the
// address was lost and the form looked dead).
TEST_F(FirstShop, TheDemosContactFormKeepsTheKeysOnTheFieldItFoundWrong)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-demo-link"));
    click(QStringLiteral("type-tile-PHARMACY"));
    key(Qt::Key_Return);
    const auto keysIn = [&](const char* name) {
        return test::processEventsUntil(
            [&] {
                QWidget* field = find(QString::fromLatin1(name), 0);
                return field && focused() && field->isAncestorOf(focused());
            },
            5000);
    };
    ASSERT_TRUE(keysIn("demo-start-name"));
    type(QStringLiteral("Lina"));
    key(Qt::Key_Return);
    type(QStringLiteral("07701234567"));
    key(Qt::Key_Return);
    ASSERT_TRUE(keysIn("demo-start-email"));
    key(Qt::Key_Return);
    auto* email = qobject_cast<ui::KTextField*>(find(QStringLiteral("demo-start-email")));
    ASSERT_NE(email, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return !email->errorShown().isEmpty(); }, 3000))
        << "the empty email is found wrong";
    EXPECT_TRUE(keysIn("demo-start-email")) << "the keys stay on the email the check found wrong";
    type(QStringLiteral("lina@example.com"));
    EXPECT_EQ(email->text(), QStringLiteral("lina@example.com"));
    key(Qt::Key_Return);
    EXPECT_TRUE(reach(QStringLiteral("/lock"), 30000));
}

TEST_F(FirstShop, TheDemoIsStartedAndSignedIntoWithTheKeysAlone)
{
    startTheDemoWithTheKeys();
    signInTheManagerWithTheKeys();
}

// The language sheet with the keys: they start on the language spoken, the arrows walk the
// others with the focus ring around the one they are on, and Return speaks it.
TEST_F(FirstShop, TheLanguageSheetIsWalkedAndChosenWithTheKeys)
{
    startTheDemoWithTheKeys();
    click(QStringLiteral("lock-language"));
    ASSERT_NE(find(QStringLiteral("language-de")), nullptr);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("language-ar"); }, 5000))
        << "the keys start on the language spoken";
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    for (const char* next : { "language-ckb", "language-kmr", "language-en", "language-de" }) {
        key(Qt::Key_Down);
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName(), QString::fromLatin1(next));
        EXPECT_TRUE(ring->isVisible() && ring->target() == focused()) << next;
    }
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == "de"; }, 5000))
        << "Return spoke German";
}

// The receipts with the keys in the program's window: Tab from the search goes over the range
// pills, each with the focus ring around it, to the receipts before it reaches the sidebar,
// and the arrows and Return open one.
TEST_F(FirstShop, TheReceiptsAreReachedWithTabAndOpenedWithTheKeys)
{
    startTheDemoWithTheKeys();
    signInTheManagerWithTheKeys();
    go(QStringLiteral("/orders"));
    auto* list = find<ui::ColumnList>(QStringLiteral("orders-list"), 20000);
    ASSERT_NE(list, nullptr);
    auto* search = find<ui::SearchField>(QStringLiteral("orders-search"));
    ASSERT_NE(search, nullptr);
    clickAt(*search->lineEdit());
    ASSERT_EQ(focused(), search->lineEdit());
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr) << "the window draws the focus ring";
    QStringList stops;
    for (int tab = 0; tab < 8 && focused() != list->view(); ++tab) {
        key(Qt::Key_Tab);
        ASSERT_NE(focused(), nullptr);
        stops << focused()->objectName();
        if (focused() != list->view()) {
            EXPECT_TRUE(focused()->objectName().startsWith(QStringLiteral("orders-range-")))
                << "Tab went to " << stops.join(u' ').toStdString() << " before the receipts";
            EXPECT_TRUE(ring->isVisible() && ring->target() == focused())
                << "no ring around " << focused()->objectName().toStdString();
        }
    }
    ASSERT_EQ(focused(), list->view()) << stops.join(u' ').toStdString();
    // On from the receipts to the sidebar's first entry, with no stop that shows nothing.
    key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(focused()->objectName().startsWith(QStringLiteral("sidebar-item-")))
        << "Tab from the receipts went to " << focused()->metaObject()->className() << " "
        << focused()->objectName().toStdString();
    EXPECT_TRUE(ring->isVisible() && ring->target() == focused());
    key(Qt::Key_Backtab);
    ASSERT_EQ(focused(), list->view());
    key(Qt::Key_Down);
    const QString current = list->currentKey();
    ASSERT_FALSE(current.isEmpty());
    key(Qt::Key_Return);
    EXPECT_NE(find(QStringLiteral("order-info-date"), 5000), nullptr) << "Return opened the receipt";
}

// The welcome with the keys alone: they go on from the languages to the first way in, with
// its ring; Return opens a link as a click does; Return in the shop's name moves to the next
// field, which the page scrolls into sight.
TEST_F(FirstShop, TheWelcomesWaysInAreWalkedAndOpenedWithTheKeys)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() != nullptr; }, 5000));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("welcome-create-account"), 5000), nullptr);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("welcome-create-account"); }, 5000))
        << "the keys start on the first way in";
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible() && ring->target() == focused()) << "the first way in shows its ring";
    for (int tab = 0; tab < 6 && focused() && focused()->objectName() != QStringLiteral("welcome-offline-link"); ++tab)
        key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("welcome-offline-link"));
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/setup/store"), 5000)) << "Return on the link opened it";
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* name = find(QStringLiteral("store-name"), 0);
            return name && focused() && name->isAncestorOf(focused());
        },
        5000))
        << "the shop's name takes the keys";
    type(QStringLiteral("Nour"));
    QWidget* before = focused();
    key(Qt::Key_Return);
    ASSERT_NE(focused(), nullptr);
    ASSERT_NE(focused(), before) << "Return went on to the next field";
    EXPECT_TRUE(test::processEventsUntil([&] { return focused() && !focused()->visibleRegion().isEmpty(); }, 2000))
        << "the next field " << focused()->parentWidget()->objectName().toStdString() << " is in sight";
}

// The shop's form sent with the keys: Return in its name goes on to the day's rate, its last
// field, and Return there goes on to the owner's step as Next does, with the keys in the
// owner's name.
TEST_F(FirstShop, TheShopsFormIsSentWithReturnInItsLastField)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/store"), 5000));
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("store-name")); }, 5000))
        << "the keys are on " << where();
    type(QStringLiteral("Nour"));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("store-rate")); }, 2000))
        << "Return in the name went on to " << where();
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("setup-owner-name"), 5000), nullptr)
        << "Return in the rate stayed on the shop's form; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("setup-owner-name")); }, 5000))
        << "the owner's name takes the keys, not " << where();
}

// The shop's trade picked with the keys: Tab goes from the shop's name to the trades, the arrows
// walk them by where they stand, and the one they are on shows the window's ring, as every
// other control with the keys does (its own faint line in the focus tint could not be seen).
TEST_F(FirstShop, TheTradesAreWalkedWithTheArrowsEachWithTheWindowsRing)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/store"), 5000));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            QWidget* name = find(QStringLiteral("store-name"), 0);
            return name && focused() && name->isAncestorOf(focused());
        },
        5000));
    type(QStringLiteral("Nour"));
    key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    ASSERT_TRUE(focused()->objectName().startsWith(QStringLiteral("type-tile-")))
        << focused()->objectName().toStdString();
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible() && ring->target() == focused()) << focused()->objectName().toStdString();
    // Right to left, the arrow towards the reading's end is Left. Each arrow goes where it
    // points: along the row to the other trade in it, down and up its column.
    const bool rtl = window().layoutDirection() == Qt::RightToLeft;
    const Qt::Key onward = rtl ? Qt::Key_Left : Qt::Key_Right;
    struct Step {
        Qt::Key arrow;
        int across; // -1 towards the row's start, 1 towards its end, 0 the same column
        int down; // rows down
    };
    for (const Step step : { Step { onward, 1, 0 }, Step { Qt::Key_Down, 0, 1 }, Step { Qt::Key_Down, 0, 1 },
             Step { Qt::Key_Up, 0, -1 } }) {
        const QWidget* before = focused();
        const QPoint from = before->mapTo(&window(), QPoint(0, 0));
        key(step.arrow);
        ASSERT_NE(focused(), nullptr);
        ASSERT_NE(focused(), before) << "the arrow moved nothing from " << before->objectName().toStdString();
        ASSERT_TRUE(focused()->objectName().startsWith(QStringLiteral("type-tile-")));
        const QPoint to = focused()->mapTo(&window(), QPoint(0, 0));
        const int across = (to.x() - from.x()) * (rtl ? -1 : 1);
        EXPECT_EQ(across > 0 ? 1
                : across < 0 ? -1
                             : 0,
            step.across)
            << before->objectName().toStdString() << " to " << focused()->objectName().toStdString();
        EXPECT_EQ(to.y() > from.y() ? 1
                : to.y() < from.y() ? -1
                                    : 0,
            step.down)
            << before->objectName().toStdString() << " to " << focused()->objectName().toStdString();
        EXPECT_TRUE(ring->isVisible() && ring->target() == focused()) << focused()->objectName().toStdString();
    }
    // The trades are one stop of Tab: it leaves them for what follows, and back comes to the
    // trade the keys were on.
    QWidget* last = focused();
    key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    EXPECT_FALSE(focused()->objectName().startsWith(QStringLiteral("type-tile-")))
        << "Tab went on to " << focused()->objectName().toStdString();
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused(), last) << (focused() ? focused()->objectName().toStdString() : std::string("nothing"));
}

// Tab down a long back-office page: the page follows the keys, so the control that has them is
// always in sight, and the page itself is no stop that shows nothing.
TEST_F(FirstShop, TabDownALongPageKeepsTheControlWithTheKeysInSight)
{
    startTheDemoWithTheKeys();
    signInTheManagerWithTheKeys();
    go(QStringLiteral("/settings"));
    ASSERT_NE(find(QStringLiteral("settings-page"), 20000), nullptr);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return find(QStringLiteral("settings-language"), 0) != nullptr; }, 10000));
    int inPage = 0;
    QStringList stops;
    for (int tab = 0; tab < 40; ++tab) {
        key(Qt::Key_Tab);
        QWidget* now = focused();
        ASSERT_NE(now, nullptr);
        stops << now->objectName();
        EXPECT_NE(QByteArray(now->metaObject()->className()), QByteArrayLiteral("QAbstractScrollArea"))
            << "a stop that shows nothing after " << stops.join(u' ').toStdString();
        if (!find(QStringLiteral("settings-page"), 0)->isAncestorOf(now))
            continue;
        ++inPage;
        EXPECT_TRUE(test::processEventsUntil([&] { return !now->visibleRegion().isEmpty(); }, 2000))
            << now->objectName().toStdString() << " has the keys out of sight";
    }
    EXPECT_GT(inPage, 15) << stops.join(u' ').toStdString();
}

// A receipt opened with the keys: Tab walks its sheet's controls, each with the ring around it,
// and never stops on the sheet's scrolled area, which shows nothing.
TEST_F(FirstShop, AReceiptsSheetIsWalkedWithTabEachStopWithItsRing)
{
    startTheDemoWithTheKeys();
    signInTheManagerWithTheKeys();
    go(QStringLiteral("/orders"));
    auto* list = find<ui::ColumnList>(QStringLiteral("orders-list"), 20000);
    ASSERT_NE(list, nullptr);
    clickAt(*list->view());
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("order-info-date"), 5000), nullptr);
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    QStringList stops;
    for (int tab = 0; tab < 3; ++tab) {
        key(Qt::Key_Tab);
        QWidget* now = focused();
        ASSERT_NE(now, nullptr);
        stops << QString::fromLatin1(now->metaObject()->className()) + u':' + now->objectName();
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(now), nullptr) << stops.join(u' ').toStdString();
        EXPECT_TRUE(ring->isVisible() && ring->target() == now) << "no ring: " << stops.join(u' ').toStdString();
    }
}

// The arrows walking a long list down its page: the page moves along, so the row they are on
// stays in sight.
TEST_F(FirstShop, TheArrowsWalkingALongListKeepItsCurrentRowInSight)
{
    startTheDemoWithTheKeys();
    signInTheManagerWithTheKeys();
    go(QStringLiteral("/orders"));
    ASSERT_NE(find<ui::ColumnList>(QStringLiteral("orders-list"), 20000), nullptr);
    click(QStringLiteral("orders-range-30"));
    QAbstractItemView* view = nullptr;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            auto* list = find<ui::ColumnList>(QStringLiteral("orders-list"), 0);
            view = list ? list->view() : nullptr;
            return view && view->model() && view->model()->rowCount() > 20;
        },
        10000))
        << "the demo's month of receipts";
    auto* search = find<ui::SearchField>(QStringLiteral("orders-search"));
    ASSERT_NE(search, nullptr);
    clickAt(*search->lineEdit());
    for (int tab = 0; tab < 8 && focused() != view; ++tab)
        key(Qt::Key_Tab);
    ASSERT_EQ(focused(), view);
    for (int step = 0; step < 20; ++step) {
        key(Qt::Key_Down);
        const QRect row = view->visualRect(view->currentIndex());
        ASSERT_FALSE(row.isEmpty());
        EXPECT_TRUE(
            test::processEventsUntil([&] { return view->viewport()->visibleRegion().contains(row.center()); }, 2000))
            << "row " << view->currentIndex().row() << " out of sight";
    }
}

TEST_F(FirstShop, TheWheelOverTheStoreFormScrollsItAndLeavesCountryAndCurrency)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    click(QStringLiteral("welcome-language-ar"));
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/store")));
    auto* country = find<QComboBox>(QStringLiteral("store-country"));
    ASSERT_NE(country, nullptr);
    const QString before = country->currentData().toString();
    ASSERT_EQ(before, QStringLiteral("IQ"));
    QAbstractScrollArea* page = nullptr;
    for (QWidget* up = country->parentWidget(); up && !page; up = up->parentWidget())
        page = qobject_cast<QAbstractScrollArea*>(up);
    ASSERT_NE(page, nullptr);
    QWidget* viewport = page->viewport();
    // The pointer rests where the country field comes to lie under it while the page scrolls.
    const int notch = page->verticalScrollBar()->singleStep() * QApplication::wheelScrollLines();
    const QPoint field = country->mapTo(viewport, country->rect().center());
    const int notches = (field.y() - viewport->height() / 2 + notch - 1) / notch;
    ASSERT_LE(notches * notch, page->verticalScrollBar()->maximum());
    const QPoint pointer(field.x(), field.y() - notches * notch);
    const int topBefore = country->mapTo(&window(), QPoint()).y();
    wheel(*viewport, 25, pointer);
    EXPECT_LT(country->mapTo(&window(), QPoint()).y(), topBefore - 200) << "the page scrolled";
    EXPECT_EQ(country->currentData().toString(), before) << "the country stays as it was";
    EXPECT_NE(find(QStringLiteral("store-currency-summary")), nullptr);
    wheel(*viewport, -25, pointer);
    EXPECT_EQ(country->currentData().toString(), before);
    grab(QStringLiteral("store_form_wheel"));

    // Chosen with the keyboard once it has the focus, the drop-down does change.
    click(QStringLiteral("store-country"));
    key(Qt::Key_Escape);
    EXPECT_EQ(country->currentData().toString(), before);
}

// The till: a scanner's burst adds the product, a cash sale gives change, and the receipt of
// a shop with no printer goes to the system's print dialog and from there to the printer
// set-up; once a printer on the network is set up, the receipt's bytes reach it. The program
// started again on the same folder opens the lock screen and finds the sale among the receipts.
TEST_F(FirstShop, ASaleAtTheTillPrintsItsReceiptAndIsThereAfterARestart)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    addProduct(QStringLiteral("شاي"), QStringLiteral("2500"), QStringLiteral("1234567890128"), journey::kTypingGapMs);

    sellAtTill(QStringLiteral("1234567890128"), QStringLiteral("5000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_minor FROM orders")).toLongLong(), 2500);
    ASSERT_NE(find(QStringLiteral("pos-success-change")), nullptr) << "the change of 2,500 is shown";
    grab(QStringLiteral("till_sale_change"));

    // No printer is set up: the receipt goes to the system's print dialog, and once that is
    // closed the notice leads to the printer set-up.
    click(QStringLiteral("pos-success-print"));
    const QPointer<QWidget> dialog = dialogOf("QPrintDialog");
    ASSERT_NE(dialog, nullptr) << "the system's print dialog opens";
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
    clickText(ar().printingChooseOther());
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer"))) << "at " << location().toStdString();

    tarlex::testing::LoopbackPrinter printer;
    clickText(ar().printingAdd());
    click(QStringLiteral("printer-type-receipt"));
    click(QStringLiteral("printer-manual-ip"));
    click(QStringLiteral("printer-host"));
    type(QStringLiteral("127.0.0.1"));
    click(QStringLiteral("printer-port"));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QString::number(printer.port()));
    click(QStringLiteral("printer-manual-next"));
    click(QStringLiteral("candidate-save"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'printerSettings'"))
                .toString()
                .contains(QStringLiteral("127.0.0.1"));
        },
        10000))
        << "the printer is saved";

    sellAtTill(QStringLiteral("1234567890128"), QStringLiteral("3000"));
    // The receipt printer set up here prints each sale by itself; its receipt is read on a worker
    // and may reach the printer after the success view shows.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 15000))
        << "the sale's receipt reaches the printer by itself";
    const int before = printer.closed;
    click(QStringLiteral("pos-success-print"));
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed > before; }, 15000))
        << "the receipt reaches the printer";
    EXPECT_TRUE(printer.jobs.back().startsWith(QByteArrayLiteral("\x1b@"))) << "an ESC/POS job";
    const QString invoice
        = scalar(QStringLiteral("SELECT invoice_number FROM orders ORDER BY created_at LIMIT 1")).toString();
    ASSERT_FALSE(invoice.isEmpty());

    restart();
    unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
    ASSERT_TRUE(reach(QStringLiteral("/home"))) << "an owner lands on the home page, at " << location().toStdString();
    go(QStringLiteral("/orders"));
    ASSERT_TRUE(reach(QStringLiteral("/orders")));
    EXPECT_NE(findRowText(invoice), nullptr) << "the first sale is among the receipts";
    grab(QStringLiteral("receipts_after_restart"));
}

// Categories scrolled down, then "change order": the page is built anew at the kept position,
// where its title has collapsed into the bar, and the bar's title fades in and turns again
// while that fade still runs. The program goes on in reorder mode with one title in the bar
// (it used to die in the fade of a title whose content had gone). Nine categories at this
// window size are the case a shop met; more move the turning point.
TEST_F(FirstShop, ReorderingCategoriesScrolledDownKeepsTheProgramAndOneTitle)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("Nour"), QStringLiteral("Sam"), QStringLiteral("1357"));
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM categories WHERE deleted_at IS NULL");
    for (const int categories : { 9, 10, 11 }) {
        SCOPED_TRACE(categories);
        go(QStringLiteral("/categories"));
        ASSERT_TRUE(reach(QStringLiteral("/categories")));
        for (int added = 1; scalar(countSql).toInt() < categories; ++added) {
            ASSERT_LE(added, categories);
            const int before = scalar(countSql).toInt();
            click(QStringLiteral("kpage-primary"));
            ASSERT_NE(find(QStringLiteral("category-form")), nullptr);
            type(QStringLiteral("قسم %1").arg(before + 1));
            click(QStringLiteral("group-save"));
            ASSERT_TRUE(test::processEventsUntil([&] { return scalar(countSql).toInt() == before + 1; }, 5000));
        }
        ASSERT_EQ(scalar(countSql).toInt(), categories);

        QWidget* page = find(QStringLiteral("kpage"));
        ASSERT_NE(page, nullptr);
        auto* scroll = page->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_TRUE(test::processEventsUntil([&] { return bar->maximum() > 0; }, 5000))
            << "the list is longer than the window";
        for (int notch = 0; notch < 40 && bar->value() < bar->maximum(); ++notch)
            wheel(*scroll->viewport(), 1);
        ASSERT_GT(bar->value(), 0);
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();

        click(QStringLiteral("categories-reorder"));
        // The fades run on their own timers.
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_NE(find(QStringLiteral("categories-done")), nullptr) << "the page is in reorder mode";
        QWidget* slot = find(QStringLiteral("kpage-bar-title"));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
            << "one title in the bar";
        grab(QStringLiteral("categories_reorder_scrolled_%1").arg(categories));
        click(QStringLiteral("categories-done"));
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    }
}

} // namespace first_shop_journey_test
