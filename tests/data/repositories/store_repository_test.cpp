/*
 * Runs the store and currency repositories against a seeded database and checks, for a write, who
 * may make it, what it changes in the tables and whether it leaves a mark in the outbox. Both
 * repositories are built on one shared session and clock, so signing someone in or out, or moving
 * the clock, changes how the next repository call behaves. Refusals are turned into strings by one
 * helper, so tables of cases can compare allowed and refused writes alike. Some rows are inserted
 * directly, past the repositories, to set up states such as another store's data. The currency
 * tests build on the store fixture and add a primary currency and a second store's rows once the
 * store exists and the owner is signed in.
 */
#include "people_fixture.h"

#include "core/errors.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/setup_authority.h"
#include "data/repositories/store_repository.h"
#include "data/sync/kv_keys.h"
#include "support/event_loop.h"

namespace store_repository_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

// Tests start with the owner signed in; one that needs another actor, or nobody, has to change the
// session before it writes.
class StoreRepo : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because seeding, signing in and both repositories use the
        // database, clock and session that the base class holds.
        PeopleRepoTest::SetUp();
        seedStore();
        signIn(kOwner);
        repo = std::make_unique<StoreRepository>(app(), &clock, &session);
        currencies = std::make_unique<CurrencyRepository>(app(), &clock, &session);
    }
    static QString codeOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const RepositoryException& e) {
            return e.code();
        } catch (const TarlexError& e) {
            return e.message();
        }
        return QStringLiteral("<none>");
    }
    // A missing key gives nullopt, which keeps "never written" apart from a stored empty text.
    std::optional<QString> kvValue(const QString& key)
    {
        for (const KvRow& row : selectRows(db(), app().kvEntries(), QStringLiteral("WHERE key = ?"), { key }))
            return row.value;
        return std::nullopt;
    }
    // Keeps the order in which the repository returns the members, since the staff list test
    // compares positions as well as contents.
    std::vector<QString> memberIds(bool activeOnly = true)
    {
        std::vector<QString> ids;
        for (const MemberRow& m : repo->members(activeOnly))
            ids.push_back(m.userId);
        return ids;
    }
    std::unique_ptr<StoreRepository> repo;
    std::unique_ptr<CurrencyRepository> currencies;
};

