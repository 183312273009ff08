/*
 * Runs the promotion and coupon repositories against a seeded test database, from drafts that are
 * accepted or refused to the sales that use them. The fixture signs in a manager for the writes
 * and sells through a separate cashier session, with both sides working on the same tables.
 * Refusals surface as exceptions whose code the tests compare, and effects are read back through
 * the repositories, the watches or plain SQL. Use counts come from two sources, the live orders
 * and a stored count, and several tests set one against the other.
 */
#include "people_fixture.h"

#include "core/errors.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/coupon_usage.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/promotion_repository.h"
#include "support/event_loop.h"

namespace promotion_repository_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

// Holds the seeded database and the two repositories under test, which share the fixture's clock
// and session. A change of the signed-in user therefore reaches both at once.
class Promotions : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        // The base sets up first, because the inserts and the repositories below use its database,
        // clock and session.
        PeopleRepoTest::SetUp();
        seedStore();
        insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        for (const char* id : { "p1", "p2", "p3", "p4", "p5" })
            addProduct(QString::fromLatin1(id));
        // The prices decide which currency an amount offer can take: p1 has only IQD, p2 has USD
        // and IQD, p3 only USD, p4 only EUR, and p5 stays without a price.
        price(QStringLiteral("p1"), QStringLiteral("IQD"));
        price(QStringLiteral("p2"), QStringLiteral("USD"));
        price(QStringLiteral("p2"), QStringLiteral("IQD"));
        price(QStringLiteral("p3"), QStringLiteral("USD"));
        price(QStringLiteral("p4"), QStringLiteral("EUR"));
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceCode"), QStringLiteral("A")));
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("terminalId"), QStringLiteral("t1")));
        signIn(kManager);
        repo = std::make_unique<PromotionRepository>(app(), &clock, &session);
        coupons = std::make_unique<CouponRepository>(app(), &clock, &session);
    }
    void price(const QString& product, const QString& currency)
    {
        ProductPricesCompanion row = ProductPricesCompanion::insert(product, currency, at());
        row.sellMinor = 1000;
        insert(db(), app().productPrices(), row);
    }
    // Runs a write and returns the code of its PromotionException, or a placeholder text when
    // nothing was thrown. Other exception types are not caught here, so they fail the test instead
    // of passing for a refusal.
    static QString codeOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const PromotionException& e) {
            return e.code();
        }
        return QStringLiteral("<none>");
    }
    // A valid ten percent offer that the tests adapt to their case. The spaces around the name
    // must be gone once it is saved.
    static PromotionDraft offer(std::vector<QString> products = { QStringLiteral("p1") })
    {
        PromotionDraft d;
        d.name = QStringLiteral(" Ramadan ");
        d.kindKey = QStringLiteral("percent");
        d.percent = 10;
        d.productIds = std::move(products);
        return d;
    }
    // Starts from an offer without products, since this coupon applies to the whole invoice. The
    // minimum of 5000 is read back later through the rule of a lookup.
    static PromotionDraft invoiceCoupon()
    {
        PromotionDraft d = offer({});
        d.requiresCode = true;
        d.targetKey = QStringLiteral("invoice");
        d.minTotalMinor = 5000;
        return d;
    }
    // A paid cash sale of p1 by the cashier, with an offer on its line or a coupon code.
    SaleResult sell(const QString& id, std::optional<QString> promotionId, std::optional<QString> codeId)
    {
        SaleLineDraft line;
        line.id = id + QStringLiteral("-l1");
        line.productId = QStringLiteral("p1");
        line.productNameI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("منتج") } };
        // 1000 thousandths are a quantity of one, so price, subtotal, total and payment agree at
        // 1000. No discount is worked out; what the tests need from the sale is its link to the
        // offer or the code.
        line.quantityMilli = 1000;
        line.unitPriceMinor = 1000;
        line.subtotalMinor = 1000;
        line.promotionId = std::move(promotionId);
        SaleDraft d;
        d.id = id;
        d.cashierId = kCashier;
        d.currencyCode = QStringLiteral("IQD");
        d.lines = { line };
        d.payments = { SalePaymentDraft { .methodKey = QStringLiteral("cash"),
            .currencyCode = QStringLiteral("IQD"),
            .amountMinor = 1000,
            .tenderedMinor = 1000,
            .changeMinor = 0,
            .changeCurrencyCode = std::nullopt,
            .rateMicros = std::nullopt } };
        d.subtotalMinor = 1000;
        d.totalMinor = 1000;
        d.paymentStatusKey = QStringLiteral("paid");
        d.channelKey = QStringLiteral("pos-desktop");
        d.promotionCodeId = std::move(codeId);
        // A session of its own signs in the cashier for the sale. The fixture's session keeps the
        // manager, so repository writes after a sale are still permitted.
        SessionActor till;
        till.set(kCashier);
        OrderRepository orders(app(), &clock, &till);
        return orders.createSale(d);
    }
    std::unique_ptr<PromotionRepository> repo;
    std::unique_ptr<CouponRepository> coupons;
};

