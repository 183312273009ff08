/*
 * Runs the customer repository against a seeded store and checks what it saves, sums, finds and
 * refuses. A shared fixture signs in the owner and lays down three statuses; the tests then create
 * customers and ledger entries through its short helpers. Refused writes are judged by the error
 * they raise and by row counts taken before and after. Rights are tested by changing the session
 * between calls, since the repository looks there for the acting member. Time comes from the
 * fixture's clock, which tests move by hand, so stored times can be compared exactly.
 */
#include "people_fixture.h"

#include "core/errors.h"
#include "core/search_text.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/setup_authority.h"
#include "support/event_loop.h"

namespace customer_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class Customers : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the store, the sign-in, the database and the clock
        // used below belong to it. The statuses carry the store's id, so they follow the seeding.
        PeopleRepoTest::SetUp();
        seedStore();
        signIn(kOwner);
        // The repository gets pointers to the clock and the session, so a later sign-in or clock
        // step in a test takes effect without building it again.
        repo = std::make_unique<CustomerRepository>(app(), &clock, &session);
        auto usual
            = CustomerStatusesCompanion::insert(QStringLiteral("st-new"), kStore, QStringLiteral("Neu"), at(), at());
        // This flag decides which status a customer gets when the draft names none.
        usual.isDefault = true;
        insert(db(), app().customerStatuses(), usual);
        auto gone
            = CustomerStatusesCompanion::insert(QStringLiteral("st-old"), kStore, QStringLiteral("Alt"), at(), at());
        // Being archived is what makes this status unusable: the repository answers it with the
        // same error as an id it does not know.
        gone.archivedAt = std::optional<QDateTime>(at());
        insert(db(), app().customerStatuses(), gone);
        // Neither default nor archived, so a customer that still has it after a save cannot have
        // been given the default again.
        insert(db(), app().customerStatuses(),
            CustomerStatusesCompanion::insert(QStringLiteral("st-vip"), kStore, QStringLiteral("VIP"), at(), at()));
    }
    // Returns the new customer's id. The draft leaves the status unset, so these customers get
    // "st-new".
    QString customer(const char* name, std::optional<QString> phone = std::nullopt)
    {
        CustomerDraft draft;
        draft.name = QString::fromUtf8(name);
        draft.phone = std::move(phone);
        return repo->saveCustomer(draft);
    }
    // The amount is signed: above zero the customer owes more, below zero less. Without actingFor
    // the rights of the signed-in member decide; with it, those of the actor passed in.
    QString book(const QString& customerId, int64_t amount, const char* currency = "IQD", const char* type = "OPENING",
        const std::optional<Actor>& actingFor = std::nullopt)
    {
        LedgerEntryDraft entry;
        entry.amountMinor = amount;
        entry.currencyCode = QString::fromLatin1(currency);
        entry.customerId = customerId;
        entry.typeKey = QString::fromLatin1(type);
        entry.userId = session.userId();
        return repo->addLedgerEntry(entry, actingFor);
    }
    // Marks the row as deleted by plain SQL, past the repository. The row and its ledger entries
    // stay in the tables, and 1 merely has to be something other than null.
    void remove(const QString& customerId)
    {
        db().execute(QStringLiteral("UPDATE customers SET deleted_at = 1 WHERE id = ?"), { customerId });
    }
    // Turns a refusal into "name:message", for example "name:leer", so one string checks both the
    // argument and the reason. Only ArgumentError is caught; another exception leaves the helper
    // and fails the test.
    static QString argumentOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const ArgumentError& e) {
            return e.name() + QLatin1Char(':') + e.message();
        }
        return QStringLiteral("<none>");
    }
    std::unique_ptr<CustomerRepository> repo;
};

