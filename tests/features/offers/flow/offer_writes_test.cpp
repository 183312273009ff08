/*
 * Drives the offer writes against a test store and checks their effect by reading the tables back
 * with SQL instead of trusting the returned values alone. The fixture signs in an owner and saves
 * one offer that requires a code, so a test starts with an offer and no live codes. The signed-in
 * member is state shared through the store's container: signing in another member changes who the
 * next write acts for.
 */
#include "data/db/app_database.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/repositories/promotion_repository.h"
#include "features/offers/flow/offer_writes.h"
#include "features/shifts/shifts_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace offer_writes_test {

namespace {

using namespace tarlex;
using namespace tarlex::offers;
using tarlex::shifts_test::ShiftStore;

struct CouponCodes : ::testing::Test {
    // The owner signs in before the save, because writes act for the current member and a cashier
    // is refused in the tests below.
    CouponCodes()
    {
        store.signIn(QStringLiteral("owner"));
        PromotionDraft draft;
        draft.requiresCode = true;
        draft.targetKey = QStringLiteral("invoice");
        draft.kindKey = QStringLiteral("percent");
        draft.percent = 10;
        draft.endsAt = store.now().addDays(30);
        offerId = store.container.read(promotionRepositoryProvider)->save(draft);
    }
    // The offer's live codes: id and text.
    std::vector<std::pair<QString, QString>> live()
    {
        // Deleted codes keep their row with a deletion time, so the query filters them out. Rows
        // come sorted by code text, not in the order they were made.
        std::vector<std::pair<QString, QString>> codes;
        for (const ResultRow& row : store.app().db().select(
                 QStringLiteral("SELECT \"id\", \"code\" FROM \"promotion_codes\" WHERE \"promotion_id\" = ? AND "
                                "\"deleted_at\" IS NULL ORDER BY \"code\""),
                 { offerId }))
            codes.emplace_back(std::get<QString>(row.values().at(0)), std::get<QString>(row.values().at(1)));
        return codes;
    }
    // Builds new ports on each call, so a test can also hold on to an older object and compare how
    // the two behave.
    OfferWrites writes() { return OfferWrites(offerPorts(store.container)); }

