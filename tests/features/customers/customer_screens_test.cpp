#include "app_state/router/router.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/customer_providers.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/setup_authority.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/customer_picker_row.h"
#include "features/customers/state/accounts_features.h"
#include "features/customers/view/correction_sheet.h"
#include "features/customers/view/customer_detail_actions.h"
#include "features/customers/view/customer_detail_screen.h"
#include "features/customers/view/customer_form_sheet.h"
#include "features/customers/view/customer_rows.h"
#include "features/customers/view/customers_screen.h"
#include "features/customers/view/debts_view.h"
#include "features/customers/view/give_sheet.h"
#include "features/customers/view/more_menu.h"
#include "features/customers/view/payment_sheet.h"
#include "features/pos/view/dialogs/customer_picker.h"
#include "features/shifts/shifts_fixture.h"
#include "platform/printing/command_runner.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printing_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"

#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/screen_grab.h"
#include "support/spooler_runner.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace customer_screens_test {

namespace {

using namespace tarlex;
using namespace tarlex::customers;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;
using tarlex::test::processEventsUntil;

// The links the screens open, kept instead of opened; sharing copies to the clipboard as on
// this desktop.
struct OpenedLinks {
    // In the order they were opened. Tests check the size before they index, so one link too many
    // or too few stops them at the right step.
    std::vector<QUrl> urls;
};

// The links are kept; the system print queue takes every job and keeps it.
std::vector<state::Override> linksInto(
    const std::shared_ptr<OpenedLinks>& opened, const std::shared_ptr<tarlex::test::SpoolerRunner>& spooler)
{
    // The lambda keeps its own share of the list, so links can be recorded for as long as the
    // provider's value lives. Returning true reports the link as opened.
    std::vector<state::Override> extra;
    extra.push_back(customerLinksProvider.overrideWithValue(
        std::shared_ptr<ui::CustomerLinks>(std::make_shared<ui::PlatformCustomerLinks>([opened](const QUrl& url) {
            opened->urls.push_back(url);
            return true;
        }))));
    extra.push_back(
        printing::printBackendProvider.overrideWithValue(std::make_shared<printing::PlatformPrintBackend>(spooler)));
    return extra;
}

// The setting of one test: a store with its database, the owner signed in, and the recorders for
// links and print jobs. The tests that loop over languages build a new one in each pass, so their
// counts of links start from zero again.
struct Shop {
    Shop()
        : opened(std::make_shared<OpenedLinks>())
        , spooler(std::make_shared<tarlex::test::SpoolerRunner>())
        , store(true, linksInto(opened, spooler))
    {
        store.signIn(QStringLiteral("owner"));
    }
    CustomerRepository& customers() { return *store.container.read(customerRepositoryProvider); }
    // Saves a customer through the repository and returns the new id. With daysAgo above zero the
    // creation time is then moved back in the database, counted from the store's own clock; zero
    // leaves the time the save gave it.
    QString customer(const char* name, std::optional<QString> phone = std::nullopt, int daysAgo = 0)
    {
        CustomerDraft draft;
        draft.name = QString::fromUtf8(name);
        draft.phone = std::move(phone);
        const QString id = customers().saveCustomer(draft);
        if (daysAgo > 0) {
            // The draft is not given a creation time here, so the row is changed directly. The
            // value bound is in milliseconds since the epoch.
            store.app().db().execute(QStringLiteral("UPDATE customers SET created_at = ? WHERE id = ?"),
                { store.now().addDays(-daysAgo).toMSecsSinceEpoch(), id });
        }
        return id;
    }
    // Makes the customer owe an amount with an opening entry in the ledger; a positive amount is a
    // debt. Amounts are in minor units, so 1250 in USD is 12.50 dollars. Several calls for one
    // customer add up within a currency.
    void owe(const QString& id, int64_t amount, const char* currency = "IQD")
    {
        LedgerEntryDraft entry;
        entry.amountMinor = amount;
        entry.currencyCode = QString::fromLatin1(currency);
        entry.customerId = id;
        entry.typeKey = QStringLiteral("OPENING");
        customers().addLedgerEntry(entry, SetupAuthority::actor());
    }
    // A sale of `total` on credit at the till: nothing paid, the whole amount owed.
    QString sellOnCredit(const QString& customerId, int64_t total)
    {
        SaleDraft d;
        // The counter makes the ids unique within one Shop: the first sale is "credit-1" and its
        // line "credit-1-l".
        d.id = QStringLiteral("credit-%1").arg(++sales);
        d.cashierId = app_state::actingUserId().value_or(QStringLiteral("owner"));
        d.currencyCode = QStringLiteral("IQD");
        SaleLineDraft line;
        line.id = d.id + QStringLiteral("-l");
        line.productId = QStringLiteral("p1");
        // Quantities are in thousandths, so 1000 is one piece and the line's subtotal equals its
        // unit price.
        line.quantityMilli = 1000;
        line.unitPriceMinor = total;
        line.subtotalMinor = total;
        d.lines = { line };
        // The three sums are equal because nothing is discounted and nothing is paid; the whole
        // total becomes debt. For a total of 60000 the customer owes 60000.
        d.subtotalMinor = total;
        d.totalMinor = total;
        d.debtMinor = total;
        d.customerId = customerId;
        d.paymentStatusKey = QStringLiteral("debt");
        d.channelKey = QStringLiteral("pos-desktop");
        store.container.read(orderRepositoryProvider)->createSale(d);
        drainEvents();
        return d.id;
    }
    // Waits until a provider has a value. The assertion ends this helper and not the test that
    // called it, so a caller that depends on the value still goes on after a failure.
    template <class P> void waitFor(const P& provider)
    {
        ASSERT_TRUE(processEventsUntil([&] { return store.container.read(provider).hasValue(); }));
    }

