// The item models of the lists on the list kit, as their screens build them over a seeded
// store, each under QAbstractItemModelTester while rows are added, changed and removed:
// through the program's own writes and keys, and then the rows each list showed played back
// into a model of its kind in other orders.

#include "../routed_screens.h"

#include "core/search_text.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/payroll_repository.h"
#include "data/repositories/promotion_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/stock_repository.h"
#include "features/catalog/view/catalog_group_list.h"
#include "features/customers/face/ledger_timeline.h"
#include "features/customers/view/customer_rows.h"
#include "features/expenses/view/expense_list.h"
#include "features/offers/view/coupon_codes_list.h"
#include "features/offers/view/offers_list.h"
#include "features/payroll/view/payout_history_list.h"
#include "features/pos/view/cart/cart_rows_model.h"
#include "features/products/list/view/product_list_body.h"
#include "features/reports/view/report_cards.h"
#include "features/reports/view/report_products_list.h"
#include "features/stock/view/expiry_list.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_rows.h"
#include "ui/lists/list_model.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::every_list_model_test {
namespace {

using tarlex::testing::SeededStore;

// What the testers found: their complaints are warnings of their own category.
QStringList* g_complaints = nullptr;
// The handler that was in force before the watch. It gets every message that is not a tester's
// complaint, and it goes back in when the watch ends.
QtMessageHandler g_previousHandler = nullptr;

// Runs for each Qt message while a ModelWatch lives. A warning of the testers goes into the
// watch's list and is not printed; it shows up later in the text of the failed expectation.
// Anything else passes on to the handler before it.
void collectComplaints(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category is compared by its text, after a check that there is one, since a message can
    // come without. The testers also log plain debug lines under the same category as they follow
    // a model's signals; those are no complaints and pass through.
    if (g_complaints && context.category && QByteArray(context.category) == "qt.modeltest" && type != QtDebugMsg) {
        g_complaints->push_back(message);
        return;
    }
    // Null until the constructor's assignment is done: the new handler is already in force while
    // the old one is still being returned, and a message can arrive in between.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Every model that a list under the window shows gets a tester for as long as it lives.
class ModelWatch {
public:
    // The list is set before the handler goes in, so the handler finds it from its first message
    // on. Both globals belong to one watch at a time: a second one alive beside it would take the
    // complaints over and clear the pointer when it ends.
    ModelWatch()
    {
        g_complaints = &complaints;
        g_previousHandler = qInstallMessageHandler(collectComplaints);
    }
    ~ModelWatch()
    {
        // The handler goes out before the pointer is cleared, and both happen before the members
        // are destroyed, so no message can be written into a list that is gone. What the testers
        // log while they are destroyed reaches the earlier handler.
        qInstallMessageHandler(g_previousHandler);
        g_complaints = nullptr;
    }
    // A copy would put the old handler back twice and clear the pointer while the other object
    // still collects.
    ModelWatch(const ModelWatch&) = delete;
    ModelWatch& operator=(const ModelWatch&) = delete;

    // Has to be called again whenever the screen may have built something new, because it sees
    // only the views that exist now. It takes hidden views as well, and a model already known is
    // passed over, so repeated calls cost no second tester.
    void watch(const QWidget& root)
    {
        for (QAbstractItemView* view : root.findChildren<QAbstractItemView*>())
            watchModel(view->model());
    }
    void watchModel(QAbstractItemModel* model)
    {
        // A QPointer turns null when its model is deleted. A later model at the same address
        // therefore does not match the dead entry and gets a tester of its own, which a plain
        // pointer would have denied it.
        for (const QPointer<QAbstractItemModel>& known : m_models) {
            if (known == model)
                return;
        }
        if (!model)
            return;
        m_models.push_back(model);
        // The tester checks the model as it stands at once and then again on its signals. In
        // Warning mode it logs what it finds and lets the test run on, so one run gathers the
        // complaints of all steps.
        m_testers.push_back(
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning));
    }
    // Counts models that have since been deleted too, since entries are not taken out. That lets
    // the test ask for the count after the window and its models are gone.
    int watched() const { return int(m_models.size()); }

    QStringList complaints;

private:
    // Kept in step with m_testers: one entry in each for every model watched.
    std::vector<QPointer<QAbstractItemModel>> m_models;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// The program's screens behind its router, in a window of the language's direction and theme.
struct ListWindow {
    // Sets the language, theme and motion on the window before makeView builds the screens inside
    // it, so they are built under the final settings and do not change while a model is being
    // watched.
    ListWindow(SeededStore& store, const QString& location, test::ScreenTable table)
        : routed(location, table)
    {
        // The language is fixed to English. The steps lean on it: the undo button is found by its
        // English text, and the search steps type into fields that run from left to right.
        const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(routed.makeView(*store.container, window));
        // Wide enough for rows to stand as a table. The style guide's steps narrow the window to
        // 520 for cards and come back to this 1280.
        window.resize(1280, 900);
        window.show();
        // The application has a focus widget only while one of its windows is active, and the till
        // steps send their keys to that widget.
        QApplication::setActiveWindow(&window);
    }
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    // The shown item view named `name`, or the one inside the shown widget of that name.
    QAbstractItemView* list(const QString& name) const
    {
        // Several pages may hold a widget of the same name, so hidden ones are passed over.
        // isVisibleTo asks whether the widget would show along with the window, and so does not
        // depend on the window itself being on screen yet.
        for (QWidget* named : window.findChildren<QWidget*>(name)) {
            if (!named->isVisibleTo(&window))
                continue;
            if (auto* view = qobject_cast<QAbstractItemView*>(named))
                return view;
            if (auto* view = named->findChild<QAbstractItemView*>())
                return view;
        }
        // Null while the screen has not built the list yet. The callers take that as "not there
        // yet" and ask again.
        return nullptr;
    }

    // Declared before `routed`, so it is built first and destroyed last; the screens' view is
    // placed in it by the constructor.
    QWidget window;
    test::RoutedScreens routed;
};

// Saves through the repository, as the program does, so an open list hears of it. The draft has no
// id, which makes it a new customer; the rename step sets the id to change an existing one.
// Returns the id.
QString addCustomer(SeededStore& store, const char* name)
{
    CustomerDraft draft;
    draft.name = QString::fromLatin1(name);
    return store.container->read(customerRepositoryProvider)->saveCustomer(draft);
}

// Adds one entry to a customer's ledger. The sign is the caller's business and is not derived from
// the type: a charge is passed as 40'000 and a payment as -15'000, which leaves a debt of 25'000.
void book(SeededStore& store, const QString& customer, const char* type, int64_t amount)
{
    LedgerEntryDraft entry;
    entry.amountMinor = amount;
    entry.currencyCode = QStringLiteral("IQD");
    entry.customerId = customer;
    entry.typeKey = QString::fromLatin1(type);
    store.container->read(customerRepositoryProvider)->addLedgerEntry(entry);
}

// Books an expense on the given day, written as year-month-day, whatever the store's clock says.
// Returns the id, which the voiding step needs.
QString spend(SeededStore& store, const char* key, const char* day, int64_t amount)
{
    ExpenseDraft draft;
    draft.categoryKey = QString::fromLatin1(key);
    draft.currencyCode = QStringLiteral("IQD");
    draft.amountMinor = amount;
    draft.spentOn = QString::fromLatin1(day);
    return store.container->read(expenseRepositoryProvider)->createExpense(draft);
}

// Writes straight into the table, with a name and no search text, barcode or price. That is enough
// for lists that show products by name; for a search use addSearchableProduct, for the till use
// shelve.
void addProduct(SeededStore& store, const char* id, const char* name)
{
    ProductsCompanion product = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
        tarlex::testing::seededStoreTime(), tarlex::testing::seededStoreTime());
    product.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(name) } };
    insert(store.app().db(), store.app().products(), product);
}

