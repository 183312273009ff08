/*
 * Checks how a store row's settings fields travel between the local tables and a push. The fixture
 * inserts one store row and reads it back. The tests decode and encode lists of field names, build
 * the pushed JSON from the row and compare rows field by field. The last one runs the whole path,
 * from names recorded in the key-value table through the outbox marks to a finished push package.
 */
#include "../table_fixture.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/store_fields.h"
#include "data/sync/sync_store.h"
#include "json_keys.h"
#include "support/fake_clock.h"

namespace store_fields_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

class StoreFields : public TableTest {
protected:
    // Returns the row as read back from the table, so the tests see values that have passed
    // through the column conversions. front() needs a non-empty result, which the insert provides.
    StoreRow store()
    {
        StoresCompanion c = StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at());
        c.receiptHeaderI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("أهلاً") },
            { QStringLiteral("en"), QStringLiteral("Welcome") } };
        c.printStations = PrintStations { PrintStation { QStringLiteral("grill"), QStringLiteral("Grill"), false },
            PrintStation { QStringLiteral("bar"), QStringLiteral("Bar"), true } };
        insert(db(), app().stores(), c, InsertMode::insertOrReplace);
        return selectRows(db(), app().stores()).front();
    }
};

TEST_F(StoreFields, StoredFieldListsDecodeToKnownNamesOnce)
{
    struct Case {
        const char* name;
        std::optional<QString> text;
        QStringList expected;
    };
    // The first four texts give an empty list instead of a failure. In the mixed case the number
    // 5, the repeated phone and the unlisted logoPath are dropped, and phone stays ahead of name
    // as stored.
    const Case cases[] = {
        { "null", std::nullopt, {} },
        { "empty", QString(), {} },
        { "an object", QStringLiteral("{}"), {} },
        { "not JSON", QStringLiteral("[\"name\""), {} },
        { "mixed", QStringLiteral(R"(["phone",5,"logoPath","name","phone"])"),
            { QStringLiteral("phone"), QStringLiteral("name") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeStoreFields(c.text), c.expected);
    }
    // Encoding does not keep the caller's order, as decoding does: phone goes in first, yet name
    // is written first. logoPath is dropped here too.
    EXPECT_EQ(encodeStoreFields({ QStringLiteral("phone"), QStringLiteral("name"), QStringLiteral("logoPath") }),
        QStringLiteral(R"(["name","phone"])"));
    // Adding or removing a pushed field changes this count, so the number has to move with the
    // list.
    EXPECT_EQ(storePushFields().size(), 33);
}

TEST_F(StoreFields, ThePushedStoreCarriesTheRecordedFields)
{
    const StoreRow row = store();
    struct Case {
        const char* name;
        QStringList fields;
        std::vector<std::string> keys;
    };
    // An empty field list stands for a full push: id, the push fields in their own order, then
    // updatedAt. businessTypeKey is the one push field a full push leaves out.
    std::vector<std::string> everyField { "id" };
    for (const QString& name : storePushFields()) {
        if (name != QLatin1String("businessTypeKey"))
            everyField.push_back(name.toStdString());
    }
    everyField.push_back("updatedAt");
    // Some fields bring a companion key: either fee field adds serviceFeeMode, and businessTypeKey
    // adds businessTypeChange. Output order is fixed too, since phone precedes serviceFeeEnabled
    // although it was recorded second.
    const Case cases[] = {
        { "none recorded", {}, everyField },
        { "fee rate", { QStringLiteral("serviceFeeBp") }, { "id", "serviceFeeBp", "serviceFeeMode", "updatedAt" } },
        { "fee switch and phone", { QStringLiteral("serviceFeeEnabled"), QStringLiteral("phone") },
            { "id", "phone", "serviceFeeEnabled", "serviceFeeMode", "updatedAt" } },
        { "business type", { QStringLiteral("businessTypeKey") },
            { "id", "businessTypeKey", "businessTypeChange", "updatedAt" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(storeToPush(row, c.fields)), c.keys);
    }
    const Json all = storeToPush(row, {});
    EXPECT_EQ(all["receiptHeaderI18n"], Json::parse(R"({"ar": "أهلاً", "en": "Welcome"})"));
    EXPECT_EQ(all["printStations"], Json::parse(R"([{"id": "grill", "name": "Grill", "autoPrint": false},
                        {"id": "bar", "name": "Bar", "autoPrint": true}])"));
    // store() sets no phone, and an unset field is sent as null rather than omitted.
    EXPECT_EQ(all["phone"], Json());
    EXPECT_EQ(all["updatedAt"], "2024-03-01T09:30:00.000Z");
    EXPECT_EQ(storeToPush(row, { QStringLiteral("businessTypeKey") })["businessTypeChange"], true);
}

TEST_F(StoreFields, ChangesAreFoundFieldByField)
{
    const StoreRow before = store();
    StoreRow after = before;
    after.receiptHeaderI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Welcome") },
        { QStringLiteral("ar"), QStringLiteral("أهلاً") } };
    EXPECT_EQ(changedStoreFields(before, after), QStringList()); // the order of a map's keys means nothing
    // Unlike the keys of a map, the order of a list is content, so swapping the same two stations
    // counts as a change.
    after.printStations = PrintStations { before.printStations[1], before.printStations[0] };
    after.phone = QStringLiteral("+9647501234567");
    after.timezone = QStringLiteral("Europe/Berlin"); // no settings field
    EXPECT_EQ(
        changedStoreFields(before, after), (QStringList { QStringLiteral("phone"), QStringLiteral("printStations") }));

    // name repeats the stored Shop and is dropped as no change, while phone differs from the unset
    // column and stays.
    StoresCompanion edit;
    edit.name = QStringLiteral("Shop");
    edit.phone = std::optional<QString>(QStringLiteral("+9647501234567"));
    edit.timezone = QStringLiteral("Asia/Baghdad");
    const StoresCompanion real = onlyStoreFieldsChangedFrom(edit, before);
    EXPECT_FALSE(real.name.present());
    EXPECT_TRUE(real.phone.present());
    EXPECT_TRUE(real.timezone.present()); // not a settings field: left as it was

    StoresCompanion pulled = before.toCompanion();
    // updatedAt is removed along with the named fields although the call does not list it.
    // logoPath stays, being neither named nor a settings field.
    const StoresCompanion kept
        = storeWithoutFields(pulled, { QStringLiteral("name"), QStringLiteral("printStations") });
    EXPECT_FALSE(kept.updatedAt.present());
    EXPECT_FALSE(kept.name.present());
    EXPECT_FALSE(kept.printStations.present());
    EXPECT_TRUE(kept.phone.present());
    EXPECT_TRUE(kept.logoPath.present());
}

TEST_F(StoreFields, TheStoreIsPackagedWithItsRecordedFields)
{
    store();
    SessionActor actor;
    actor.set(QStringLiteral("m1"));
    FakeClock clock { at(5000) };
    OutboxDao outbox(app(), actor, clock);
    SyncStore syncStore(app(), outbox, clock);
    // junk is no known field name, so phone is the only recorded field left to send.
    insert(db(), app().kvEntries(),
        KvEntriesCompanion::insert(KvKeys::storeFields(QStringLiteral("s1")), QStringLiteral(R"(["phone","junk"])")));
    outbox.markDirty(QStringLiteral("store"), QStringLiteral("s1"));
    // This mark has no store row behind it. It adds nothing to the body, so two marks give an
    // entityCount of 1.
    outbox.markDirty(QStringLiteral("store"), QStringLiteral("gone"));
    const std::optional<PushPackage> package = syncStore.nextPush(std::nullopt, 10);
    ASSERT_TRUE(package);
    // The time sent is the row's own updatedAt from at(), not the at(5000) of the clock.
    EXPECT_EQ(package->body.at("store"),
        Json::parse(R"([{"id": "s1", "phone": null, "updatedAt": "2024-03-01T09:30:00.000Z"}])"));
    EXPECT_EQ(package->entityCount, 1);
}

} // namespace

} // namespace store_fields_test