    // The two recorders stand before the store because members are initialised in the order of
    // declaration, and the store's constructor is handed overrides made from them. Below the store
    // they would still be uninitialised when linksInto reads them.
    std::shared_ptr<OpenedLinks> opened;
    std::shared_ptr<tarlex::test::SpoolerRunner> spooler;
    ShiftStore store;
    int sales = 0;
};

// Lets pending events run first, so a sheet just opened or closed is in its new state. The tests
// use both answers: a sheet after an action was pressed, and null as the sign that a save went
// through and closed it.
ui::AdaptiveSheet* shownSheet(QWidget& window)
{
    drainEvents();
    for (ui::AdaptiveSheet* sheet : window.findChildren<ui::AdaptiveSheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

// Finds a widget by object name and type that would be visible once root is. A hidden widget of
// the same name, such as a part of a view that is not chosen, does not count. Null serves as the
// answer for "not on screen".
template <class W = QWidget> W* shown(QWidget& root, const QString& name)
{
    for (W* found : root.findChildren<W*>(name))
        if (found->isVisibleTo(&root))
            return found;
    return nullptr;
}

// Runs events until the condition holds or the limit is reached, then drains what is left. It does
// not report a wait that ran out, so callers check the condition again afterwards. Without an
// argument the condition is never true and the whole limit is spent, which suits a change that has
// no visible sign to wait for.
void settle(const std::function<bool()>& done = [] { return false; })
{
    processEventsUntil(done, 1500);
    drainEvents();
}

void press(QWidget& root, const QString& name)
{
    // Only a visible button is pressed. A disabled one is found as well, but Qt's click() does
    // nothing on it, and the failure then shows in the next check.
    auto* button = shown<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    drainEvents();
}

// Saves a picture under the common prefix. The widget may be a whole window or just a part of it,
// such as the table that reaches below the fold.
void grab(QWidget& window, const QString& name)
{
    tarlex::testing::saveScreenGrab(window, QStringLiteral("customers_") + name);
}

// The painted rows of a view: "customer-rows-list", "debtor-rows" or "absent-list".
// The model of a list of customer rows.
const CustomerRowsModel& rowsModel(const ui::AdaptiveListView& view)
{
    // The view has to be one that carries a customer rows model, as the result is dereferenced at
    // once.
    return *customerRowsModelOf(view);
}

// The list must be visible: a list that belongs to a view not chosen gives null.
ui::AdaptiveListView* rowsView(QWidget& root, const char* list)
{
    return shown<ui::AdaptiveListView>(root, QString::fromLatin1(list));
}

// The row of a customer in a view's list, -1 when it is not listed or no list is shown.
int rowOf(QWidget& root, const char* list, const QString& id)
{
    // As -1 has two meanings, a check that a customer is gone says little alone. The tests pair it
    // with another customer who is still found in the same list.
    ui::AdaptiveListView* view = rowsView(root, list);
    return view ? rowsModel(*view).rowOf(id) : -1;
}

// A click where the delegate placed a row's part, as a pointer would.
void clickAt(ui::AdaptiveListView& view, const QRect& rect)
{
    // An empty rectangle means the part is not painted for this row, so there is nothing to click.
    // The others are in the viewport's coordinates, which is why the click goes to the viewport
    // and not to the view.
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    drainEvents();
}

// Keys go to the view itself, which owns the current row, while clicks go to its viewport.
void key(ui::AdaptiveListView& view, Qt::Key code)
{
    QTest::keyClick(&view, code);
    drainEvents();
}

TEST(CustomersRoute, TheQueryOpensItsViewOnce)
{
    struct Case {
        std::optional<QString> filter, tab, days;
        CustomerFilter view;
        int64_t absentDays;
    };
    // What a route's query turns into. The tab "debts" opens the same view as the filter "debt".
    // Of the day counts, 90 is taken over, while 45 falls back to 60, as does a missing value. An
    // unknown filter opens the whole list, and its 30 days are not taken over either.
    const Case cases[] {
        { QStringLiteral("debt"), {}, {}, CustomerFilter::debt, 60 },
        { {}, QStringLiteral("debts"), {}, CustomerFilter::debt, 60 },
        { QStringLiteral("absent"), {}, QStringLiteral("90"), CustomerFilter::absent, 90 },
        { QStringLiteral("absent"), {}, QStringLiteral("45"), CustomerFilter::absent, 60 },
        { QStringLiteral("absent"), {}, {}, CustomerFilter::absent, 60 },
        { QStringLiteral("other"), {}, QStringLiteral("30"), CustomerFilter::all, 60 },
    };
    for (const Case& c : cases) {
        const CustomersViewState state = stateFromRoute(c.filter, c.tab, c.days);
        EXPECT_EQ(state.filter, c.view);
        EXPECT_EQ(state.absentDays, c.absentDays);
    }
    EXPECT_EQ(toString(CustomerFilter::absent), QStringLiteral("CustomerFilter.absent"));
}

TEST(CustomersScreenViews, AllDebtAndAbsentFollowTheDataAndThePills)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Shop shop;
        // The ages are chosen around the two limits used below: 120 days is beyond both 60 and 90,
        // 75 is beyond 60 only, and Hana's 2 days are within both. The two debts are in different
        // currencies, and each makes its customer a debtor.
        const QString rawa = shop.customer("Rawa Aziz", QStringLiteral("+9647701234567"), 120);
        const QString dara = shop.customer("Dara Kamal", QStringLiteral("0750"), 75);
        shop.customer("Hana Salih", std::nullopt, 2);
        shop.owe(rawa, 90000);
        shop.owe(dara, 1250, "USD");
        ShiftWindow w(tag, QSize(1280, 900));
        auto* screen = new CustomersScreen(shop.store.container, nullptr, &w.window);
        screen->resize(w.window.size());
        w.window.show();
        // Both counts are awaited, since the customers and the debts need not arrive in the same
        // turn of the event loop.
        settle([&] { return screen->allCount() == 3 && screen->debtCount() == 2; });
        EXPECT_EQ(screen->allCount(), 3);
        EXPECT_EQ(screen->debtCount(), 2);
        ASSERT_GE(rowOf(*screen, "customer-rows-list", rawa), 0);
        EXPECT_NE(shown(*screen, QStringLiteral("customer-table-header")), nullptr);
        // A short phone under a name does not narrow the name: it is drawn whole, and the
        // table row keeps the phone in its own column only.
        ui::AdaptiveListView* all = rowsView(*screen, "customer-rows-list");
        const int daraRow = rowOf(*screen, "customer-rows-list", dara);
        ASSERT_GE(daraRow, 0);
        // The geometry tells where the delegate puts each part of the row. The parts are painted
        // and are no widgets, so findChild cannot reach them.
        const CustomerRowGeometry daraParts = customerRowGeometry(*all, daraRow);
        EXPECT_EQ(customerRowDelegate(*all)->shownName(*rowsModel(*all).itemAt(daraRow), daraParts.name),
            QStringLiteral("Dara Kamal"));
        ASSERT_FALSE(daraParts.phone.isEmpty());
        // Either side is accepted because the columns are mirrored in Arabic; what matters is that
        // the two do not overlap.
        EXPECT_TRUE(daraParts.phone.left() > daraParts.name.right() || daraParts.phone.right() < daraParts.name.left())
            << "the phone stands beside the name, in its own column";
        grab(w.window, QStringLiteral("all_%1").arg(QLatin1String(tag)));

        // Typing waits for the pause, then every view starts at page 1.
        screen->goToDebtPage(2);
        screen->typeSearch(QStringLiteral("dara"));
        // Read straight after typing, before events have run: the query must still be empty, which
        // shows that the search waits.
        EXPECT_EQ(screen->viewState().query, QString());
        settle([&] { return screen->viewState().query == QStringLiteral("dara"); });
        // The debt view had been sent to page 2 before the typing, so a 1 here proves that the new
        // query reset it.
        EXPECT_EQ(screen->viewState().debtPage, 1);
        settle([&] { return rowOf(*screen, "customer-rows-list", rawa) < 0; });
        EXPECT_LT(rowOf(*screen, "customer-rows-list", rawa), 0);
        EXPECT_GE(rowOf(*screen, "customer-rows-list", dara), 0);
        // Clears the search, or Rawa would be missing from the debt and absent views that follow.
        screen->setQuery({});

        press(*screen, QStringLiteral("customer-filter-debt"));
        settle([&] { return rowOf(*screen, "debtor-rows", rawa) >= 0; });
        ASSERT_GE(rowOf(*screen, "debtor-rows", rawa), 0);
        ui::AdaptiveListView* debts = rowsView(*screen, "debtor-rows");
        // The button depends on the phone: Rawa's full international number gets one, Dara's
        // "0750" is too short to be reached.
        EXPECT_FALSE(customerRowGeometry(*debts, rowOf(*screen, "debtor-rows", rawa)).remind.isEmpty());
        EXPECT_TRUE(
            customerRowGeometry(*debts, rowOf(*screen, "debtor-rows", dara)).remind.isEmpty()); // no WhatsApp number
        EXPECT_EQ(shown(*screen, QStringLiteral("status-filters")), nullptr);
        grab(w.window, QStringLiteral("debts_%1").arg(QLatin1String(tag)));
        // The table under the fold, whole.
        grab(*debts->parentWidget(), QStringLiteral("debts_rows_%1").arg(QLatin1String(tag)));
        // Clicks the painted button. The link drops the plus sign of the stored number:
        // +9647701234567 becomes wa.me/9647701234567, whereas the telephone link further down
        // keeps it.
        clickAt(*debts, customerRowGeometry(*debts, rowOf(*screen, "debtor-rows", rawa)).remind);
        ASSERT_EQ(shop.opened->urls.size(), 1u);
        EXPECT_TRUE(shop.opened->urls[0].toString().startsWith(QStringLiteral("https://wa.me/9647701234567")));

        press(*screen, QStringLiteral("customer-filter-absent"));
        EXPECT_EQ(screen->viewState().filter, CustomerFilter::absent);
        settle([&] { return rowOf(*screen, "absent-list", rawa) >= 0; });
        ASSERT_GE(rowOf(*screen, "absent-list", rawa), 0);
        EXPECT_GE(rowOf(*screen, "absent-list", dara), 0);
        EXPECT_NE(shown(*screen, QStringLiteral("absent-days-60")), nullptr);
        grab(w.window, QStringLiteral("absent_%1").arg(QLatin1String(tag)));
        // Raising the limit from 60 to 90 days drops Dara with her 75 days and keeps Rawa with
        // 120.
        press(*screen, QStringLiteral("absent-days-90"));
        EXPECT_EQ(screen->viewState().absentDays, 90);
        settle([&] { return rowOf(*screen, "absent-list", dara) < 0; });
        EXPECT_GE(rowOf(*screen, "absent-list", rawa), 0);
        EXPECT_LT(rowOf(*screen, "absent-list", dara), 0);
        ui::AdaptiveListView* absent = rowsView(*screen, "absent-list");
        grab(*absent->parentWidget(), QStringLiteral("absent_rows_%1").arg(QLatin1String(tag)));
        clickAt(*absent, customerRowGeometry(*absent, rowOf(*screen, "absent-list", rawa)).call);
        ASSERT_EQ(shop.opened->urls.size(), 2u);
        EXPECT_EQ(shop.opened->urls[1].toString(), QStringLiteral("tel:+9647701234567"));

        // The painted buttons are reached from the keyboard too: across the row in reading
        // order (the call, then WhatsApp), Enter runs the one reached.
        absent->setFocus();
        // The row has to be current before the arrows can move across its parts; the focus starts
        // on the row as a whole.
        absent->setCurrentIndex(rowsModel(*absent).index(rowOf(*screen, "absent-list", rawa)));
        // Forward follows the reading order, so it is the left arrow in Arabic and the right one
        // in English.
        key(*absent, QLatin1String(tag) == QLatin1String("ar") ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(customerRowDelegate(*absent)->focusedPart(), CustomerRowPart::call);
        key(*absent, QLatin1String(tag) == QLatin1String("ar") ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(customerRowDelegate(*absent)->focusedPart(), CustomerRowPart::whatsApp);
        key(*absent, Qt::Key_Return);
        ASSERT_EQ(shop.opened->urls.size(), 3u);
        EXPECT_TRUE(shop.opened->urls[2].toString().startsWith(QStringLiteral("https://wa.me/9647701234567")));
    }
}

TEST(CustomersScreenViews, NoDebtsShowZeroInTheStoresOwnCurrencyAndAMemberWithoutRightsAddsNobody)
{
    // A shop without customers whose primary currency is changed to USD. The change is made in the
    // store's row and in the rows of its currencies, so that both name the same one.
    Shop shop;
    AppDatabase& app = shop.store.app();
    StoresCompanion store;
    store.primaryCurrencyCode = QStringLiteral("USD");
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    for (const char* code : { "IQD", "USD" }) {
        StoreCurrenciesCompanion row;
        // Compares the text and not the pointers: the pass for IQD writes false and the one for
        // USD writes true, which leaves one primary among the two.
        row.isPrimary = code == std::string_view("USD");
        update(app.db(), app.storeCurrencies(), row, QStringLiteral("\"currency_code\" = ?"),
            { QString::fromLatin1(code) });
    }
    drainEvents();
    ShiftWindow w("en", QSize(1100, 800));
    auto* screen = new CustomersScreen(shop.store.container, nullptr, &w.window);
    screen->resize(w.window.size());
    w.window.show();
    shop.waitFor(debtBookProvider);
    settle([&] { return shown(*screen, QStringLiteral("customer-list-empty")) != nullptr; });
    auto* card = shown(*screen, QStringLiteral("debt-total-card"));
    ASSERT_NE(card, nullptr);
    // With no debts the card still holds one amount, the zero whose currency is checked next. Sign
    // and code are both accepted, as the formatting may use either.
    auto* zero = card->findChild<ui::MoneyText*>();
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->firstText().contains(QStringLiteral("$")) || zero->firstText().contains(QStringLiteral("USD")))
        << zero->firstText().toStdString();
    // Kept for the end of the test, where it tells the old zero from the first real debt and names
    // the text that must fade out.
    const QString zeroText = zero->firstText();
    EXPECT_NE(shown(*screen, QStringLiteral("customers-more")), nullptr);

    // A member who may not sell adds no customer and manages no statuses.
    shop.store.container.notifier(app_state::sessionProvider).lock();
    // Nothing appears that could be awaited here, so the full wait is spent before the menu button
    // is checked for being gone.
    settle();
    EXPECT_EQ(shown(*screen, QStringLiteral("customers-more")), nullptr);
    settle([&] { return shown(*screen, QStringLiteral("customer-list-empty")) != nullptr; });
    auto* empty = shown(*screen, QStringLiteral("customer-list-empty"));
    ASSERT_NE(empty, nullptr);
    // The empty state still explains itself, but the button that would add a customer is missing
    // once nobody is signed in.
    EXPECT_EQ(empty->findChild<QAbstractButton*>(), nullptr);

    // A first debt fades in over the zero that stood there.
    ui::setReduceMotion(w.window, false);
    shop.owe(shop.customer("Rawa Aziz"), 1250, "USD");
    // Looks the amount up again on each call, because the widget may be another one after the data
    // changed. An amount that still reads as the zero counts as not there yet, so the wait ends
    // with the first text that differs.
    auto owedNow = [&]() -> ui::MoneyText* {
        auto* money = shown<ui::MoneyText>(*screen, QStringLiteral("debt-total-USD"));
        return money && money->firstText() != zeroText ? money : nullptr;
    };
    settle([&] { return owedNow() != nullptr; });
    ui::MoneyText* owed = owedNow();
    ASSERT_NE(owed, nullptr);
    // The text that fades out must be the zero from before; then the fade has to reach its end
    // within the limit.
    EXPECT_EQ(owed->fadedText(), zeroText);
    EXPECT_TRUE(processEventsUntil([&] { return owed->fadeProgress() == 1; }, 2000)) << "done after 140 ms";
}

// A sale to a debtor beyond the page shown changes the book but not the rows on screen: they
// stay standing, and only the summary above them follows.
TEST(CustomersScreenViews, ADebtBeyondThePageLeavesTheShownRowsStanding)
{
    // The debts fall with the index: debtor 0 owes 100,000 and debtor 25 owes 99,975. Sorted by
    // the amount, the last of the 26 is the one left for page 2.
    Shop shop;
    std::vector<QString> debtors;
    for (int i = 0; i < 26; ++i) {
        debtors.push_back(
            shop.customer(QStringLiteral("Kunde %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData()));
        shop.owe(debtors.back(), 100'000 - i);
    }
    ShiftWindow w("en", QSize(1280, 900));
    auto* screen = new CustomersScreen(shop.store.container, nullptr, &w.window);
    screen->resize(w.window.size());
    w.window.show();
    screen->setFilter(CustomerFilter::debt);
    settle([&] { return rowOf(*screen, "debtor-rows", debtors[0]) >= 0; });
    // A QPointer turns null when its widget is destroyed. That is how the test notices a list that
    // was built again, where a plain pointer would dangle.
    const QPointer<ui::AdaptiveListView> list = rowsView(*screen, "debtor-rows");
    const QPointer<QWidget> summary = shown(*screen, QStringLiteral("debts-summary"));
    ASSERT_TRUE(list && summary);
    // The rows' model keeps Qt's rules as its rows change with the page.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The model's generation goes up when its rows are replaced. An equal number later means the
    // shown rows were left alone, a higher one that they were set anew.
    const int generation = rowsModel(*list).generation();
    EXPECT_EQ(rowsModel(*list).rowCount(), kDebtorsPerPage);
    EXPECT_NE(shown(*screen, QStringLiteral("debts-pager")), nullptr);
    EXPECT_LT(rowsModel(*list).rowOf(debtors[25]), 0);

    shop.owe(shop.customer("Late"), 10);
    // The new customer owes 10, far below the 99,975 of the last debtor, and so lands behind page
    // 1. The sign to wait for is the old summary being gone or hidden, since the total has changed
    // and the rows have not.
    settle([&] { return !summary || !summary->isVisibleTo(screen); });
    drainEvents();
    ASSERT_TRUE(list && list->isVisibleTo(screen));
    EXPECT_EQ(rowsModel(*list).generation(), generation) << "the rows of page 1 were built again";
    EXPECT_TRUE(!summary || !summary->isVisibleTo(screen)) << "the summary did not follow the book";

    // A debt that reaches the page changes the rows, in the list that stands.
    shop.owe(debtors[25], 50'000);
    // Debtor 25 now owes 99,975 + 50,000 = 149,975, more than anyone else, and moves onto page 1.
    // The page stays full, so another debtor moves to page 2 in exchange.
    settle([&] { return list && rowsModel(*list).rowOf(debtors[25]) >= 0; });
    ASSERT_TRUE(list) << "the list was built again";
    EXPECT_GT(rowsModel(*list).generation(), generation);
    EXPECT_GE(rowsModel(*list).rowOf(debtors[25]), 0);
    EXPECT_EQ(rowsModel(*list).rowCount(), kDebtorsPerPage);
}

// The reminder is a painted button: its hit area sends the reminder and nothing else, the rest
// of the row opens the customer, and from the keyboard the arrow across the row (in reading
// order) reaches the button, Enter runs what it is on. Table and cards, both directions.
TEST(CustomersScreenViews, TheDebtorsReminderHasAHitAreaAndAKeyboardPath)
{
    for (const char* tag : { "en", "ar" }) {
        // Four passes, each language as a table and as cards, each with its own Shop, view and
        // lists, so the counts below hold in every pass.
        for (const bool compact : { false, true }) {
            SCOPED_TRACE(std::string(tag) + (compact ? " compact" : " wide"));
            Shop shop;
            const QString rawa = shop.customer("Rawa Aziz", QStringLiteral("+9647701234567"));
            const QString hana = shop.customer("Hana Salih");
            shop.owe(rawa, 90000);
            shop.owe(hana, 5000);
            // The callbacks write into these two lists by reference. They are declared before the
            // window, so they are destroyed after it and outlive the view that holds the
            // callbacks.
            std::vector<QString> opened;
            std::vector<std::pair<QString, QString>> reminded;
            ShiftWindow w(tag, compact ? QSize(420, 900) : QSize(1100, 900));
            // The view is tested without the screen around it. The callbacks for paging and for
            // showing all stay empty because nothing here presses those controls.
            auto* view = new DebtsView(shop.store.container,
                { .open = [&](const QString& id) { opened.push_back(id); },
                    .page = {},
                    .showAll = {},
                    .remind = [&](const QString& name, const QString& phone,
                                  const OrderedBalances&) { reminded.emplace_back(name, phone); } },
                &w.window);
            view->resize(w.window.size());
            w.window.show();
            view->display({}, 1, compact);
            settle([&] { return view->rowsView() && rowsModel(*view->rowsView()).rowOf(hana) >= 0; });
            ui::AdaptiveListView* list = view->rowsView();
            ASSERT_NE(list, nullptr);
            // Rows are looked up by id and not by position, so the test does not depend on how the
            // debtors are sorted.
            const int row = rowsModel(*list).rowOf(rawa);
            ASSERT_GE(row, 0);
            const CustomerRowGeometry parts = customerRowGeometry(*list, row);
            ASSERT_FALSE(parts.remind.isEmpty());
            EXPECT_TRUE(parts.card.contains(parts.remind));
            // At the end side of the row: the right on a left-to-right screen, the left otherwise.
            const bool rtl = QLatin1String(tag) == QLatin1String("ar");
            // One comparison covers both directions: the button lies left of the card's middle
            // exactly when the language reads from right to left.
            EXPECT_EQ(parts.remind.center().x() < parts.card.center().x(), rtl);
            // A painted button is invisible to a screen reader, so the row's accessible text has
            // to name the reminder.
            EXPECT_TRUE(rowsModel(*list)
                            .data(rowsModel(*list).index(row), Qt::AccessibleTextRole)
                            .toString()
                            .contains(ui::catalogueOf(list).customersRemind(QStringLiteral("Rawa Aziz"))));

            // The reminder's tooltip names it, over the button only.
            const QString label = ui::catalogueOf(list).customersRemind(QStringLiteral("Rawa Aziz"));
            // The tooltip event is sent by hand, so no hover time passes. It carries the position
            // twice, in the viewport's coordinates and in the screen's.
            QHelpEvent onButton(
                QEvent::ToolTip, parts.remind.center(), list->viewport()->mapToGlobal(parts.remind.center()));
            QApplication::sendEvent(list->viewport(), &onButton);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), label);
            QHelpEvent onName(QEvent::ToolTip, parts.name.center(), list->viewport()->mapToGlobal(parts.name.center()));
            QApplication::sendEvent(list->viewport(), &onName);
            // A tooltip need not vanish at once when the pointer is elsewhere, so its end is
            // awaited before the check.
            settle([] { return !QToolTip::isVisible(); });
            EXPECT_FALSE(QToolTip::isVisible());

            // The button lies inside the row, so the click must be handled once: the reminder is
            // recorded and the customer is not opened.
            clickAt(*list, parts.remind);
            ASSERT_EQ(reminded.size(), 1u);
            EXPECT_EQ(reminded[0], std::pair(QStringLiteral("Rawa Aziz"), QStringLiteral("+9647701234567")));
            EXPECT_TRUE(opened.empty());
            clickAt(*list, parts.name);
            EXPECT_EQ(opened, std::vector<QString> { rawa });

            list->setFocus();
            list->setCurrentIndex(rowsModel(*list).index(row));
            const Qt::Key forward = rtl ? Qt::Key_Left : Qt::Key_Right;
            const Qt::Key back = rtl ? Qt::Key_Right : Qt::Key_Left;
            key(*list, forward);
            EXPECT_EQ(customerRowDelegate(*list)->focusedPart(), CustomerRowPart::remind);
            // A second step forward must neither leave the row nor wrap to its start.
            key(*list, forward);
            EXPECT_EQ(customerRowDelegate(*list)->focusedPart(), CustomerRowPart::remind)
                << "the reminder is the row's last part";
            key(*list, Qt::Key_Return);
            EXPECT_EQ(reminded.size(), 2u);
            // One step back leads from the button to the whole row, and the same key then opens
            // the customer instead of sending a reminder.
            key(*list, back);
            EXPECT_EQ(customerRowDelegate(*list)->focusedPart(), CustomerRowPart::row);
            key(*list, Qt::Key_Return);
            EXPECT_EQ(opened.size(), 2u);

            // Without a WhatsApp number there is no button to reach: the keys stay on the row.
            list->setCurrentIndex(rowsModel(*list).index(rowsModel(*list).rowOf(hana)));
            EXPECT_TRUE(customerRowGeometry(*list, rowsModel(*list).rowOf(hana)).remind.isEmpty());
            key(*list, forward);
            EXPECT_EQ(customerRowDelegate(*list)->focusedPart(), CustomerRowPart::row);
            // Qt has two codes, Return for the main key and Enter for the keypad. The steps above
            // use the first, this one the second, and both must run what has the focus.
            key(*list, Qt::Key_Enter);
            ASSERT_EQ(opened.size(), 3u);
            EXPECT_EQ(opened[2], hana);
            // Still the two reminders from before, one by click and one by key: Hana's row added
            // none.
            EXPECT_EQ(reminded.size(), 2u);
        }
    }
}

// Another page of the all view repaints the rows of the list that stands: no view is built
// again, the model holds the new page and the pager follows.
TEST(CustomersScreenViews, AnotherPageRepaintsTheRowsOfTheListStanding)
{
    Shop shop;
    std::vector<QString> ids;
    // One customer more than the 50 of a page, which leaves a single row for page 2. The numbers
    // are padded to two digits, so the names sort like the index.
    for (int i = 0; i < 51; ++i)
        ids.push_back(shop.customer(QStringLiteral("Kunde %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData()));
    ShiftWindow w("en", QSize(1280, 900));
    auto* screen = new CustomersScreen(shop.store.container, nullptr, &w.window);
    screen->resize(w.window.size());
    w.window.show();
    settle([&] { return rowsView(*screen, "customer-rows-list") && shown(*screen, QStringLiteral("customer-pager")); });
    // Becomes null if the list is destroyed, which is how a rebuilt view is told from a repainted
    // one after the page change.
    const QPointer<ui::AdaptiveListView> list = rowsView(*screen, "customer-rows-list");
    ASSERT_TRUE(list);
    // The rows' model keeps Qt's rules through the search that leaves one row.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(rowsModel(*list).rowCount(), 50);
    // Remembered by id, so the check after the page change does not need to know how the rows are
    // sorted.
    const QString firstOfPageOne = rowsModel(*list).itemAt(0)->id;
    const int generation = rowsModel(*list).generation();

    // Arrow Down in the search field hands the keys to the rows, on the first one.
    QWidget* search = shown(*screen, QStringLiteral("customers-search"));
    ASSERT_NE(search, nullptr);
    auto* field = search->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Qt reports a focus widget only for the active window, so the window is made active before
    // the focus is set and read.
    QApplication::setActiveWindow(&w.window);
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Down);
    drainEvents();
    EXPECT_EQ(QApplication::focusWidget(), list.data());
    EXPECT_EQ(list->currentIndex().row(), 0);
    // The list is as tall as its rows: the page scrolls to the row the keys reach.
    const auto inWindow = [&](int row) {
        const QRect at = list->visualRect(rowsModel(*list).index(row));
        return w.window.rect().contains(QRect(list->viewport()->mapTo(&w.window, at.topLeft()), at.size()));
    };
    // The last of the 50 rows must start out of sight, or reaching it with End would not prove any
    // scrolling.
    EXPECT_FALSE(inWindow(49));
    QTest::keyClick(list.data(), Qt::Key_End);
    settle([&] { return inWindow(49); });
    EXPECT_EQ(list->currentIndex().row(), 49);
    EXPECT_TRUE(inWindow(49));
    // Measured with 50 rows in the list, to be compared with the height for one.
    const int heightBefore = list->height();

    screen->goToCustomerPage(2);
    // Of the 51 customers page 2 holds 51 - 50 = 1, so a row count of one marks the new page. The
    // pointer is tested first, as the list might have been destroyed.
    settle([&] { return list && rowsModel(*list).rowCount() == 1; });
    ASSERT_TRUE(list) << "the list was built again";
    EXPECT_EQ(rowsView(*screen, "customer-rows-list"), list.data());
    EXPECT_EQ(rowsModel(*list).rowCount(), 1);
    EXPECT_GT(rowsModel(*list).generation(), generation);
    EXPECT_LT(rowsModel(*list).rowOf(firstOfPageOne), 0);
    EXPECT_TRUE(rowsModel(*list).itemAt(0)->last) << "the one row closes the table card";
    EXPECT_NE(shown(*screen, QStringLiteral("customer-pager")), nullptr);
    // The height follows in a later layout step than the rows, so it gets a wait of its own.
    settle([&] { return list->height() < heightBefore; });
    EXPECT_LT(list->height(), heightBefore) << "the list takes the height of its one row";
}

// The compact width shows every view as cards, painted by the same delegate.
TEST(CustomersScreenViews, CompactWidthsShowCards)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Shop shop;
        const QString rawa = shop.customer("Rawa Aziz", QStringLiteral("+9647701234567"), 120);
        const QString dara = shop.customer("Dara Kamal", QStringLiteral("0750"), 75);
        shop.customer("Hana Salih", std::nullopt, 2);
        shop.owe(rawa, 90000);
        shop.owe(dara, 1250, "USD");
        // At a width of 420 the screen leaves the table form. The customers and debts are the same
        // as in the wide test, so the pictures can be compared.
        ShiftWindow w(tag, QSize(420, 1100));
        auto* screen = new CustomersScreen(shop.store.container, nullptr, &w.window);
        screen->resize(w.window.size());
        w.window.show();
        settle([&] { return rowOf(*screen, "customer-rows-list", rawa) >= 0; });
        ASSERT_GE(rowOf(*screen, "customer-rows-list", rawa), 0);
        // Cards have no column heads: the header must be gone and the row items must carry the
        // compact flag, which the delegate paints by.
        EXPECT_EQ(shown(*screen, QStringLiteral("customer-table-header")), nullptr);
        EXPECT_TRUE(rowsModel(*rowsView(*screen, "customer-rows-list")).itemAt(0)->compact);
        grab(w.window, QStringLiteral("all_compact_%1").arg(QLatin1String(tag)));

        press(*screen, QStringLiteral("customer-filter-debt"));
        settle([&] { return rowOf(*screen, "debtor-rows", rawa) >= 0; });
        ui::AdaptiveListView* debts = rowsView(*screen, "debtor-rows");
        ASSERT_NE(debts, nullptr);
        EXPECT_TRUE(rowsModel(*debts).itemAt(0)->compact);
        EXPECT_FALSE(customerRowGeometry(*debts, rowsModel(*debts).rowOf(rawa)).remind.isEmpty());
        grab(w.window, QStringLiteral("debts_compact_%1").arg(QLatin1String(tag)));
        grab(*debts->parentWidget(), QStringLiteral("debts_rows_compact_%1").arg(QLatin1String(tag)));

        press(*screen, QStringLiteral("customer-filter-absent"));
        settle([&] { return rowOf(*screen, "absent-list", rawa) >= 0; });
        ui::AdaptiveListView* absent = rowsView(*screen, "absent-list");
        ASSERT_NE(absent, nullptr);
        // On a card the two buttons share little room, so they are checked to be apart from each
        // other, and the WhatsApp button to lie inside the card.
        const CustomerRowGeometry parts = customerRowGeometry(*absent, rowsModel(*absent).rowOf(rawa));
        EXPECT_FALSE(parts.call.isEmpty());
        EXPECT_FALSE(parts.whatsApp.isEmpty());
        EXPECT_FALSE(parts.call.intersects(parts.whatsApp));
        EXPECT_TRUE(parts.card.contains(parts.whatsApp));
        grab(w.window, QStringLiteral("absent_compact_%1").arg(QLatin1String(tag)));
    }
}

// What a member is expected to find on the detail screen: the button to receive money, the button
// to give, and the correction in the menu.
struct DetailCase {
    const char* member;
    bool pay, give, correct;
};

TEST(CustomerDetail, ActionsFollowTheMembersRightsAndTheLayoutTheWidth)
{
    Shop shop;
    const QString rawa = shop.customer("Rawa Aziz", QStringLiteral("+9647701234567"));
    shop.owe(rawa, 40000);
    shop.owe(rawa, 2500, "USD");
    // The owner may do all three; the cashier may take a payment but neither give nor correct.
    const DetailCase cases[] { { "owner", true, true, true }, { "cashier", true, false, false } };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.member);
        // Signs the member in before the screen is built, so it starts with that member's rights.
        // The shop and the customer stay the same in both passes.
        shop.store.signIn(QString::fromLatin1(c.member));
        ShiftWindow w("en", QSize(1400, 900));
        auto* screen = new CustomerDetailScreen(shop.store.container, nullptr, rawa, &w.window);
        screen->resize(w.window.size());
        w.window.show();
        // The journal is shown and the page is kept before anything is checked; an action missing
        // earlier might just not be there yet.
        settle([&] { return shown(*screen, QStringLiteral("journal")) && screen->keptPage(); });
        EXPECT_TRUE(screen->wide());
        EXPECT_EQ(shown(*screen, QStringLiteral("action-receive")) != nullptr, c.pay);
        EXPECT_EQ(shown(*screen, QStringLiteral("action-give")) != nullptr, c.give);
        ASSERT_NE(screen->menuButton(), nullptr);
        EXPECT_EQ(screen->menuButton()->entry(QStringLiteral("correction")) != nullptr, c.correct);
        // Printing is offered to both members, unlike the correction.
        EXPECT_NE(screen->menuButton()->entry(QStringLiteral("print")), nullptr);
    }
    for (const char* tag : { "en", "ar" }) {
        for (const int width : { 1400, 820 }) {
            // The cases above ended with the cashier, so the owner signs in again for the
            // pictures.
            shop.store.signIn(QStringLiteral("owner"));
            ShiftWindow w(tag, QSize(width, 900));
            auto* screen = new CustomerDetailScreen(shop.store.container, nullptr, rawa, &w.window);
            screen->resize(w.window.size());
            w.window.show();
            settle([&] { return shown(*screen, QStringLiteral("journal")) && screen->keptPage(); });
            // The two widths lie on either side of the change between the layouts: 1400 is wide
            // and 820 is not.
            EXPECT_EQ(screen->wide(), width > 1000);
            grab(w.window, QStringLiteral("detail_%1_%2").arg(QLatin1String(tag)).arg(width));
        }
    }
    // The steps of the layout by width. Between 1500 and 1100 the second number falls from 110 to
    // 32, at 1000 both are 24, and a width of exactly 1000 is still wide while 900 is not.
    EXPECT_EQ(detailLayoutFor(1500), (DetailLayout { 32, 110, true }));
    EXPECT_EQ(detailLayoutFor(1100), (DetailLayout { 32, 32, true }));
    EXPECT_EQ(detailLayoutFor(1000), (DetailLayout { 24, 24, true }));
    EXPECT_EQ(detailLayoutFor(900), (DetailLayout { 24, 24, false }));
}

void useReceiptPrinter(ShiftStore& store, const printing::SavedPrinter& printer)
{
    // Starts from empty settings and stores the result over the old ones. A second call therefore
    // replaces the printer of the first, and the next job goes to the new one alone.
    store.container.read(kvRepositoryProvider)
        ->preferences()
        .printerSettings()
        .set(printing::PrinterSettings {}.upsert(printer, true).toJson());
}

void useLoopbackPrinter(ShiftStore& store, const tarlex::testing::LoopbackPrinter& printer)
{
    printing::SavedPrinter roll;
    // The id comes from the loopback printer itself, which is how the job finds its way to the
    // test's own listener.
    roll.id = printer.id();
    roll.kind = printing::PrinterKind::escPos;
    roll.type = printing::PrinterType::receipt;
    roll.label = QStringLiteral("Counter");
    roll.connection = printing::PrinterConnection::network;
    roll.printLogo = false;
    useReceiptPrinter(store, roll);
}

void useOfficePrinter(ShiftStore& store)
{
    printing::SavedPrinter office;
    // The print queue's part of this id, "Office_A4", is what the test looks for in the recorded
    // job.
    office.id = QStringLiteral("pdf:printer:Office_A4");
    office.kind = printing::PrinterKind::systemPrinter;
    office.type = printing::PrinterType::a4;
    office.label = QStringLiteral("Office");
    // Fixes the language of the printed sheet, because its text is compared with English labels
    // later.
    office.locale = QStringLiteral("en");
    useReceiptPrinter(store, office);
}

// pdftotext writes the amounts' narrow and no-break spaces as plain ones, and lays a line's
// cells apart: the words of `parts`, in order, with any white space between them.
QRegularExpression looseLine(const QStringList& parts)
{
    QStringList words;
    for (const QString& part : parts) {
        // Splits at white space and at the invisible marks U+2066 to U+2069 that isolate text
        // directions. The Unicode option lets \s match no-break and narrow spaces too. Each word
        // is escaped, so the plus of a phone number is taken literally: "Shilan Omar" and "+964"
        // become Shilan\s+Omar\s+\+964. A list without any word would give an empty pattern, which
        // matches every text.
        for (const QString& word : part.split(QRegularExpression(QStringLiteral("[\\s\\x{2066}-\\x{2069}]"),
                                                  QRegularExpression::UseUnicodePropertiesOption),
                 Qt::SkipEmptyParts))
            words << QRegularExpression::escape(word);
    }
    return QRegularExpression(words.join(QStringLiteral("\\s+")));
}

// A shop owner's customer from the first visit to a corrected balance, through the screens,
// and the statement printed on the counter's roll and on an office A4 printer.
TEST(CustomerLife, FromCreationThroughCreditPaymentCashOutCorrectionToThePrintedStatement)
{
    // One shop, one window and one customer run through all the steps, and each step builds on the
    // balance the one before left: 60,000, then 35,000, 45,000 and 40,000.
    Shop shop;
    tarlex::testing::LoopbackPrinter printer;
    useLoopbackPrinter(shop.store, printer);
    ShiftWindow w("en", QSize(1400, 960));
    auto* list = new CustomersScreen(shop.store.container, nullptr, &w.window);
    list->resize(w.window.size());
    w.window.show();
    shop.waitFor(customersEnvProvider);
    settle();

    // Created with a phone typed in its local form.
    list->create(QStringLiteral("Shilan Omar"));
    ui::AdaptiveSheet* sheet = shownSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    auto* form = sheet->findChild<CustomerForm*>();
    ASSERT_NE(form, nullptr);
    // Selects what the field may already hold, so the typed number replaces it and is not
    // appended.
    form->phoneField()->lineEdit()->selectAll();
    QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral("0770 123 4567"));
    grab(w.window, QStringLiteral("sheet_create_en"));
    press(*sheet, QStringLiteral("form-save"));
    // Read from the repository and not from the screen. The single entry also gives the id that
    // all later steps use.
    std::vector<CustomerWithBalance> all = shop.customers().customers();
    ASSERT_EQ(all.size(), 1u);
    const QString id = all[0].customer.id;
    // The number is stored in its international form: the spaces and the leading 0 go, and +964
    // comes in front.
    EXPECT_EQ(all[0].customer.phone, QStringLiteral("+9647701234567"));
    delete list;

    // Sold on credit at the till.
    shop.sellOnCredit(id, 60000);

    // Takes the place of the list in the same window, which is already visible; a child added
    // later has to be shown by itself.
    auto* detail = new CustomerDetailScreen(shop.store.container, nullptr, id, &w.window);
    detail->resize(w.window.size());
    detail->show();
    settle([&] { return shown(*detail, QStringLiteral("action-receive")) != nullptr; });

    // A part payment with a quick amount.
    press(*detail, QStringLiteral("action-receive"));
    sheet = shownSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    // The quick button fills in 25,000, which leaves 35,000 of the 60,000 owed.
    press(*sheet, QStringLiteral("quick-25000"));
    grab(w.window, QStringLiteral("sheet_payment_life_en"));
    press(*sheet, QStringLiteral("form-save"));
    // The sheet closes when the payment has been saved, so a sheet still open means the form
    // refused it.
    EXPECT_EQ(shownSheet(w.window), nullptr);

    // Cash out of the drawer needs the open shift; with one it comes out of it.
    shop.store.openShift({ { QStringLiteral("IQD"), 100000 } });
    detail->actions().give();
    sheet = shownSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    auto* give = sheet->findChild<GiveForm*>();
    ASSERT_NE(give, nullptr);
    // Picks the kind of giving before the amount is typed. The 10,000 handed out is added to the
    // debt: 35,000 + 10,000 = 45,000.
    press(*sheet, QStringLiteral("give-CASH_OUT"));
    QTest::keyClicks(give->amountField()->lineEdit(), QStringLiteral("10000"));
    drainEvents();
    press(*sheet, QStringLiteral("form-save"));
    EXPECT_EQ(shownSheet(w.window), nullptr);

    // A correction from the menu.
    detail->menuChosen(QStringLiteral("correction"));
    sheet = shownSheet(w.window);
    ASSERT_NE(sheet, nullptr);
    auto* fix = sheet->findChild<CorrectionForm*>();
    ASSERT_NE(fix, nullptr);
    // The amount is typed without a sign; this switch makes the correction lower the debt, so 5000
    // is booked as -5000.
    fix->setIncrease(false);
    QTest::keyClicks(fix->amountField()->lineEdit(), QStringLiteral("5000"));
    fix->reasonField()->setText(QStringLiteral("Counted the bread twice"));
    drainEvents();
    grab(w.window, QStringLiteral("sheet_correction_en"));
    press(*sheet, QStringLiteral("form-save"));
    EXPECT_EQ(shownSheet(w.window), nullptr);

    // The ledger and the balance read back: 60,000 − 25,000 + 10,000 − 5,000.
    const std::vector<LedgerEntryRow> rows = shop.customers().ledgerEntries(id);
    std::vector<QString> types;
    // The entries carry their sign, debts positive and payments negative, so a plain sum gives the
    // balance.
    int64_t balance = 0;
    for (const LedgerEntryRow& row : rows) {
        types.push_back(row.typeKey);
        balance += row.amountMinor;
    }
    // Sorted by name, so the check covers which entries exist and how many, whatever order the
    // ledger returns them in.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types,
        (std::vector<QString> { QStringLiteral("ADJUSTMENT"), QStringLiteral("CASH_OUT"), QStringLiteral("CHARGE"),
            QStringLiteral("PAYMENT") }));
    EXPECT_EQ(balance, 40000);
    // The detail provider is what the screen and the statement's balance are compared with, and it
    // may lag behind the writes. It is awaited until it shows the same 40,000 as the ledger, then
    // read once more below.
    settle([&] {
        const auto d = shop.store.container.read(customerDetailProvider(id));
        return d.hasValue() && d.value() && d.value()->openIn(QStringLiteral("IQD")) == 40000;
    });
    const auto read = shop.store.container.read(customerDetailProvider(id));
    ASSERT_TRUE(read.hasValue() && read.value());
    EXPECT_EQ(read.value()->openIn(QStringLiteral("IQD")), 40000);
    grab(w.window, QStringLiteral("life_detail_en"));

    // Printed to the loopback printer and shared as text.
    detail->menuChosen(QStringLiteral("print"));
    // A closed connection marks the end of the job; looking at the bytes before that could find
    // half a statement. The limit is longer than for a change on screen, as the statement has to
    // be rendered and sent.
    ASSERT_TRUE(processEventsUntil([&] { return printer.closed >= 1; }, 15000));
    ASSERT_FALSE(printer.jobs.empty());
    EXPECT_TRUE(printer.jobs[0].startsWith("\x1b\x40")) << "the job starts by resetting the printer";
    EXPECT_GT(printer.jobs[0].size(), 500) << "the statement's lines were sent";
    // On the office printer the statement is an A4 sheet whose every section reads back.
    useOfficePrinter(shop.store);
    // The same menu entry now goes to the print queue, because the office printer has replaced the
    // roll in the settings.
    detail->menuChosen(QStringLiteral("print"));
    ASSERT_TRUE(processEventsUntil([&] { return !shop.spooler->jobs.empty(); }, 15000));
    ASSERT_EQ(shop.spooler->jobs.size(), 1u);
    EXPECT_TRUE(shop.spooler->jobs[0].first.contains(QStringLiteral("Office_A4")));
    const QString sheetText = tarlex::test::pdfText(shop.spooler->jobs[0].second);
    // Labels in the printer's own language, made by the printing code's class, so the expected
    // words follow a change of translation.
    const printing::PrintLabels en(QStringLiteral("en"));
    const AppLocalizations& l = en.l10n();
    const auto env = shop.store.container.read(customersEnvProvider);
    ASSERT_TRUE(env.hasValue() && env.value());
    // Each entry has a name for the failure message and the words that must stand one after
    // another on the sheet. For "due" the label must be followed directly by the amount, so a
    // 40,000 elsewhere in the table does not satisfy it.
    const std::vector<std::pair<const char*, QStringList>> sections {
        { "store", { env.value()->store.name } },
        { "title", { l.printingStatementTitle(QStringLiteral("Shilan Omar")) } },
        { "phone", { l.printingStatementPhone(), QStringLiteral("+9647701234567") } },
        { "date", { l.printingStatementDate() } },
        { "table",
            { l.printingStatementColDate(), l.printingStatementColDetail(), l.printingStatementColAmount(),
                l.printingStatementColBalance() } },
        { "sale", { en.ledger(QStringLiteral("CHARGE")) } },
        { "payment", { en.ledger(QStringLiteral("PAYMENT")) } },
        { "cash out", { en.ledger(QStringLiteral("CASH_OUT")) } },
        { "correction", { en.ledger(QStringLiteral("ADJUSTMENT")) } },
        { "due", { l.printingStatementDueBalance(), en.money(40000, QStringLiteral("IQD")) } },
        { "thanks", { l.printingStatementThanks() } },
    };
    // Checks every section even after one failed, and prints the whole sheet to show what was
    // there instead.
    for (const auto& [section, words] : sections)
        EXPECT_TRUE(sheetText.contains(looseLine(words))) << section << "\n" << sheetText.toStdString();

    detail->menuChosen(QStringLiteral("share"));
    const QString shared = QApplication::clipboard()->text();
    EXPECT_TRUE(shared.contains(QStringLiteral("Shilan Omar"))) << shared.toStdString();
    // Accepts the balance with or without the thousands separator, since the shared text may
    // format it either way.
    EXPECT_TRUE(shared.contains(QStringLiteral("40,000")) || shared.contains(QStringLiteral("40000")))
        << shared.toStdString();
    // This desktop shares by copying: the user is told where the text went.
    const QList<QLabel*> notices = w.window.findChildren<QLabel*>(QStringLiteral("notice-message"));
    ASSERT_FALSE(notices.isEmpty()) << "a notice follows the copy";
    // The last notice found is compared, as earlier steps may have left notices of their own in
    // the window.
    EXPECT_EQ(notices.back()->text(), ui::catalogueOf(&w.window).commonCopied());
}

TEST(CustomerPicker, TheTillsPickerShowsThePickerRowInTheDark)
{
    Shop shop;
    const QString rawa = shop.customer("Rawa Aziz", QStringLiteral("+9647701234567"));
    shop.customer("Dara Kamal");
    shop.owe(rawa, 15000);
    ShiftWindow w("en", QSize(900, 800), true);
    // The body is tested without its dialog. The callback that takes the chosen customer is empty
    // because no row is clicked.
    auto* body = new pos::CustomerPickerBody(
        shop.store.container, QStringLiteral("IQD"), [](pos::PosCustomerRef) {}, &w.window);
    body->resize(520, 480);
    w.window.show();
    // Both customers must be listed, the one without a debt too.
    settle([&] { return body->rows().size() == 2; });
    ASSERT_EQ(body->rows().size(), 2u);
    // The customer's id is part of the row's object name, so Rawa's row is found wherever it is
    // sorted.
    auto* row = body->findChild<ui::CustomerPickerRow*>(QStringLiteral("customer-row-") + rawa);
    ASSERT_NE(row, nullptr);
    // Rawa owes 15,000 in the currency the picker was opened with, so her row has to say so.
    EXPECT_FALSE(row->owesText().isEmpty());
    EXPECT_GE(row->sizeHint().height(), 56);
    grab(w.window, QStringLiteral("picker_dark_en"));
}

} // namespace

} // namespace customer_screens_test