    ShiftStore store;
    QString offerId;
};

// The count of the add sheet is read in the digits the cashier types; what is no count in
// range is refused by the repository with nothing stored.
TEST_F(CouponCodes, TheCountOfSingleUseCodesIsReadInAnyDigits)
{
    struct Case {
        const char* name;
        QString typed;
        // An empty value marks input that must be refused.
        std::optional<size_t> made;
    };
    // The rows share one offer and nothing is reset between them: the live codes grow to 3, 15 and
    // 19, then stay at 19 through the refusals. That is why the count is taken anew for each row.
    const Case cases[] {
        { "ASCII with blanks", QStringLiteral(" 3 "), 3 },
        { "Arabic-Indic", QStringLiteral("\u0661\u0662"), 12 },
        { "Persian", QStringLiteral("\u06F4"), 4 },
        { "no number", QStringLiteral("ten"), std::nullopt },
        { "zero", QStringLiteral("0"), std::nullopt },
        { "beyond the most at once", QStringLiteral("501"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = live().size();
        if (!c.made) {
            EXPECT_THROW(writes().addSingleUseCodes(offerId, c.typed), std::exception);
            EXPECT_EQ(live().size(), before);
            continue;
        }
        EXPECT_EQ(writes().addSingleUseCodes(offerId, c.typed).size(), *c.made);
        EXPECT_EQ(live().size(), before + *c.made);
    }
}

TEST_F(CouponCodes, ASharedCodeIsTheTypedTextOrAnAutomaticOneAndCanBeDeleted)
{
    const QString typed = writes().addSharedCode(offerId, QStringLiteral("  ramadan10 "));
    // Only the letters are pinned, not their case; the surrounding blanks must be gone.
    EXPECT_EQ(typed.compare(QStringLiteral("RAMADAN10"), Qt::CaseInsensitive), 0) << typed.toStdString();
    // A text of blanks only counts as no text, which asks for an automatic code.
    const QString automatic = writes().addSharedCode(offerId, QStringLiteral("   "));
    EXPECT_FALSE(automatic.trimmed().isEmpty());
    EXPECT_NE(automatic, typed);
    std::vector<std::pair<QString, QString>> codes = live();
    ASSERT_EQ(codes.size(), 2u);
    // Found by text, since an automatic code may sort before or after the typed one.
    const auto typedRow = std::find_if(codes.begin(), codes.end(), [&](const auto& c) { return c.second == typed; });
    ASSERT_NE(typedRow, codes.end());
    writes().deleteCode(typedRow->first);
    // Deleting leaves the earlier list untouched, so it must be read again; the assignment also
    // ends the use of the iterator into it.
    codes = live();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.front().second, automatic);
}

// The writes act for the member signed in when they run.
TEST_F(CouponCodes, AMemberWithoutTheRightWritesNoCode)
{
    // Ports made before the member changed still write as the one signed in now.
    OfferWrites flow = writes();
    store.signIn(QStringLiteral("cashier"));
    EXPECT_THROW(flow.addSharedCode(offerId, QStringLiteral("SPRING")), std::exception);
    EXPECT_THROW(writes().addSingleUseCodes(offerId, QStringLiteral("2")), std::exception);
    EXPECT_TRUE(live().empty());
}

// An offer's state as stored: ended, deleted, and how many of its codes are live.
struct OfferState {
    bool ended = false;
    bool deleted = false;
    size_t codes = 0;
    // Compares the three fields, so one expectation checks the whole state.
    bool operator==(const OfferState&) const = default;
};

// Stopping ends the offer and keeps its codes; deleting removes the offer with its codes; a
// refused write (no right, an offer already ended) changes nothing.
TEST_F(CouponCodes, StoppingEndsTheOfferAndDeletingRemovesItWithItsCodes)
{
    writes().addSharedCode(offerId, QStringLiteral("SPRING"));
    // Does not filter on deletion, so the offer's row is still found after it is deleted. The end
    // flag comes from a column that the planned end set in the fixture does not fill: it is still
    // false after the first refused stop.
    const auto stored = [&] {
        const std::vector<ResultRow> rows = store.app().db().select(
            QStringLiteral("SELECT \"ended_at\" IS NOT NULL, \"deleted_at\" IS NOT NULL FROM \"promotions\" WHERE "
                           "\"id\" = ?"),
            { offerId });
        EXPECT_EQ(rows.size(), 1u);
        return OfferState { std::get<int64_t>(rows.at(0).values().at(0)) != 0,
            std::get<int64_t>(rows.at(0).values().at(1)) != 0, live().size() };
    };
    const std::function<void(OfferWrites&)> stop = [&](OfferWrites& flow) { flow.stop(offerId); };
    const std::function<void(OfferWrites&)> remove = [&](OfferWrites& flow) { flow.deleteOffer(offerId); };
    struct Step {
        const char* name;
        const char* member;
        std::function<void(OfferWrites&)> write;
        bool refused;
        OfferState after;
    };
    // The steps build on one another and must keep their order: the third needs the offer already
    // stopped by the second, and the last shows that an ended offer can still be deleted.
    const Step steps[] {
        { "a cashier may not stop it", "cashier", stop, true, { false, false, 1 } },
        { "the owner stops it", "owner", stop, false, { true, false, 1 } },
        { "an ended offer is not stopped again", "owner", stop, true, { true, false, 1 } },
        { "a cashier may not delete it", "cashier", remove, true, { true, false, 1 } },
        { "the owner deletes it with its codes", "owner", remove, false, { true, true, 0 } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        store.signIn(QString::fromLatin1(step.member));
        OfferWrites flow = writes();
        if (step.refused)
            EXPECT_THROW(step.write(flow), std::exception);
        else
            EXPECT_NO_THROW(step.write(flow));
        EXPECT_EQ(stored(), step.after);
    }
}

} // namespace

} // namespace offer_writes_test