// A product as the catalogue writes it, with the search text that searches read.
void addSearchableProduct(SeededStore& store, const char* id, const char* name)
{
    ProductsCompanion product = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
        tarlex::testing::seededStoreTime(), tarlex::testing::seededStoreTime());
    const LocalizedText names { { QStringLiteral("en"), QString::fromLatin1(name) } };
    product.nameI18n = names;
    // Built from the same names that are stored, so that what is shown and what is searched agree.
    // The two empty arguments stand for values this product does not have; shelve passes the
    // barcode as the last one.
    product.nameSearch = buildProductSearch(names, std::nullopt, std::nullopt);
    insert(store.app().db(), store.app().products(), product);
}

// A product on sale at the till under its barcode, for `price` IQD.
void shelve(SeededStore& store, const char* id, const char* name, const char* barcode, int64_t price)
{
    ProductsCompanion product = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
        tarlex::testing::seededStoreTime(), tarlex::testing::seededStoreTime());
    const LocalizedText names { { QStringLiteral("en"), QString::fromLatin1(name) } };
    product.isActive = true;
    product.nameI18n = names;
    product.barcode = QString::fromLatin1(barcode);
    // The barcode goes into the search text as well as into its own column.
    product.nameSearch = buildProductSearch(names, std::nullopt, product.barcode.value());
    insert(store.app().db(), store.app().products(), product);
    // The price is a row of its own, by product and currency. IQD is the currency in which the
    // sales of this test are booked.
    ProductPricesCompanion sellAt = ProductPricesCompanion::insert(
        QString::fromLatin1(id), QStringLiteral("IQD"), tarlex::testing::seededStoreTime());
    sellAt.sellMinor = price;
    insert(store.app().db(), store.app().productPrices(), sellAt);
}

// A barcode scanned at the till: the scanner types it into whatever has the focus.
void scanAtTill(const char* barcode)
{
    // The till takes the focus some time after the window opens. The result of the wait is not
    // looked at here, since the assertion below reports a focus that did not come. That assertion
    // leaves just this function: the step goes on to its row count, which then fails as well.
    test::processEventsUntil([&] { return QApplication::focusWidget() != nullptr; }, 5000);
    test::drainEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(barcode));
    // Return ends the barcode, as a scanner does. The focus widget is asked for again because
    // typing may have moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// A key pressed at the till, where the keys are (its search field after a scan).
void pressAtTill(Qt::Key key)
{
    // Does not wait for the focus as scanAtTill does: it relies on a scan earlier in the same case
    // having left it in place.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
}

// The quantity in thousandths of the cart's live line of `product`, -1 when it has none.
int64_t cartMilliOf(const ListWindow& w, const char* product)
{
    // Reads the quantity from the model behind the shown list, not from the cart's state, so a
    // caller that waits on it waits for the list to have caught up. A missing list or a model of
    // another kind gives -1 too, which no real quantity can be mistaken for.
    QAbstractItemView* list = w.list(QStringLiteral("pos-cart-lines"));
    const auto* model = list ? dynamic_cast<const ui::ListModel<pos::CartRow>*>(list->model()) : nullptr;
    if (!model)
        return -1;
    for (const pos::CartRow& row : model->rows()) {
        // A row marked as a ghost is passed over even when it is of this product, so a line that
        // is on its way out does not count as one in the cart.
        if (!row.ghost && row.line.productId == QLatin1String(product))
            return row.line.quantityMilli;
    }
    return -1;
}

// Clicks the visible button that reads `label` (a notice's action).
void clickButton(const ListWindow& w, const QString& label)
{
    // Set by the condition at the moment it holds, and clicked right after the wait, so no event
    // comes in between that could delete the button. The text has to match in full.
    QAbstractButton* found = nullptr;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            for (QAbstractButton* button : w.window.findChildren<QAbstractButton*>()) {
                if (button->isVisible() && button->text() == label) {
                    found = button;
                    return true;
                }
            }
            return false;
        },
        5000))
        << label.toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
}

