/*
 * Exercises the offer form without its widgets: fields are set directly, the form is saved through
 * real repositories, and the outcome is read from the result, the form's error fields and the
 * database. A refused save reports its failure either in a field of the form or in the result, and
 * leaves the form ready for another try. The clock is passed in as a fixed instant, so starts,
 * ends and status groups do not depend on when the tests run. The last test covers how stored
 * offers are sorted into status groups and which actions they get.
 */
#include "offers_window.h"

#include "data/db/promotion_store.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/repositories/coupon_repository.h"
#include "features/offers/flow/offer_form.h"
#include "features/offers/flow/offer_groups.h"

namespace tarlex::offers::offer_form_test {
namespace {

using offers_window::OffersWindow;

const QString kIqd = QStringLiteral("IQD");

// Holds the repositories of one window, so that saves and the checks after them work on the same
// database.
struct Repos {
    explicit Repos(OffersWindow& w)
        : promotions(w.container->read(promotionRepositoryProvider))
        , coupons(w.container->read(couponRepositoryProvider))
    {
    }
    // The parts carry raw pointers, so this object must outlive the save. The clock captures its
    // instant by value and gives the same time however often it is asked.
    OfferSaveParts parts(int64_t nowMs) const
    {
        return { promotions.get(), coupons.get(), [nowMs] { return nowMs; } };
    }
    std::shared_ptr<PromotionRepository> promotions;
    std::shared_ptr<CouponRepository> coupons;
};

// One price in IQD, given in minor units; prices decide below whether an amount can be chosen.
std::vector<StoredPrice> iqd(int64_t minor)
{
    return { StoredPrice { kIqd, minor, std::nullopt } };
}

// The texts passed in end in Z, so they are read as UTC whatever the zone of the machine. Without
// the Z they would be taken as local time.
int64_t msOf(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

// A percentage offer on tea, ready to save.
OfferForm teaOffer()
{
    OfferForm form(std::nullopt, {});
    form.rememberPrices(QStringLiteral("p-tea"), iqd(10000));
    form.toggle(QStringLiteral("p-tea"));
    form.percent = QStringLiteral("20");
    return form;
}

// Typed wall times must become the right instants on days when the zone's offset changes, and come
// back as typed where the wall time is unambiguous.
TEST(OfferForm, WindowTimesOnDaysOfAClockChangeAreStoredAsTheirInstants)
{
    OffersWindow w;
    Repos repos(w);
    struct Case {
        const char* zone;
        const char* day;
        const char* time;
        const char* utc;
    };
    // Berlin moves from +1 to +2 at 01:00 UTC on 29 March and back at 01:00 UTC on 25 October
    // 2026; New York from -5 to -4 at 07:00 UTC on 8 March and back at 06:00 UTC on 1 November.
    // A time in the gap or the overlap takes the offset in force at the wall time less the
    // offset first looked up.
    const std::vector<Case> cases {
        { "Europe/Berlin", "2026-03-29", "01:30", "2026-03-29T00:30:00Z" },
        { "Europe/Berlin", "2026-03-29", "02:30", "2026-03-29T01:30:00Z" },
        { "Europe/Berlin", "2026-03-29", "03:30", "2026-03-29T01:30:00Z" },
        { "Europe/Berlin", "2026-03-29", "23:59", "2026-03-29T21:59:00Z" },
        { "Europe/Berlin", "2026-10-25", "01:30", "2026-10-24T23:30:00Z" },
        { "Europe/Berlin", "2026-10-25", "02:30", "2026-10-25T01:30:00Z" },
        { "Europe/Berlin", "2026-10-25", "04:00", "2026-10-25T03:00:00Z" },
        { "America/New_York", "2026-03-08", "01:30", "2026-03-08T06:30:00Z" },
        { "America/New_York", "2026-03-08", "03:30", "2026-03-08T07:30:00Z" },
        { "America/New_York", "2026-11-01", "00:30", "2026-11-01T04:30:00Z" },
        { "America/New_York", "2026-11-01", "03:00", "2026-11-01T08:00:00Z" },
        { "Asia/Baghdad", "2026-03-29", "10:00", "2026-03-29T07:00:00Z" },
    };
    // Earlier than the first day in the table, 8 March, so the starts all lie in the future.
    const int64_t now = msOf("2026-03-01T00:00:00Z");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day + " " + c.time);
        OfferForm form = teaOffer();
        const OfferStore store { kIqd, QString::fromLatin1(c.zone) };
        // Switches the form from starting now to a chosen start before the day and time are
        // written, so the two assignments replace whatever the call filled in.
        form.chooseStartAt(now, store.zone);
        form.startDay = QString::fromLatin1(c.day);
        form.startTime = QString::fromLatin1(c.time);
        // The end a day later on the same wall clock, on the far side of the change.
        form.setNoEnd(false, now, store.zone);
        // The calendar day is moved, not 24 hours added: from 29 March 01:30 in Berlin the end is
        // 30 March 01:30, which is only 23 hours later.
        form.endDay = QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate).addDays(1).toString(Qt::ISODate);
        form.endTime = QString::fromLatin1(c.time);
        const OfferSaveResult result = form.save(repos.parts(now), store);
        // Asserted, because the offer id is dereferenced next.
        ASSERT_EQ(result.kind, OfferSaveResult::Kind::saved);
        const std::optional<PromotionView> saved = repos.promotions->byId(*result.offerId);
        ASSERT_TRUE(saved);
        // Checked against a written-out instant, independent of the conversion under test: 03:00
        // in New York on 1 November is already at -5, so it is 08:00 UTC.
        EXPECT_EQ(saved->promotion.startsAt.toMSecsSinceEpoch(), msOf(c.utc));
        ASSERT_TRUE(saved->promotion.endsAt);
        // The end is compared with the form's own conversion, so this shows that the end fields
        // reach the database, not that the conversion is right.
        EXPECT_EQ(*saved->promotion.endsAt, storeLocalToInstant(*form.endDay, *form.endTime, store.zone));
        // Read back on the store's clock, an unambiguous wall time is the one entered.
        const auto [day, time] = storeLocalParts(saved->promotion.startsAt, store.zone);
        // In the Berlin gap 02:30 is stored as 01:30 UTC, which reads back as 03:30, so no round
        // trip is possible. The test goes by the time text and therefore skips the October overlap
        // too. The byte array makes it compare characters, not pointers.
        if (QByteArray(c.time) != "02:30") {
            EXPECT_EQ(day + QLatin1Char(' ') + time,
                QString::fromLatin1(c.day) + QLatin1Char(' ') + QString::fromLatin1(c.time));
        }
    }
}