TEST_F(StoreRepo, SettingsPatchWritesOnlyRealChangesOfTrackedFields)
{
    const QDateTime before = repo->currentStore()->updatedAt;
    // The clock moves on so that a write which stamps the row would show up as a difference from
    // the time read above.
    wall.advance(std::chrono::minutes(1));

    // A patch holding the value already stored is no change: the returned list of changed fields
    // is empty and the row keeps its stamp.
    StoresCompanion same;
    same.name = repo->currentStore()->name;
    EXPECT_TRUE(repo->updateStoreSettings(same, true).isEmpty());
    // Both values here differ from the stored ones, yet neither field is tracked, so the patch
    // returns no names and the time zone stays as seeded.
    StoresCompanion untracked;
    untracked.logoPath = std::optional<QString>(QStringLiteral("logo.png"));
    untracked.timezone = QStringLiteral("Europe/Berlin");
    EXPECT_TRUE(repo->updateStoreSettings(untracked, true).isEmpty());
    EXPECT_EQ(repo->currentStore()->updatedAt, before);
    EXPECT_EQ(repo->currentStore()->timezone, QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(outboxRows(), 0);

    // With false as second argument the change stays local: the row is written and stamped and the
    // field name is returned, but there is no outbox mark and no stored list of field names.
    StoresCompanion local;
    local.phone = std::optional<QString>(QStringLiteral("07701234567"));
    EXPECT_EQ(repo->updateStoreSettings(local, false), QStringList { QStringLiteral("phone") });
    EXPECT_EQ(repo->currentStore()->updatedAt, clock.now());
    EXPECT_EQ(outboxRows(), 0);
    EXPECT_FALSE(kvValue(KvKeys::storeFields(kStore)));
}

TEST_F(StoreRepo, CloudChangesCollectTheirNamesInTheFixedOrder)
{
    const QString key = KvKeys::storeFields(kStore);
    // The tax switch is written before the phone, but the stored list has the phone first, so the
    // order of the names does not depend on the order of the writes.
    StoresCompanion tax;
    tax.taxEnabled = true;
    StoresCompanion phone;
    phone.phone = std::optional<QString>(QStringLiteral("0770"));
    repo->updateStoreSettings(tax, true);
    repo->updateStoreSettings(phone, true);
    EXPECT_EQ(kvValue(key), QStringLiteral("[\"phone\",\"taxEnabled\"]"));
    // Two cloud writes to the same store leave a single mark; the field names pile up under the
    // key instead.
    EXPECT_EQ(marked(QStringLiteral("store")), (std::vector<QString> { kStore }));

    // Each case puts a text under the key and then renames the store, which must merge "name" into
    // whatever can still be read from that text.
    struct Case {
        const char* name;
        QString stored;
        QString expected;
    };
    // In the first case "address" survives and "name" goes in front of it, although it was added
    // later. In the second nothing can be read, so "name" stands alone and the write still
    // succeeds.
    const Case cases[] = {
        { "unknown names are dropped", QStringLiteral("[\"bogus\",\"address\"]"),
            QStringLiteral("[\"name\",\"address\"]") },
        { "text that is not JSON counts as empty", QStringLiteral("{oops"), QStringLiteral("[\"name\"]") },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key already has a row from the writes above, so a plain insert would collide with
        // it.
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, c.stored), InsertMode::insertOrReplace);
        StoresCompanion rename;
        // The name differs in each round ("Laden 1", "Laden 2"), because writing the same name
        // again would count as no change and leave the stored text untouched.
        rename.name = QStringLiteral("Laden %1").arg(++round);
        repo->updateStoreSettings(rename, true);
        EXPECT_EQ(kvValue(key), c.expected);
    }
}

TEST_F(StoreRepo, StoreWritesNeedTheSettingsRight)
{
    StoresCompanion phone;
    phone.phone = std::optional<QString>(QStringLiteral("0770"));
    for (const QString& who : { kManager, kCashier }) {
        SCOPED_TRACE(who.toStdString());
        signIn(who);
        EXPECT_EQ(codeOf([&] { repo->updateStoreSettings(phone, true); }), kForbidden);
        EXPECT_EQ(codeOf([&] { currencies->upsertCurrency(CurrenciesCompanion::insert("USD", "$")); }), kForbidden);
    }
    session.clear();
    // Keeping a change local does not get round the right: without a signed-in member the write is
    // refused with false as well.
    EXPECT_EQ(codeOf([&] { repo->updateStoreSettings(phone, false); }), kForbidden);
    EXPECT_EQ(codeOf([&] {
        repo->upsertStore(StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("X"), QStringLiteral("IQD"), at()));
    }),
        kForbidden);
    // The phone is still empty, so none of the refused patches reached the row before the check
    // stopped it.
    EXPECT_EQ(repo->currentStore()->phone, std::nullopt);
    // The store's setup writes for the system.
    repo->upsertStore(StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Neu"),
                          QStringLiteral("IQD"), at()),
        SetupAuthority::actor());
    // The session is still empty here; it is the actor passed in that lets this write through,
    // where the same call without one was refused above.
    EXPECT_EQ(repo->currentStore()->name, QStringLiteral("Neu"));
    EXPECT_EQ(outboxRows(), 0);
}