TEST_F(Customers, SavingTidiesTheDraftAndKeepsOrGivesTheStatus)
{
    CustomerDraft draft;
    draft.name = QStringLiteral("  Rawa Aziz ");
    draft.phone = QStringLiteral(" 07701234567 ");
    // Text made only of spaces ends up as null in the row, not as an empty string.
    draft.address = QStringLiteral("   ");
    draft.note = QStringLiteral(" Stammgast ");
    // A limit of 0 counts as no limit, even with a currency beside it. The same draft saved below
    // with 50000 does keep its "IQD".
    draft.creditLimitMinor = 0;
    draft.creditLimitCurrency = QStringLiteral("IQD");
    const QString id = repo->saveCustomer(draft);
    CustomerRow row = *repo->customerById(id);
    EXPECT_EQ(row.name, QStringLiteral("Rawa Aziz"));
    EXPECT_EQ(row.phone, QStringLiteral("07701234567"));
    EXPECT_FALSE(row.address);
    EXPECT_EQ(row.note, QStringLiteral("Stammgast"));
    EXPECT_FALSE(row.creditLimitCurrency); // no limit, so no currency of the limit
    EXPECT_EQ(row.statusId, QStringLiteral("st-new")); // the default of a new customer
    EXPECT_EQ(row.storeId, kStore);
    // The search text is built from the tidied name and phone, not from the draft with its outer
    // spaces.
    EXPECT_EQ(row.searchText, buildCustomerSearch(QStringLiteral("Rawa Aziz"), QStringLiteral("07701234567")));
    EXPECT_EQ(marked(QStringLiteral("customers")), std::vector<QString> { id });

    // Saved again without a status: the status stays, and so do creation and sync data.
    repo->setCustomerStatus(id, QStringLiteral("st-vip"));
    // The number is planted by hand so that the next save has something to lose: a save that wrote
    // a whole fresh row would wipe the 7.
    db().execute(QStringLiteral("UPDATE customers SET sync_seq = 7 WHERE id = ?"), { id });
    wall.advance(std::chrono::minutes(5));
    // The id turns the same draft from an insert into an update of that customer.
    draft.id = id;
    draft.name = QStringLiteral("Rawa");
    draft.creditLimitMinor = 50000;
    repo->saveCustomer(draft);
    row = *repo->customerById(id);
    EXPECT_EQ(row.name, QStringLiteral("Rawa"));
    EXPECT_EQ(row.statusId, QStringLiteral("st-vip"));
    EXPECT_EQ(row.creditLimitCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(row.createdAt, at());
    // The clock went on by five minutes, 5 * 60 * 1000 = 300000 milliseconds, and only the time of
    // change follows it.
    EXPECT_EQ(row.updatedAt, at(300000));
    EXPECT_EQ(row.syncSeq, 7);

    // The draft's status has two layers of optional. Left unset it means "keep, or use the
    // default"; set to an empty inner value, as here, it means "take the status away".
    draft.statusId = std::optional<QString>();
    repo->saveCustomer(draft);
    EXPECT_FALSE(repo->customerById(id)->statusId);

    struct Case {
        const char* name;
        std::function<void()> write;
        QString error;
    };
    // Each write is refused for one reason. The lambdas capture by reference and run only in the
    // loop below, after the counts have been taken.
    const std::vector<Case> cases {
        { "a name of spaces", [&] { customer("   "); }, QStringLiteral("name:leer") },
        { "an archived status",
            [&] {
                CustomerDraft d;
                d.name = QStringLiteral("Dilan");
                d.statusId = std::optional<QString>(QStringLiteral("st-old"));
                repo->saveCustomer(d);
            },
            QStringLiteral("statusId:unbekannt") },
        { "an archived status set later", [&] { repo->setCustomerStatus(id, QStringLiteral("st-old")); },
            QStringLiteral("statusId:unbekannt") },
        { "the status of an unknown customer", [&] { repo->setCustomerStatus(QStringLiteral("x"), std::nullopt); },
            QStringLiteral("customerId:unbekannt") },
    };
    // Taken after the valid saves and before the refused ones, so an added customer or outbox row
    // shows up as a difference.
    const int64_t customers = count(QStringLiteral("SELECT COUNT(*) FROM customers"));
    const int64_t marks = outboxRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argumentOf(c.write), c.error);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), customers);
    EXPECT_EQ(outboxRows(), marks);
    // A deleted customer is answered like an unknown one when its status is changed, although
    // reading it by id still works.
    remove(id);
    EXPECT_EQ(argumentOf([&] { repo->setCustomerStatus(id, std::nullopt); }), QStringLiteral("customerId:unbekannt"));

    // Without a store nothing is saved.
    db().execute(QStringLiteral("DELETE FROM stores"));
    // The draft itself is fine here, so the error is a StateError and not one about an argument.
    // This step has to stay last, as saving needs the store's row that was just removed.
    EXPECT_THROW(customer("Aso"), StateError);
}