// Starts from a form that would save and spoils one thing per row, so the failure reported can
// only come from that change.
TEST(OfferForm, EachCheckStopsTheSaveWithItsFailureAndNothingIsStored)
{
    OffersWindow w;
    Repos repos(w);
    const OfferStore store { kIqd, QStringLiteral("Asia/Baghdad") };
    // 12:00 on the store's clock, as Baghdad is three hours ahead of UTC.
    const int64_t now = msOf("2026-03-07T09:00:00Z");
    struct Case {
        const char* name;
        std::function<void(OfferForm&)> change;
        OfferSaveResult::Kind kind;
        const char* code;
        // The form field where the error must appear, as a pointer to member. Null means that the
        // failure is expected in the result, as for the notice about missing products.
        std::optional<OfferFailure> OfferForm::*slot;
    };
    const std::vector<Case> cases {
        { "percent 0", [](OfferForm& f) { f.percent = QStringLiteral("0"); }, OfferSaveResult::Kind::inlineError,
            "promoPercentInvalid", &OfferForm::percentError },
        { "percent 91", [](OfferForm& f) { f.percent = QStringLiteral("91"); }, OfferSaveResult::Kind::inlineError,
            "promoPercentInvalid", &OfferForm::percentError },
        { "percent empty", [](OfferForm& f) { f.percent.clear(); }, OfferSaveResult::Kind::inlineError,
            "promoPercentInvalid", &OfferForm::percentError },
        { "no products", [](OfferForm& f) { f.clearSelection(); }, OfferSaveResult::Kind::noticeError,
            "promoNoProducts", nullptr },
        { "amount of 0",
            [](OfferForm& f) {
                // The amount is allowed here because the only selected product is priced in IQD,
                // so the refusal is about the 0 itself.
                f.setKind(QStringLiteral("amount"), QStringLiteral("IQD"));
                f.amount = QStringLiteral("0");
            },
            OfferSaveResult::Kind::inlineError, "amountPositive", &OfferForm::amountError },
        { "end equal to start",
            [](OfferForm& f) {
                // The start is three days ahead, so the end is not in the past; it is refused for
                // being equal to the start, which shows that an end must be strictly later.
                f.startNow = false;
                f.startDay = QStringLiteral("2026-03-10");
                f.startTime = QStringLiteral("10:00");
                f.noEnd = false;
                f.endDay = QStringLiteral("2026-03-10");
                f.endTime = QStringLiteral("10:00");
            },
            OfferSaveResult::Kind::inlineError, "promoEndBeforeStart", &OfferForm::endError },
        { "starting now, an end in the past",
            [](OfferForm& f) {
                f.noEnd = false;
                // 08:00 in Baghdad is 05:00 UTC, four hours before the fixed clock. With no chosen
                // start, the end is measured against now.
                f.endDay = QStringLiteral("2026-03-07");
                f.endTime = QStringLiteral("08:00");
            },
            OfferSaveResult::Kind::inlineError, "promoEndBeforeStart", &OfferForm::endError },
        { "coupon count 0",
            [](OfferForm& f) {
                f.setCoupon(true);
                f.singleUse = true;
                f.count = QStringLiteral("0");
            },
            OfferSaveResult::Kind::inlineError, "couponCountInvalid", &OfferForm::countError },
        { "coupon count 501",
            [](OfferForm& f) {
                // One more than the 500 that the coupon test below saves, so the two together pin
                // the upper limit.
                f.setCoupon(true);
                f.singleUse = true;
                f.count = QStringLiteral("501");
            },
            OfferSaveResult::Kind::inlineError, "couponCountInvalid", &OfferForm::countError },
        { "own code of two letters",
            [](OfferForm& f) {
                f.setCoupon(true);
                f.code = QStringLiteral("ab");
            },
            OfferSaveResult::Kind::inlineError, "couponCodeInvalid", &OfferForm::codeError },
        { "own code of digits only",
            [](OfferForm& f) {
                f.setCoupon(true);
                f.code = QStringLiteral("123456");
            },
            OfferSaveResult::Kind::inlineError, "couponCodeInvalid", &OfferForm::codeError },
        { "own code equal to a product barcode",
            [](OfferForm& f) {
                // Depends on the window's store holding a product with this barcode; otherwise the
                // code would not be taken.
                f.setCoupon(true);
                f.code = QStringLiteral("rice-5kg");
            },
            OfferSaveResult::Kind::inlineError, "couponCodeTaken", &OfferForm::codeError },
        { "usage limit 0",
            [](OfferForm& f) {
                f.setCoupon(true);
                f.limit = QStringLiteral("0");
            },
            OfferSaveResult::Kind::inlineError, "couponLimitInvalid", &OfferForm::limitError },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferForm form = teaOffer();
        c.change(form);
        const OfferSaveResult result = form.save(repos.parts(now), store);
        EXPECT_EQ(result.kind, c.kind);
        // Picks the place to look: the named field if the row has one, else the failure carried by
        // the result.
        const std::optional<OfferFailure> failure = c.slot ? form.*(c.slot) : result.failure;
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, QString::fromLatin1(c.code));
        // A refusal must release the busy state, or the form could not be saved again.
        EXPECT_FALSE(form.busy());
    }
    // The rows share one database, so a single count at the end covers them all.
    EXPECT_EQ(selectRows(w.app().db(), w.app().promotions()).size(), 0u) << "no refused draft was stored";
}

