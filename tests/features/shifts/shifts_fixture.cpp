/*
 * Builds the store the shift tests run against and books money movements into it. Construction
 * seeds the database, names this device as a till if asked, and signs in the cashier. After that,
 * openShift, sell and voidOrder act for whoever is signed in at the time of the call. Sales and
 * voids go through the order repository, while debt payments, drawer expenses and the shift switch
 * are written straight to their tables. The helpers that book something drain the event loop
 * before they return, so queued reactions have run when the test looks at the result; openShift
 * leaves that to its caller.
 */
#include "shifts_fixture.h"

#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/step_up_approvals.h"
#include "data/repositories/store_repository.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/seeded_store.h"

namespace tarlex::shifts_test {

namespace {

// The seeded store as "Corner Shop" with shifts on, IQD first with USD and EUR beside it, an
// owner, a manager and two cashiers in place of the seeded two, two tills and a product priced
// in IQD and USD.
void seedShop(AppDatabase& db, const QDateTime& at)
{
    StoresCompanion store;
    store.name = QStringLiteral("Corner Shop");
    store.shiftsEnabled = true;
    tarlex::testing::changeSeededStore(db, store);
    int order = 0;
    for (const char* code : { "IQD", "USD", "EUR" }) {
        insert(db.db(), db.currencies(),
            CurrenciesCompanion::insert(QString::fromLatin1(code), QString::fromLatin1(code)));
        // The string_view makes this a comparison of characters; two const char pointers would be
        // compared by address. The store already has its IQD row, so that one is updated with the
        // three fields set below, while USD and EUR need complete new rows.
        const bool seededOne = code == std::string_view("IQD");
        StoreCurrenciesCompanion row = seededOne
            ? StoreCurrenciesCompanion {}
            : StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QString::fromLatin1(code));
        // The position is tested before the next line advances it, so IQD gets primary and order
        // 0, USD order 1 and EUR order 2. Moving IQD from the front of the list would make another
        // currency primary.
        row.isPrimary = order == 0;
        row.displayOrder = order++;
        row.isActive = true;
        if (seededOne)
            update(db.db(), db.storeCurrencies(), row, QStringLiteral("\"store_id\" = ? AND \"currency_code\" = ?"),
                { QStringLiteral("s1"), QStringLiteral("IQD") });
        else
            insert(db.db(), db.storeCurrencies(), row);
    }
    // There is no condition here, so the whole table is emptied; the four members below are then
    // the only ones, and tests can rely on their ids.
    remove(db.db(), db.members());
    struct Seed {
        const char* id;
        const char* name;
        const char* role;
    };
    for (const Seed& seed : { Seed { "owner", "Sara", "OWNER" }, Seed { "manager", "Aso", "MANAGER" },
             Seed { "cashier", "Dana", "CASHIER" }, Seed { "cashier2", "Hawre", "CASHIER" } }) {
        MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(seed.id), QStringLiteral("s1"),
            QString::fromLatin1(seed.name), QString::fromLatin1(seed.role), at);
        member.isActive = true;
        member.withoutPin = true;
        insert(db.db(), db.members(), member);
    }
    // Both tills exist in every store. The constructor's withTerminal decides only whether this
    // device is recorded as t1.
    insert(db.db(), db.terminals(), TerminalsCompanion::insert(QStringLiteral("t1"), QStringLiteral("Till 1")));
    insert(db.db(), db.terminals(), TerminalsCompanion::insert(QStringLiteral("t2"), QStringLiteral("Till 2")));
    ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), at, at);
    product.isActive = true;
    insert(db.db(), db.products(), product);
    for (const char* code : { "IQD", "USD" }) {
        ProductPricesCompanion price
            = ProductPricesCompanion::insert(QStringLiteral("p1"), QString::fromLatin1(code), at);
        // Prices are in minor units per currency, and EUR is left out of the loop so that the
        // product has a currency without a price.
        price.sellMinor = code == std::string_view("IQD") ? 1000 : 75;
        insert(db.db(), db.productPrices(), price);
    }
}

// The shift tests reckon from the real time; `extra` comes after, so a test may still set
// another clock.
std::vector<state::Override> onTheSystemClock(std::vector<state::Override> extra)
{
    extra.insert(extra.begin(), tarlex::testing::systemClockOverride());
    return extra;
}

} // namespace