// Amounts in different currencies are neither added nor converted. The list is sorted by name,
// which puts Aso, Bina, Chro and Dara at 0 to 3 in the table below.
TEST_F(Customers, BalancesAreSummedPerCurrencyOnEveryRead)
{
    const QString twoCurrencies = customer("Aso");
    const QString settled = customer("Bina");
    const QString inCredit = customer("Chro");
    const QString none = customer("Dara");
    const QString deleted = customer("Evin");
    book(twoCurrencies, 25000);
    book(twoCurrencies, 1500, "USD", "MANUAL_CHARGE");
    book(settled, 10000);
    // 10000 - 10000 leaves 0, and the currency stays in the balances with that 0. Only a customer
    // without entries has an empty map.
    book(settled, -10000, "IQD", "PAYMENT");
    book(inCredit, -3000, "IQD", "ADJUSTMENT");
    book(deleted, 9000);
    remove(deleted);

    std::vector<std::vector<QString>> debtors;
    // The last argument limits the list to customers with debt. The first list arrives before
    // events are drained, which the first check of debtors.back() relies on; later ones are
    // appended, so back() is the newest.
    auto watch = repo->watchCustomers(
        [&](const std::vector<CustomerWithBalance>& list) {
            std::vector<QString> names;
            for (const auto& c : list)
                names.push_back(c.customer.name);
            debtors.push_back(names);
        },
        true);

    const auto all = repo->customers();
    ASSERT_EQ(all.size(), 4u); // the deleted customer is left out
    // The case holds a reference into the list, not a copy, so the list must outlive the cases and
    // stay unchanged.
    struct Case {
        const char* name;
        const CustomerWithBalance& c;
        Balances balances;
        bool debt;
    };
    // Debt means a balance above zero in some currency: 25000 IQD is debt, while 0 and a credit of
    // -3000 are not.
    const std::vector<Case> cases {
        { "two currencies", all[0], { { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 1500 } }, true },
        { "paid back to zero", all[1], { { QStringLiteral("IQD"), 0 } }, false },
        { "a credit", all[2], { { QStringLiteral("IQD"), -3000 } }, false },
        { "no entries", all[3], {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c.balances, c.balances);
        EXPECT_EQ(c.c.hasDebt(), c.debt);
    }
    // A currency the customer has no entries in reads as 0 and raises no error.
    EXPECT_EQ(all[0].balanceIn(QStringLiteral("EUR")), 0);
    EXPECT_EQ(debtors.back(), std::vector<QString> { QStringLiteral("Aso") });

    // A deleted customer is still found by id.
    EXPECT_EQ(repo->balanceOf(deleted), (Balances { { QStringLiteral("IQD"), 9000 } }));
    EXPECT_TRUE(repo->customerById(deleted));
    // An unknown id gives an empty map too, so an empty result does not prove that the customer
    // exists.
    EXPECT_TRUE(repo->balanceOf(QStringLiteral("nobody")).empty());
    std::optional<CustomerWithBalance> one;
    // The callback has run once by the time the call returns, so the value can be checked straight
    // away.
    auto watchOne = repo->watchCustomer(deleted, [&](const std::optional<CustomerWithBalance>& c) { one = c; });
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->hasDebt());

    // The list follows new entries.
    book(settled, 700);
    // Changes reach the watchers through the event loop. Without draining it, back() would still
    // be the list with Aso alone. Bina joins because 0 + 700 is above zero.
    test::drainEvents();
    EXPECT_EQ(debtors.back(), (std::vector<QString> { QStringLiteral("Aso"), QStringLiteral("Bina") }));
    // The new entry belongs to Bina, so Evin's watched balance stays as it was.
    EXPECT_EQ(one->balanceIn(QStringLiteral("IQD")), 9000);

    // Many customers at once are read in slices; those without entries are absent.
    std::vector<QString> ids(1001, QStringLiteral("filler"));
    // Real ids sit at the first, middle and last place among 998 equal fillers that match no
    // customer. A slice that dropped an end or handled repeated ids badly would change the result.
    ids[0] = twoCurrencies;
    ids[1000] = deleted;
    ids[500] = none;
    const auto many = repo->balancesFor(ids);
    // Two of the 1001 ids have entries. Dara exists but has none, so she is missing from the map
    // instead of having an empty balance.
    EXPECT_EQ(many.size(), 2u);
    EXPECT_EQ(many.at(deleted).at(QStringLiteral("IQD")), 9000);
    EXPECT_EQ(many.at(twoCurrencies).size(), 2u);
}

