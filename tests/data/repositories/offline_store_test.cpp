/*
 * Covers the set-up of a shop on the device itself and the clearing of local data.
 * createOfflineStore() takes a draft and the repositories and writes store, owner, currencies,
 * categories and device settings; the tests read these back through the repositories and by
 * counting rows. Creation is expected to be all or nothing and to happen once per database, so the
 * table of draft variants opens a new database file for each case. A second, smaller group checks
 * which settings wipeLocalData() keeps and how the start guide's marker is replaced by an end
 * time.
 */
#include "../repo_fixture.h"

#include "core/i18n_field.h"
#include "core/profiles/business_profiles.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/offline_store.h"
#include "data/repositories/onboarding_repository.h"
#include "data/repositories/store_repository.h"
#include "data/sync/outbox_dao.h"

#include <gtest/gtest.h>

namespace tarlex::testing {
namespace offline_store_test {
namespace {

// Adds to RepoTest the five objects createOfflineStore() works with, all built on the same
// database, clock and session.
class OfflineStoreTest : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        makeRepositories();
    }
    // A new, empty database file for the next case of a table.
    void reopen()
    {
        // The repositories are built on the open database, so they go before it. Only then is the
        // old database closed and replaced by one in a directory of its own.
        outbox.reset();
        catalog.reset();
        stores.reset();
        currencies.reset();
        kv.reset();
        m_app.reset();
        // The directories are kept until the fixture ends, so none is removed while its database
        // is still open.
        m_fresh.push_back(std::make_unique<QTemporaryDir>());
        m_app = AppDatabase::open(m_fresh.back()->filePath(QStringLiteral("case.sqlite")));
        makeRepositories();
    }
    // Called by SetUp() and again by reopen(), because the repositories stay bound to the database
    // they were built on.
    void makeRepositories()
    {
        kv = std::make_unique<KvRepository>(app(), &clock);
        stores = std::make_unique<StoreRepository>(app(), &clock, &session);
        currencies = std::make_unique<CurrencyRepository>(app(), &clock, &session);
        catalog = std::make_unique<CategoryRepository>(app(), &clock, &session);
        outbox = std::make_unique<OutboxDao>(app(), session, clock);
    }

    // The blanks around both names are deliberate: the first test expects "Al-Nour" and "Sara"
    // without them.
    static OfflineStoreDraft draft()
    {
        OfflineStoreDraft d;
        d.name = QStringLiteral("  Al-Nour  ");
        d.businessType = QStringLiteral("SUPERMARKET");
        d.country = QStringLiteral("IQ");
        d.primaryCurrency = QStringLiteral("IQD");
        d.secondaryCurrency = QStringLiteral("USD");
        // Rates are in millionths: 1,530,000,000 means 1,530 IQD for one USD.
        d.rateMicros = 1'530'000'000;
        d.ownerName = QStringLiteral(" Sara ");
        // The draft carries the PIN as a finished hash, and the owner's row must hold exactly this
        // text.
        d.pinHash
            = QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA");
        d.locale = QStringLiteral("ar");
        d.terminalName = QStringLiteral("Till 1");
        return d;
    }

    OfflineStoreCreated create(const OfflineStoreDraft& d)
    {
        return createOfflineStore(app(), d, *catalog, *kv, *stores, *currencies, *outbox);
    }
    // A table name can't be bound as a parameter, so it is joined into the SQL; callers pass
    // literals.
    int64_t rows(const char* table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)); }

    std::unique_ptr<KvRepository> kv;
    std::unique_ptr<StoreRepository> stores;
    std::unique_ptr<CurrencyRepository> currencies;
    std::unique_ptr<CategoryRepository> catalog;
    std::unique_ptr<OutboxDao> outbox;
    std::vector<std::unique_ptr<QTemporaryDir>> m_fresh;
};

