/*
 * Exercises the custom and built-in units of a store: cleaning and checking of names, the limit on
 * custom units, the rows of built-in units and the right to write. The fixture seeds a store,
 * signs in a manager and builds the repository on the session it shares with the tests, so a test
 * changes the acting member through the session and keeps the same repository. Refusals arrive as
 * StoreUnitException and are compared by code; accepted writes are checked through returned rows,
 * SQL counts and the outbox.
 */
#include "people_fixture.h"

#include "data/repositories/store_unit_repository.h"

namespace store_unit_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class StoreUnits : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        signIn(kManager);
        repo = std::make_unique<StoreUnitRepository>(app(), &clock, &session);
    }
    static QString codeOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const StoreUnitException& e) {
            return e.code();
        }
        return QStringLiteral("<none>");
    }
    std::unique_ptr<StoreUnitRepository> repo;
};

TEST_F(StoreUnits, CustomNamesAreCleanedAndChecked)
{
    // The typed name has blanks at both ends, a right-to-left mark and three blanks in the middle;
    // one blank is left of all that.
    const StoreUnitRow sack = repo->createCustomUnit(true, QStringLiteral("  Big\u200f   Sack "));
    EXPECT_EQ(sack.name, QStringLiteral("Big Sack"));
    EXPECT_TRUE(sack.allowsDecimal);
    EXPECT_EQ(marked(QStringLiteral("storeUnits")), (std::vector<QString> { sack.id }));
    struct Case {
        const char* name;
        QString typed;
        const char* code;
    };
    // The cases run in order on one store that already holds "Big Sack". 24 characters is the
    // longest name accepted, 25 the first refused.
    const std::vector<Case> cases {
        { "only marks and spaces", QStringLiteral(" \u200e \u2066 "), "unitNameRequired" },
        { "24 code points", QString(24, QLatin1Char('a')), "<none>" },
        { "25 code points", QString(25, QLatin1Char('b')), "unitNameTooLong" },
        { "another case of a custom name", QStringLiteral("BIG SACK"), "unitNameTaken" },
        { "a built-in unit's shown name", QStringLiteral("kilo"), "unitNameTaken" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codeOf([&] { repo->createCustomUnit(false, c.typed, { QStringLiteral("Kilo") }); }),
            QString::fromLatin1(c.code));
    }
    // Renaming a unit to the name it already has must neither collide with itself nor queue
    // anything to push.
    const int64_t marks = outboxRows();
    repo->renameCustomUnit(sack.id, QStringLiteral("Big Sack"), {});
    EXPECT_EQ(outboxRows(), marks);
    EXPECT_EQ(codeOf([&] { repo->renameCustomUnit(QStringLiteral("nope"), QStringLiteral("X"), {}); }),
        QStringLiteral("unitMissing"));
}

TEST_F(StoreUnits, FiftyCustomUnitsAtMost)
{
    for (int i = 0; i < 50; ++i) {
        const StoreUnitRow row = repo->createCustomUnit(false, QStringLiteral("Unit %1").arg(i));
        // The first unit is switched off and still counts, so the 51st is refused.
        if (i == 0)
            repo->setUnitActive(row.id, false);
    }
    EXPECT_EQ(codeOf([&] { repo->createCustomUnit(false, QStringLiteral("One more")); }), QStringLiteral("unitLimit"));
}

TEST_F(StoreUnits, BuiltInUnitsGetTheirRowWhenFirstSwitched)
{
    repo->setUnitActive(QStringLiteral("box"), true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM store_units WHERE id = 's1-unit-box' AND is_active = 1")), 1);
    repo->setUnitActive(QStringLiteral("box"), false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM store_units WHERE id = 's1-unit-box' AND is_active = 0")), 1);
    // The repository takes the key "box"; the row id built from store and key is not accepted in
    // its place.
    EXPECT_EQ(codeOf([&] { repo->setUnitActive(QStringLiteral("s1-unit-box"), true); }), QStringLiteral("unitMissing"));

    // A store of a trade without a profile offers only pieces: the last one stays on.
    StoresCompanion trade;
    trade.businessTypeKey = QStringLiteral("UNKNOWN");
    update(db(), app().stores(), trade);
    EXPECT_EQ(codeOf([&] { repo->setUnitActive(QStringLiteral("piece"), false); }), QStringLiteral("unitLastActive"));

    signIn(kCashier);
    EXPECT_EQ(codeOf([&] { repo->setUnitActive(QStringLiteral("box"), true); }), kForbidden);
    session.clear();
    EXPECT_EQ(codeOf([&] { repo->createCustomUnit(false, QStringLiteral("Sack")); }), kForbidden);
}

} // namespace

} // namespace store_unit_repository_test