// The member seeded must stay declared before container, since container is a reference bound to
// an object inside it and members are initialized in declaration order. The scheduler does nothing
// with the function it is given, so work handed to it never runs. The terminal id is stored before
// the cashier signs in.
ShiftStore::ShiftStore(bool withTerminal, std::vector<state::Override> extra)
    : seeded(
        "OWNER", "offline", [](AppDatabase& db) { seedShop(db, QDateTime::currentDateTimeUtc()); },
        onTheSystemClock(std::move(extra)), state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    , container(*seeded.container)
{
    if (withTerminal)
        container.read(kvRepositoryProvider)->identity().terminalId().set(QStringLiteral("t1"));
    signIn(QStringLiteral("cashier"));
}

// The session and the session actor are set to the same user id, and both have to change together
// for the helpers and repositories to agree on who acts. An id without a member row returns early
// and leaves the previous sign-in in force, so a mistyped id shows up only later, as actions
// booked to the wrong person.
void ShiftStore::signIn(const QString& userId)
{
    const std::optional<MemberRow> member = stores().member(userId);
    if (!member)
        return;
    container.notifier(app_state::sessionProvider).unlock({ member->userId, member->name, member->roleKey });
    container.read(sessionActorProvider)->set(member->userId);
    tarlex::test::drainEvents();
}

AppDatabase& ShiftStore::app()
{
    return *container.read(appDatabaseProvider);
}

ShiftRepository& ShiftStore::shifts()
{
    return *container.read(shiftRepositoryProvider);
}

StoreRepository& ShiftStore::stores()
{
    return *container.read(storeRepositoryProvider);
}

CurrencyRepository& ShiftStore::currencies()
{
    return *container.read(currencyRepositoryProvider);
}

// Reads the clock provider instead of the system time, so rows written by the helpers follow a
// clock that a test put in through extra.
QDateTime ShiftStore::now()
{
    return container.read(appClockProvider)->now();
}

// The shift goes to till t1 even if the store was built without a terminal. With nobody acting, an
// empty user id is passed on.
QString ShiftStore::openShift(const std::vector<std::pair<QString, int64_t>>& floats)
{
    const std::optional<QString> user = app_state::actingUserId();
    return shifts().openShift(floats, QStringLiteral("t1"), user.value_or(QString()));
}

// The handed-over sum fills two fields of the draft. For example, cash(1000, 250) yields 1250 in
// both, with 250 change in IQD, so 1000 remains for the sale. A change currency counts only when
// change is above zero; cash(1000, 0) carries none even if one was passed.
SalePaymentDraft ShiftStore::cash(
    int64_t amount, int64_t change, const QString& currency, const std::optional<QString>& changeCurrency)
{
    // The till books what was handed over, with the change beside it.
    return SalePaymentDraft { QStringLiteral("cash"), currency, amount + change, amount + change, change,
        change > 0 ? std::optional<QString>(changeCurrency.value_or(currency)) : std::nullopt, std::nullopt };
}

// Takes the amount as it is, with no handed-over sum and no change.
SalePaymentDraft ShiftStore::other(const QString& method, int64_t amount, const QString& currency)
{
    return SalePaymentDraft { method, currency, amount, std::nullopt, 0, std::nullopt, std::nullopt };
}

// Books one line of product p1 whose unit price is the total itself, so the seeded product price
// plays no part. The payments are not checked against totalMinor here; a test that wants a fully
// paid sale must pass drafts that add up. The returned id is what voidOrder expects.
QString ShiftStore::sell(const std::optional<QString>& shiftId, int64_t totalMinor,
    std::vector<SalePaymentDraft> payments, const QString& status)
{
    SaleDraft d;
    // The counter is shared with debtPayment and drawerExpense and is raised before use. A sale, a
    // debt payment and another sale get sale-1, le-2 and sale-3, so ids stay unique but sale
    // numbers may skip.
    d.id = QStringLiteral("sale-%1").arg(++sales);
    d.cashierId = app_state::actingUserId().value_or(QStringLiteral("cashier"));
    d.currencyCode = QStringLiteral("IQD");
    SaleLineDraft line;
    line.id = d.id + QStringLiteral("-l");
    line.productId = QStringLiteral("p1");
    // Quantities count in thousandths, so 1000 is one piece and the line's subtotal equals its
    // unit price.
    line.quantityMilli = 1000;
    line.unitPriceMinor = totalMinor;
    line.subtotalMinor = totalMinor;
    d.lines = { line };
    d.payments = std::move(payments);
    d.subtotalMinor = totalMinor;
    d.totalMinor = totalMinor;
    d.shiftId = shiftId;
    d.paymentStatusKey = status;
    d.channelKey = QStringLiteral("pos-desktop");
    // Any status other than paid gets a customer of its own, inserted before the sale that refers
    // to it. Sale sale-1 would belong to customer c-sale-1.
    if (status != QStringLiteral("paid")) {
        CustomersCompanion customer = CustomersCompanion::insert(
            QStringLiteral("c-") + d.id, QStringLiteral("s1"), QStringLiteral("Karwan"), now(), now());
        insert(app().db(), app().customers(), customer);
        d.customerId = QStringLiteral("c-") + d.id;
    }
    container.read(orderRepositoryProvider)->createSale(d);
    tarlex::test::drainEvents();
    return d.id;
}

// Only a signed-in manager takes the approval branch; other roles void with no approver. The
// approver passed to the void must be the same member the approval was granted for just before.
void ShiftStore::voidOrder(const QString& orderId)
{
    const QString actor = app_state::actingUserId().value_or(QString());
    std::optional<QString> approver;
    const std::optional<MemberRow> member = stores().member(actor);
    if (member && member->roleKey == QStringLiteral("MANAGER")) {
        // A manager's void carries the owner's approval, given with the owner's PIN just now.
        app().db().execute(QStringLiteral("UPDATE members SET pin_hash = 'approval' WHERE user_id = 'owner' AND "
                                          "(pin_hash IS NULL OR pin_hash = '')"));
        container.read(stepUpApprovalsProvider)->grant(QStringLiteral("owner"));
        approver = QStringLiteral("owner");
    }
    container.read(orderRepositoryProvider)->voidOrder(orderId, approver, QStringLiteral("wrong item"));
    tarlex::test::drainEvents();
}

// The amount is given as a positive number and stored negated: a payment of 500 becomes a ledger
// entry of -500 in IQD. The entry belongs to the shift through its reference type and id together.
void ShiftStore::debtPayment(const QString& shiftId, int64_t amountMinor, const std::optional<QString>& method)
{
    CustomerLedgerEntriesCompanion e
        = CustomerLedgerEntriesCompanion::insert(QStringLiteral("le-%1").arg(++sales), QStringLiteral("s1"),
            QStringLiteral("c1"), QStringLiteral("PAYMENT"), QStringLiteral("IQD"), -amountMinor, now());
    e.methodKey = method;
    e.refType = std::optional<QString>(QStringLiteral("shift"));
    e.refId = std::optional<QString>(shiftId);
    insert(app().db(), app().customerLedgerEntries(), e);
    tarlex::test::drainEvents();
}

// Marks the expense as taken from the drawer and ties it to the shift. Its day is a fixed text,
// whereas both timestamps follow the store's clock.
void ShiftStore::drawerExpense(const QString& shiftId, const QString& currency, int64_t amountMinor)
{
    ExpensesCompanion e = ExpensesCompanion::insert(QStringLiteral("ex-%1").arg(++sales), QStringLiteral("s1"),
        currency, amountMinor, QStringLiteral("2026-12-17"), now(), now());
    e.fromDrawer = true;
    e.shiftId = std::optional<QString>(shiftId);
    insert(app().db(), app().expenses(), e);
    tarlex::test::drainEvents();
}

// Only the shift flag is set in the change, so the store's name and other columns keep their
// values.
void ShiftStore::setShiftsEnabled(bool enabled)
{
    StoresCompanion change;
    change.shiftsEnabled = enabled;
    update(app().db(), app().stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    tarlex::test::drainEvents();
}

// Sets up language, theme, direction and reduced motion before any screen is placed inside. The
// window is sized but not shown; that is up to the test.
ShiftWindow::ShiftWindow(const char* tag, QSize size, bool dark)
{
    const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    ui::applyTheme(
        window, ui::TarlexTheme::forLocale(dark ? ui::TarlexSurface::dark : ui::TarlexSurface::light, locale));
    // The direction follows the exact tag "ar"; every other tag is laid out from left to right.
    window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    ui::setReduceMotion(window, true);
    window.resize(size);
}

} // namespace tarlex::shifts_test