// All words of the query must occur, each as a part of the name or the phone, whatever their case.
// Results come sorted by name, so "100% Kunde" leads although it was created last.
TEST_F(Customers, SearchMatchesEveryWordInAnyOrder)
{
    customer("Rawa Aziz", QStringLiteral("07701234567"));
    customer("Aziz Karim");
    customer("100% Kunde");
    struct Case {
        const char* name;
        std::optional<QString> query;
        std::vector<QString> names;
    };
    // No query and a query of spaces both leave the list unfiltered. The wildcard cases would find
    // something if the text went into LIKE unescaped: "1%k" would fit "100% Kunde" and "z_z" would
    // fit the "ziz" in "Aziz".
    const std::vector<Case> cases {
        { "no query", std::nullopt,
            { QStringLiteral("100% Kunde"), QStringLiteral("Aziz Karim"), QStringLiteral("Rawa Aziz") } },
        { "only spaces", QStringLiteral("   "),
            { QStringLiteral("100% Kunde"), QStringLiteral("Aziz Karim"), QStringLiteral("Rawa Aziz") } },
        { "two words reversed", QStringLiteral("aziz rawa"), { QStringLiteral("Rawa Aziz") } },
        { "a phone fragment", QStringLiteral("1234"), { QStringLiteral("Rawa Aziz") } },
        { "a percent sign is literal", QStringLiteral("0%"), { QStringLiteral("100% Kunde") } },
        { "a percent sign is no wildcard", QStringLiteral("1%k"), {} },
        { "an underscore is no wildcard", QStringLiteral("z_z"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> names;
        // The first argument is false, so customers without debt are listed too; none of these has
        // an entry.
        for (const auto& found : repo->customers(false, c.query))
            names.push_back(found.customer.name);
        EXPECT_EQ(names, c.names);
    }
}

// The owner is signed in throughout, so rights do not get in the way and each refusal comes from
// the entry's own data.
TEST_F(Customers, LedgerEntriesNeedALiveCustomerAndAKnownCurrency)
{
    const QString rawa = customer("Rawa");
    const QString gone = customer("Aso");
    remove(gone);
    // Put straight into the currencies table, which is enough for the repository to accept "GBP"
    // further down.
    insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("GBP"), QStringLiteral("£")));

    LedgerEntryDraft entry;
    // A payment lowers what the customer owes, so it is stored with a minus sign and returned
    // unchanged.
    entry.amountMinor = -2500;
    entry.currencyCode = QStringLiteral("IQD");
    entry.customerId = rawa;
    entry.typeKey = QStringLiteral("PAYMENT");
    entry.userId = kOwner;
    entry.methodKey = QStringLiteral("card");
    entry.note = QStringLiteral("   ");
    entry.refType = QStringLiteral("shift");
    entry.refId = QStringLiteral("shift-1");
    entry.rateMicros = 1000000;
    const QString id = repo->addLedgerEntry(entry);
    const LedgerEntryRow row = repo->ledgerEntries(rawa).at(0);
    EXPECT_EQ(row.id, id);
    EXPECT_EQ(row.amountMinor, -2500);
    EXPECT_FALSE(row.note); // a note of spaces is none
    EXPECT_EQ(row.methodKey, QStringLiteral("card"));
    EXPECT_EQ(row.refId, QStringLiteral("shift-1"));
    EXPECT_EQ(row.rateMicros, 1000000);
    EXPECT_EQ(row.storeId, kStore);
    EXPECT_EQ(row.createdAt, at());
    EXPECT_EQ(marked(QStringLiteral("customerLedgerEntries")), std::vector<QString> { id });
    // Entries are listed oldest first. Without this second both would carry the same time, and
    // nothing here would settle that the pounds come last.
    wall.advance(std::chrono::seconds(1));
    const QString pounds = book(rawa, 100, "GBP"); // a currency of the store's table
    EXPECT_EQ(repo->ledgerEntries(rawa).back().id, pounds);

    struct Case {
        const char* name;
        QString customerId;
        const char* currency;
        int64_t amount;
        QString error;
    };
    // Zero is refused while minus amounts are allowed, as the payment above shows. Currency codes
    // are compared exactly, so "iqd" is as unknown as "XXX".
    const std::vector<Case> cases {
        { "amount 0", rawa, "IQD", 0, QStringLiteral("amountMinor:darf nicht 0 sein") },
        { "a deleted customer", gone, "IQD", 100, QStringLiteral("customerId:unbekannt") },
        { "an unknown customer", QStringLiteral("nobody"), "IQD", 100, QStringLiteral("customerId:unbekannt") },
        { "an unknown currency", rawa, "XXX", 100, QStringLiteral("currencyCode:unbekannt") },
        { "a currency in the wrong case", rawa, "iqd", 100, QStringLiteral("currencyCode:unbekannt") },
    };
    // Both counts must hold over the whole table: a refused entry leaves neither a ledger row nor
    // an outbox mark behind.
    const int64_t entries = count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries"));
    const int64_t marks = outboxRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argumentOf([&] { book(c.customerId, c.amount, c.currency); }), c.error);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries")), entries);
    EXPECT_EQ(outboxRows(), marks);
}