TEST_F(OfflineStoreTest, MakesAReadyShopWithItsOwnerCurrenciesCategoriesAndDeviceSettings)
{
    const OfflineStoreCreated made = create(draft());
    const std::optional<StoreRow> store = stores->currentStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->id, made.storeId);
    // The draft has one name for the shop, and it becomes the name of both the store and its
    // organization.
    EXPECT_EQ(store->name, QStringLiteral("Al-Nour"));
    EXPECT_EQ(store->organizationName, QStringLiteral("Al-Nour"));
    // The draft names no time zone; it follows from the country IQ.
    EXPECT_EQ(store->timezone, QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(store->primaryCurrencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(store->cashRoundingStep, 250);
    EXPECT_EQ(store->displayLocale, QStringLiteral("ar"));
    // The footer is written in the draft's locale, here Arabic.
    EXPECT_EQ(pickI18n(store->receiptFooterI18n, QStringLiteral("ar")), QString::fromUtf8("شكراً لزيارتكم"));
    EXPECT_FALSE(store->payrollEnabled);
    EXPECT_TRUE(store->customersEnabled);

    const std::optional<MemberRow> owner = stores->member(made.memberId);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->name, QStringLiteral("Sara")) << "the owner's name is stored trimmed";
    EXPECT_EQ(owner->roleKey, QStringLiteral("OWNER"));
    EXPECT_EQ(owner->pinHash, draft().pinHash);
    EXPECT_FALSE(owner->withoutPin);

    EXPECT_EQ(currencies->storeCurrencies().size(), 2u);
    // The rate is stored from the secondary to the primary currency, and the new owner is recorded
    // as the one who set it.
    const std::optional<ExchangeRateRow> rate = currencies->currentRate(QStringLiteral("USD"), QStringLiteral("IQD"));
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->rateMicros, 1'530'000'000);
    EXPECT_EQ(rate->setByUserId, made.memberId);
    EXPECT_EQ(rows("terminals"), 1);
    EXPECT_EQ(rows("customer_statuses"), 3);
    // Counted against the profile itself, so a changed category list doesn't break this test.
    EXPECT_EQ(rows("categories"), int64_t(profileFor(QStringLiteral("SUPERMARKET")).categories.size()));
    // The starter categories are numbered from 10, not from 0 or 1.
    EXPECT_EQ(count(QStringLiteral("SELECT MIN(sort_order) FROM categories")), 10);

    // The device's own settings are part of the creation: which store it belongs to, its code "A"
    // and the offline mode.
    EXPECT_EQ(kv->identity().storeId().get(), made.storeId);
    EXPECT_EQ(kv->identity().deviceCode().get(), QStringLiteral("A"));
    EXPECT_EQ(kv->identity().deviceProfile().get(), QStringLiteral("owner"));
    EXPECT_EQ(kv->identity().appMode().get(), QStringLiteral("offline"));
    EXPECT_TRUE(kv->identity().terminalId().get().has_value());
}

TEST_F(OfflineStoreTest, ASecondCreationIsRefusedAndLeavesTheFirstShopAlone)
{
    const OfflineStoreCreated first = create(draft());
    OfflineStoreDraft other = draft();
    other.name = QStringLiteral("Other");
    // A different name makes no difference: one existing store is enough for the refusal.
    EXPECT_THROW(create(other), StoreAlreadyExists);
    EXPECT_EQ(rows("stores"), 1);
    EXPECT_EQ(rows("members"), 1);
    EXPECT_EQ(stores->currentStore()->name, QStringLiteral("Al-Nour"));
    EXPECT_EQ(kv->identity().storeId().get(), first.storeId);
}

TEST_F(OfflineStoreTest, AFailureInTheMiddleLeavesNothingBehind)
{
    // The database refuses the starter categories, which come after the store and the owner.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_categories BEFORE INSERT ON categories "
                                "BEGIN SELECT RAISE(ABORT, 'voll'); END"));
    // The kind of exception doesn't matter here; what counts is the state it leaves.
    EXPECT_ANY_THROW(create(draft()));
    // These tables must all be empty, which holds only if everything is written in one
    // transaction. The categories are left out, since the trigger keeps that table empty anyway.
    for (const char* table : { "stores", "members", "terminals", "currencies", "store_currencies", "exchange_rates",
             "customer_statuses", "outbox", "kv" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rows(table), 0);
    }
}