// A paid sale of one line of `product`, in cash, with the discount of `coupon` when one is given.
void sell(SeededStore& store, const char* product, int64_t total, const char* coupon = nullptr)
{
    // Counts over the whole run and not per store, so the ids differ between cases too. It is
    // raised once per call, before the line's id is made, and the sale then uses the same number:
    // "line-3" belongs to "sale-3".
    static int sales = 0;
    SaleLineDraft line;
    line.id = QStringLiteral("line-%1").arg(++sales);
    line.productId = QString::fromLatin1(product);
    // One piece, in thousandths. With a quantity of one the unit price, the line's subtotal and
    // the sale's subtotal are all the same amount.
    line.quantityMilli = 1000;
    line.unitPriceMinor = total;
    line.subtotalMinor = total;
    SaleDraft sale;
    sale.id = QStringLiteral("sale-%1").arg(sales);
    sale.cashierId = QStringLiteral("m-owner");
    sale.currencyCode = QStringLiteral("IQD");
    sale.paymentStatusKey = QStringLiteral("paid");
    sale.channelKey = QStringLiteral("pos-desktop");
    sale.lines = { line };
    sale.subtotalMinor = total;
    sale.totalMinor = total;
    // A coupon takes a flat 100 off: a sale of 9'000 keeps its subtotal of 9'000 and comes to
    // 8'900. The code's id is derived from its text, so two sales with SAVE10 share one id and
    // count as uses of one code.
    if (coupon) {
        sale.discountMinor = 100;
        sale.codeDiscountMinor = 100;
        sale.promotionCodeId = QStringLiteral("pc-") + QString::fromLatin1(coupon);
        sale.couponCode = QString::fromLatin1(coupon);
        sale.totalMinor = total - 100;
    }
    // Has to come after the discount, because it reads the final total: the cash covers exactly
    // what is owed and there is no change.
    sale.payments = { SalePaymentDraft { QStringLiteral("cash"), QStringLiteral("IQD"), sale.totalMinor,
        sale.totalMinor, 0, std::nullopt, std::nullopt } };
    store.container->read(orderRepositoryProvider)->createSale(sale);
}