// Giving takes a positive amount and stores it unchanged as new debt. The arguments after the kind
// are note, rate, shift and member.
TEST_F(Customers, GivingBooksAChargeOrACashOutOfTheDrawer)
{
    const QString rawa = customer("Rawa");
    const QString cashOut = repo->giveToCustomer(5000, QStringLiteral("IQD"), rawa, QStringLiteral("CASH_OUT"),
        QStringLiteral("Wechselgeld"), std::nullopt, QStringLiteral("shift-1"), kOwner);
    const QString charge = repo->giveToCustomer(700, QStringLiteral("USD"), rawa, QStringLiteral("MANUAL_CHARGE"),
        std::nullopt, 1310000000, std::nullopt, kOwner);
    const auto entries = repo->ledgerEntries(rawa);
    ASSERT_EQ(entries.size(), 2u);
    // Both entries were booked at the same clock time, so they are told apart by id and not by
    // their place in the list.
    const LedgerEntryRow& out = entries[0].id == cashOut ? entries[0] : entries[1];
    const LedgerEntryRow& booked = entries[0].id == charge ? entries[0] : entries[1];
    EXPECT_EQ(out.amountMinor, 5000);
    EXPECT_EQ(out.typeKey, QStringLiteral("CASH_OUT"));
    // The caller names no method: cash out implies "cash", and the shift passed in becomes the
    // entry's reference.
    EXPECT_EQ(out.methodKey, QStringLiteral("cash"));
    EXPECT_EQ(out.refType, QStringLiteral("shift"));
    EXPECT_EQ(out.refId, QStringLiteral("shift-1"));
    EXPECT_EQ(booked.amountMinor, 700);
    // A charge by hand moves no money through the drawer, so method and reference all stay empty.
    EXPECT_FALSE(booked.methodKey || booked.refType || booked.refId);
    EXPECT_EQ(booked.rateMicros, 1310000000);

    struct Case {
        const char* name;
        int64_t amount;
        const char* kind;
        QString error;
    };
    // Stricter than adding an entry directly: "PAYMENT" is a valid ledger type but not a kind of
    // giving, and an amount below zero is refused along with zero.
    const std::vector<Case> cases {
        { "another kind", 100, "PAYMENT", QStringLiteral("kind:unbekannt") },
        { "zero", 0, "CASH_OUT", QStringLiteral("amountMinor:muss > 0 sein") },
        { "negative", -5, "MANUAL_CHARGE", QStringLiteral("amountMinor:muss > 0 sein") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argumentOf([&] {
            repo->giveToCustomer(c.amount, QStringLiteral("IQD"), rawa, QString::fromLatin1(c.kind), std::nullopt,
                std::nullopt, std::nullopt, kOwner);
        }),
            c.error);
    }
    EXPECT_EQ(repo->ledgerEntries(rawa).size(), 2u);
}