TEST_F(OfflineStoreTest, TheDraftDecidesCurrenciesRateReservationsAndDefaults)
{
    // The change is applied to a fresh draft(); the other fields state what the finished store
    // must then look like.
    struct Case {
        const char* name;
        std::function<void(OfflineStoreDraft&)> change;
        size_t storeCurrencies;
        bool rate;
        bool reservations;
        const char* type;
        const char* country;
        const char* zone;
    };
    // A second currency equal to the first is stored once. A missing rate and a rate of 0 both
    // keep the second currency but write no rate row. Reservations depend on the business type as
    // well as the wish: the restaurant gets them, the supermarket does not. An unlisted type or
    // country falls back to SUPERMARKET and IQ.
    const std::vector<Case> cases {
        { "same currency twice", [](auto& d) { d.secondaryCurrency = QStringLiteral("IQD"); }, 1, false, false,
            "SUPERMARKET", "IQ", "Asia/Baghdad" },
        { "second currency without rate", [](auto& d) { d.rateMicros.reset(); }, 2, false, false, "SUPERMARKET", "IQ",
            "Asia/Baghdad" },
        { "rate of zero", [](auto& d) { d.rateMicros = 0; }, 2, false, false, "SUPERMARKET", "IQ", "Asia/Baghdad" },
        { "restaurant with reservations",
            [](auto& d) {
                d.businessType = QStringLiteral("RESTAURANT");
                d.reservations = true;
            },
            2, true, true, "RESTAURANT", "IQ", "Asia/Baghdad" },
        { "supermarket with reservations", [](auto& d) { d.reservations = true; }, 2, true, false, "SUPERMARKET", "IQ",
            "Asia/Baghdad" },
        { "unlisted type and country",
            [](auto& d) {
                d.businessType = QStringLiteral("SPACESHIP");
                d.country = QStringLiteral("XX");
            },
            2, true, false, "SUPERMARKET", "IQ", "Asia/Baghdad" },
        { "germany",
            [](auto& d) {
                d.country = QStringLiteral("DE");
                d.primaryCurrency = QStringLiteral("EUR");
                d.secondaryCurrency.reset();
            },
            1, false, false, "SUPERMARKET", "DE", "Europe/Berlin" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because a database that already has a store refuses the next creation.
        reopen();
        OfflineStoreDraft d = draft();
        c.change(d);
        create(d);
        const StoreRow store = *stores->currentStore();
        EXPECT_EQ(currencies->storeCurrencies().size(), c.storeCurrencies);
        EXPECT_EQ(rows("exchange_rates"), c.rate ? 1 : 0);
        EXPECT_EQ(store.reservationsEnabled, c.reservations);
        EXPECT_EQ(store.businessTypeKey, QString::fromLatin1(c.type));
        EXPECT_EQ(store.countryCode, QString::fromLatin1(c.country));
        EXPECT_EQ(store.timezone, QString::fromLatin1(c.zone));
    }
}

TEST_F(OfflineStoreTest, ASkippedPinGivesAnOwnerWithoutPin)
{
    OfflineStoreDraft d = draft();
    // No hash means no PIN, and the owner is marked as such, so the two fields have to change
    // together.
    d.pinHash.reset();
    const OfflineStoreCreated made = create(d);
    const MemberRow owner = *stores->member(made.memberId);
    EXPECT_FALSE(owner.pinHash.has_value());
    EXPECT_TRUE(owner.withoutPin);
}

TEST_F(OfflineStoreTest, AnEnglishSetUpWritesEnglishTextsAndKeepsCategoryNamesUnderAr)
{
    OfflineStoreDraft d = draft();
    d.locale = QStringLiteral("en");
    create(d);
    const StoreRow store = *stores->currentStore();
    // The header holds a single language, the one of the set-up, and its text is the trimmed shop
    // name.
    ASSERT_EQ(store.receiptHeaderI18n.size(), 1u);
    EXPECT_EQ(store.receiptHeaderI18n.front().first, QStringLiteral("en"));
    EXPECT_EQ(store.receiptHeaderI18n.front().second, QStringLiteral("Al-Nour"));
    EXPECT_EQ(
        pickI18n(store.receiptFooterI18n, QStringLiteral("en")), QStringLiteral("Thank you for shopping with us!"));
    // The profile's first category matches the row with the lowest sort_order below.
    const ProfileCategory& first = profileFor(QStringLiteral("SUPERMARKET")).categories.front();
    // The key is "ar" although the text is English: the set-up language decides the words, not the
    // key they are stored under.
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT json_extract(name_i18n, '$.ar') FROM categories "
                                                      "ORDER BY sort_order LIMIT 1"))),
        pickI18n(first.nameI18n, QStringLiteral("en")));
}

