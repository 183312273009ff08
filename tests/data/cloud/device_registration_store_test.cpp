/*
 * Saves registrations through DeviceRegistrationStore into a SQLite file and checks the key-value
 * entries, the account cache, the clock offset and the store row that result. The store under test
 * and the repositories that inspect it come from one ProviderContainer, so they work on the same
 * database. Tests start from sample() and change single fields, with the local time passed in as
 * kLocal so that offsets are exact. They cover a first save, the details derived from a
 * registration, a save that is rolled back, and a switch to another store that clears the old
 * state.
 */
#include "core/state/provider_container.h"
#include "data/cloud/account_cache.h"
#include "data/cloud/device_registration_store.h"
#include "data/db/generated/local_tables.g.h"
#include "data/db/generated/store_tables.g.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace device_registration_store_test {

using namespace tarlex;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The local time given to each save. The stored offset is the server time minus this value, so
// changing one side alone shifts the expected offsets.
const QDateTime kLocal(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// A complete registration whose server time is 1500 ms ahead of kLocal. It has an e-mail, a
// verified flag and a user name that differs from the e-mail; the account summary depends on
// these, and later cases remove or change them one at a time.
Registration sample()
{
    return { .deviceId = s("dev-1"),
        .secret = s("reg-secret-7Q"),
        .code = s("T-07"),
        .terminalId = s("term-1"),
        .profile = s("owner"),
        .storeId = s("store-1"),
        .storeName = s("Main Branch"),
        .organizationId = s("org-1"),
        .organizationName = s("Aso Market"),
        .businessTypeKey = s("RESTAURANT"),
        .userId = s("u-owner"),
        .userName = s("Aso Karim"),
        .roleKey = s("OWNER"),
        .serverTime = kLocal.addMSecs(1500),
        .email = s("aso@example.com"),
        .emailVerified = true };
}

// Each test has its own temporary directory and therefore starts with an empty database.
class DeviceRegistrationStoreTest : public ::testing::Test {
protected:
    DeviceRegistrationStore& store() { return *container.read(deviceRegistrationStoreProvider); }
    KvRepository& kv() { return *container.read(kvRepositoryProvider); }
    AppDatabase& app() { return *container.read(appDatabaseProvider); }
    // Gives nullopt for a key that is not stored, which the tests keep apart from a key stored
    // with an empty text.
    std::optional<QString> key(const char* name) { return kv().read(s(name)); }
    // Sorted here because the select asks for no order; the result can then be compared with an
    // alphabetical list.
    std::vector<QString> keys()
    {
        std::vector<QString> all;
        for (const KvRow& row : selectRows(app().db(), KvEntriesTable(), QString(), {}))
            all.push_back(row.key);
        std::sort(all.begin(), all.end());
        return all;
    }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text and callers
    // pass literals. COUNT(*) returns one row even for an empty table, so at(0) holds.
    int64_t rows(const char* table)
    {
        return std::get<int64_t>(app().db().select(s("SELECT COUNT(*) FROM ") + s(table)).at(0).values().at(0));
    }

    // Must stay declared before the container: members are built in this order and destroyed in
    // reverse, so the directory exists when the path is taken and is removed only after the
    // container is gone.
    QTemporaryDir dir;
    state::ProviderContainer container { { databasePathProvider.overrideWithValue(dir.filePath(s("t.sqlite"))) } };
};

TEST_F(DeviceRegistrationStoreTest, SavingWritesTheKeysTheAccountTheOffsetAndTheStore)
{
    EXPECT_FALSE(store().holdsOtherStore(s("store-1"))) << "nothing stored";
    store().saveRegistration(sample(), kLocal);

    EXPECT_EQ(key("deviceId"), s("dev-1"));
    EXPECT_EQ(key("deviceSecret"), s("reg-secret-7Q"));
    EXPECT_EQ(key("deviceCode"), s("T-07"));
    EXPECT_EQ(key("terminalId"), s("term-1"));
    EXPECT_EQ(key("deviceProfile"), s("owner"));
    EXPECT_EQ(key("storeId"), s("store-1"));
    EXPECT_EQ(key("cloud.organizationName"), s("Aso Market"));
    EXPECT_EQ(key("cloud.storeName"), s("Main Branch"));
    EXPECT_EQ(key("cloud.registeredBy"), s("u-owner"));
    EXPECT_EQ(kv().syncProgress().serverOffsetMs().get(), 1500);
    EXPECT_EQ(container.read(appClockProvider)->offsetMs(), 1500) << "the clock adopts it at once";
    EXPECT_EQ(key("appMode"), std::nullopt) << "the caller switches the mode";

    // The registration carries no locale, so the "ar" expected below is filled in by the save. The
    // whole record is compared, so a field the registration does not supply must keep its default.
    const std::optional<cloud::AccountInfo> account = cloud::AccountCache(kv()).read(s("u-owner"));
    ASSERT_TRUE(account);
    EXPECT_EQ(*account,
        (cloud::AccountInfo { .userId = s("u-owner"),
            .name = s("Aso Karim"),
            .email = s("aso@example.com"),
            .emailVerified = true,
            .locale = s("ar"),
            .roleKey = s("OWNER") }));

    const std::optional<StoreRow> row = container.read(storeRepositoryProvider)->currentStore();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, s("store-1"));
    EXPECT_EQ(row->organizationId, s("org-1"));
    EXPECT_EQ(row->organizationName, s("Aso Market"));
    EXPECT_EQ(row->name, s("Main Branch"));
    EXPECT_EQ(row->businessTypeKey, s("RESTAURANT"));
    // The sample names no currency either; this value too is supplied by the save.
    EXPECT_EQ(row->primaryCurrencyCode, s("IQD"));
    // The row gets epoch zero as its change time, not kLocal or the server time.
    EXPECT_EQ(row->updatedAt.toMSecsSinceEpoch(), 0);

    EXPECT_FALSE(store().holdsOtherStore(s("store-1")));
    EXPECT_TRUE(store().holdsOtherStore(s("store-2")));
    // Switching the mode is a separate step: appMode was still absent after the save above and
    // appears only through this call.
    store().activateCloudMode();
    EXPECT_EQ(key("appMode"), s("cloud"));
}