TEST_F(StoreRepo, WithoutAStoreSettingsAreRefused)
{
    // Only the store row goes. The owner stays signed in, so the errors below come from the
    // missing store and not from a missing right.
    remove(db(), app().stores());
    StoresCompanion phone;
    phone.phone = std::optional<QString>(QStringLiteral("0770"));
    EXPECT_EQ(codeOf([&] { repo->updateStoreSettings(phone, true); }), QStringLiteral("Kein Laden eingerichtet."));
    EXPECT_EQ(codeOf([&] { currencies->setRate("USD", "IQD", 1'310'000'000, kOwner); }),
        QStringLiteral("Kein Laden eingerichtet."));
    EXPECT_EQ(outboxRows(), 0);
}

TEST_F(StoreRepo, StaffListPutsOwnersFirstThenManagersThenTheRest)
{
    addMember(QStringLiteral("a-cashier"), QStringLiteral("CASHIER"));
    addMember(QStringLiteral("b-waiter"), QStringLiteral("WAITER"));
    addMember(QStringLiteral("gone"), QStringLiteral("CASHIER"), false);
    // Roles below manager form one group: the waiter stands between two cashiers, so cashiers are
    // not sorted ahead of waiters.
    EXPECT_EQ(memberIds(),
        (std::vector<QString> { kOwner, kManager, QStringLiteral("a-cashier"), QStringLiteral("b-waiter"), kCashier }));
    // The five active members and the deactivated one. Looking up a single member, as below, finds
    // the deactivated one too.
    EXPECT_EQ(memberIds(false).size(), 6u);
    ASSERT_TRUE(repo->member(QStringLiteral("gone")));

    std::vector<std::vector<MemberRow>> seen;
    // The returned handle is kept in a variable so that the watch stays alive until the changes
    // have been delivered.
    auto watch = repo->watchMembers([&](const std::vector<MemberRow>& rows) { seen.push_back(rows); });
    addMember(QStringLiteral("c-owner"), QStringLiteral("OWNER"));
    // Reports the table as changed; the events then have to be drained before the callback's
    // latest list can be checked.
    db().markWritten(QStringLiteral("members"));
    drainEvents();
    ASSERT_FALSE(seen.empty());
    // Finding the new owner in front shows that the watch delivered the new row and sorts owners
    // first, as the plain list does.
    EXPECT_EQ(seen.back().at(0).userId, QStringLiteral("c-owner"));
}

TEST_F(StoreRepo, MemberWritesFollowTheStaffRules)
{
    struct Case {
        const char* name;
        QString actor;
        QString userId;
        QString role;
        bool allowed;
    };
    // The cases share one database and what they write stays, so their order counts. The cashier
    // is promoted to manager near the end; moved up, that case would turn "cashier adds a cashier"
    // into a manager's write, which is allowed.
    const Case cases[] = {
        { "owner adds a manager", kOwner, QStringLiteral("new-m"), QStringLiteral("MANAGER"), true },
        { "manager adds a cashier", kManager, QStringLiteral("new-c"), QStringLiteral("CASHIER"), true },
        { "manager adds a manager", kManager, QStringLiteral("new-m2"), QStringLiteral("MANAGER"), false },
        { "cashier adds a cashier", kCashier, QStringLiteral("new-c2"), QStringLiteral("CASHIER"), false },
        { "owner adds an owner", kOwner, QStringLiteral("new-o"), QStringLiteral("OWNER"), false },
        { "manager promotes a cashier", kManager, kCashier, QStringLiteral("MANAGER"), false },
        { "manager promotes themself", kManager, kManager, QStringLiteral("OWNER"), false },
        { "owner promotes a cashier", kOwner, kCashier, QStringLiteral("MANAGER"), true },
        { "manager edits the owner", kManager, kOwner, QStringLiteral("OWNER"), false },
        { "nobody signed in", QString(), QStringLiteral("new-x"), QStringLiteral("CASHIER"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.actor.isEmpty())
            session.clear();
        else
            signIn(c.actor);
        // Empty for an id that does not exist yet. Comparing with it after a refusal therefore
        // covers both a row that must not appear and a row that must not change.
        const std::optional<MemberRow> before = repo->member(c.userId);
        const QString code = codeOf([&] {
            repo->upsertMember(MembersCompanion::insert(c.userId, kStore, QStringLiteral("Name"), c.role, at()));
        });
        EXPECT_EQ(code, c.allowed ? QStringLiteral("<none>") : kForbidden);
        if (c.allowed)
            EXPECT_EQ(repo->member(c.userId)->roleKey, c.role);
        else
            EXPECT_EQ(repo->member(c.userId), before);
    }
    // A member may not switch themself off, and the sync's system writes never touch owners.
    signIn(kManager);
    // A patch with just the id and the switch, so the refusal is about switching off and not about
    // a changed role.
    MembersCompanion off;
    off.userId = kManager;
    off.isActive = false;
    EXPECT_EQ(codeOf([&] { repo->upsertMember(off); }), kForbidden);
    // The setup's actor is no free pass: it may not turn the owner into a cashier.
    EXPECT_EQ(codeOf([&] {
        repo->upsertMember(
            MembersCompanion::insert(kOwner, kStore, QStringLiteral("X"), QStringLiteral("CASHIER"), at()),
            SetupAuthority::actor());
    }),
        kForbidden);
    // The signed-in manager could not add another manager, but the passed actor can. The row is
    // stamped with the clock's current time.
    repo->upsertMember(MembersCompanion::insert(
                           QStringLiteral("pulled"), kStore, QStringLiteral("P"), QStringLiteral("MANAGER"), at()),
        SetupAuthority::actor());
    EXPECT_EQ(repo->member(QStringLiteral("pulled"))->updatedAt, clock.now());
    // None of the member writes above, allowed or refused, leaves a mark in the outbox.
    EXPECT_EQ(outboxRows(), 0);
}

TEST_F(StoreRepo, OnlyTheSetupMakesAnOwnerAndOnlyOne)
{
    // The store already has an owner, so a different id is refused, even with the owner signed in.
    EXPECT_EQ(codeOf([&] {
        repo->upsertOwnerAtSetup(
            MembersCompanion::insert(QStringLiteral("o2"), kStore, QStringLiteral("O"), QStringLiteral("OWNER"), at()));
    }),
        kForbidden);
    EXPECT_FALSE(repo->member(QStringLiteral("o2")));
    // A role other than owner is a wrong argument, not a missing right, and so raises a different
    // error from the refusal above.
    EXPECT_THROW(repo->upsertOwnerAtSetup(MembersCompanion::insert(
                     QStringLiteral("o3"), kStore, QStringLiteral("O"), QStringLiteral("MANAGER"), at())),
        ArgumentError);
    // The same owner again, as a repeated setup writes it.
    repo->upsertOwnerAtSetup(
        MembersCompanion::insert(kOwner, kStore, QStringLiteral("Rawa"), QStringLiteral("OWNER"), at()));
    // The id matches the existing owner, so the call updates that row instead of being refused as
    // a second owner.
    EXPECT_EQ(repo->member(kOwner)->name, QStringLiteral("Rawa"));
}

TEST_F(StoreRepo, PinWritesFollowTheStaffRulesAndMarkThePin)
{
    addMember(QStringLiteral("gone"), QStringLiteral("CASHIER"), false);
    const QString hash = QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA");
    struct Case {
        const char* name;
        QString actor;
        QString target;
        bool allowed;
    };
    // Members may set their own PIN whatever their role. For others the rank decides, and a
    // deactivated target is refused even to the owner.
    const Case cases[] = {
        { "cashier sets their own PIN", kCashier, kCashier, true },
        { "cashier sets a manager's PIN", kCashier, kManager, false },
        { "manager sets a cashier's PIN", kManager, kCashier, true },
        { "manager sets the owner's PIN", kManager, kOwner, false },
        { "owner sets a manager's PIN", kOwner, kManager, true },
        { "nobody may set a deactivated member's PIN", kOwner, QStringLiteral("gone"), false },
        { "nobody signed in", QString(), kCashier, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.actor.isEmpty())
            session.clear();
        else
            signIn(c.actor);
        // Earlier cases leave marks behind, so a refusal is checked against the count just before
        // it and not against zero.
        const int64_t marks = outboxRows();
        EXPECT_EQ(codeOf([&] { repo->setMemberPin(c.target, hash); }), c.allowed ? "<none>" : kForbidden);
        // Doing without a PIN follows the same rule as setting one, so each case expects the same
        // answer from both calls.
        EXPECT_EQ(codeOf([&] { repo->setMemberWithoutPin(c.target); }), c.allowed ? "<none>" : kForbidden);
        if (c.allowed) {
            // Looked up in the list rather than compared with it, because targets of earlier cases
            // are marked there too.
            const std::vector<QString> pins = marked(QStringLiteral("memberPins"));
            EXPECT_NE(std::find(pins.begin(), pins.end(), c.target), pins.end());
        } else {
            EXPECT_EQ(outboxRows(), marks);
        }
    }
    // With the owner back, rights are not in the way, so an unknown id is reported as unknown and
    // not as forbidden.
    signIn(kOwner);
    EXPECT_EQ(codeOf([&] { repo->setMemberPin(QStringLiteral("nobody"), hash); }),
        QStringLiteral("Unbekannter Mitarbeiter nobody"));
}

TEST_F(StoreRepo, PinAndWithoutPinReplaceEachOther)
{
    const QString hash = QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA");
    // Starts without a PIN so that setting the hash has a flag to clear; the second switch then
    // has a hash to clear. A member never holds both at once.
    repo->setMemberWithoutPin(kCashier);
    repo->setMemberPin(kCashier, hash);
    MemberRow row = *repo->member(kCashier);
    EXPECT_EQ(row.pinHash, hash);
    EXPECT_FALSE(row.withoutPin);
    repo->setMemberWithoutPin(kCashier);
    // The row read earlier is a copy and does not follow the write, so it is read again.
    row = *repo->member(kCashier);
    EXPECT_EQ(row.pinHash, std::nullopt);
    EXPECT_TRUE(row.withoutPin);
    EXPECT_EQ(row.updatedAt, clock.now());
    // Three writes for the same member leave one mark.
    EXPECT_EQ(marked(QStringLiteral("memberPins")), (std::vector<QString> { kCashier }));
}

TEST_F(StoreRepo, TheOwnerBeingSetUpSkipsThePinWithAnEpochStamp)
{
    // Nobody is signed in during setup; the session just names the owner being set up. That is
    // enough to skip this owner's own PIN, but not the manager's.
    session.clear();
    session.setOnboardingOwner(kOwner);
    EXPECT_EQ(codeOf([&] { repo->skipPinAtSetup(kManager); }), kForbidden);
    repo->skipPinAtSetup(kOwner);
    const MemberRow row = *repo->member(kOwner);
    // A stamp of zero makes the row older than one written with a present-day clock, while the
    // outbox mark below carries the current time.
    EXPECT_EQ(row.updatedAt.toMSecsSinceEpoch(), 0);
    EXPECT_TRUE(row.withoutPin);
    const OutboxRow mark = selectRows(db(), app().outbox(), QStringLiteral("WHERE kind = 'memberPins'")).at(0);
    EXPECT_EQ(mark.entityId, kOwner);
    EXPECT_EQ(mark.createdAt, clock.now());
}

// Gives the store one active primary currency at position 1. Currencies that tests switch on are
// numbered from 2.
class StoreCurrencies : public StoreRepo {
protected:
    void SetUp() override
    {
        StoreRepo::SetUp();
        currencies->upsertCurrency(CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        currencies->setStoreCurrencies(kStore, { primaryLink() });
        // A second store's rows in the same file, which the current store never sees.
        StoreCurrencyRow foreign = primaryLink();
        // The copy keeps the position and the active flag of the primary link, so the store id is
        // what must keep it out of the current store's lists. It is inserted directly, past the
        // repository.
        foreign.storeId = QStringLiteral("s2");
        foreign.currencyCode = QStringLiteral("TRY");
        foreign.isPrimary = false;
        insertRow(db(), app().storeCurrencies(), foreign);
    }
    StoreCurrencyRow primaryLink()
    {
        StoreCurrencyRow row;
        row.storeId = kStore;
        row.currencyCode = QStringLiteral("IQD");
        row.isPrimary = true;
        row.displayOrder = 1;
        row.isActive = true;
        return row;
    }
    // Returns code and position of the store's currencies as the watch reports them. The result is
    // read right after subscribing, without draining events, so it relies on the watch delivering
    // its first value during the call.
    std::vector<std::pair<QString, int64_t>> listed(bool includeInactive)
    {
        std::vector<std::pair<QString, int64_t>> out;
        // Declared before the watch, so the watch is destroyed first and its callback cannot write
        // to a vector that is gone.
        std::vector<StoreCurrencyInfo> infos;
        auto watch = currencies->watchStoreCurrencies(
            [&](const std::vector<StoreCurrencyInfo>& value) { infos = value; }, includeInactive);
        for (const StoreCurrencyInfo& info : infos)
            out.emplace_back(info.storeCurrency.currencyCode, info.storeCurrency.displayOrder);
        return out;
    }
    // Inserts a product with one price. The flag switches the product off, not the price, which
    // lets tests leave a price on an inactive product.
    void pricedProduct(const QString& id, const QString& currency, int64_t sell, bool active = true)
    {
        ProductsCompanion product = ProductsCompanion::insert(id, kStore, at(), at());
        product.isActive = active;
        insert(db(), app().products(), product);
        ProductPricesCompanion price = ProductPricesCompanion::insert(id, currency, at());
        price.sellMinor = sell;
        insert(db(), app().productPrices(), price);
    }
};

TEST_F(StoreCurrencies, SwitchingOnAddsAfterTheLastAndOffAndOnReusesTheRow)
{
    // The call returns whether something changed. Here it also creates the currency from the row
    // passed along, which the next line looks up.
    EXPECT_TRUE(currencies->setStoreCurrencyActive(
        QStringLiteral("USD"), true, CurrenciesCompanion::insert(QStringLiteral("USD"), QStringLiteral("$")), true));
    EXPECT_TRUE(currencies->currency(QStringLiteral("USD")));
    // The new position is the highest so far plus one: 2 is taken, so this one gets 3.
    EXPECT_TRUE(currencies->setStoreCurrencyActive(QStringLiteral("EUR"), true, std::nullopt, true));
    EXPECT_EQ(listed(false), (std::vector<std::pair<QString, int64_t>> { { "IQD", 1 }, { "USD", 2 }, { "EUR", 3 } }));
    // Already on, so nothing changes and the answer is false.
    EXPECT_FALSE(currencies->setStoreCurrencyActive(QStringLiteral("USD"), true, std::nullopt, true));
    EXPECT_TRUE(currencies->setStoreCurrencyActive(QStringLiteral("USD"), false, std::nullopt, false));
    // Switching off leaves a gap: EUR keeps 3 and does not move up to 2, so the old place is free
    // when USD returns.
    EXPECT_EQ(listed(false), (std::vector<std::pair<QString, int64_t>> { { "IQD", 1 }, { "EUR", 3 } }));
    EXPECT_EQ(listed(true), (std::vector<std::pair<QString, int64_t>> { { "IQD", 1 }, { "USD", 2 }, { "EUR", 3 } }));
    EXPECT_TRUE(currencies->setStoreCurrencyActive(QStringLiteral("USD"), true, std::nullopt, true));
    // Three links for the primary currency, USD and EUR. A fourth would mean that switching on
    // again had added a row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM store_currencies WHERE store_id = 's1'")), 3);
    // Cloud switches only; the local switch-off of USD was not marked on its own.
    EXPECT_EQ(marked(QStringLiteral("storeCurrencies")), (std::vector<QString> { "USD", "EUR" }));
    EXPECT_EQ(codeOf([&] { currencies->setStoreCurrencyActive(QStringLiteral("IQD"), false, std::nullopt, true); }),
        QStringLiteral("Die Hauptwährung ist immer an."));
    // The other store's currency is not the current store's to switch.
    EXPECT_TRUE(currencies->setStoreCurrencyActive(QStringLiteral("TRY"), true, std::nullopt, false));
    // One row for each store: switching on added a link for the current store instead of taking
    // over the other store's.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM store_currencies WHERE currency_code = 'TRY'")), 2);
}

TEST_F(StoreCurrencies, ACurrencyInUseStaysOn)
{
    currencies->setStoreCurrencyActive(QStringLiteral("USD"), true, std::nullopt, false);
    // Of the two products only the active one counts as use, so the expected number is 1.
    pricedProduct(QStringLiteral("p1"), QStringLiteral("USD"), 500);
    pricedProduct(QStringLiteral("p2"), QStringLiteral("USD"), 500, false);
    CustomersCompanion noLimit
        = CustomersCompanion::insert(QStringLiteral("c1"), kStore, QStringLiteral("C"), at(), at());
    noLimit.creditLimitCurrency = std::optional<QString>(QStringLiteral("USD"));
    // A limit currency with an amount of zero is not in use.
    noLimit.creditLimitMinor = int64_t(0);
    insert(db(), app().customers(), noLimit);
    // The two entries add up to 300 - 300 = 0, so the customer has no open balance although the
    // ledger holds USD entries.
    for (int64_t amount : { 300, -300 })
        insert(db(), app().customerLedgerEntries(),
            CustomerLedgerEntriesCompanion::insert(QStringLiteral("e%1").arg(amount), kStore, QStringLiteral("c1"),
                QStringLiteral("SALE"), QStringLiteral("USD"), amount, at()));
    EXPECT_EQ(currencies->currencyUsage(QStringLiteral("USD")), (CurrencyUsage { 1, 0, 0 }));
    // Caught by hand instead of through the string helper, because the exception also carries the
    // usage that blocked the switch.
    try {
        currencies->setStoreCurrencyActive(QStringLiteral("USD"), false, std::nullopt, true);
        FAIL() << "switched off";
    } catch (const CurrencyInUseException& e) {
        EXPECT_EQ(e.usage(), (CurrencyUsage { 1, 0, 0 }));
        EXPECT_EQ(e.message(),
            QStringLiteral(
                "CurrencyInUseException(USD, CurrencyUsage(products: 1, creditLimits: 0, openBalances: 0))"));
    }
    // The primary currency and USD are both still on, and the refused cloud switch left no mark.
    EXPECT_EQ(listed(false).size(), 2u);
    EXPECT_EQ(outboxRows(), 0);
}

TEST_F(StoreCurrencies, PricedCurrenciesAreLiveSecondaryOnes)
{
    currencies->setStoreCurrencyActive(QStringLiteral("USD"), true, std::nullopt, false);
    currencies->setStoreCurrencyActive(QStringLiteral("EUR"), true, std::nullopt, false);
    pricedProduct(QStringLiteral("p1"), QStringLiteral("USD"), 500);
    pricedProduct(QStringLiteral("p2"), QStringLiteral("USD"), 700);
    pricedProduct(QStringLiteral("p3"), QStringLiteral("EUR"), 0);
    pricedProduct(QStringLiteral("p4"), QStringLiteral("IQD"), 1000);
    pricedProduct(QStringLiteral("p5"), QStringLiteral("TRY"), 1000);
    // Priced only on a product that is switched off, and priced again after a currency
    // switched on before it: the store's order of currencies holds.
    currencies->setStoreCurrencyActive(QStringLiteral("GBP"), true, std::nullopt, false);
    pricedProduct(QStringLiteral("p6"), QStringLiteral("GBP"), 900, false);
    currencies->setStoreCurrencyActive(QStringLiteral("AED"), true, std::nullopt, false);
    pricedProduct(QStringLiteral("p7"), QStringLiteral("AED"), 900);
    pricedProduct(QStringLiteral("p8"), QStringLiteral("USD"), 900);
    // EUR drops out for its zero price, IQD as the primary passed in, TRY because it is not linked
    // to this store, and GBP because its product is inactive. USD has three prices but is listed
    // once, and stays ahead of AED although it was priced again last.
    EXPECT_EQ(currencies->pricedCurrencies(QStringLiteral("IQD")), (std::vector<QString> { "USD", "AED" }));
}

TEST_F(StoreCurrencies, RatesKeepAHistoryPerStore)
{
    // A rate of zero is rejected as an argument error, even for the owner.
    EXPECT_THROW(currencies->setRate("USD", "IQD", 0, kOwner), ArgumentError);
    // An open rate of another store for the same pair stays open.
    insert(db(), app().exchangeRates(),
        ExchangeRatesCompanion::insert(QStringLiteral("r-s2"), QStringLiteral("s2"), QStringLiteral("USD"),
            QStringLiteral("IQD"), 1'200'000'000, at(-1000)));
    const ExchangeRateRow first = currencies->setRate("USD", "IQD", 1'310'000'000, kOwner);
    // Puts five seconds between the two rates, so that the second begins later than the first.
    wall.advance(std::chrono::seconds(5));
    // The rate is recorded for the member signed in; naming another is refused.
    EXPECT_EQ(codeOf([&] { currencies->setRate("USD", "IQD", 1'320'000'000, kCashier); }), kForbidden);
    signIn(kCashier);
    const ExchangeRateRow second = currencies->setRate("USD", "IQD", 1'320'000'000, kCashier);
    EXPECT_EQ(second.setByUserId, kCashier);
    EXPECT_EQ(currencies->currentRate("USD", "IQD")->id, second.id);
    // Two open rates remain, the other store's and the second one set here. Setting a rate closes
    // the previous one for the same pair within its own store.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM exchange_rates WHERE effective_to IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM exchange_rates WHERE id = ? AND effective_to IS NOT NULL"),
                  { first.id }),
        1);
    // Both rates are marked under their own ids; closing the first does not replace its mark.
    EXPECT_EQ(marked(QStringLiteral("exchangeRates")), (std::vector<QString> { first.id, second.id }));
    // Nobody and a deactivated member record no rate.
    addMember(QStringLiteral("gone"), QStringLiteral("OWNER"), false);
    EXPECT_EQ(codeOf([&] { currencies->setRate("USD", "IQD", 1, QStringLiteral("gone")); }), kForbidden);
    session.clear();
    EXPECT_EQ(codeOf([&] { currencies->setRate("USD", "IQD", 1, std::nullopt); }), kForbidden);

    // A rate that begins later than this clock is seen by the watch only.
    insert(db(), app().exchangeRates(),
        ExchangeRatesCompanion::insert(QStringLiteral("r-later"), kStore, QStringLiteral("USD"), QStringLiteral("IQD"),
            1'400'000'000, clock.now().addSecs(60)));
    std::optional<ExchangeRateRow> watched;
    auto watch
        = currencies->watchCurrentRate("USD", "IQD", [&](const std::optional<ExchangeRateRow>& row) { watched = row; });
    // The watch takes the rate that begins 60 seconds from now, while the direct query below goes
    // by the clock and still returns the second rate. Both answers are intended, so a change to
    // one must not be carried over to the other.
    EXPECT_EQ(watched->id, QStringLiteral("r-later"));
    EXPECT_EQ(currencies->currentRate("USD", "IQD")->id, second.id);
}

} // namespace

} // namespace store_repository_test
