/*
 * Checks how account records are parsed, serialised, compared and stored. The first two tests work
 * on AccountInfo values alone; the fixture tests run AccountCache over a KvRepository and look at
 * the same rows through both. Writing through one and reading through the other pins the key names
 * and the exact stored text as well as the results. Each account sits under its own key, while the
 * ids marked as having no account share one JSON list.
 */
#include "../table_fixture.h"
#include "data/cloud/account_cache.h"
#include "data/repositories/kv_repository.h"

#include <gtest/gtest.h>

namespace account_cache_test {

using namespace tarlex;
using cloud::AccountCache;
using cloud::AccountInfo;
using json = nlohmann::ordered_json;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(AccountInfo, ReadsWhatTheServerSends)
{
    struct Case {
        const char* name;
        const char* json;
        std::optional<AccountInfo> expected;
    };
    // Only a missing or empty userId, a missing email or a non-object rejects the whole record.
    // Other bad fields fall back one by one: a numeric name becomes empty, a blank phone becomes
    // nullopt, the text "true" counts as false, and a blank locale becomes "ar". Values that are
    // kept are not trimmed, so " +964 " keeps its spaces.
    const Case cases[] = {
        { "only an id and an empty e-mail", R"({"userId":"u1","email":""})",
            AccountInfo { .userId = s("u1"), .email = QString() } },
        { "no e-mail", R"({"userId":"u1"})", std::nullopt },
        { "empty id", R"({"userId":"","email":"a@b.c"})", std::nullopt },
        { "not an object", R"(["u1"])", std::nullopt },
        { "phone of spaces, phone with spaces, verified as text",
            R"({"userId":"u1","name":"Aso","phone":"   ","email":"a@b.c","emailVerified":"true","pendingEmail":" n@b.c ","locale":" ","roleKey":"MANAGER"})",
            AccountInfo { .userId = s("u1"),
                .name = s("Aso"),
                .phone = std::nullopt,
                .email = s("a@b.c"),
                .emailVerified = false,
                .pendingEmail = s(" n@b.c "),
                .locale = s("ar"),
                .roleKey = s("MANAGER") } },
        { "phone kept as sent", R"({"userId":"u1","email":"a","phone":" +964 ","emailVerified":true,"name":7})",
            AccountInfo {
                .userId = s("u1"), .name = QString(), .phone = s(" +964 "), .email = s("a"), .emailVerified = true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccountInfo::tryParse(json::parse(c.json)), c.expected);
    }
}

TEST(AccountInfo, JsonCopyEqualityAndHash)
{
    const AccountInfo account { .userId = s("u1"), .name = s("Aso"), .email = s("a@b.c"), .pendingEmail = s("n@b.c") };
    // Comparing the dumped text fixes the key order too, and shows that an absent phone is written
    // as null, not left out.
    EXPECT_EQ(account.toJson().dump(),
        R"({"userId":"u1","name":"Aso","phone":null,"email":"a@b.c","emailVerified":false,"pendingEmail":"n@b.c","locale":"ar","roleKey":"OWNER"})");
    EXPECT_EQ(AccountInfo::tryParse(account.toJson()), account);

    EXPECT_EQ(account.copyWith(s("x@b.c")).pendingEmail, s("x@b.c"));
    EXPECT_EQ(account.copyWith(s("x@b.c"), true).pendingEmail, std::nullopt);
    EXPECT_EQ(account.copyWith(s("x@b.c")).name, s("Aso"));

    AccountInfo otherLocale = account;
    otherLocale.locale = s("de");
    EXPECT_NE(otherLocale, account);
    // Unequal accounts may share a hash, since equality still tells them apart; the reverse, equal
    // accounts with different hashes, would break hashed lookups.
    EXPECT_EQ(cloud::qHash(otherLocale), cloud::qHash(account)) << "the locale is not hashed";
    AccountInfo otherEmail = account;
    otherEmail.email = s("b@b.c");
    EXPECT_NE(cloud::qHash(otherEmail), cloud::qHash(account));
}

class AccountCacheTest : public tarlex::testing::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        kv = std::make_unique<KvRepository>(app());
    }
    std::unique_ptr<KvRepository> kv;
};

TEST_F(AccountCacheTest, RoundTripsAndReadsDamageAsAbsent)
{
    const AccountCache cache(*kv);
    EXPECT_EQ(cache.read(s("u1")), std::nullopt) << "never written";
    const AccountInfo account { .userId = s("u1"), .name = s("Aso"), .email = s("a@b.c"), .emailVerified = true };
    cache.write(account);
    EXPECT_EQ(kv->read(s("account.cache.u1")), QString::fromStdString(account.toJson().dump()));
    EXPECT_EQ(cache.read(s("u1")), account);
    cache.write(account.copyWith(s("n@b.c")));
    EXPECT_EQ(cache.read(s("u1"))->pendingEmail, s("n@b.c")) << "replaced";
    EXPECT_EQ(cache.read(s("u2")), std::nullopt);

    // Three depths of damage: valid JSON of the wrong type, text that does not parse, and an
    // object that parses but lacks the email. All must read as nullopt, not throw.
    for (const char* damaged : { "[]", "not json", "{\"userId\":\"u1\"}" }) {
        SCOPED_TRACE(damaged);
        kv->write(s("account.cache.u1"), s(damaged));
        EXPECT_EQ(cache.read(s("u1")), std::nullopt);
    }
}

TEST_F(AccountCacheTest, TheNoAccountSet)
{
    const AccountCache cache(*kv);
    EXPECT_FALSE(cache.isNone(s("u1")));
    cache.markNone(s("u1"));
    cache.markNone(s("u2"));
    // Marking u1 again neither duplicates it nor moves it behind u2.
    cache.markNone(s("u1"));
    EXPECT_EQ(kv->read(s("account.none")), s(R"(["u1","u2"])")) << "once each, in the order added";
    EXPECT_TRUE(cache.isNone(s("u1")));
    EXPECT_FALSE(cache.isNone(s("u3")));

    cache.write(AccountInfo { .userId = s("u1"), .email = s("a@b.c") });
    EXPECT_TRUE(cache.isNone(s("u1"))) << "a cached account does not take the id out of the set";

    kv->write(s("account.none"), s(R"({"u1":true})"));
    EXPECT_FALSE(cache.isNone(s("u1"))) << "an object is no list";
    // Non-string entries are skipped without discarding the list. The next markNone writes back
    // only the strings it read plus the new id, so 3 and null vanish and ["u4","u5"] remains.
    kv->write(s("account.none"), s(R"([3,"u4",null])"));
    EXPECT_TRUE(cache.isNone(s("u4")));
    cache.markNone(s("u5"));
    EXPECT_EQ(kv->read(s("account.none")), s(R"(["u4","u5"])"));
}

} // namespace

} // namespace account_cache_test