TEST_F(Promotions, DraftsAreCheckedByKindTargetAndCurrency)
{
    struct Case {
        const char* name;
        std::function<void(PromotionDraft&)> change;
        const char* code;
    };
    // The percentage is tested on both sides of its limits: 90 passes and 91 does not, and 0 is
    // refused like a missing value. An end must lie after the start, so two equal times are
    // refused as well.
    const std::vector<Case> cases {
        { "90 percent", [](PromotionDraft& d) { d.percent = 90; }, "<none>" },
        { "91 percent", [](PromotionDraft& d) { d.percent = 91; }, "promoPercentInvalid" },
        { "0 percent", [](PromotionDraft& d) { d.percent = 0; }, "promoPercentInvalid" },
        { "no percent", [](PromotionDraft& d) { d.percent.reset(); }, "promoPercentInvalid" },
        { "other kind", [](PromotionDraft& d) { d.kindKey = QStringLiteral("bogo"); }, "promoInvalid" },
        { "offer aimed at the invoice",
            [](PromotionDraft& d) {
                // Without requiresCode, the invoice target does not free the draft from naming
                // products.
                d.targetKey = QStringLiteral("invoice");
                d.productIds.clear();
            },
            "promoNoProducts" },
        { "amount offer, primary currency shared",
            [](PromotionDraft& d) {
                d.kindKey = QStringLiteral("amount");
                d.amountMinor = 250;
                // p1 and p2 have only IQD in common, so the fixed amount is taken as IQD.
                d.productIds = { QStringLiteral("p1"), QStringLiteral("p2") };
            },
            "<none>" },
        { "amount offer over two foreign currencies",
            [](PromotionDraft& d) {
                d.kindKey = QStringLiteral("amount");
                d.amountMinor = 250;
                // USD and EUR share nothing, so there is no currency in which 250 would hold for
                // both products.
                d.productIds = { QStringLiteral("p3"), QStringLiteral("p4") };
            },
            "promoCurrencyMixed" },
        { "amount offer with an unpriced product",
            [](PromotionDraft& d) {
                d.kindKey = QStringLiteral("amount");
                d.amountMinor = 250;
                // A product without prices offers no currency either, and gives the same code as a
                // mix.
                d.productIds = { QStringLiteral("p5") };
            },
            "promoCurrencyMixed" },
        { "amount 0",
            [](PromotionDraft& d) {
                d.kindKey = QStringLiteral("amount");
                d.amountMinor = 0;
            },
            "amountPositive" },
        { "end equal to start",
            [](PromotionDraft& d) {
                d.startsAt = TableTest::at();
                d.endsAt = TableTest::at();
            },
            "promoEndBeforeStart" },
        { "coupon limit 0",
            [](PromotionDraft& d) {
                d.requiresCode = true;
                d.usageLimit = 0;
            },
            "couponLimitInvalid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh valid draft for each case keeps one case's change out of the next.
        PromotionDraft draft = offer();
        c.change(draft);
        EXPECT_EQ(codeOf([&] { repo->save(draft); }), QString::fromLatin1(c.code));
    }
    std::vector<PromotionView> all;
    auto watch = repo->watchAll([&](const std::vector<PromotionView>& views) { all = views; });
    // Accepted drafts stay in the table while the loop goes on, so two views mean that the two
    // passing cases were stored and the refused ones left nothing behind. The watch has already
    // delivered by now, without a turn of the event loop.
    ASSERT_EQ(all.size(), 2u);
    for (const PromotionView& view : all) {
        // The percentage is stored in hundredths of a percent, so 90 becomes 9000. The amount
        // offer took the currency its products share, though the draft named none.
        if (view.promotion.kindKey == QLatin1String("amount"))
            EXPECT_EQ(view.promotion.currencyCode, QStringLiteral("IQD"));
        else
            EXPECT_EQ(view.promotion.percentBp, 9000);
        EXPECT_EQ(view.promotion.name, QStringLiteral("Ramadan"));
    }
}

TEST_F(Promotions, ASavedPromotionKeepsWhatItIs)
{
    // p1 is named twice and stored once, which leaves two products.
    PromotionDraft d = offer({ QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p1") });
    const QString id = repo->save(d);
    EXPECT_EQ(repo->byId(id)->productIds.size(), 2u);
    repo->end(id);
    EXPECT_EQ(codeOf([&] { repo->end(id); }), QStringLiteral("promoMissing"));
    // With its id set, the draft updates the stored promotion. The switch to an invoice coupon
    // must be ignored, since the need for a code and the target stay as they were created, and the
    // end already set must survive the save.
    d.id = id;
    d.requiresCode = true;
    d.targetKey = QStringLiteral("invoice");
    // The clock moves on before the second save, so an unchanged createdAt shows that the update
    // kept it and did not stamp it anew.
    wall.advance(std::chrono::minutes(1));
    repo->save(d);
    const PromotionRow row = repo->byId(id)->promotion;
    EXPECT_FALSE(row.requiresCode);
    EXPECT_EQ(row.targetKey, QStringLiteral("items"));
    EXPECT_TRUE(row.endedAt.has_value());
    EXPECT_EQ(row.createdByUserId, kManager);
    EXPECT_EQ(row.createdAt, at());
    // Three writes to this promotion leave its id in the list once. The check comes before another
    // promotion is saved, so the list concerns this one alone.
    EXPECT_EQ(marked(QStringLiteral("promotions")), (std::vector<QString> { id }));

    const QString coupon = repo->save(invoiceCoupon());
    EXPECT_EQ(repo->byId(coupon)->promotion.currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(repo->byId(coupon)->promotion.targetKey, QStringLiteral("invoice"));
}

TEST_F(Promotions, WritesFailClosed)
{
    const QString id = repo->save(offer());
    // The cashier stands for a member without the right, the empty id for nobody signed in. Both
    // must be refused with the same code.
    for (const QString& who : { kCashier, QString() }) {
        SCOPED_TRACE(who.toStdString());
        // Clearing the session, not signing in an empty id, makes the case without a member.
        if (who.isEmpty())
            session.clear();
        else
            signIn(who);
        EXPECT_EQ(codeOf([&] { repo->save(offer()); }), kForbidden);
        EXPECT_EQ(codeOf([&] { repo->end(id); }), kForbidden);
        EXPECT_EQ(codeOf([&] { repo->deletePromotion(id); }), kForbidden);
        EXPECT_EQ(codeOf([&] { coupons->addSharedCode(id, QStringLiteral("SALE")); }), kForbidden);
    }
    // Only the offer the manager saved may remain; a refusal that came after an insert would show
    // here as a second row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM promotions")), 1);
}

TEST_F(Promotions, AnOfferUsedInASaleCannotBeDeleted)
{
    const QString used = repo->save(offer());
    const QString unused = repo->save(invoiceCoupon());
    // The sale names the offer on its line, which is enough to mark it as used and to block its
    // deletion.
    sell(QStringLiteral("o1"), used, std::nullopt);
    EXPECT_TRUE(repo->byId(used)->used);
    EXPECT_EQ(codeOf([&] { repo->deletePromotion(used); }), QStringLiteral("promoUsed"));
    EXPECT_TRUE(repo->byId(used));

    // No text is passed, so the repository makes up the code itself and returns it for the lookup
    // below.
    const QString code = coupons->addSharedCode(unused, std::nullopt);
    EXPECT_EQ(codeOf([&] { repo->deletePromotion(unused); }), QStringLiteral("<none>"));
    EXPECT_FALSE(repo->byId(unused));
    EXPECT_FALSE(coupons->lookup(code));
    // Deleting the unused coupon takes its code along, but only as a mark: the row stays with
    // deleted_at set, while lookup no longer finds it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM promotion_codes WHERE deleted_at IS NOT NULL")), 1);
    EXPECT_EQ(codeOf([&] { repo->deletePromotion(unused); }), QStringLiteral("promoMissing"));
}

TEST_F(Promotions, ACouponUsedInASaleCountsItsUse)
{
    const QString coupon = repo->save(invoiceCoupon());
    // Two codes of one coupon, so that a use of the first can be seen to leave the second at zero.
    const std::vector<QString> codes = coupons->generateSingleUse(coupon, 2);
    const CouponHit hit = *coupons->lookup(QStringLiteral(" ") + codes[0] + QStringLiteral(" "));
    EXPECT_EQ(hit.promotion.id, coupon);
    EXPECT_EQ(hit.usedCount, 0);
    EXPECT_EQ(hit.rule.targetKey, QStringLiteral("invoice"));
    EXPECT_EQ(hit.rule.minTotalMinor, 5000);

    sell(QStringLiteral("o1"), std::nullopt, hit.code.id);
    EXPECT_EQ(coupons->lookup(codes[0])->usedCount, 1);
    EXPECT_EQ(coupons->lookup(codes[1])->usedCount, 0);
    // A use through a code counts for the promotion too, though no order line names it.
    EXPECT_TRUE(repo->byId(coupon)->used);
    EXPECT_EQ(codeOf([&] { repo->deletePromotion(coupon); }), QStringLiteral("promoUsed"));

    // A voided order no longer counts; the cloud's count does.
    update(
        db(), app().orders(),
        [] {
            OrdersCompanion c;
            c.voidedAt = std::optional<QDateTime>(TableTest::at(1));
            return c;
        }(),
        QStringLiteral("id = 'o1'"));
    EXPECT_EQ(coupons->usedCount(hit.code), 0);
    PromotionCodesCompanion counted;
    counted.usedCount = 2;
    update(db(), app().promotionCodes(), counted, QStringLiteral("id = ?"), { hit.code.id });
    // The stored count of 2 stands above zero live orders, and lookup reports the larger of the
    // two.
    EXPECT_EQ(coupons->lookup(codes[0])->usedCount, 2);

    // A shared code counts the orders of every code of its promotion.
    const QString shared = repo->save(invoiceCoupon());
    const QString first = coupons->addSharedCode(shared, QStringLiteral("EID-1"));
    const QString second = coupons->addSharedCode(shared, QStringLiteral("EID-2"));
    sell(QStringLiteral("o2"), std::nullopt, coupons->lookup(first)->code.id);
    sell(QStringLiteral("o3"), std::nullopt, coupons->lookup(second)->code.id);
    // o2 carries the first code and o3 the second, so the first reports 2.
    EXPECT_EQ(coupons->lookup(first)->usedCount, 2);
}

TEST_F(Promotions, TheGroupedUseCountsAgreeWithTheCountOfEachCode)
{
    // The first coupon's codes count separately and the second's share one count, so the grouped
    // query has to handle both ways in one call.
    const QString single = repo->save(invoiceCoupon());
    const std::vector<QString> texts = coupons->generateSingleUse(single, 3);
    const QString shared = repo->save(invoiceCoupon());
    const QString eid = coupons->addSharedCode(shared, QStringLiteral("EID-1"));
    const QString other = coupons->addSharedCode(shared, QStringLiteral("EID-2"));
    // The same code is sold twice, in o1 and o2, which gives a count that a mere used or unused
    // flag could not.
    sell(QStringLiteral("o1"), std::nullopt, coupons->lookup(texts[0])->code.id);
    sell(QStringLiteral("o2"), std::nullopt, coupons->lookup(texts[0])->code.id);
    sell(QStringLiteral("o3"), std::nullopt, coupons->lookup(texts[2])->code.id);
    sell(QStringLiteral("o4"), std::nullopt, coupons->lookup(eid)->code.id);
    sell(QStringLiteral("o5"), std::nullopt, coupons->lookup(other)->code.id);
    // The cloud counted more uses of the third code than the orders show.
    PromotionCodesCompanion counted;
    counted.usedCount = 4;
    update(db(), app().promotionCodes(), counted, QStringLiteral("code = ?"), { texts[2] });

    // The rows are read after the sales and the stored count, because the counting functions are
    // given rows, and the third must already carry its 4.
    std::vector<PromotionCodeRow> rows;
    for (const QString& text : { texts[0], texts[1], texts[2], eid, other })
        rows.push_back(coupons->lookup(text)->code);
    std::vector<int64_t> oneByOne;
    for (const PromotionCodeRow& row : rows)
        oneByOne.push_back(coupons->usedCount(row));
    // In order: two orders of the first code, none of the second, the stored 4 against one order
    // of the third, and 2 for each EID code, which have one order apiece but share them. The
    // grouped counts must come back in the order of the rows passed in.
    EXPECT_EQ(oneByOne, (std::vector<int64_t> { 2, 0, 4, 2, 2 }));
    EXPECT_EQ(couponUsedCounts(app(), rows), oneByOne);
    EXPECT_TRUE(couponUsedCounts(app(), {}).empty());
}

TEST_F(Promotions, CodesAreNormalisedAndUnique)
{
    // Stored in lower case and typed in upper case by the last case below: a coupon code must not
    // equal a product's barcode, whatever the case of the letters.
    insert(
        db(), app().productBarcodes(), ProductBarcodesCompanion::insert(QStringLiteral("p1"), QStringLiteral("abc-1")));
    const QString coupon = repo->save(invoiceCoupon());
    struct Case {
        const char* name;
        QString typed;
        const char* result;
    };
    // The cases build on each other: the second is taken only because the first stored RAMADAN24,
    // so their order matters.
    const std::vector<Case> cases {
        { "lower case between spaces", QStringLiteral("  ramadan24 "), "RAMADAN24" },
        { "the same code again", QStringLiteral("Ramadan24"), "couponCodeTaken" },
        { "five Arabic-Indic digits", QString::fromUtf8("١٢٣٤٥"), "couponCodeInvalid" },
        { "two letters", QStringLiteral("AB"), "couponCodeInvalid" },
        { "a product barcode in another case", QStringLiteral("ABC-1"), "couponCodeTaken" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds either the stored code or the code of the exception, so one expected text covers
        // both outcomes.
        QString result;
        try {
            result = coupons->addSharedCode(coupon, c.typed);
        } catch (const PromotionException& e) {
            result = e.code();
        }
        EXPECT_EQ(result, QString::fromLatin1(c.result));
    }
    // A promotion that does not require a code cannot be given one.
    const QString offerId = repo->save(offer());
    EXPECT_EQ(
        codeOf([&] { coupons->addSharedCode(offerId, QStringLiteral("OFFER")); }), QStringLiteral("couponNotCoupon"));
    // Text that cannot be a code is answered with no hit, not with an exception.
    EXPECT_FALSE(coupons->lookup(QStringLiteral("not a code!")));

    const PromotionCodeRow row = coupons->lookup(QStringLiteral("RAMADAN24"))->code;
    coupons->deleteCode(row.id);
    EXPECT_EQ(codeOf([&] { coupons->deleteCode(row.id); }), QStringLiteral("promoMissing"));
    // A deleted code is free again, so only live codes count as taken.
    EXPECT_EQ(coupons->addSharedCode(coupon, QStringLiteral("ramadan24")), QStringLiteral("RAMADAN24"));
}

TEST_F(Promotions, BatchesOfAutomaticCodesAreWholeOrNothing)
{
    const QString coupon = repo->save(invoiceCoupon());
    // A batch holds 1 to 500 codes: 0 and 501 lie just outside, and exactly 500 are generated
    // below.
    EXPECT_EQ(codeOf([&] { coupons->generateSingleUse(coupon, 0); }), QStringLiteral("couponCountInvalid"));
    EXPECT_EQ(codeOf([&] { coupons->generateSingleUse(coupon, 501); }), QStringLiteral("couponCountInvalid"));
    const std::vector<QString> codes = coupons->generateSingleUse(coupon, 500);
    QSet<QString> distinct(codes.begin(), codes.end());
    // A repeated code would shrink the set below 500.
    EXPECT_EQ(distinct.size(), 500);
    for (const QString& code : codes) {
        ASSERT_TRUE(isAutoCouponCode(code)) << code.toStdString();
    }
    std::vector<PromotionCodeRow> watched;
    auto watch = coupons->watchCodes(coupon, [&](const std::vector<PromotionCodeRow>& rows) { watched = rows; });
    EXPECT_EQ(watched.size(), 500u);

    // A digit source that always repeats itself runs out of free codes after the first:
    // the whole batch is refused and nothing of it stays.
    CouponRepository stuck(app(), &clock, &session, [] { return 7; });
    EXPECT_EQ(codeOf([&] { stuck.generateSingleUse(coupon, 2); }), QStringLiteral("couponCodeTaken"));
    // The 500 are the first batch. The count takes in rows marked as deleted, so it also shows
    // that the refused batch's first code was rolled back and not just marked.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM promotion_codes")), 500);
}

} // namespace

} // namespace promotion_repository_test