// Needs none of the five repositories above, so it builds on RepoTest directly.
class WipeTest : public RepoTest { };

TEST_F(WipeTest, KeepsOnlyTheGivenSettingsAndNoRowOfAnyOtherTable)
{
    KvRepository kv(app(), &clock);
    // A mix of settings that survive a wipe and settings tied to one shop, such as "storeId",
    // which must go.
    for (const char* key :
        { "locale", "themeMode", "installId", "serverUrl", "appMode", "storeId", "demo.id", "setup.guidePending" })
        kv.write(QString::fromLatin1(key), QStringLiteral("x"));

    struct Case {
        const char* name;
        const QSet<QString>& keep;
        QStringList kept;
    };
    // The two sets differ in "demo.id" alone. The expected lists are sorted, as the query below
    // orders by key.
    const std::vector<Case> cases {
        { "default set", defaultWipeKeep(),
            { QStringLiteral("installId"), QStringLiteral("locale"), QStringLiteral("serverUrl"),
                QStringLiteral("themeMode") } },
        { "demo set", demoWipeKeep(),
            { QStringLiteral("demo.id"), QStringLiteral("installId"), QStringLiteral("locale"),
                QStringLiteral("serverUrl"), QStringLiteral("themeMode") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case's wipe removed this key, so it is written again; otherwise the demo set
        // would have nothing to keep.
        kv.write(QStringLiteral("demo.id"), QStringLiteral("x"));
        kv.write(QStringLiteral("appMode"), QStringLiteral("demo"));
        // The previous wipe emptied the stores and members, so the same rows can be added again in
        // each round.
        addStore();
        addMember(QStringLiteral("u1"), QStringLiteral("OWNER"));
        wipeLocalData(app(), c.keep);
        QStringList keys;
        for (const auto& row : db().select(QStringLiteral("SELECT key FROM kv ORDER BY key")))
            keys << std::get<QString>(row.values().at(0));
        EXPECT_EQ(keys, c.kept);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stores")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM members")), 0);
    }
}

TEST_F(WipeTest, FinishingTheGuideDropsTheMarkerAndStampsTheEnd)
{
    KvRepository kv(app(), &clock);
    // The marker's value is the mode it was given, not a plain yes or no.
    markStartGuidePending(kv, QStringLiteral("offline"));
    EXPECT_EQ(kv.read(QStringLiteral("setup.guidePending")), QStringLiteral("offline"));
    finishStartGuide(kv, at());
    EXPECT_FALSE(kv.read(QStringLiteral("setup.guidePending")));
    // The end is stored as text: the milliseconds since 1970 of the time passed in, not of a clock
    // read inside.
    EXPECT_EQ(kv.read(QStringLiteral("setup.guideDoneAt")), QString::number(at().toMSecsSinceEpoch()));
}

} // namespace
} // namespace offline_store_test
} // namespace tarlex::testing