// Walks one form through a chain of states, so each step relies on the selection and switches left
// by the ones before.
TEST(OfferForm, TheAmountCurrencyFollowsTheSelectionAndTheCouponSwitch)
{
    OffersWindow w;
    // No prices were remembered for this id, which is what rules out an amount until the selection
    // is cleared.
    OfferForm form(std::nullopt, { QStringLiteral("p-ghost") });
    form.apply(std::nullopt, { kIqd, std::nullopt });
    EXPECT_EQ(form.selected(), (std::vector<QString> { QStringLiteral("p-ghost") }))
        << "a preselected id not in the list stays selected";
    EXPECT_EQ(form.amountCurrency(kIqd), std::nullopt) << "a product without a price allows no amount";
    form.clearSelection();
    EXPECT_EQ(form.amountCurrency(kIqd), kIqd) << "nothing selected: the store currency";

    form.rememberPrices(QStringLiteral("p-tea"), iqd(10000));
    form.rememberPrices(QStringLiteral("p-coffee"), { StoredPrice { QStringLiteral("USD"), 900, std::nullopt } });
    form.toggle(QStringLiteral("p-tea"));
    form.setKind(QStringLiteral("amount"), kIqd);
    form.amount = QStringLiteral("1000");
    ASSERT_EQ(form.kind, QStringLiteral("amount"));
    const auto rule = form.previewRule(kIqd);
    ASSERT_TRUE(rule);
    // The typed 1000 is 1000 minor units: IQD is not scaled by a hundred here.
    EXPECT_EQ(rule->amountMinor, 1000);
    // A second product in another currency: back to a percentage at once.
    form.toggle(QStringLiteral("p-coffee"));
    // Toggling is followed by this call, which checks the kind against the new selection. Tea in
    // IQD and coffee in USD share no currency, so the kind falls back to a percentage.
    form.selectionChanged(kIqd);
    EXPECT_EQ(form.kind, QStringLiteral("percent"));
    // A kind that is not possible is ignored without an error and the percentage stays.
    form.setKind(QStringLiteral("amount"), kIqd);
    EXPECT_EQ(form.kind, QStringLiteral("percent")) << "the amount cannot be chosen";
    form.setCoupon(true);
    // Both products are still selected; the switch alone makes the amount possible again, since
    // their currencies no longer matter.
    EXPECT_EQ(form.amountCurrency(kIqd), kIqd) << "a coupon's amount is in the store currency";

    // Local digits count as their values.
    form.percent = QStringLiteral("\u0665\u0660");
    // The two characters are the Arabic-Indic digits five and zero.
    EXPECT_EQ(form.percentValue(), 50);
    // Scanning a selected product unselects it.
    EXPECT_EQ(form.scanned(QStringLiteral("p-tea")), ScanResult::removed);
    EXPECT_EQ(form.scanned(QStringLiteral("p-tea")), ScanResult::added);
    EXPECT_EQ(form.scanned(std::nullopt), ScanResult::unknown);
}