// Taking a payment and handing out money or debt are rights of the roles; the repository
// checks them itself, and refuses when nobody, or nobody it knows, is acting.
TEST_F(Customers, LedgerRightsAreCheckedAndFailClosed)
{
    const QString rawa = customer("Rawa");
    // A member whose role would allow giving but who is not active. The case below shows that the
    // role alone is not enough.
    addMember(QStringLiteral("former"), QStringLiteral("MANAGER"), false);
    struct Case {
        const char* name;
        std::optional<QString> member;
        const char* type;
        bool allowed;
        bool forTheSystem = false;
    };
    // Payments are open to a cashier, handing out cash to a manager, corrections only to the
    // owner. With nobody signed in, just the actor passed in for the system gets through.
    const std::vector<Case> cases {
        { "nobody takes a payment", std::nullopt, "PAYMENT", false },
        { "an unknown member takes a payment", QStringLiteral("gone"), "PAYMENT", false },
        { "a cashier takes a payment", kCashier, "PAYMENT", true },
        { "a cashier books debt by hand", kCashier, "MANUAL_CHARGE", false },
        { "a cashier hands out cash", kCashier, "CASH_OUT", false },
        { "a manager hands out cash", kManager, "CASH_OUT", true },
        { "nobody hands out cash", std::nullopt, "CASH_OUT", false },
        { "a deactivated manager hands out cash", QStringLiteral("former"), "CASH_OUT", false },
        { "nobody books an opening balance", std::nullopt, "OPENING", false },
        { "a cashier books a correction", kCashier, "ADJUSTMENT", false },
        { "a cashier books an opening balance", kCashier, "OPENING", false },
        { "a manager books a correction", kManager, "ADJUSTMENT", false },
        { "the owner books a correction", kOwner, "ADJUSTMENT", true },
        { "the system books a payment", std::nullopt, "PAYMENT", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.member)
            signIn(*c.member);
        else
            session.clear();
        const int64_t entries = count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries"));
        QString code = QStringLiteral("<none>");
        try {
            // A payment is booked as -100 and the rest as +100. The sign matters for rights as
            // well: a positive payment adds debt and needs more than the right to take money.
            const int64_t sign = QLatin1String(c.type) == QLatin1String("PAYMENT") ? -1 : 1;
            // This actor stands in for the signed-in member, so the last case works with an empty
            // session.
            book(rawa, sign * 100, "IQD", c.type,
                c.forTheSystem ? std::optional(SetupAuthority::actor()) : std::nullopt);
        } catch (const CustomerException& e) {
            code = e.code();
        }
        EXPECT_EQ(code, c.allowed ? QStringLiteral("<none>") : QStringLiteral("forbidden"));
        // An allowed case adds exactly one entry and a refused one none, so the count is taken
        // afresh for each case.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries")), entries + (c.allowed ? 1 : 0));
    }
    signIn(kCashier);
    // Giving checks the right too, so a cashier cannot get round the refusal above by calling this
    // method instead.
    EXPECT_THROW(repo->giveToCustomer(100, QStringLiteral("IQD"), rawa, QStringLiteral("MANUAL_CHARGE"), std::nullopt,
                     std::nullopt, std::nullopt, kCashier),
        CustomerException);
    // With the customers feature off nobody gives, though the role holds the right.
    signIn(kManager);
    // The switch is read from the store's row when giving, as the same repository object refuses
    // from here on.
    db().execute(QStringLiteral("UPDATE stores SET customers_enabled = 0"));
    EXPECT_THROW(repo->giveToCustomer(100, QStringLiteral("IQD"), rawa, QStringLiteral("CASH_OUT"), std::nullopt,
                     std::nullopt, std::nullopt, kManager),
        CustomerException);
}