TEST_F(DeviceRegistrationStoreTest, WhatTheRegistrationSaysDecidesTheDetails)
{
    // The account name has three states: nullopt means no summary is cached, an empty QString
    // means a summary without a name, and a text is the expected name.
    struct Case {
        const char* name;
        std::function<void(Registration&)> change;
        const char* profile;
        int64_t offset;
        std::optional<QString> accountName; // none: no account summary
    };
    // The profile is compared exactly, so "OWNER" falls back to "terminal". Without emailVerified
    // no summary is written, and a user name equal to the e-mail is not taken as a name. A server
    // 400 ms behind gives a negative offset.
    const Case cases[] = {
        { "empty code and terminal", [](Registration& r) { r.code.clear(), r.terminalId.clear(); }, "owner", 1500,
            s("Aso Karim") },
        { "OWNER in capitals", [](Registration& r) { r.profile = s("OWNER"); }, "terminal", 1500, s("Aso Karim") },
        { "no emailVerified", [](Registration& r) { r.emailVerified.reset(); }, "owner", 1500, std::nullopt },
        { "user name is the e-mail", [](Registration& r) { r.userName = s("aso@example.com"); }, "owner", 1500,
            QString() },
        { "server behind", [](Registration& r) { r.serverTime = kLocal.addMSecs(-400); }, "owner", -400,
            s("Aso Karim") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing nullopt removes the entry. Otherwise the row without emailVerified would find
        // the summary cached by the row before it.
        kv().write(cloud::AccountCache::keyFor(s("u-owner")), std::nullopt);
        Registration registration = sample();
        c.change(registration);
        store().saveRegistration(registration, kLocal);
        EXPECT_EQ(key("deviceProfile"), s(c.profile));
        EXPECT_EQ(key("deviceCode"), registration.code) << "stored, also when empty";
        EXPECT_EQ(key("terminalId"), registration.terminalId);
        EXPECT_EQ(kv().syncProgress().serverOffsetMs().get(), c.offset);
        const std::optional<cloud::AccountInfo> account = cloud::AccountCache(kv()).read(s("u-owner"));
        EXPECT_EQ(account.has_value(), c.accountName.has_value());
        // The check above does not stop the test, so both sides are tested again before they are
        // dereferenced.
        if (account && c.accountName) {
            EXPECT_EQ(account->name, *c.accountName);
        }
    }
}

TEST_F(DeviceRegistrationStoreTest, AFailedSaveLeavesTheDeviceAsItWas)
{
    Registration first = sample();
    // The first save has to come before the trigger: it creates the store row, so that the second
    // save, with the same store id, is an UPDATE and gets refused.
    store().saveRegistration(first, kLocal);
    // The store row cannot be written: the whole registration goes back.
    app().db().execute(s("CREATE TRIGGER refuse BEFORE UPDATE ON stores BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Registration second = sample();
    second.deviceId = s("dev-2");
    second.secret = s("other-secret");
    second.organizationName = s("Renamed");
    // The keys compared below differ between the two registrations, so finding the first values
    // shows that they are rolled back together with the store row.
    EXPECT_ANY_THROW(store().saveRegistration(second, kLocal));
    EXPECT_EQ(key("deviceId"), s("dev-1"));
    EXPECT_EQ(key("deviceSecret"), s("reg-secret-7Q"));
    EXPECT_EQ(key("cloud.organizationName"), s("Aso Market"));
}

// Tries the switch four times on one database: refused because of the outbox, refused because of
// open items, carried out, and repeated with a mode already stored. Each step relies on the state
// the previous one left.
TEST_F(DeviceRegistrationStoreTest, SwitchingTheStore)
{
    store().saveRegistration(sample(), kLocal);
    // Two ordinary keys with different fates: locale is on the list of keys to keep in the first
    // successful switch, while lastPullSeq is not and must vanish.
    kv().write(s("locale"), s("ckb"));
    kv().write(s("lastPullSeq"), s("42"));
    AppDatabase& db = app();
    insert(db.db(), db.members(), MembersCompanion::insert(s("u-owner"), s("store-1"), s("Aso"), s("OWNER"), kLocal));

    Registration next = sample();
    next.storeId = s("store-2");
    next.storeName = s("Erbil");
    next.deviceId = s("dev-9");
    // Without an e-mail the switch writes no new account summary, so one found afterwards could
    // only be that of the old store.
    next.email.reset();

    // A pending outbox entry: nothing changes.
    insert(db.db(), db.outbox(), OutboxCompanion::insert(s("product"), s("p1"), kLocal));
    // Caught by hand because the exact message is checked as well as the type.
    try {
        store().switchStore(next, { s("locale") }, kLocal, [](bool) { return false; });
        ADD_FAILURE() << "no state error";
    } catch (const StateError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), s("Filialwechsel: die Outbox ist nicht leer"));
    }
    EXPECT_EQ(key("storeId"), s("store-1"));
    EXPECT_EQ(rows("members"), 1);
    // Clears the first obstacle so that the next call gets as far as the question about open
    // items.
    db.db().execute(s("DELETE FROM outbox"));

    // Starts as true so that the later check for false also proves that the callback was called.
    bool askedWithCartOpen = true;
    EXPECT_THROW(store().switchStore(next, { s("locale") }, kLocal,
                     [&](bool cartOpen) {
                         askedWithCartOpen = cartOpen;
                         return true;
                     }),
        SwitchStoreOpenItems);
    EXPECT_FALSE(askedWithCartOpen);
    EXPECT_EQ(key("storeId"), s("store-1"));

    // Same arguments as the refused call; only the answer about open items differs.
    store().switchStore(next, { s("locale") }, kLocal, [](bool) { return false; });
    EXPECT_EQ(key("storeId"), s("store-2"));
    EXPECT_EQ(key("appMode"), s("cloud")) << "none was stored";
    EXPECT_EQ(rows("members"), 0);
    EXPECT_EQ(rows("stores"), 1);
    EXPECT_EQ(container.read(storeRepositoryProvider)->currentStore()->id, s("store-2"));
    // Compares the complete key list, so an entry that wrongly survives the switch is caught even
    // if no check names it.
    EXPECT_EQ(keys(),
        (std::vector<QString> { s("appMode"), s("cloud.organizationName"), s("cloud.registeredBy"),
            s("cloud.storeName"), s("deviceCode"), s("deviceId"), s("deviceProfile"), s("deviceSecret"), s("locale"),
            s("serverOffsetMs"), s("storeId"), s("terminalId") }))
        << "the old account summary and the pull cursor are gone";

    // With a mode stored beforehand the switch must not apply the "cloud" it used when none was
    // there.
    kv().identity().appMode().set(s("demo"));
    next.storeId = s("store-3");
    // The keep list is empty, so locale is dropped this time while appMode survives without being
    // listed. The empty last argument shows that a switch also works with no callback for open
    // items.
    store().switchStore(next, {}, kLocal, {});
    EXPECT_EQ(key("appMode"), s("demo")) << "the mode stays as it was";
    EXPECT_EQ(key("locale"), std::nullopt);
}

} // namespace

} // namespace device_registration_store_test