// Covers single-use codes, a shared code, a code already taken and an edit, on one database, so
// later parts use the offer saved earlier.
TEST(OfferForm, ACouponIsSavedWithItsCodesAndAWholeBillCouponWithoutProducts)
{
    OffersWindow w;
    Repos repos(w);
    const OfferStore store { kIqd, QStringLiteral("Asia/Baghdad") };
    const int64_t now = msOf("2026-03-07T09:00:00Z");

    OfferForm batch = teaOffer();
    batch.setCoupon(true);
    batch.singleUse = true;
    // The largest count accepted, so the limit itself is allowed.
    batch.count = QStringLiteral("500");
    const OfferSaveResult made = batch.save(repos.parts(now), store);
    ASSERT_EQ(made.kind, OfferSaveResult::Kind::saved);
    EXPECT_FALSE(made.failure);
    // Counts the stored rows of this offer only, and only those marked single-use.
    EXPECT_EQ(selectRows(w.app().db(), w.app().promotionCodes(),
                  QStringLiteral("WHERE \"promotion_id\" = ? AND \"single_use\" = 1"), { *made.offerId })
                  .size(),
        500u);
    const std::optional<PromotionView> saved = repos.promotions->byId(*made.offerId);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->promotion.requiresCode);
    EXPECT_TRUE(saved->productIds.empty()) << "a whole-bill coupon lists no products, even with some selected";

    OfferForm shared = teaOffer();
    shared.setCoupon(true);
    // Restricts the coupon to the selected products; the batch above did not set this and was
    // saved for the whole bill.
    shared.target = QStringLiteral("items");
    shared.code = QStringLiteral(" eid-2026 ");
    shared.limit = QStringLiteral("5");
    const OfferSaveResult sharedSaved = shared.save(repos.parts(now), store);
    ASSERT_EQ(sharedSaved.kind, OfferSaveResult::Kind::saved);
    // The code was typed in small letters with blanks around it, and the lookup must still find
    // it.
    const std::optional<CouponHit> hit = repos.coupons->lookup(QStringLiteral("EID-2026"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->promotion.id, *sharedSaved.offerId);
    EXPECT_EQ(hit->promotion.usageLimit, 5);
    EXPECT_EQ(
        repos.promotions->byId(*sharedSaved.offerId)->productIds, (std::vector<QString> { QStringLiteral("p-tea") }));

    // A code taken already is refused before anything is stored.
    OfferForm late = teaOffer();
    late.setCoupon(true);
    late.code = QStringLiteral("LATE-1");
    // The code goes to the other offer after the form was filled in, so the clash can only be
    // found while saving.
    repos.coupons->addSharedCode(*sharedSaved.offerId, QStringLiteral("LATE-1"));
    // Taken just before the save, so that only an offer row written by the refused save could
    // change it.
    const size_t stored = selectRows(w.app().db(), w.app().promotions()).size();
    EXPECT_EQ(late.save(repos.parts(now), store).kind, OfferSaveResult::Kind::inlineError);
    EXPECT_EQ(late.codeError, (OfferFailure { QStringLiteral("couponCodeTaken") }));
    EXPECT_EQ(selectRows(w.app().db(), w.app().promotions()).size(), stored);

    // Editing keeps the coupon switch and makes no codes.
    OfferForm edit(*sharedSaved.offerId, {});
    // Fills the form from the stored offer. The change to the limit must come after it, or it
    // would be overwritten.
    edit.apply(repos.promotions->byId(*sharedSaved.offerId), store);
    EXPECT_TRUE(edit.coupon);
    EXPECT_EQ(edit.limit, QStringLiteral("5"));
    // A stored offer has a start of its own, which the form shows as a chosen time instead of
    // replacing it with now.
    EXPECT_FALSE(edit.startNow);
    edit.limit = QStringLiteral("7");
    ASSERT_EQ(edit.save(repos.parts(now), store).kind, OfferSaveResult::Kind::saved);
    EXPECT_EQ(repos.promotions->byId(*sharedSaved.offerId)->promotion.usageLimit, 7);
}

