/*
 * Covers the reference block of a pull page: store, staff, currencies, rates, terminals and floor
 * plan. Some tests call the readers directly and look at the companions they return, where a
 * column can be present or absent. Others send a block through PullApplier and look at the tables,
 * with rows from pending() deciding which local values survive. The last test goes the other way
 * and checks the member record built for a push.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "core/errors.h"
#include "data/sync/kv_keys.h"
#include "data/sync/pull_applier.h"
#include "data/sync/reference_records.h"
#include "json_keys.h"
#include "support/fake_clock.h"

namespace reference_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// apply() sends a page with a reference but no "changes", so what moves in the tables comes from
// the block. The cursor in these pages is "9".
class ReferenceRecords : public TableTest {
protected:
    PullApplied apply(const Json& reference)
    {
        return PullApplier(app(), clock).apply(Json { { "reference", reference }, { "nextSince", "9" } });
    }
    // The smallest block used here that applies. Keys in extra replace top-level entries as a
    // whole: a "store" in extra would replace id, name and updatedAt together, which is why one
    // test edits changed["store"] afterwards instead.
    static Json block(Json extra = Json::object())
    {
        Json b = { { "organization", { { "id", "org" }, { "name", "Org" } } },
            { "store", { { "id", "s1" }, { "name", "Pulled" }, { "updatedAt", "2024-03-01T12:00:00.000Z" } } } };
        for (auto& [k, v] : extra.items())
            b[k] = v;
        return b;
    }
    // The local values (name, role OWNER, "local-hash", time at()) differ from what the blocks
    // send, so a check can tell which side a column came from.
    void member(const char* userId, const char* store = "s1", const char* pinHash = "local-hash")
    {
        MembersCompanion m = MembersCompanion::insert(QString::fromLatin1(userId), QString::fromLatin1(store),
            QStringLiteral("Local"), QStringLiteral("OWNER"), at());
        m.pinHash = std::optional<QString>(QString::fromLatin1(pinHash));
        insert(db(), app().members(), m);
    }
    // Writes the queue row directly and without a batch id, which makes it a waiting edit, or a
    // rejected one when asked.
    void pending(const char* kind, const char* id, bool rejected = false)
    {
        OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), QString::fromLatin1(id), at());
        if (rejected)
            row.rejectedReason = std::optional<QString>(QStringLiteral("bad"));
        insert(db(), app().outbox(), row);
    }
    std::optional<MemberRow> memberRow(const char* userId)
    {
        std::vector<MemberRow> rows
            = selectRows(db(), app().members(), QStringLiteral("WHERE user_id = ?"), { QString::fromLatin1(userId) });
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    }
    // Takes the first row without a check, so a block must have been applied before.
    StoreRow storeRow() { return selectRows(db(), app().stores()).front(); }

    FakeClock clock { at(5000) };
};

// A store with just an id and an organization still yields values for the columns checked here.
// The companion is laid over an empty StoreRow, so a default such as SUPERMARKET or 250 can come
// from the reader alone.
TEST_F(ReferenceRecords, TheStoreReaderFillsEveryColumn)
{
    const StoresCompanion bare = storeFromPull(Json { { "id", "s1" }, { "organizationId", "org-2" } }, Json());
    const StoreRow row = StoreRow {}.copyWith(bare);
    EXPECT_EQ(row.organizationId, QStringLiteral("org-2"));
    EXPECT_EQ(row.businessTypeKey, QStringLiteral("SUPERMARKET"));
    EXPECT_EQ(row.primaryCurrencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(row.cashRoundingStep, 250);
    EXPECT_EQ(row.cashRoundingMode, QStringLiteral("down"));
    EXPECT_TRUE(row.taxInclusive);
    EXPECT_TRUE(row.creditSalesEnabled);
    EXPECT_EQ(row.serviceFeeBp, 1000);
    EXPECT_EQ(row.settings, Json::object());
    EXPECT_EQ(row.logoPath, std::nullopt);
    // The reader gets no clock here, and a missing updatedAt falls back to the system time. Hence
    // a tolerance of one minute instead of an exact value.
    EXPECT_LE(std::abs(row.updatedAt.msecsTo(QDateTime::currentDateTimeUtc())), 60000);
    // The columns are present although the block did not send them, so applying the companion to
    // an existing row would overwrite older values there too.
    EXPECT_TRUE(bare.phone.present() && bare.customAmountEnabled.present() && bare.printStations.present());

    struct Case {
        const char* name;
        Json store;
        std::function<QString(const StoreRow&)> read;
        const char* expected;
    };
    auto mode = [](const StoreRow& r) { return r.cashRoundingMode; };
    // Joins the mode and the switch into one text, so that a single expected value such as
    // "percent/off" covers both columns.
    auto fee = [](const StoreRow& r) {
        return r.serviceFeeMode + (r.serviceFeeEnabled ? QStringLiteral("/on") : QStringLiteral("/off"));
    };
    auto logo = [](const StoreRow& r) { return r.logoPath.value_or(QStringLiteral("<dropped>")); };
    // Modes are matched exactly, and capitals or a number fall back to "down" or "percent". For
    // the fee, serviceFeeOn decides before serviceFeeEnabled: false with true gives off. A logo
    // path is kept when it is a relative name, with or without a folder. One with dots for a
    // parent folder, a leading slash or a drive letter leaves the column empty.
    const Case cases[] = {
        { "rounding nearest", { { "cashRoundingMode", "nearest" } }, mode, "nearest" },
        { "rounding in capitals", { { "cashRoundingMode", "NEAREST" } }, mode, "down" },
        { "rounding a number", { { "cashRoundingMode", 1 } }, mode, "down" },
        { "fee fixed", { { "serviceFeeMode", "fixed" }, { "serviceFeeEnabled", true } }, fee, "fixed/on" },
        { "fee in capitals", { { "serviceFeeMode", "FIXED" } }, fee, "percent/off" },
        { "fee off wins over enabled", { { "serviceFeeOn", false }, { "serviceFeeEnabled", true } }, fee,
            "percent/off" },
        { "fee on as text", { { "serviceFeeOn", "1" } }, fee, "percent/on" },
        { "logo file name", { { "logoPath", "logo-s1.png" } }, logo, "logo-s1.png" },
        { "logo in a folder", { { "logoPath", "logos/s1.png" } }, logo, "logos/s1.png" },
        { "logo climbing out", { { "logoPath", "..\\..\\boot.ini" } }, logo, "<dropped>" },
        { "logo dots only", { { "logoPath", ".." } }, logo, "<dropped>" },
        { "logo absolute", { { "logoPath", "/etc/passwd" } }, logo, "<dropped>" },
        { "logo drive", { { "logoPath", "C:x.png" } }, logo, "<dropped>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json store = c.store;
        // Added here because a store without an id is not read at all, as the failure cases of the
        // next test show.
        store["id"] = "s1";
        EXPECT_EQ(c.read(StoreRow {}.copyWith(storeFromPull(store, Json::object()))), QString::fromUtf8(c.expected));
    }
}

// Three parts: how pinRequired turns into withoutPin, which values the rate and currency readers
// fill in, and which missing fields make the whole block unreadable.
TEST_F(ReferenceRecords, MembersRatesAndCurrenciesAreRead)
{
    struct PinCase {
        const char* name;
        Json pinRequired; // discarded when "absent"
        std::optional<bool> withoutPin; // none: the column is left absent
    };
    // withoutPin is the opposite of pinRequired, with false, 0, "0" and "no" read as not required.
    // A null counts as required. When the key is missing the column stays absent, which leaves a
    // stored value alone instead of resetting it.
    const PinCase pins[] = {
        { "required false", false, true },
        { "text 0", "0", true },
        { "number 0", 0, true },
        { "text no", "no", true },
        { "null", Json(), false },
        { "required true", true, false },
        { "absent", "absent", std::nullopt },
    };
    for (const PinCase& c : pins) {
        SCOPED_TRACE(c.name);
        Json m = { { "userId", "u1" } };
        // The text "absent" is a marker of this table and is not sent: it leaves the key out,
        // which must give a different result from sending null.
        if (c.pinRequired != "absent")
            m["pinRequired"] = c.pinRequired;
        const Json b = block({ { "members", Json::array({ m }) } });
        // The time passed in serves as updatedAt for a member that brings none, which is why 7000
        // is expected below.
        const PulledReference r = referenceFromPull(b, at(7000));
        ASSERT_TRUE(r.members);
        const MembersCompanion& member = r.members->front();
        EXPECT_EQ(member.withoutPin.present(), c.withoutPin.has_value());
        if (c.withoutPin) {
            EXPECT_EQ(member.withoutPin.value(), *c.withoutPin);
        }
        // The member names no store and gets the id of the block's own store.
        EXPECT_EQ(member.storeId.value(), QStringLiteral("s1"));
        EXPECT_TRUE(member.isActive.value());
        EXPECT_EQ(member.roleKey.value(), QStringLiteral("CASHIER"));
        EXPECT_EQ(member.updatedAt.value(), at(7000));
        // Neither field was sent, but they differ: pinOnly stays absent, while pinHash is present
        // and would overwrite a stored hash. The applier therefore has to shield a PIN change that
        // is still queued.
        EXPECT_FALSE(member.pinOnly.present());
        EXPECT_TRUE(member.pinHash.present());
    }

    const ExchangeRatesCompanion rate
        = exchangeRateFromPull(Json { { "id", "r1" }, { "baseCode", "USD" }, { "quoteCode", "IQD" },
                                   { "rateMicros", "1462500" }, { "effectiveFrom", "2024-03-01T00:00:00Z" } },
            QStringLiteral("s1"));
    // The rate came as the text "1462500" and is read as a number. The user who set it was not
    // sent, so that column stays absent.
    EXPECT_EQ(rate.rateMicros.value(), 1462500);
    EXPECT_FALSE(rate.setByUserId.present());
    const StoreCurrenciesCompanion currency
        = storeCurrencyFromPull(Json { { "currencyCode", "USD" } }, QStringLiteral("s1"));
    // The fallbacks for a currency with just its code are not primary, order 100 and active. No
    // time is made up for it.
    EXPECT_EQ(std::make_tuple(currency.isPrimary.value(), currency.displayOrder.value(), currency.isActive.value(),
                  currency.updatedAt.present()),
        std::make_tuple(false, int64_t(100), true, false));

    struct FailCase {
        const char* name;
        Json block;
        const char* message;
    };
    // The message names the field that was looked up. A store that is no object fails like one
    // without an id, and a missing time prints the value found, here null. Entries in "currencies"
    // are identified by code, unlike those in "storeCurrencies", which use currencyCode.
    const FailCase failures[] = {
        { "store without id", Json { { "store", { { "name", "x" } } } }, "Feld id fehlt" },
        { "store not an object", Json { { "store", "s1" } }, "Feld id fehlt" },
        { "member without user id", block({ { "members", Json::array({ Json { { "name", "x" } } }) } }),
            "Feld userId fehlt" },
        { "rate without start",
            block({ { "exchangeRates",
                Json::array({ Json { { "id", "r1" }, { "baseCode", "USD" }, { "quoteCode", "IQD" } } }) } }),
            "Zeitpunkt fehlt: null" },
        { "currency without code", block({ { "currencies", Json::array({ Json { { "symbol", "$" } } }) } }),
            "Feld code fehlt" },
    };
    for (const FailCase& c : failures) {
        SCOPED_TRACE(c.name);
        try {
            referenceFromPull(c.block, at());
            FAIL() << "read";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST_F(ReferenceRecords, AFailingReferenceLeavesTheTablesAndTheCursor)
{
    // Stores one terminal and cursor 9 as the state that the failing page must not change.
    apply(block({ { "terminals", Json::array({ Json { { "id", "t1" } } }) } }));
    ASSERT_EQ(kvValue(db(), QStringLiteral("lastPullSeq")), QStringLiteral("9"));
    try {
        // The empty terminals list would by itself delete t1, but the member without a userId
        // makes the block fail. Both the terminal and the cursor must then be as before.
        PullApplier(app(), clock)
            .apply(Json { { "nextSince", "10" },
                { "reference",
                    block({ { "terminals", Json::array() }, { "members", Json::array({ Json::object() }) } }) } });
        FAIL() << "applied";
    } catch (const PullRecordError& e) {
        EXPECT_EQ(e.kind(), QStringLiteral("reference"));
        // A reference has no id of its own, so the error names the store of the block. The reason
        // is the reader's message, unchanged.
        EXPECT_EQ(e.entityId(), QStringLiteral("s1"));
        EXPECT_EQ(e.reason(), QStringLiteral("Feld userId fehlt"));
    }
    EXPECT_EQ(kvValue(db(), QStringLiteral("lastPullSeq")), QStringLiteral("9"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM terminals")), 1);
}

// Goes through three degrees of protection for a queued store edit: with a list of edited fields,
// without one, and rejected. The steps build on each other, so the local values are set again
// where an earlier step has overwritten them.
TEST_F(ReferenceRecords, APendingStoreEditKeepsItsFields)
{
    apply(block());
    EXPECT_EQ(storeRow().name, QStringLiteral("Pulled"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("storeId")), QStringLiteral("s1"));
    // A block without the device list stores an empty list rather than leaving the key out.
    EXPECT_EQ(kvValue(db(), QStringLiteral("sync.devicesNeedingUpdate")), QStringLiteral("[]"));
    // The time 1 is far older than the 12:00 of the block, so the name is kept because of the
    // queued edit and not because it is newer.
    db().execute(QStringLiteral("UPDATE stores SET name = 'Local', phone = '123', updated_at = 1"));
    pending("store", "s1");

    // Shows how a device entry is normalized: the missing platformKey becomes null, the number 7
    // becomes "7", and the unknown key is dropped.
    Json changed = block({ { "storeDevicesNeedingUpdate",
        Json::array({ Json { { "deviceName", "Till 2" }, { "appVersion", 7 }, { "extra", 1 } } }) } });
    changed["store"]["name"] = "Server";
    changed["store"]["phone"] = "999";
    changed["store"]["timezone"] = "Asia/Erbil";
    // Says that the queued edit touched just the name. The phone was changed locally too but is
    // not listed, so the server's 999 replaces it.
    db().execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('sync.storeFields.s1', '[\"name\"]')"));
    apply(changed);
    StoreRow row = storeRow();
    EXPECT_EQ(row.name, QStringLiteral("Local"));
    // The local time stays with the protected edit, although other columns of the row were taken
    // from the server.
    EXPECT_EQ(row.updatedAt.toMSecsSinceEpoch(), 1);
    EXPECT_EQ(row.phone, QStringLiteral("999"));
    EXPECT_EQ(row.timezone, QStringLiteral("Asia/Erbil"));
    EXPECT_EQ(kvValue(db(), QStringLiteral("sync.devicesNeedingUpdate")),
        QStringLiteral(R"([{"deviceName":"Till 2","platformKey":null,"appVersion":"7"}])"));

    // A pending edit that did not say which fields keeps every settings field, but not the
    // columns the server owns.
    db().execute(QStringLiteral("DELETE FROM kv WHERE key = 'sync.storeFields.s1'"));
    // The page above wrote 999, so the local number is put back to see whether it is kept this
    // time.
    db().execute(QStringLiteral("UPDATE stores SET phone = '123'"));
    changed["store"]["timezone"] = "Asia/Basra";
    apply(changed);
    row = storeRow();
    EXPECT_EQ(std::make_pair(row.name, row.phone),
        std::make_pair(QStringLiteral("Local"), std::optional<QString>(QStringLiteral("123"))));
    EXPECT_EQ(row.timezone, QStringLiteral("Asia/Basra"));

    // A rejected store edit protects nothing.
    db().execute(QStringLiteral("UPDATE outbox SET rejected_reason = 'bad'"));
    apply(changed);
    EXPECT_EQ(storeRow().name, QStringLiteral("Server"));
}

// Expected for s1: USD is listed and takes order 5, EUR is not listed and goes inactive but keeps
// its order, IQD is not listed but stays active as the primary currency, and TRY keeps its local
// state because its edit is queued, although the block turns it off. The EUR row of store s2 is
// not touched.
TEST_F(ReferenceRecords, StoreCurrenciesFollowTheBlockExceptPrimaryAndPending)
{
    apply(block());
    for (const char* code : { "IQD", "USD", "EUR", "TRY" }) {
        StoreCurrenciesCompanion c = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QString::fromLatin1(code));
        c.isPrimary = QLatin1String(code) == QLatin1String("IQD");
        c.displayOrder = int64_t(1);
        insert(db(), app().storeCurrencies(), c);
    }
    // Left at its column defaults, which is where the order 100 in the expected list comes from.
    insert(
        db(), app().storeCurrencies(), StoreCurrenciesCompanion::insert(QStringLiteral("s2"), QStringLiteral("EUR")));
    pending("storeCurrencies", "TRY");
    apply(block({ { "storeCurrencies",
        Json::array({ Json { { "currencyCode", "USD" }, { "displayOrder", 5 } },
            Json { { "currencyCode", "TRY" }, { "isActive", false } } }) } }));
    std::vector<QString> state;
    // Sorted by store and code, so that the comparison does not depend on the order in which the
    // rows were written.
    for (const StoreCurrencyRow& r :
        selectRows(db(), app().storeCurrencies(), QStringLiteral("ORDER BY store_id, currency_code")))
        state.push_back(r.storeId + QLatin1Char('/') + r.currencyCode
            + (r.isActive ? QStringLiteral(":on:") : QStringLiteral(":off:")) + QString::number(r.displayOrder));
    EXPECT_EQ(state,
        (std::vector<QString> { QStringLiteral("s1/EUR:off:1"), QStringLiteral("s1/IQD:on:1"),
            QStringLiteral("s1/TRY:on:1"), QStringLiteral("s1/USD:on:5"), QStringLiteral("s2/EUR:on:100") }));
}

TEST_F(ReferenceRecords, StaffAndTerminalsChangeOnlyThroughAPresentList)
{
    // Four members for four rules: a queued edit of the member, a queued PIN change, a member the
    // block will not list, and one who belongs to another store.
    member("edited");
    member("pinChanged");
    member("unlisted");
    member("otherStore", "s2");
    pending("members", "edited");
    pending("memberPins", "pinChanged");
    insert(db(), app().terminals(), TerminalsCompanion::insert(QStringLiteral("old"), QStringLiteral("Old")));

    // Without the lists nothing of the staff or the terminals changes.
    apply(block({ { "members", "none" } }));
    EXPECT_TRUE(memberRow("unlisted")->isActive);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM terminals")), 1);

    // The server sends a new name for both queued members and a different PIN for the second. The
    // third entry is unknown locally and has to be added.
    const Json staff = Json::array({
        Json { { "userId", "edited" }, { "name", "Server" } },
        Json { { "userId", "pinChanged" }, { "name", "Server" }, { "roleKey", "MANAGER" }, { "pinHash", "server-hash" },
            { "pinRequired", false } },
        Json { { "userId", "new" }, { "name", "New" }, { "pinHash", "h" },
            { "discountPolicy", { { "allowed", false } } } },
    });
    apply(
        block({ { "members", staff }, { "terminals", Json::array({ Json { { "id", "t1" }, { "name", "Till" } } }) } }));
    // A queued member edit protects the row: the server's name is not taken.
    EXPECT_EQ(memberRow("edited")->name, QStringLiteral("Local"));
    const MemberRow pin = *memberRow("pinChanged");
    // A queued PIN change protects less than a member edit. Name and role come from the server,
    // but the hash, withoutPin and the time stay local, even though pinRequired false would
    // otherwise have set withoutPin to true.
    EXPECT_EQ(std::make_tuple(pin.name, pin.roleKey, pin.pinHash, pin.withoutPin, pin.updatedAt),
        std::make_tuple(QStringLiteral("Server"), QStringLiteral("MANAGER"),
            std::optional<QString>(QStringLiteral("local-hash")), false, at()));
    const MemberRow added = *memberRow("new");
    EXPECT_EQ(added.storeId, QStringLiteral("s1"));
    ASSERT_TRUE(added.discountPolicy);
    EXPECT_FALSE(added.discountPolicy->allowed);
    // A member missing from the list is switched off, not deleted, so the row and its name stay
    // readable. Terminals differ: "old" is gone from the table.
    EXPECT_FALSE(memberRow("unlisted")->isActive);
    EXPECT_EQ(memberRow("unlisted")->name, QStringLiteral("Local"));
    EXPECT_TRUE(memberRow("otherStore")->isActive); // not the pulled store's staff
    EXPECT_EQ(
        std::get<QString>(stored(QStringLiteral("SELECT group_concat(id) FROM terminals"))), QStringLiteral("t1"));

    // Empty lists: every member of the store but the pending edit goes inactive, every
    // terminal goes.
    apply(block({ { "members", Json::array() }, { "terminals", Json::array() } }));
    EXPECT_TRUE(memberRow("edited")->isActive);
    EXPECT_FALSE(memberRow("new")->isActive);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM terminals")), 0);
}

TEST_F(ReferenceRecords, TheFloorPlanComesWithTheReference)
{
    // A local area that the server does not list. It has to survive a floorPlan that is no list
    // and leave the active areas once a real list arrives.
    insert(db(), app().serviceAreas(), ServiceAreasCompanion::insert(QStringLiteral("a0"), QStringLiteral("s1"), at()));
    apply(block({ { "floorPlan", "none" } }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM service_areas WHERE deleted_at IS NULL")), 1);
    apply(block({ { "floorPlan",
        Json::array({ Json { { "id", "a1" }, { "tables", Json::array({ Json { { "id", "t1" } } }) } } }) } }));
    // Looks just at rows without deleted_at: a0 has dropped out and a1 from the block is the one
    // active area.
    EXPECT_EQ(std::get<QString>(
                  stored(QStringLiteral("SELECT group_concat(id) FROM service_areas WHERE deleted_at IS NULL"))),
        QStringLiteral("a1"));
    // count() returns the column value here. The table came without a time, so it carries that of
    // the fixture's clock.
    EXPECT_EQ(count(QStringLiteral("SELECT updated_at FROM restaurant_tables WHERE id = 't1'")),
        at(5000).toMSecsSinceEpoch());
}

// The two flags add pinHash and discountPolicy. Without them the keys are left out entirely, which
// differs from sending null. Since ordered_json keeps insertion order, the key lists also fix the
// order of the fields.
TEST_F(ReferenceRecords, TheMemberRecordCarriesPinAndPolicyOnlyWhenAsked)
{
    MemberRow row;
    row.userId = QStringLiteral("u1");
    row.name = QStringLiteral("Sara");
    row.roleKey = QStringLiteral("CASHIER");
    row.pinHash = QStringLiteral("hash");
    row.withoutPin = true;
    row.isActive = true;
    row.updatedAt = at();
    EXPECT_EQ(keysOf(memberToPush(row, false, false)),
        (std::vector<std::string> { "userId", "name", "roleKey", "isActive", "updatedAt" }));
    const Json both = memberToPush(row, true, true);
    EXPECT_EQ(keysOf(both),
        (std::vector<std::string> {
            "userId", "name", "roleKey", "isActive", "pinHash", "discountPolicy", "updatedAt" }));
    // The row still holds "hash", but withoutPin is set, so null is sent. An unset policy is sent
    // as null too, so the key alone does not mean that there is a value.
    EXPECT_EQ(both["pinHash"], Json()); // works without a PIN
    EXPECT_EQ(both["discountPolicy"], Json());
    // With withoutPin off the same hash is sent, and a policy that is set goes out as an object
    // with its three fields.
    row.withoutPin = false;
    row.discountPolicy = DiscountPolicy { false, 500, 2 };
    const Json again = memberToPush(row, true, true);
    EXPECT_EQ(again["pinHash"], "hash");
    EXPECT_EQ(again["discountPolicy"], Json::parse(R"({"allowed": false, "maxPercentBp": 500, "maxPerDay": 2})"));
}

} // namespace

} // namespace reference_records_test