// A member signed in on the till calling the repository itself: the right an entry needs
// follows what it does to the balance, not its type alone, and the entry names the member
// signed in, whoever the draft names.
TEST_F(Customers, AnEntryNeedsTheRightOfWhatItDoesAndRecordsTheSignedInMember)
{
    const QString rawa = customer("Rawa");
    struct Case {
        const char* name;
        QString member;
        const char* type;
        int64_t amount;
        bool allowed;
    };
    // Above zero, a payment counts as giving debt, so a manager may book it and a cashier may not.
    // Below zero, a charge counts as writing debt off, which only the owner may do. A type such as
    // "REFUND" is refused even for the owner.
    const std::vector<Case> cases {
        { "a cashier takes a payment", kCashier, "PAYMENT", -100, true },
        { "a cashier books debt as a payment", kCashier, "PAYMENT", 100, false },
        { "a cashier writes debt off as a negative charge", kCashier, "CHARGE", -100, false },
        { "a cashier books a charge without a sale", kCashier, "CHARGE", 100, false },
        { "a cashier takes back given debt", kCashier, "MANUAL_CHARGE", -100, false },
        { "a cashier books a kind nobody knows", kCashier, "REFUND", -100, false },
        { "a manager books debt as a payment", kManager, "PAYMENT", 100, true },
        { "a manager writes debt off as a negative charge", kManager, "CHARGE", -100, false },
        { "a manager takes back given debt", kManager, "MANUAL_CHARGE", -100, false },
        { "the owner writes debt off as a negative charge", kOwner, "CHARGE", -100, true },
        { "the owner books a kind nobody knows", kOwner, "REFUND", 100, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.member);
        LedgerEntryDraft entry;
        entry.amountMinor = c.amount;
        entry.currencyCode = QStringLiteral("IQD");
        entry.customerId = rawa;
        entry.typeKey = QString::fromLatin1(c.type);
        // The draft names a member other than the one signed in, so the check of user_id below
        // would fail if the draft's value were stored.
        entry.userId = c.member == kOwner ? kManager : kOwner; // the draft names someone else
        const int64_t entries = count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries"));
        QString code = QStringLiteral("<none>");
        std::optional<QString> id;
        try {
            id = repo->addLedgerEntry(entry);
        } catch (const CustomerException& e) {
            code = e.code();
        }
        EXPECT_EQ(code, c.allowed ? QStringLiteral("<none>") : QStringLiteral("forbidden"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries")), entries + (c.allowed ? 1 : 0));
        // The id is set only when the entry was accepted; a refused case has no row to look up.
        if (id) {
            EXPECT_EQ(stored(QStringLiteral("SELECT user_id FROM customer_ledger_entries WHERE id = ?"), { *id }),
                SqlValue(c.member));
        }
    }
    // Debt booked as a payment is giving: with the customers feature off nobody books it.
    signIn(kManager);
    db().execute(QStringLiteral("UPDATE stores SET customers_enabled = 0"));
    LedgerEntryDraft raise;
    raise.amountMinor = 100;
    raise.currencyCode = QStringLiteral("IQD");
    raise.customerId = rawa;
    raise.typeKey = QStringLiteral("PAYMENT");
    EXPECT_THROW(repo->addLedgerEntry(raise), CustomerException);
    // Giving records the signed-in member too, not the member the caller names.
    db().execute(QStringLiteral("UPDATE stores SET customers_enabled = 1"));
    const QString given = repo->giveToCustomer(300, QStringLiteral("IQD"), rawa, QStringLiteral("MANUAL_CHARGE"),
        std::nullopt, std::nullopt, std::nullopt, kOwner);
    EXPECT_EQ(stored(QStringLiteral("SELECT user_id FROM customer_ledger_entries WHERE id = ?"), { given }),
        SqlValue(kManager));
}

} // namespace

} // namespace customer_repository_test