// A closed shift of the owner's, counted as expected.
void workShift(SeededStore& store)
{
    // Opens a shift with 10'000 in the drawer and closes it with the same amount, so the
    // difference is 0. Each call closes the shift it opened, which lets the next call open
    // another.
    const std::shared_ptr<ShiftRepository> shifts = store.container->read(shiftRepositoryProvider);
    const QString id
        = shifts->openShift({ { QStringLiteral("IQD"), 10'000 } }, std::nullopt, QStringLiteral("m-owner"));
    shifts->closeShift(id, { ShiftCloseCount { QStringLiteral("IQD"), 10'000, 10'000, 0 } }, std::nullopt);
}

// A coupon of 15 % off the invoice; its id.
QString invoiceCoupon(SeededStore& store)
{
    PromotionDraft draft;
    // What sets this apart from productOffer: it applies by code and to the whole invoice, not to
    // chosen products.
    draft.requiresCode = true;
    draft.targetKey = QStringLiteral("invoice");
    draft.name = QStringLiteral("Eid");
    draft.kindKey = QStringLiteral("percent");
    draft.percent = 15;
    // Counted from the store's seeded time and not from today's date, so the coupon is still
    // running whenever the test is run.
    draft.endsAt = tarlex::testing::seededStoreTime().addDays(30);
    return store.container->read(promotionRepositoryProvider)->save(draft);
}

// A dated lot of `product` received into stock.
void receiveLot(SeededStore& store, const char* product, int64_t milli, const char* expiresOn)
{
    // The quantity is in thousandths: 24'000 is 24 units and 1'500 is one and a half. Each receipt
    // makes a lot of its own, so a product received twice with two dates shows as two rows.
    store.container->read(stockRepositoryProvider)
        ->receiveStock(milli, QString::fromLatin1(expiresOn), std::nullopt, std::nullopt, QString::fromLatin1(product),
            std::nullopt);
}

// An employee on a monthly salary, on the owner's own device (salaries show there only); the id.
QString hire(SeededStore& store)
{
    // Called while seeding, so the device counts as the owner's before the payroll screen opens.
    store.container->read(kvRepositoryProvider)->identity().deviceProfile().set(QStringLiteral("owner"));
    EmployeeDraft draft;
    draft.name = QStringLiteral("Shvan Ali");
    draft.salaryCurrency = QStringLiteral("IQD");
    draft.baseSalaryMinor = 400'000;
    return store.container->read(employeeRepositoryProvider)->saveEmployee(draft);
}

// A category of that name; its id.
QString addCategory(SeededStore& store, const char* name, int64_t sortOrder)
{
    CategoryDraft draft;
    draft.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(name) } };
    draft.sortOrder = sortOrder;
    return store.container->read(categoryRepositoryProvider)->saveCategory(draft);
}

// An offer of 10 % off `products`, without a code; its id.
QString productOffer(SeededStore& store, const char* name, std::vector<QString> products)
{
    // The target is left at the draft's default; the products named are what the offer applies to.
    PromotionDraft draft;
    draft.name = QString::fromLatin1(name);
    draft.kindKey = QStringLiteral("percent");
    draft.percent = 10;
    draft.endsAt = tarlex::testing::seededStoreTime().addDays(30);
    draft.productIds = std::move(products);
    return store.container->read(promotionRepositoryProvider)->save(draft);
}

// What the seeding made, for the steps.
struct Seeded {
    // Each case fills just the ids that its own steps use; the others stay empty.
    QString customer;
    QString expense;
    QString coupon;
    QString employee;
    QString category;
    QString offer;
    // A second customer, for the case in which two of them come back one after the other.
    QString other;
};

// Takes the rows a list shows after each step, then plays them back into a fresh model of
// the list's kind, under a tester: every set in the order of the steps, back again and out
// of order, reversed (each kept row moves), empty, and as a reset.
struct Replay {
    // Copies the rows the list shows now. False when the list's model is not of the expected kind,
    // which the test counts as a failure.
    std::function<bool(const QAbstractItemView& list)> take;
    // Runs after the last step, once all the sets have been taken.
    std::function<void(ModelWatch& watch)> play;
};

// Plays the sets of rows back into a fresh model from `make`.
template <class Item, class Make>
void playBack(ModelWatch& watch, const std::shared_ptr<std::vector<std::vector<Item>>>& sets, const Make& make)
{
    // One set as the screen opens and one from at least one step: with a single set the first and
    // the last would be the same, and going from one to the other would prove nothing.
    ASSERT_GE(sets->size(), 2u);
    auto model = make();
    // Watched while still empty, so the first rows put in are checked like all later changes.
    watch.watchModel(model.get());
    std::vector<std::vector<Item>> order = *sets;
    // Three sets A, B and C are played as A, B, C, C, B, A, C, A, C reversed, C, empty. The second
    // C in a row asks for no change at all, and the jumps between A and C change in one go what
    // took the screen several steps. The copy above matters: a vector must not be given a range of
    // itself to insert.
    order.insert(order.end(), sets->rbegin(), sets->rend());
    order.push_back(sets->back());
    order.push_back(sets->front());
    // The same rows in reverse, so the model has to move what it holds and not add or remove.
    order.push_back(std::vector<Item>(sets->back().rbegin(), sets->back().rend()));
    order.push_back(sets->back());
    order.push_back({});
    for (std::vector<Item>& rows : order) {
        // Taken before the rows are moved into the model, since the vector can no longer be asked
        // afterwards.
        const size_t count = rows.size();
        model->setRows(std::move(rows));
        EXPECT_EQ(size_t(model->rowCount()), count);
    }
    // The model is empty by now, so the reset has to bring back the whole last set at once. The
    // rows are copied in, as the line below still reads their number.
    model->resetRows(sets->back());
    EXPECT_EQ(size_t(model->rowCount()), sets->back().size());
}

// Makes the replay for a model with a type of its own: `of` finds that model behind a list view,
// and `make` builds an empty one. It returns a function that makes the Replay, so each call starts
// with no rows taken.
template <class Model, class Of, class Make> std::function<Replay()> replayOf(Of of, Make make)
{
    return [of, make] {
        using Item = std::decay_t<decltype(std::declval<const Model&>().rows().front())>;
        // Shared by the two functions below, which outlive this call: `take` adds to it and `play`
        // reads it.
        auto sets = std::make_shared<std::vector<std::vector<Item>>>();
        Replay replay;
        replay.take = [of, sets](const QAbstractItemView& view) {
            // The view must be the list kit's own for `of` to be asked; with any other view the
            // model stays null and nothing is taken.
            const auto* list = qobject_cast<const ui::AdaptiveListView*>(&view);
            const Model* model = list ? of(*list) : nullptr;
            if (model)
                sets->push_back(model->rows());
            return model != nullptr;
        };
        replay.play = [make, sets](ModelWatch& watch) { playBack(watch, sets, make); };
        return replay;
    };
}

// The same for a list whose model is a ListModel<T>: the rows are played back into a model
// that shows and names them as the screen's own does.
template <class T> std::function<Replay()> replayOfRows()
{
    return [] {
        using Model = ui::ListModel<T>;
        auto sets = std::make_shared<std::vector<std::vector<T>>>();
        // The roles and the key of the screen's model, kept for the fresh one: the roles say what
        // a row shows and the key says which row is which.
        auto shown = std::make_shared<std::pair<typename Model::Roles, typename Model::Key>>();
        Replay replay;
        replay.take = [sets, shown](const QAbstractItemView& view) {
            const auto* model = dynamic_cast<const Model*>(view.model());
            if (model) {
                // Runs after each step, so the roles and the key kept are those of the model shown
                // last, even when the screen has put a new model in place since it opened.
                sets->push_back(model->rows());
                *shown = { model->rolesOf(), model->keyOf() };
            }
            return model != nullptr;
        };
        replay.play = [sets, shown](ModelWatch& watch) {
            // Reads `shown` when the replay is played and not when it is set up, as the pair is
            // still empty then. If no set was ever taken, playBack stops at its size check before
            // this is called.
            playBack(watch, sets, [shown] { return std::make_unique<Model>(shown->first, shown->second); });
        };
        return replay;
    };
}

// One change to the store or the screen, and what has to follow from it.
struct Step {
    const char* what;
    // An assertion that fails in here ends this function and not the test; the wait for the row
    // count still follows.
    std::function<void(SeededStore& store, const Seeded& seeded, ListWindow& w)> act;
    int rows; // the list's rows once the screen follows the step
};

struct ListCase {
    const char* name;
    // The object name of the item view itself or of a widget around it; ListWindow::list takes
    // either.
    const char* list;
    // Seeds the store; gives the location of the screen.
    std::function<QString(SeededStore& store, Seeded& seeded)> seed;
    int rows; // the list's rows as the screen opens
    std::vector<Step> steps;
    // None for a paged model: its pages come from the screen's queries only.
    std::function<Replay()> replay;
    // What the user does on the screen before the list stands (none: it stands as it opens).
    std::function<void(ListWindow& w)> open {};
    // The screens the router reaches: the families' pages, or the program's whole table.
    test::ScreenTable table = test::ScreenTable::families;
};

// Clicks the middle of the visible widget of that name.
void clickNamed(ListWindow& w, const char* name)
{
    // Waits for the widget as well as for it to be visible, so it can be used right after a step
    // that opens or rebuilds a page. The first visible one of that name is clicked.
    QWidget* found = nullptr;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            for (QWidget* widget : w.window.findChildren<QWidget*>(QString::fromLatin1(name))) {
                if (widget->isVisible()) {
                    found = widget;
                    return true;
                }
            }
            return false;
        },
        5000))
        << name;
    QTest::mouseClick(found, Qt::LeftButton);
}

void typeSearch(ListWindow& w, const char* field, const char* text)
{
    // The name is that of the box around the line edit, so the edit is looked up inside it.
    QWidget* box = w.window.findChild<QWidget*>(QString::fromLatin1(field));
    ASSERT_NE(box, nullptr) << field;
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << field;
    // The keys go to the widget that has the focus, as a user's would, and are added to what the
    // field already holds.
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
}