TEST(OfferForm, TheDayPickerOffersTheYearBeforeToFiveYearsOnAndTimesAreTwoDigitPairs)
{
    // The range follows the year of the given day only: 2026 less one gives 1 January 2025, plus
    // five gives 1 January 2031.
    const DayRange range = offerDayRange(QStringLiteral("2026-03-07"));
    EXPECT_EQ(range.first, QStringLiteral("2025-01-01"));
    EXPECT_EQ(range.last, QStringLiteral("2031-01-01"));
    OfferForm form(std::nullopt, {});
    // Set by hand, to show that a refused day leaves it and an accepted one clears it.
    form.endError = OfferFailure { QStringLiteral("promoEndBeforeStart") };
    // True picks the end day. This is one day before the range and the next call one day after it;
    // the last day itself is accepted further down.
    EXPECT_FALSE(form.pickDay(true, QStringLiteral("2024-12-31"), QStringLiteral("2026-03-07")));
    EXPECT_FALSE(form.pickDay(true, QStringLiteral("2031-01-02"), QStringLiteral("2026-03-07")));
    EXPECT_TRUE(form.endError) << "a refused day changes nothing";
    EXPECT_TRUE(form.pickDay(true, QStringLiteral("2031-01-01"), QStringLiteral("2026-03-07")));
    EXPECT_EQ(form.endDay, QStringLiteral("2031-01-01"));
    EXPECT_FALSE(form.endError) << "picking the end day clears the end error";
    // False picks the start time. Hour and minute are padded to two digits, so 7 and 5 give 07:05.
    form.pickTime(false, 7, 5);
    EXPECT_EQ(form.startTime, QStringLiteral("07:05"));
    // A missing time reads as midnight, and a part that is no number counts as 0 while the other
    // part is kept.
    EXPECT_EQ(timeParts(std::nullopt), std::make_pair(0, 0));
    EXPECT_EQ(timeParts(QStringLiteral("9:x")), std::make_pair(9, 0));
}

// Builds a view in memory, without a database. No end leaves the offer open-ended; used and coupon
// are set apart because the actions depend on both.
PromotionView viewOf(const char* id, const char* start, std::optional<const char*> end, bool used, bool coupon = false)
{
    PromotionView view;
    view.promotion.id = QString::fromLatin1(id);
    view.promotion.kindKey = QStringLiteral("percent");
    view.promotion.percentBp = 1000;
    view.promotion.startsAt = QDateTime::fromString(QString::fromLatin1(start), Qt::ISODate);
    if (end)
        view.promotion.endsAt = QDateTime::fromString(QString::fromLatin1(*end), Qt::ISODate);
    view.promotion.requiresCode = coupon;
    view.used = used;
    return view;
}

TEST(OfferGroups, OffersFallIntoTheirStatusGroupInListOrderWithTheirButtons)
{
    const std::vector<PromotionView> views {
        viewOf("later", "2026-04-01T00:00:00Z", std::nullopt, false),
        viewOf("now-b", "2026-03-05T00:00:00Z", "2026-03-20T00:00:00Z", true),
        viewOf("now-a", "2026-03-01T00:00:00Z", std::nullopt, false, true),
        viewOf("past", "2026-01-01T00:00:00Z", "2026-02-01T00:00:00Z", true, true),
    };
    // On 7 March "later" has not begun, "past" ended on 1 February, and the other two are running.
    const std::vector<OfferGroup> groups = groupOffers(views, msOf("2026-03-07T09:00:00Z"));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].status, PromotionStatus::active);
    ASSERT_EQ(groups[0].offers.size(), 2u);
    // The list order is kept within a group: "now-b" comes first though "now-a" started earlier.
    EXPECT_EQ(groups[0].offers[0].promotion.id, QStringLiteral("now-b"));
    EXPECT_EQ(groups[1].status, PromotionStatus::upcoming);
    EXPECT_EQ(groups[2].status, PromotionStatus::ended);
    // At the start of "later" it moves to the active group; the ended group stays.
    const std::vector<OfferGroup> after = groupOffers(views, msOf("2026-04-01T00:00:00Z"));
    // An offer is active from the very instant of its start. The upcoming group is now empty and
    // is left out, so two groups remain.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].offers.size(), 2u) << "now-b ended, later began";

    using A = OfferAction;
    // The status is handed in and not worked out from the view's dates, so "now-b" can be tried
    // both as active and as upcoming.
    struct Case {
        size_t view;
        PromotionStatus status;
        bool canWrite;
        std::vector<A> actions;
    };
    // Removing is offered for an upcoming offer even if used, and for an active one only while
    // unused, as "now-b" and "now-a" show. Codes appear for coupons and stay after the end.
    // Without the right to write there are no actions, not even codes.
    for (const Case& c : std::vector<Case> {
             { 0, PromotionStatus::upcoming, true, { A::edit, A::stop, A::remove } },
             { 1, PromotionStatus::active, true, { A::edit, A::stop } },
             { 2, PromotionStatus::active, true, { A::edit, A::stop, A::codes, A::remove } },
             { 3, PromotionStatus::ended, true, { A::codes } },
             { 1, PromotionStatus::upcoming, true, { A::edit, A::stop, A::remove } },
             { 2, PromotionStatus::active, false, {} },
         }) {
        SCOPED_TRACE(views[c.view].promotion.id.toStdString());
        // The lists are compared in order, so the sequence of the buttons is fixed as well.
        EXPECT_EQ(offerActions(views[c.view], c.status, c.canWrite), c.actions);
    }
}

} // namespace
} // namespace tarlex::offers::offer_form_test