// A key pressed in the search field, which the press puts the focus in first.
void pressInSearch(ListWindow& w, const char* field, Qt::Key key)
{
    QWidget* box = w.window.findChild<QWidget*>(QString::fromLatin1(field));
    ASSERT_NE(box, nullptr) << field;
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << field;
    QTest::mouseClick(edit, Qt::LeftButton);
    // Makes sure the click brought the focus here, as the key would otherwise go to some other
    // widget. The click lands in the middle of the field, beyond a short text, so the cursor
    // stands at the end and Backspace takes the last letter.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Each case is run on a store of its own, so the ids may repeat from case to case and the order of
// the cases does not matter. The row counts include header rows where a list has them.
std::vector<ListCase> listCases()
{
    return {
        { "a customer's journal", "journal-list",
            [](SeededStore& store, Seeded& seeded) {
                // Two entries of one day and the day's label make the 3 rows; the payment added
                // first brings them to 4.
                seeded.customer = addCustomer(store, "Rawa Aziz");
                book(store, seeded.customer, "MANUAL_CHARGE", 40'000);
                book(store, seeded.customer, "PAYMENT", -15'000);
                return QStringLiteral("/customers/") + seeded.customer;
            },
            3,
            {
                { "a payment added",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        book(store, seeded.customer, "PAYMENT", -5'000);
                    },
                    4 },
                { "a day later a charge: today's label becomes yesterday's",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        // The clock moves on before the entry is booked, so the charge falls on a
                        // new day. It adds two rows, itself and its label, which makes 6: four
                        // entries under two labels.
                        store.m_wall.advance(std::chrono::hours(24));
                        book(store, seeded.customer, "MANUAL_CHARGE", 2'500);
                    },
                    6 },
            },
            replayOf<ui::JournalModel>([](const ui::AdaptiveListView& list) { return ui::journalModelOf(list); },
                [] { return ui::journalModel(); }) },
        { "the customers", "customer-rows-list",
            [](SeededStore& store, Seeded& seeded) {
                seeded.customer = addCustomer(store, "Rawa Aziz");
                addCustomer(store, "Dara Kamal");
                return QStringLiteral("/customers");
            },
            2,
            {
                { "a customer added",
                    [](SeededStore& store, const Seeded&, ListWindow&) { addCustomer(store, "Aso Omer"); }, 3 },
                { "a customer renamed",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        CustomerDraft draft;
                        // With the id the save changes this customer and does not add another, so
                        // the count stays at 3.
                        draft.id = seeded.customer;
                        draft.name = QStringLiteral("Rawa Azizi");
                        store.container->read(customerRepositoryProvider)->saveCustomer(draft);
                    },
                    3 },
                { "a search keeps one",
                    [](SeededStore&, const Seeded&, ListWindow& w) { typeSearch(w, "customers-search", "dara"); }, 1 },
            },
            replayOf<customers::CustomerRowsModel>(
                [](const ui::AdaptiveListView& list) { return customers::customerRowsModelOf(list); },
                [] { return customers::customerRowsModel(); }) },
        { "the products of a report", "report-products-list",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-tea", "Tea");
                addProduct(store, "p-salt", "Salt");
                addProduct(store, "p-oil", "Oil");
                // Oil has no sale yet and is not listed: the two products sold and one further row
                // make 3, and oil's first sale makes 4.
                sell(store, "p-tea", 9'000);
                // Salt starts behind tea's 9'000. The last step sells another 8'000 of it, which
                // makes 12'000, so its row has to move past tea's while the count stays at 4.
                sell(store, "p-salt", 4'000);
                return QStringLiteral("/reports/products");
            },
            3,
            {
                { "a product sold first",
                    [](SeededStore& store, const Seeded&, ListWindow&) { sell(store, "p-oil", 2'000); }, 4 },
                { "salt overtakes tea",
                    [](SeededStore& store, const Seeded&, ListWindow&) { sell(store, "p-salt", 8'000); }, 4 },
            },
            replayOf<reports::ProductsListModel>(
                [](const ui::AdaptiveListView& list) { return reports::productsListModelOf(list); },
                [] { return reports::productsListModel(); }) },
        { "the expenses", "expense-list",
            [](SeededStore& store, Seeded& seeded) {
                // Both expenses fall on one day and share its header, which makes 3 rows. The one
                // of March 7 brings a header of its own, which makes 5.
                seeded.expense = spend(store, "rent", "2026-03-06", 250'000);
                spend(store, "internet", "2026-03-06", 40'000);
                return QStringLiteral("/expenses");
            },
            3,
            {
                { "an expense of another day",
                    [](SeededStore& store, const Seeded&, ListWindow&) { spend(store, "rent", "2026-03-07", 9'000); },
                    5 },
                { "an expense voided",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        // A voided expense stays in the list, so the row changes and the count
                        // does not.
                        store.container->read(expenseRepositoryProvider)
                            ->voidExpense(seeded.expense, QStringLiteral("duplicate"));
                    },
                    5 },
            },
            replayOf<expenses::ExpenseListModel>(
                [](const ui::AdaptiveListView& list) { return expenses::expenseModelOf(list); },
                [] { return expenses::expenseListModel(); }) },
        { "the orders", "orders-list",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-tea", "Tea");
                sell(store, "p-tea", 9'000);
                sell(store, "p-tea", 4'000);
                return QStringLiteral("/orders");
            },
            2,
            {
                { "a sale booked", [](SeededStore& store, const Seeded&, ListWindow&) { sell(store, "p-tea", 2'000); },
                    3 },
            },
            replayOfRows<ui::ColumnRow>() },
        { "the coupons of a report", "report-coupon-rows",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-tea", "Tea");
                // The report has one row for each code. WELCOME adds a second row, while SAVE10
                // used again changes the row it has.
                sell(store, "p-tea", 9'000, "SAVE10");
                return QStringLiteral("/reports");
            },
            1,
            {
                { "another code used",
                    [](SeededStore& store, const Seeded&, ListWindow&) { sell(store, "p-tea", 2'000, "WELCOME"); }, 2 },
                { "the first code used again",
                    [](SeededStore& store, const Seeded&, ListWindow&) { sell(store, "p-tea", 3'000, "SAVE10"); }, 2 },
            },
            replayOfRows<CouponUsageRow>() },
        { "the products", "products-list",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-tea", "Tea");
                addProduct(store, "p-salt", "Salt");
                return QStringLiteral("/products");
            },
            2,
            {
                { "a product added",
                    [](SeededStore& store, const Seeded&, ListWindow&) { addProduct(store, "p-oil", "Oil"); }, 3 },
                { "a product renamed: it moves to the end",
                    [](SeededStore& store, const Seeded&, ListWindow&) {
                        // Only the name is set, so the update leaves the other columns alone. Oil
                        // came before Salt and Tea; as Zaatar it comes after both, so its row
                        // moves.
                        ProductsCompanion change;
                        change.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Zaatar") } };
                        update(store.app().db(), store.app().products(), change, QStringLiteral("\"id\" = ?"),
                            { QStringLiteral("p-oil") });
                    },
                    3 },
            },
            replayOfRows<product_list::ProductListRow>() },
        { "the quick list", "quick-list",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-tea", "Tea");
                addProduct(store, "p-salt", "Salt");
                return QStringLiteral("/products/quick");
            },
            2,
            {
                // The table holds what it loaded while it is edited: no write from elsewhere
                // changes its rows.
                { "the window narrowed", [](SeededStore&, const Seeded&, ListWindow& w) { w.window.resize(700, 900); },
                    2 },
            },
            replayOfRows<QString>() },
        { "a product's history", "history-list",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-tea", "Tea");
                // One sale gives 2 rows and the second gives 3, so there is one row beside those
                // of the sales.
                sell(store, "p-tea", 9'000);
                return QStringLiteral("/products/p-tea/history");
            },
            2,
            {
                { "another sale", [](SeededStore& store, const Seeded&, ListWindow&) { sell(store, "p-tea", 2'000); },
                    3 },
            },
            {} },
        { "the shift history", "shift-history-list",
            [](SeededStore& store, Seeded&) {
                workShift(store);
                return QStringLiteral("/shifts");
            },
            1,
            {
                { "another shift worked", [](SeededStore& store, const Seeded&, ListWindow&) { workShift(store); }, 2 },
            },
            replayOfRows<ui::ColumnRow>() },
        { "a coupon's codes", "codes-list",
            [](SeededStore& store, Seeded& seeded) {
                seeded.coupon = invoiceCoupon(store);
                // Two codes of one use each give the 2 rows; the shared code then makes 3 and the
                // deletion brings them back to 2.
                store.container->read(couponRepositoryProvider)->generateSingleUse(seeded.coupon, 2);
                return QStringLiteral("/products/offers/") + seeded.coupon + QStringLiteral("/codes");
            },
            2,
            {
                { "a shared code added",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        store.container->read(couponRepositoryProvider)
                            ->addSharedCode(seeded.coupon, QStringLiteral("EID-1"));
                    },
                    3 },
                { "the first code deleted",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        const std::shared_ptr<CouponRepository> codes = store.container->read(couponRepositoryProvider);
                        std::vector<PromotionCodeRow> live;
                        // The id of a generated code is learned by watching the codes for a
                        // moment. `watch` has to stay in scope while the rows are awaited, and
                        // `live` is declared before it so that it outlives the callback that
                        // writes to it.
                        auto watch = codes->watchCodes(
                            seeded.coupon, [&](const std::vector<PromotionCodeRow>& rows) { live = rows; });
                        test::processEventsUntil([&] { return !live.empty(); }, 2000);
                        ASSERT_FALSE(live.empty());
                        codes->deleteCode(live.front().id);
                    },
                    2 },
            },
            replayOfRows<offers::CouponCodeCard>() },
        { "the expiring lots", "expiry-list",
            [](SeededStore& store, Seeded&) {
                addProduct(store, "p-milk", "Milk");
                addProduct(store, "p-rice", "Rice");
                receiveLot(store, "p-milk", 24'000, "2026-03-09");
                receiveLot(store, "p-rice", 1'500, "2026-03-20");
                return QStringLiteral("/expiry");
            },
            2,
            {
                { "a lot that expires first",
                    [](SeededStore& store, const Seeded&, ListWindow&) {
                        // A day before the milk of March 9, so the new row goes in at the front
                        // and not at the end. It is a second lot of rice and does not merge with
                        // the first.
                        receiveLot(store, "p-rice", 500, "2026-03-08");
                    },
                    3 },
            },
            replayOfRows<stock::ExpiryListItem>() },
        { "the till's customer picker", "pos-customer-list",
            [](SeededStore& store, Seeded&) {
                addCustomer(store, "Rawa Aziz");
                addCustomer(store, "Dara Kamal");
                return QStringLiteral("/pos");
            },
            2,
            {
                { "a customer added while it is open",
                    [](SeededStore& store, const Seeded&, ListWindow&) { addCustomer(store, "Aso Omer"); }, 3 },
            },
            replayOfRows<QString>(),
            [](ListWindow&) {
                // F4 on the till chooses the sale's customer.
                test::processEventsUntil([&] { return QApplication::focusWidget() != nullptr; }, 5000);
                // Lets what came with the change of focus finish before the key is pressed.
                test::drainEvents();
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            } },
        { "an employee's payouts", "payroll-payouts",
            [](SeededStore& store, Seeded& seeded) {
                seeded.employee = hire(store);
                store.container->read(payrollRepositoryProvider)->payout(seeded.employee, QStringLiteral("2026-03"));
                return QStringLiteral("/payroll/") + seeded.employee;
            },
            1,
            {
                { "a month later the next month paid",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        // Moves the clock by the length of March: from the 6th, say, it lands on
                        // the 6th of April, so the month paid next has begun.
                        store.m_wall.advance(std::chrono::hours(24 * 31));
                        store.container->read(payrollRepositoryProvider)
                            ->payout(seeded.employee, QStringLiteral("2026-04"));
                    },
                    2 },
            },
            replayOfRows<payroll::PayoutHistoryItem>() },
        { "the categories", "categories-list",
            [](SeededStore& store, Seeded& seeded) {
                // The sort orders 10, 20 and, in the first step, 30 give Drinks, Bread, Sweets,
                // which is not the order of the names.
                seeded.category = addCategory(store, "Drinks", 10);
                addCategory(store, "Bread", 20);
                return QStringLiteral("/categories");
            },
            2,
            {
                { "a category added",
                    [](SeededStore& store, const Seeded&, ListWindow&) { addCategory(store, "Sweets", 30); }, 3 },
                { "a category renamed",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        CategoryDraft draft;
                        draft.id = seeded.category;
                        draft.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Cold drinks") } };
                        // The draft carries the same order as before, so the renamed category
                        // keeps its place at the front.
                        draft.sortOrder = 10;
                        store.container->read(categoryRepositoryProvider)->saveCategory(draft);
                    },
                    3 },
                { "the first category moved to the end",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        const std::shared_ptr<CategoryRepository> categories
                            = store.container->read(categoryRepositoryProvider);
                        std::vector<CategoryRow> live;
                        auto watch
                            = categories->watchCategories([&](const std::vector<CategoryRow>& rows) { live = rows; });
                        // Waits for all three categories, including the one added two steps
                        // earlier, since the new order names every one of them.
                        test::processEventsUntil([&] { return live.size() == 3; }, 2000);
                        ASSERT_EQ(live.size(), 3u);
                        // Cold drinks, Bread, Sweets becomes Bread, Sweets, Cold drinks: the first
                        // row moves past the other two.
                        categories->reorderCategories({ live[1].id, live[2].id, seeded.category });
                    },
                    3 },
                { "a category deleted",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        store.container->read(categoryRepositoryProvider)->softDeleteCategory(seeded.category);
                    },
                    2 },
            },
            replayOfRows<catalog::CatalogGroupItem>() },
        { "the offers", "offers-list",
            [](SeededStore& store, Seeded& seeded) {
                addProduct(store, "p-tea", "Tea");
                // Two running promotions and one further row make 3, and the offer added makes 4.
                // Ending this one takes its row away and brings the folded header, still 4;
                // deleting it removes the header too, which leaves 3.
                seeded.offer = productOffer(store, "Tea week", { QStringLiteral("p-tea") });
                invoiceCoupon(store);
                return QStringLiteral("/products/offers");
            },
            3,
            {
                { "an offer added",
                    [](SeededStore& store, const Seeded&, ListWindow&) {
                        productOffer(store, "Tea month", { QStringLiteral("p-tea") });
                    },
                    4 },
                { "an offer ended: it goes under the ended header, folded",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        store.container->read(promotionRepositoryProvider)->end(seeded.offer);
                    },
                    4 },
                { "the ended offer deleted: its header goes with it",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        store.container->read(promotionRepositoryProvider)->deletePromotion(seeded.offer);
                    },
                    3 },
            },
            replayOfRows<offers::OfferListRow>() },
        { "an offer's products to pick", "offer-pick-list",
            [](SeededStore& store, Seeded& seeded) {
                // These need the search text, because the steps search. Of the three names just
                // "Olive oil" has an "o", so typing that letter leaves 1 row.
                addSearchableProduct(store, "p-tea", "Tea");
                addSearchableProduct(store, "p-salt", "Salt");
                addSearchableProduct(store, "p-oil", "Olive oil");
                seeded.offer = productOffer(store, "Tea week", { QStringLiteral("p-tea") });
                return QStringLiteral("/products/offers/") + seeded.offer;
            },
            3,
            {
                { "a search narrows it",
                    [](SeededStore&, const Seeded&, ListWindow& w) { typeSearch(w, "offer-search", "o"); }, 1 },
                { "the search widened again",
                    [](SeededStore&, const Seeded&, ListWindow& w) {
                        // Takes back the one letter typed, which leaves the search empty and
                        // brings all 3 products back.
                        pressInSearch(w, "offer-search", Qt::Key_Backspace);
                    },
                    3 },
            },
            {} },
        { "the till's cart lines", "pos-cart-lines",
            [](SeededStore& store, Seeded&) {
                // The barcodes have to be the very ones the steps scan. The case opens with a scan
                // of the kebab, so the cart holds one line before the first step.
                shelve(store, "p-kebab", "Kebab", "4006381333931", 1'000);
                shelve(store, "p-ayran", "Ayran", "5901234123457", 500);
                return QStringLiteral("/pos");
            },
            1,
            {
                { "another product scanned",
                    [](SeededStore&, const Seeded&, ListWindow&) { scanAtTill("5901234123457"); }, 2 },
                { "the first product scanned again: its line counts two",
                    [](SeededStore&, const Seeded&, ListWindow&) { scanAtTill("4006381333931"); }, 2 },
                // The rows stay two, so the step waits for the count it asked for.
                { "minus steps the current line down: it counts one again",
                    [](SeededStore&, const Seeded&, ListWindow& w) {
                        // The kebab was scanned as the case opened and again in the step before,
                        // so it counts 2 x 1000. It is checked first because minus on a line of
                        // one would remove the line.
                        ASSERT_EQ(cartMilliOf(w, "p-kebab"), 2000);
                        pressAtTill(Qt::Key_Minus);
                        EXPECT_TRUE(test::processEventsUntil([&] { return cartMilliOf(w, "p-kebab") == 1000; }, 5000))
                            << "counts " << cartMilliOf(w, "p-kebab");
                    },
                    2 },
                { "Delete removes the current line",
                    [](SeededStore&, const Seeded&, ListWindow&) { pressAtTill(Qt::Key_Delete); }, 1 },
                { "its notice's undo puts the line back in its place",
                    [](SeededStore&, const Seeded&, ListWindow& w) {
                        // Looked up in the window's own language, as the button is found by its
                        // exact text.
                        clickButton(w, lookupAppLocalizations(AppLocale::fromTag(u"en")).packLevelsUndo());
                    },
                    2 },
                { "minus on a line of one removes it",
                    [](SeededStore&, const Seeded&, ListWindow&) { pressAtTill(Qt::Key_Minus); }, 1 },
            },
            replayOfRows<pos::CartRow>(), [](ListWindow&) { scanAtTill("4006381333931"); } },
        // The style guide's sample products, on the page the program's menu of sections opens.
        { "the style guide's sample products", "sg-product-list",
            [](SeededStore&, Seeded&) { return QStringLiteral("/styleguide"); }, 3,
            {
                { "the window narrowed: the rows stand as cards",
                    [](SeededStore&, const Seeded&, ListWindow& w) { w.window.resize(520, 900); }, 3 },
                { "Arabic chosen: the page says itself again",
                    [](SeededStore&, const Seeded&, ListWindow& w) { clickNamed(w, "sg-language-ar"); }, 3 },
                { "the window widened: the rows stand as a table",
                    [](SeededStore&, const Seeded&, ListWindow& w) { w.window.resize(1280, 900); }, 3 },
                { "English chosen again",
                    [](SeededStore&, const Seeded&, ListWindow& w) { clickNamed(w, "sg-language-en"); }, 3 },
                { "the shell's sample opened from the menu",
                    [](SeededStore&, const Seeded&, ListWindow& w) { clickNamed(w, "sg-menu"); }, 3 },
            },
            replayOfRows<ui::ColumnRow>(), [](ListWindow& w) { clickNamed(w, "sg-section-6"); },
            test::ScreenTable::program },
        { "the debts", "debtor-rows",
            [](SeededStore& store, Seeded& seeded) {
                seeded.customer = addCustomer(store, "Rawa Aziz");
                book(store, seeded.customer, "MANUAL_CHARGE", 40'000);
                book(store, addCustomer(store, "Dara Kamal"), "MANUAL_CHARGE", 10'000);
                // Owes nothing, so the filter leaves this customer out and 2 rows show. Hemin
                // Salar's 90'000 makes it 3, ahead of Rawa Aziz's 40'000.
                addCustomer(store, "Aso Omer");
                return QStringLiteral("/customers?filter=debt");
            },
            2,
            {
                { "a new debtor owes the most",
                    [](SeededStore& store, const Seeded&, ListWindow&) {
                        book(store, addCustomer(store, "Hemin Salar"), "MANUAL_CHARGE", 90'000);
                    },
                    3 },
                { "a debt paid in full",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        // Cancels the charge of 40'000 exactly. The balance is 0 and the row
                        // leaves the list.
                        book(store, seeded.customer, "PAYMENT", -40'000);
                    },
                    2 },
            },
            replayOf<customers::CustomerRowsModel>(
                [](const ui::AdaptiveListView& list) { return customers::customerRowsModelOf(list); },
                [] { return customers::customerRowsModel(); }) },
        { "the absent customers", "absent-list",
            [](SeededStore& store, Seeded& seeded) {
                seeded.customer = addCustomer(store, "Rawa Aziz");
                seeded.other = addCustomer(store, "Dara Kamal");
                addCustomer(store, "Aso Omer");
                // Comes after the customers are added and before the screen opens: all three are
                // then 40 days without an entry, beyond the 30 that the filter asks for.
                store.m_wall.advance(std::chrono::hours(24 * 40));
                return QStringLiteral("/customers?filter=absent&days=30");
            },
            3,
            {
                { "one comes back",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        book(store, seeded.customer, "MANUAL_CHARGE", 5'000);
                    },
                    2 },
                { "another comes back",
                    [](SeededStore& store, const Seeded& seeded, ListWindow&) {
                        // A payment ends the absence just as the charge in the step before did.
                        book(store, seeded.other, "PAYMENT", -5'000);
                    },
                    1 },
                { "a new customer is not away",
                    [](SeededStore& store, const Seeded&, ListWindow&) { addCustomer(store, "Hemin Salar"); }, 1 },
            },
            replayOf<customers::CustomerRowsModel>(
                [](const ui::AdaptiveListView& list) { return customers::customerRowsModelOf(list); },
                [] { return customers::customerRowsModel(); }) },
    };
}

// Runs each case on its own: seed the store, open the screen, wait for the rows, do the steps one
// by one, then play the rows back. Any complaint of a tester along the way fails the case.
TEST(EveryListModel, StaysConsistentWhileRowsComeChangeAndGo)
{
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        // Stands outside the block below, so it still listens while the window, the models and the
        // store are taken down.
        ModelWatch watch;
        {
            SeededStore store("OWNER");
            Seeded seeded;
            // Seeds before the window is built, so the rows are there when the screen first asks
            // for them.
            const QString location = c.seed(store, seeded);
            ListWindow w(store, location, c.table);
            // Without a replay both of its functions are empty, and are tested for that before
            // they are called.
            Replay replay = c.replay ? c.replay() : Replay {};
            const QString name = QString::fromLatin1(c.list);
            // Waits until the list has the given number of rows, then takes them for the replay. A
            // count that is already right ends the wait at the first look, which is why the cart's
            // minus step waits for its quantity itself.
            const auto settleAt = [&](int rows) {
                const bool shown = test::processEventsUntil(
                    [&] {
                        // Done at every look, so a model the screen builds while loading gets its
                        // tester as early as possible and its later changes are checked.
                        watch.watch(w.window);
                        QAbstractItemView* list = w.list(name);
                        return list && list->model() && list->model()->rowCount() == rows;
                    },
                    5000);
                test::drainEvents();
                // Draining the events may have built further views. The list is looked up afresh
                // for the same reason: the one seen during the wait may have been replaced.
                watch.watch(w.window);
                QAbstractItemView* list = w.list(name);
                EXPECT_TRUE(shown) << "rows: " << (list && list->model() ? list->model()->rowCount() : -1);
                if (list && replay.take) {
                    EXPECT_TRUE(replay.take(*list));
                }
            };
            // Comes before the first wait, for lists that appear after some action, such as the
            // customer picker behind F4.
            if (c.open)
                c.open(w);
            settleAt(c.rows);
            for (const Step& step : c.steps) {
                SCOPED_TRACE(step.what);
                step.act(store, seeded, w);
                settleAt(step.rows);
            }
            // Played while the window and the store still stand, as the roles and the key may come
            // from the screen's own model.
            if (replay.play)
                replay.play(watch);
        }
        // The screen's model, and the one the rows were played back into.
        EXPECT_GE(watch.watched(), c.replay ? 2 : 1);
        // Checked after the block, so complaints from the replay and from the taking down count
        // too. They are joined into one message, a line for each.
        EXPECT_TRUE(watch.complaints.isEmpty()) << watch.complaints.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace tarlex::every_list_model_test
