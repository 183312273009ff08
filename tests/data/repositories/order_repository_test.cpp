/*
 * Checks how OrderRepository books and voids sales, from the draft down to rows in orders, stock
 * movements, customer ledger and outbox. createSale() turns a draft into a numbered order and
 * refuses it before anything is written when the draft, the seller's rights, the discount or the
 * customer's credit don't allow it; voidOrder() books the opposite stock and debt entries and
 * keeps the order. Who acts is taken from the session, so tests sign members in first, and an
 * approval by someone else must be recorded in StepUpApprovals beforehand. Refusals are checked by
 * comparing row counts before and after.
 */
#include "core/money/js_math.h"
#include "data/db/table_rules/invoice_number.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/setup_authority.h"
#include "data/repositories/step_up_approvals.h"
#include "data/repositories/stock_lots.h"

#include "../repo_fixture.h"
#include "support/event_loop.h"

namespace order_repository_test {

using namespace tarlex;
using tarlex::test::drainEvents;

namespace {

// One store with an owner, a manager and a cashier, two products and a customer. The cashier is
// signed in at the start, so tests that need another member sign that one in themselves.
class OrderRepositoryTest : public tarlex::testing::RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
        addMember(QStringLiteral("owner"), QStringLiteral("OWNER"));
        addMember(QStringLiteral("manager"), QStringLiteral("MANAGER"));
        addMember(QStringLiteral("cashier"), QStringLiteral("CASHIER"));
        addProduct(QStringLiteral("p1"));
        addProduct(QStringLiteral("p2"));
        insert(db(), app().customers(),
            CustomersCompanion::insert(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Ali"), at(), at()));
        // The device code ends up in the invoice numbers, as in INV-A-000001, and the terminal id
        // is noted when a sale is voided.
        kvWrite(QStringLiteral("deviceCode"), QStringLiteral("A"));
        kvWrite(QStringLiteral("terminalId"), QStringLiteral("t1"));
        signIn(QStringLiteral("cashier"));
        repo = std::make_unique<OrderRepository>(app(), &clock, &session);
    }

    // Replaces an existing value, so tests can call it repeatedly for one key.
    void kvWrite(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }

    // Quantities are in thousandths: 2000 at a price of 1500 gives 2000 * 1500 / 1000 = 3000. The
    // pack size does not enter the subtotal; it multiplies the stock taken.
    static SaleLineDraft line(const QString& id, std::optional<QString> productId, int64_t quantityMilli,
        int64_t unitPrice, int64_t packQty = 1)
    {
        SaleLineDraft l;
        l.id = id;
        l.productId = std::move(productId);
        l.productNameI18n = I18nMap { { QStringLiteral("ar"), QStringLiteral("منتج") } };
        l.quantityMilli = quantityMilli;
        l.unitPriceMinor = unitPrice;
        l.subtotalMinor = quantityMilli * unitPrice / 1000;
        l.packQty = packQty;
        return l;
    }
    // A paid cash sale of one unit of p1 at 1,000 by the cashier.
    static SaleDraft sale(const QString& id = QStringLiteral("o1"))
    {
        SaleDraft d;
        d.id = id;
        d.cashierId = QStringLiteral("cashier");
        d.currencyCode = QStringLiteral("IQD");
        // The line id is derived from the sale id, so several sales can be stored in one test
        // without their lines colliding.
        d.lines = { line(id + QStringLiteral("-l1"), QStringLiteral("p1"), 1000, 1000) };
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
        return d;
    }
    // A sale with a manual discount of `percent` of 10,000.
    static SaleDraft discounted(const QString& id, int64_t percent)
    {
        SaleDraft d = sale(id);
        d.lines = { line(QStringLiteral("l-") + id, QStringLiteral("p1"), 1000, 10000) };
        d.subtotalMinor = 10000;
        // One percent of 10,000 is 100, so 20 percent gives a discount of 2,000 and a total of
        // 8,000.
        d.discountMinor = percent * 100;
        d.totalMinor = 10000 - d.discountMinor;
        d.payments.front().amountMinor = d.totalMinor;
        return d;
    }
    // The kinds in id order, which lets tests check the sequence of the entries as well as their
    // number.
    std::vector<QString> outboxKinds()
    {
        std::vector<QString> kinds;
        for (const ResultRow& row : db().select(QStringLiteral("SELECT kind FROM outbox ORDER BY id")))
            kinds.push_back(std::get<QString>(row.values().at(0)));
        return kinds;
    }
    // Stock changes of one type in rowid order, in thousandths; negative values take stock out.
    std::vector<int64_t> movements(const QString& typeKey)
    {
        std::vector<int64_t> out;
        for (const ResultRow& row :
            db().select(QStringLiteral("SELECT qty_delta_milli FROM stock_movements WHERE type_key = ? ORDER BY rowid"),
                { typeKey }))
            out.push_back(std::get<int64_t>(row.values().at(0)));
        return out;
    }
    // One sum over the six tables a sale or a void writes to, so an unchanged result stands for
    // "nothing was booked". The invoice counter lives in kv and is not part of it; tests check
    // that separately with kvOf().
    int64_t rowsWritten()
    {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM orders) + (SELECT COUNT(*) FROM order_items) + "
                                    "(SELECT COUNT(*) FROM order_payments) + (SELECT COUNT(*) FROM stock_movements) + "
                                    "(SELECT COUNT(*) FROM customer_ledger_entries) + (SELECT COUNT(*) FROM outbox)"));
    }
    // A void by `member` (nobody for an empty id), signed in for it; the member signed in
    // before is signed in again afterwards, whatever the void's end.
    bool voidAs(
        const QString& member, const QString& orderId, const std::optional<QString>& approver, const QString& reason)
    {
        // Remembered before the session changes, because nobody may have been signed in at all.
        const std::optional<QString> before = session.userId();
        const auto restore = [&] {
            if (before)
                signIn(*before);
            else
                session.clear();
        };
        // Voiding takes its actor from the session, so "nobody" is tested by clearing it.
        if (member.isEmpty())
            session.clear();
        else
            signIn(member);
        try {
            const bool voided = repo->voidOrder(orderId, approver, reason);
            restore();
            return voided;
        } catch (...) {
            // The session is put back before the exception goes on, so a refused void doesn't
            // leave the wrong member signed in for the next step.
            restore();
            throw;
        }
    }
    QString kvOf(const QString& key)
    {
        const auto rows = db().select(QStringLiteral("SELECT value FROM kv WHERE key = ?"), { key });
        // A visible marker for a missing row keeps it apart from a stored empty text.
        return rows.empty() ? QStringLiteral("<absent>") : std::get<QString>(rows.front().values().at(0));
    }

    std::unique_ptr<OrderRepository> repo;
};

TEST_F(OrderRepositoryTest, ASaleIsBookedWithItsLinesPaymentsStockAndDebt)
{
    SaleDraft d = sale();
    // Four kinds of line in one sale: 3000 + 700 + 0 + 600 make the subtotal of 4300 set below.
    d.lines = {
        line(QStringLiteral("l1"), QStringLiteral("p1"), 2000, 1500, 6), // 2 packs of 6
        line(QStringLiteral("l2"), std::nullopt, 1000, 700), // custom amount
        line(QStringLiteral("l3"), QStringLiteral("p2"), 0, 400), // quantity 0
        line(QStringLiteral("l4"), QStringLiteral("p2"), 1500, 400, 0), // no valid pack size
    };
    d.lines[0].packNameKey = QStringLiteral("carton");
    d.lines[0].packLabel = QStringLiteral("Karton");
    // This line has the pack size 0, so its label must not reach the stored item.
    d.lines[3].packLabel = QStringLiteral("ignored");
    d.subtotalMinor = 4300;
    d.totalMinor = 4300;
    d.customerId = QStringLiteral("c1");
    d.debtMinor = 500;
    d.paymentStatusKey = QStringLiteral("partial");
    // 3800 in cash and 500 as debt add up to the total of 4300.
    d.payments.front().amountMinor = 3800;
    d.payments.push_back(SalePaymentDraft { .methodKey = QStringLiteral("debt"),
        .currencyCode = QStringLiteral("IQD"),
        .amountMinor = 500,
        .tenderedMinor = std::nullopt,
        .changeMinor = 0,
        .changeCurrencyCode = std::nullopt,
        .rateMicros = std::nullopt });
    d.shiftId = QStringLiteral("sh1");
    d.rateMicros = 1310000000;
    d.couponCode = QStringLiteral("SUMMER"); // without a code row it is not kept
    d.codeDiscountMinor = 50;

    const SaleResult result = repo->createSale(d);
    // The last field is false for a new sale and true when the id was booked before.
    EXPECT_EQ(result, (SaleResult { QStringLiteral("o1"), QStringLiteral("INV-A-000001"), false }));
    EXPECT_EQ(kvOf(QStringLiteral("invoiceSeq")), QStringLiteral("1"));

    const std::optional<OrderDetail> detail = repo->orderDetail(QStringLiteral("o1"));
    ASSERT_TRUE(detail);
    const OrderRow& order = detail->order;
    EXPECT_EQ(order.storeId, QStringLiteral("s1"));
    EXPECT_EQ(order.shiftId, QStringLiteral("sh1"));
    // The terminal id in kv is not copied into the order here; the void test below reads it from a
    // kv entry instead.
    EXPECT_EQ(order.terminalId, std::nullopt);
    EXPECT_EQ(order.paymentStatusKey, QStringLiteral("partial"));
    EXPECT_EQ(order.createdAt, at());
    EXPECT_EQ(order.settledAt, at());
    EXPECT_EQ(order.vatNumber, std::nullopt);
    EXPECT_EQ(order.couponCode, std::nullopt);
    EXPECT_EQ(order.codeDiscountMinor, 0);
    ASSERT_EQ(detail->items.size(), 4u);
    // The items come back in the draft's order, numbered from 0.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(detail->items[static_cast<std::size_t>(i)].sortOrder, i);
    EXPECT_EQ(detail->items[0].packNameKey, QStringLiteral("carton"));
    // A pack size of 0 drops the pack data; the item counts as sold in single units.
    EXPECT_EQ(detail->items[3].packLabel, std::nullopt);
    ASSERT_EQ(detail->payments.size(), 2u);
    EXPECT_EQ(detail->payments[0].methodKey, QStringLiteral("cash"));
    EXPECT_EQ(detail->payments[1].methodKey, QStringLiteral("debt"));

    // The first line takes 2000 * 6 = 12000. The custom amount has no product and the third line
    // no quantity, so neither moves stock. The pack size 0 counts as 1, which gives 1500.
    EXPECT_EQ(movements(QStringLiteral("SALE")), (std::vector<int64_t> { -12000, -1500 }));
    // The debt alone goes to the ledger, linked to the order, with the sale's rate and the
    // cashier.
    const auto ledger = db().select(QStringLiteral(
        "SELECT type_key, amount_minor, currency_code, customer_id, rate_micros, ref_type, ref_id, user_id "
        "FROM customer_ledger_entries"));
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_EQ(ledger[0].values(),
        (std::vector<SqlValue> { QStringLiteral("CHARGE"), int64_t(500), QStringLiteral("IQD"), QStringLiteral("c1"),
            int64_t(1310000000), QStringLiteral("order"), QStringLiteral("o1"), QStringLiteral("cashier") }));
    // The order comes after the stock and ledger entries that belong to it. The two stock entries
    // match the two movements above.
    EXPECT_EQ(outboxKinds(),
        (std::vector<QString> { QStringLiteral("stockMovements"), QStringLiteral("stockMovements"),
            QStringLiteral("customerLedgerEntries"), QStringLiteral("orders") }));
}

TEST_F(OrderRepositoryTest, AReplayedSaleReturnsTheStoredNumberAndWritesNothing)
{
    // The first booking draws number 1; the draft below repeats its id o1.
    repo->createSale(sale());
    const int64_t before = rowsWritten();
    wall.advance(std::chrono::minutes(1));
    SaleDraft again = sale();
    again.lines.push_back(line(QStringLiteral("l9"), QStringLiteral("nope"), 1000, 1)); // never looked at
    // The stored number is returned and the flag says it was a replay. The unknown product in the
    // extra line raises no error, since a known id ends the work before the lines are checked.
    EXPECT_EQ(repo->createSale(again), (SaleResult { QStringLiteral("o1"), QStringLiteral("INV-A-000001"), true }));
    EXPECT_EQ(rowsWritten(), before);
    // A replay draws no number, so no gap appears in the sequence.
    EXPECT_EQ(kvOf(QStringLiteral("invoiceSeq")), QStringLiteral("1"));

    SaleDraft empty = sale();
    // The id is known here too, but the empty cart is refused first.
    empty.lines.clear();
    try {
        repo->createSale(empty);
        FAIL() << "an empty cart is refused before the replay check";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Warenkorb ist leer"));
    }
}

TEST_F(OrderRepositoryTest, ADraftThatWouldBookNonsenseIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* name;
        std::function<void(SaleDraft&)> change;
        // Spoils one aspect of an otherwise valid sale, so the message can be tied to that aspect.
        QString message;
    };
    // Debt must have a customer, stay within the total and match the status: 1001 against a total
    // of 1000 is one too much, and a sale marked "paid" may carry none. Amounts and quantities
    // below zero are refused, and "open" is no status for a sale.
    const std::vector<Case> cases = {
        { "no lines", [](SaleDraft& d) { d.lines.clear(); }, QStringLiteral("Warenkorb ist leer") },
        { "debt without customer",
            [](SaleDraft& d) {
                d.debtMinor = 500;
                d.paymentStatusKey = QStringLiteral("partial");
            },
            QStringLiteral("Verkauf auf Rechnung braucht einen Kunden") },
        { "negative quantity", [](SaleDraft& d) { d.lines.front().quantityMilli = -1000; },
            QStringLiteral("darf nicht negativ sein") },
        { "negative total", [](SaleDraft& d) { d.totalMinor = -1; }, QStringLiteral("darf nicht negativ sein") },
        { "negative tender", [](SaleDraft& d) { d.payments.front().amountMinor = -1000; },
            QStringLiteral("darf nicht negativ sein") },
        { "debt above the total",
            [](SaleDraft& d) {
                d.customerId = QStringLiteral("c1");
                d.debtMinor = 1001;
                d.paymentStatusKey = QStringLiteral("debt");
            },
            QStringLiteral("Schuld über dem Gesamtbetrag") },
        { "paid with a debt",
            [](SaleDraft& d) {
                d.customerId = QStringLiteral("c1");
                d.debtMinor = 100;
            },
            QStringLiteral("Bezahlt mit offener Schuld") },
        { "open status", [](SaleDraft& d) { d.paymentStatusKey = QStringLiteral("open"); },
            QStringLiteral("Ein Verkauf ist nie offen") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDraft d = sale();
        c.change(d);
        try {
            repo->createSale(d);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(rowsWritten(), 0);
        // The counter is still absent, so a refused draft doesn't use up an invoice number.
        EXPECT_EQ(kvOf(QStringLiteral("invoiceSeq")), QStringLiteral("<absent>"));
    }
}

TEST_F(OrderRepositoryTest, InvoiceNumbersCountOnPastTakenNumbersAndRollBackWithTheirTransaction)
{
    struct Case {
        const char* name;
        QString storedSeq; // empty: absent
        QString deviceCode;
        QString expected;
        QString storedAfter;
    };
    // The counter holds the last number used: 122 gives 000123. Six digits are a minimum width, so
    // 999999 is followed by 1000000. With 4 stored and 000005 already taken, the draw moves on to
    // 6 and stores 6.
    const Case cases[] = {
        { "first number without device code", QString(), QString(), QStringLiteral("INV-000001"), QStringLiteral("1") },
        { "with device code", QStringLiteral("122"), QStringLiteral("A"), QStringLiteral("INV-A-000123"),
            QStringLiteral("123") },
        { "seven digits are not cut", QStringLiteral("999999"), QStringLiteral("A"), QStringLiteral("INV-A-1000000"),
            QStringLiteral("1000000") },
        { "unreadable counter counts as 0", QStringLiteral("12x"), QString(), QStringLiteral("INV-000001"),
            QStringLiteral("1") },
        { "a pulled number is skipped", QStringLiteral("4"), QStringLiteral("B"), QStringLiteral("INV-B-000006"),
            QStringLiteral("6") },
    };
    // The taken number belongs to another store, and it is skipped all the same.
    insert(db(), app().orders(),
        OrdersCompanion::insert(QStringLiteral("pulled"), QStringLiteral("other-store"), QStringLiteral("INV-B-000005"),
            QStringLiteral("x"), QStringLiteral("IQD"), at(), at()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing counter and an unreadable one are separate cases; both start again at 1.
        if (c.storedSeq.isEmpty())
            db().execute(QStringLiteral("DELETE FROM kv WHERE key = 'invoiceSeq'"));
        else
            kvWrite(QStringLiteral("invoiceSeq"), c.storedSeq);
        // For the cases without a device code an empty text is stored, and the number then has no
        // middle part.
        kvWrite(QStringLiteral("deviceCode"), c.deviceCode);
        EXPECT_EQ(drawInvoiceNumber(db(), QStringLiteral("INV")), c.expected);
        EXPECT_EQ(kvOf(QStringLiteral("invoiceSeq")), c.storedAfter);
    }

    // The draw inside the transaction would move the counter to 8. The rollback takes it back to
    // 7, so the number can be given to the next sale.
    kvWrite(QStringLiteral("invoiceSeq"), QStringLiteral("7"));
    EXPECT_THROW(db().transaction([&] {
        drawInvoiceNumber(db(), QStringLiteral("INV"));
        throw StateError(QStringLiteral("zurück"));
    }),
        StateError);
    EXPECT_EQ(kvOf(QStringLiteral("invoiceSeq")), QStringLiteral("7"));
}

TEST_F(OrderRepositoryTest, LinesMustNameProductsOfThisStore)
{
    addStore(QStringLiteral("s2"));
    addProduct(QStringLiteral("foreign"), QStringLiteral("s2"));
    // A product that is deleted and inactive still belongs to the store, and a sale may name it:
    // p2 is missing from the error below.
    db().execute(QStringLiteral("UPDATE products SET deleted_at = 1, is_active = 0 WHERE id = 'p2'"));
    SaleDraft d = sale();
    // Two unknown ids, one product of another store, the deleted p2 and a custom amount without a
    // product.
    d.lines = { line(QStringLiteral("l1"), QStringLiteral("zz"), 1000, 1),
        line(QStringLiteral("l2"), QStringLiteral("p2"), 1000, 1),
        line(QStringLiteral("l3"), QStringLiteral("foreign"), 1000, 1),
        line(QStringLiteral("l4"), QStringLiteral("aa"), 1000, 1), line(QStringLiteral("l5"), std::nullopt, 1000, 1) };
    try {
        repo->createSale(d);
        FAIL() << "unknown products";
    } catch (const UnknownProductsException& e) {
        // The ids are sorted and not in line order, and all of them are reported together rather
        // than just the first.
        EXPECT_EQ(e.productIds(),
            (std::vector<QString> { QStringLiteral("aa"), QStringLiteral("foreign"), QStringLiteral("zz") }));
        EXPECT_EQ(e.message(), QStringLiteral("UnknownProductsException([aa, foreign, zz])"));
    }
    EXPECT_EQ(rowsWritten(), 0);
    EXPECT_EQ(kvOf(QStringLiteral("invoiceSeq")), QStringLiteral("<absent>"));
}

TEST_F(OrderRepositoryTest, ATaxedSaleFreezesTheStoresVatNumber)
{
    struct Case {
        const char* name;
        std::optional<QString> storeVat;
        int64_t taxMinor;
        int64_t lineTaxBp;
        std::optional<QString> expected;
    };
    // A tax rate on a line is enough to freeze the number, even when the amount is 0, and the
    // number is stored without blanks. No tax leaves the field none. A taxed sale in a store
    // without a number gets an empty text, which differs from none.
    const Case cases[] = {
        { "line rate without tax amount", QStringLiteral("  DE123 "), 0, 500, QStringLiteral("DE123") },
        { "no tax at all", QStringLiteral("DE123"), 0, 0, std::nullopt },
        { "taxed in a store without number", std::nullopt, 50, 0, QString() },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(
            QStringLiteral("UPDATE stores SET vat_number = ?"), { c.storeVat ? SqlValue(*c.storeVat) : SqlValue() });
        // Each case needs an id of its own; a repeated one would be answered as a replay and book
        // nothing.
        SaleDraft d = sale(QStringLiteral("o") + QString::number(++n));
        d.taxMinor = c.taxMinor;
        d.lines.front().taxMinor = c.taxMinor;
        d.totalMinor += c.taxMinor; // net prices: the tax comes on top
        d.lines.front().taxBp = c.lineTaxBp;
        repo->createSale(d);
        EXPECT_EQ(repo->orderDetail(d.id)->order.vatNumber, c.expected);
    }
}

TEST_F(OrderRepositoryTest, ADiscountBeyondTheCashiersPolicyNeedsAnActiveOwnersApproval)
{
    // The last argument makes this owner inactive.
    addMember(QStringLiteral("old-owner"), QStringLiteral("OWNER"), false);
    struct Case {
        const char* name;
        QString cashier;
        int64_t percent;
        std::optional<QString> approver;
        bool booked;
    };
    // The order of the rows matters. The cashier has two discounted sales booked by the time the
    // third is tried, the 10 % one and the approved 20 % one; refused attempts don't count. That
    // is why even 5 % is refused then.
    const Case cases[] = {
        { "within the cashier's 10 %", QStringLiteral("cashier"), 10, std::nullopt, true },
        { "beyond it without approval", QStringLiteral("cashier"), 20, std::nullopt, false },
        { "approved by the owner on this device", QStringLiteral("cashier"), 20, QStringLiteral("owner"), true },
        { "naming the owner, who approved nothing", QStringLiteral("cashier"), 20, QStringLiteral("owner"), false },
        { "approved by a manager", QStringLiteral("cashier"), 20, QStringLiteral("manager"), false },
        { "approved by a deactivated owner", QStringLiteral("cashier"), 20, QStringLiteral("old-owner"), false },
        { "approved by nobody known", QStringLiteral("cashier"), 20, QStringLiteral("ghost"), false },
        { "the third discount of the day", QStringLiteral("cashier"), 5, std::nullopt, false },
        { "a manager may give all", QStringLiteral("manager"), 100, std::nullopt, true },
        { "a seller without member row", QStringLiteral("ghost"), 1, std::nullopt, false },
    };
    // Only an owner's approval given on this device a moment ago approves; the owner signs in
    // without a PIN and approves with a tap.
    db().execute(QStringLiteral("UPDATE members SET without_pin = 1 WHERE user_id IN ('owner', 'old-owner')"));
    // A time source that stands still, so no grant grows old during the test.
    auto approvals = std::make_shared<StepUpApprovals>([] { return int64_t(0); });
    repo->setStepUpApprovals(approvals);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDraft d = discounted(QStringLiteral("d") + QString::number(++n), c.percent);
        // The seller's rights are judged by the signed-in member, so the session has to match the
        // case.
        signIn(c.cashier);
        d.discountApprovedByUserId = c.approver;
        // The grant hangs on the end of the case's name. Renaming that case would take its
        // approval away and turn it into the one below it.
        if (c.approver && QByteArray(c.name).endsWith("on this device"))
            approvals->grant(*c.approver, StepUpApprovals::Proof::tap);
        // This owner does get a grant, so the refusal can come only from being inactive and not
        // from a missing approval.
        if (c.approver == QStringLiteral("old-owner"))
            approvals->grant(*c.approver, StepUpApprovals::Proof::tap);
        const int64_t before = rowsWritten();
        try {
            repo->createSale(d);
            EXPECT_TRUE(c.booked);
        } catch (const OrderException& e) {
            EXPECT_FALSE(c.booked);
            // A seller who is no member may not sell at all.
            EXPECT_EQ(e.code(), c.cashier == u"ghost" ? kForbidden : QStringLiteral("discountNotApproved"));
            // A refusal must leave no trace, neither an order nor stock or outbox rows.
            EXPECT_EQ(rowsWritten(), before);
        }
    }
    signIn(QStringLiteral("cashier"));
    // A sale whose discount is the coupon's alone is no discounted sale.
    SaleDraft coupon = discounted(QStringLiteral("coupon"), 30);
    // The code's part equals the whole discount: 3,000 of 3,000. Nothing manual remains, so
    // neither the 10 % limit nor the day's count applies.
    coupon.promotionCodeId = QStringLiteral("code1");
    coupon.couponCode = QStringLiteral("SUMMER");
    coupon.codeDiscountMinor = coupon.discountMinor;
    EXPECT_NO_THROW(repo->createSale(coupon));
    // The system's own sales (demo data) are made by no member.
    SaleDraft seeded = discounted(QStringLiteral("seeded"), 50);
    // There is no member "demo". The sale passes because the setup actor is handed over explicitly
    // instead of the session's member.
    seeded.cashierId = QStringLiteral("demo");
    EXPECT_NO_THROW(repo->createSale(seeded, SetupAuthority::actor()));
}

TEST_F(OrderRepositoryTest, DiscountedSalesAreCountedOverTheStoreDay)
{
    // 20:30 UTC is 23:30 of 1 March in Baghdad; 21:30 UTC is already 2 March there.
    wall.set(at(11 * 3600 * 1000));
    // Five percent lies within the cashier's limit, so the daily count alone can refuse these
    // sales.
    const auto book = [&](const QString& id) {
        SaleDraft d = discounted(id, 5);
        repo->createSale(d);
    };
    book(QStringLiteral("yesterday"));
    // One hour later in UTC, but past midnight in the store's zone, so the count begins again
    // although the UTC date is the same.
    wall.set(at(12 * 3600 * 1000));
    book(QStringLiteral("today1"));
    book(QStringLiteral("today2"));
    // Two on the same store day are allowed and the third is not; yesterday's sale isn't counted,
    // or today2 would have failed already.
    EXPECT_THROW(book(QStringLiteral("today3")), OrderException);
    // A voided sale drops out of the count, which makes room for the sale that was just refused.
    EXPECT_EQ(voidAs(QStringLiteral("owner"), QStringLiteral("today1"), std::nullopt, QStringLiteral("Fehler")), true);
    EXPECT_NO_THROW(book(QStringLiteral("today3")));
}

TEST_F(OrderRepositoryTest, GoingOverACreditLimitNeedsAnOwnerOrManager)
{
    db().execute(QStringLiteral("UPDATE customers SET credit_limit_minor = 1000"));
    // The customer already owes 800 of the 1000 allowed. Another 200 reaches the limit exactly and
    // passes, 300 would make 1100.
    insert(db(), app().customerLedgerEntries(),
        CustomerLedgerEntriesCompanion::insert(QStringLiteral("e0"), QStringLiteral("s1"), QStringLiteral("c1"),
            QStringLiteral("CHARGE"), QStringLiteral("IQD"), 800, at()));
    struct Case {
        const char* name;
        QString cashier;
        int64_t debt;
        std::optional<QString> limitCurrency;
        bool booked;
    };
    const Case cases[] = {
        { "up to the limit", QStringLiteral("cashier"), 200, std::nullopt, true },
        { "over it as cashier", QStringLiteral("cashier"), 300, std::nullopt, false },
        { "over it as manager", QStringLiteral("manager"), 300, std::nullopt, true },
        { "a limit in another currency is not compared", QStringLiteral("cashier"), 300, QStringLiteral("USD"), true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the debts of earlier cases, so each one starts from 800 again.
        db().execute(QStringLiteral("DELETE FROM customer_ledger_entries WHERE id <> 'e0'"));
        // NULL leaves the limit without a currency of its own, and it is then compared with the
        // debt in IQD. A limit in USD is not converted, it is skipped.
        db().execute(QStringLiteral("UPDATE customers SET credit_limit_currency = ?"),
            { c.limitCurrency ? SqlValue(*c.limitCurrency) : SqlValue() });
        SaleDraft d = sale(QStringLiteral("c") + QString::number(++n));
        signIn(c.cashier);
        d.customerId = QStringLiteral("c1");
        d.debtMinor = c.debt;
        d.paymentStatusKey = QStringLiteral("partial");
        try {
            repo->createSale(d);
            EXPECT_TRUE(c.booked);
        } catch (const OrderException& e) {
            EXPECT_FALSE(c.booked);
            EXPECT_EQ(e.code(), QStringLiteral("creditLimitExceeded"));
        }
    }
    // A deleted customer takes no new debt.
    db().execute(QStringLiteral("UPDATE customers SET deleted_at = 1"));
    SaleDraft d = sale(QStringLiteral("gone"));
    d.customerId = QStringLiteral("c1");
    d.debtMinor = 100;
    d.paymentStatusKey = QStringLiteral("partial");
    // Even 100 is refused here, and with another exception type than the limit: the customer is
    // gone, so no approval could help.
    EXPECT_THROW(repo->createSale(d), StateError);
    // The order itself must not exist either; the debt and the sale stand or fall together.
    EXPECT_FALSE(repo->orderDetail(QStringLiteral("gone")));
}

TEST_F(OrderRepositoryTest, AVoidHappensOnceAndGivesStockAndDebtBack)
{
    SaleDraft d = sale();
    // Three packs of 6 and a custom amount: 1500 + 100 = 1600. The second line must give no stock
    // back later.
    d.lines = { line(QStringLiteral("l1"), QStringLiteral("p1"), 3000, 500, 6),
        line(QStringLiteral("l2"), std::nullopt, 1000, 100) };
    d.subtotalMinor = 1600;
    d.totalMinor = 1600;
    d.customerId = QStringLiteral("c1");
    d.debtMinor = 500;
    d.paymentStatusKey = QStringLiteral("partial");
    repo->createSale(d);
    // Clears the sale's entries, so the check below sees what the void adds.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    // Moves the clock so that the time of the void can be told from the time of the sale.
    wall.advance(std::chrono::minutes(5));
    // The owner approved the manager's void with the PIN just now.
    db().execute(QStringLiteral("UPDATE members SET pin_hash = 'h' WHERE user_id = 'owner'"));
    auto approvals = std::make_shared<StepUpApprovals>();
    // A manager needs an owner's approval; without this grant the void below would be refused.
    approvals->grant(QStringLiteral("owner"));
    repo->setStepUpApprovals(approvals);

    EXPECT_TRUE(voidAs(
        QStringLiteral("manager"), QStringLiteral("o1"), QStringLiteral("owner"), QStringLiteral("Kunde zurück")));
    // Voiding again is no error. It returns false and books nothing, whoever asks.
    EXPECT_FALSE(voidAs(QStringLiteral("owner"), QStringLiteral("o1"), std::nullopt, QStringLiteral("noch mal")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_voids")), 1);
    const OrderRow order = repo->orderDetail(QStringLiteral("o1"))->order;
    // Five minutes after the sale. The order keeps both names: the manager who voided and the
    // owner who approved.
    EXPECT_EQ(order.voidedAt, at(5 * 60 * 1000));
    EXPECT_EQ(order.voidedByUserId, QStringLiteral("manager"));
    EXPECT_EQ(order.stepUpByUserId, QStringLiteral("owner"));
    EXPECT_EQ(order.voidReason, QStringLiteral("Kunde zurück"));
    // The number stays on the voided order and isn't given back.
    EXPECT_EQ(order.invoiceNumber, QStringLiteral("INV-A-000001"));
    // 3000 * 6 = 18000, exactly what the sale took.
    EXPECT_EQ(movements(QStringLiteral("RETURN")), (std::vector<int64_t> { 18000 }));
    // The debt is not deleted but balanced: an entry of -500 stands against the charge of 500,
    // with the void's reason as its note.
    const auto adjustment = db().select(QStringLiteral(
        "SELECT amount_minor, customer_id, note, ref_type FROM customer_ledger_entries WHERE type_key = 'ADJUSTMENT'"));
    ASSERT_EQ(adjustment.size(), 1u);
    EXPECT_EQ(adjustment[0].values(),
        (std::vector<SqlValue> {
            int64_t(-500), QStringLiteral("c1"), QStringLiteral("Kunde zurück"), QStringLiteral("void") }));
    // The void entry comes first here, ahead of the stock and ledger entries that follow from it.
    EXPECT_EQ(outboxKinds(),
        (std::vector<QString> {
            QStringLiteral("voids"), QStringLiteral("stockMovements"), QStringLiteral("customerLedgerEntries") }));
    // The terminal where the void took place is kept in kv under a key made from the order id.
    EXPECT_EQ(kvOf(OrderRepository::voidTerminalKey(QStringLiteral("o1"))), QStringLiteral("t1"));
    // The payment row stays as it was; the void doesn't touch it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_payments WHERE order_id = 'o1'")), 1);
}

// A sale takes its stock from the lots by the first-expiry rules without naming them; its void
// gives each lot back what the sale took from it (a pharmacy's strips go back to their dated box,
// not into undated stock), and only what no lot gave goes back undated.
TEST_F(OrderRepositoryTest, AVoidGivesTheStockBackToTheLotsTheSaleTookItFrom)
{
    // p1: 15 in stock, of which lot "soon" holds 2 and lot "later" 10; 3 are undated.
    db().execute(QStringLiteral("UPDATE products SET stock_qty_milli = 15000 WHERE id = 'p1'"));
    // Expiry dates far in the future keep the lots from expiring while the test runs, whatever the
    // date.
    const auto addLot = [&](const QString& id, const QString& expiry, int64_t remaining) {
        StockLotsCompanion row = StockLotsCompanion::insert(id, QStringLiteral("p1"), at());
        row.expiryDate = expiry;
        row.qtyRemainingMilli = remaining;
        insert(db(), app().stockLots(), row);
    };
    // The lot that expires later is added first, so taking lots in the order of their insertion
    // would fail the test.
    addLot(QStringLiteral("later"), QStringLiteral("2099-06-01"), 10000);
    addLot(QStringLiteral("soon"), QStringLiteral("2099-01-01"), 2000);
    // Computes what each lot holds from the stock's history rather than from the stored remainder,
    // and turns units back into thousandths, rounded, so they compare as whole numbers.
    const auto lotsNow = [&] {
        std::map<QString, int64_t> held;
        const LotsByProduct replayed = replayedLotsOn(db(), std::vector<QString> { QStringLiteral("p1") });
        for (const Lot& lot : replayed.at(QStringLiteral("p1")).lots)
            held[lot.id] = jsRound(lot.quantity * 1000);
        return held;
    };
    const std::map<QString, int64_t> before = lotsNow();

    // Two lines of p1 (4 and 1) and one of p2, which has no lots.
    SaleDraft d = sale();
    // The first line needs 4: the 2 from "soon" and 2 from "later". The third line finds "soon"
    // empty and takes its 1 from "later".
    d.lines = { line(QStringLiteral("l1"), QStringLiteral("p1"), 4000, 100),
        line(QStringLiteral("l2"), QStringLiteral("p2"), 1000, 100),
        line(QStringLiteral("l3"), QStringLiteral("p1"), 1000, 100) };
    d.subtotalMinor = 600;
    d.totalMinor = 600;
    d.payments.front().amountMinor = 600;
    d.payments.front().tenderedMinor = 600;
    repo->createSale(d);
    // 10000 - 2000 - 1000 leaves 7000 in "later". The undated stock is untouched, as dated lots go
    // first.
    EXPECT_EQ(
        lotsNow(), (std::map<QString, int64_t> { { QStringLiteral("later"), 7000 }, { QStringLiteral("soon"), 0 } }));

    // An owner voids without anyone's approval, so no approver is given below.
    signIn(QStringLiteral("owner"));
    ASSERT_TRUE(repo->voidOrder(QStringLiteral("o1"), std::nullopt, QStringLiteral("zurück")));
    EXPECT_EQ(lotsNow(), before);
    // One row for each lot a line drew on: the first line gives two, p2 gives one without a lot,
    // and the third line gives one. Rows for the same lot are not merged across lines.
    const auto returns = db().select(QStringLiteral("SELECT product_id, lot_id, qty_delta_milli FROM stock_movements "
                                                    "WHERE type_key = 'RETURN' ORDER BY rowid"));
    std::vector<std::vector<SqlValue>> got;
    for (const ResultRow& row : returns)
        got.push_back(row.values());
    EXPECT_EQ(got,
        (std::vector<std::vector<SqlValue>> { { QStringLiteral("p1"), QStringLiteral("soon"), int64_t(2000) },
            { QStringLiteral("p1"), QStringLiteral("later"), int64_t(2000) },
            { QStringLiteral("p2"), SqlValue(), int64_t(1000) },
            { QStringLiteral("p1"), QStringLiteral("later"), int64_t(1000) } }));
    // Every device derives the same ids: a second void of the same sale elsewhere books nothing twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT id) FROM stock_movements WHERE type_key = 'RETURN'")), 4);
}

TEST_F(OrderRepositoryTest, AVoidIsRefusedForOpenBillsUnknownOrdersAndMembersWithoutTheRight)
{
    repo->createSale(sale());
    insert(db(), app().customerLedgerEntries(),
        CustomerLedgerEntriesCompanion::insert(QStringLiteral("e1"), QStringLiteral("s1"), QStringLiteral("c1"),
            QStringLiteral("CHARGE"), QStringLiteral("IQD"), 300, at()));
    // This needs no WHERE: the sale had no debt, so e1 is the one ledger row at this point. The
    // second entry below has to be picked by its id.
    db().execute(QStringLiteral("UPDATE customer_ledger_entries SET ref_type = 'order', ref_id = 'o1'"));
    // A payment of the whole charge: 300 - 300 = 0, so the order carries ledger entries but no
    // open amount.
    insert(db(), app().customerLedgerEntries(),
        CustomerLedgerEntriesCompanion::insert(QStringLiteral("e2"), QStringLiteral("s1"), QStringLiteral("c1"),
            QStringLiteral("PAYMENT"), QStringLiteral("IQD"), -300, at()));
    db().execute(
        QStringLiteral("UPDATE customer_ledger_entries SET ref_type = 'order', ref_id = 'o1' WHERE id = 'e2'"));
    OrdersCompanion open = OrdersCompanion::insert(QStringLiteral("bill"), QStringLiteral("s1"),
        QStringLiteral("INV-9"), QStringLiteral("cashier"), QStringLiteral("IQD"), at(), at());
    // A bill that hasn't been settled yet. It is inserted directly, since createSale() refuses the
    // status "open".
    open.paymentStatusKey = QStringLiteral("open");
    insert(db(), app().orders(), open);
    const int64_t before = rowsWritten();

    struct Case {
        const char* name;
        QString orderId;
        QString actor;
        QString message;
    };
    // The first three fail on the right to void: a cashier, nobody, and an id without a member
    // row. The last two have an owner acting, so the order itself is the reason.
    const Case cases[] = {
        { "cashier may not void", QStringLiteral("o1"), QStringLiteral("cashier"),
            QStringLiteral("OrderException(forbidden)") },
        { "nobody", QStringLiteral("o1"), QString(), QStringLiteral("OrderException(forbidden)") },
        { "no member row", QStringLiteral("o1"), QStringLiteral("ghost"), QStringLiteral("OrderException(forbidden)") },
        { "unknown order", QStringLiteral("o404"), QStringLiteral("owner"),
            QStringLiteral("Unbekannte Bestellung o404") },
        { "open table bill", QStringLiteral("bill"), QStringLiteral("owner"),
            QStringLiteral("Offene Tischrechnung bill — erst kassieren") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            voidAs(c.actor, c.orderId, std::nullopt, QStringLiteral("x"));
            ADD_FAILURE() << "voided";
        } catch (const TarlexError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(rowsWritten(), before);
    }
    // Entries that sum to 0 in a currency give no adjustment.
    EXPECT_TRUE(voidAs(QStringLiteral("owner"), QStringLiteral("o1"), std::nullopt, QStringLiteral("x")));
    // The void itself goes through; it just has no debt to balance.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_ledger_entries WHERE type_key = 'ADJUSTMENT'")), 0);
    // A settled table bill can be voided.
    db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid' WHERE id = 'bill'"));
    // Same bill and same owner as in the refused case above; the status is all that changed.
    EXPECT_TRUE(voidAs(QStringLiteral("owner"), QStringLiteral("bill"), std::nullopt, QStringLiteral("x")));
}

TEST_F(OrderRepositoryTest, OrderDetailsKeepTheirRowOrderAndFollowTheOrder)
{
    // An unknown id gives none and no exception.
    EXPECT_EQ(repo->orderDetail(QStringLiteral("missing")), std::nullopt);
    SaleDraft d = sale();
    // A sale without payments is accepted, and its detail has an empty list instead of failing to
    // load.
    d.payments.clear();
    repo->createSale(d);
    EXPECT_TRUE(repo->orderDetail(QStringLiteral("o1"))->payments.empty());

    std::vector<std::optional<OrderDetail>> seen;
    auto watch
        = repo->watchOrderDetail(QStringLiteral("o1"), [&](const std::optional<OrderDetail>& v) { seen.push_back(v); });
    voidAs(QStringLiteral("owner"), QStringLiteral("o1"), std::nullopt, QStringLiteral("x"));
    drainEvents();
    // One report on registration and one for the void, although the void writes to several tables.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0]->order.voidedAt);
    EXPECT_TRUE(seen[1]->order.voidedAt);

    // 1,200 orders in a given order, each with one line: three slices, the order kept.
    db().transaction([&] {
        for (int i = 0; i < 1200; ++i) {
            // The ids run against the times: the first row is bulk1199 and the last, newest one
            // bulk0000. Padding to four digits keeps them equally long.
            const QString id = QStringLiteral("bulk%1").arg(1199 - i, 4, 10, QLatin1Char('0'));
            insert(db(), app().orders(),
                OrdersCompanion::insert(
                    id, QStringLiteral("s1"), id, QStringLiteral("cashier"), QStringLiteral("IQD"), at(i), at(i)));
            insert(db(), app().orderItems(), OrderItemsCompanion::insert(id + QStringLiteral("-l"), id, 1000, i, i));
        }
    });
    const std::vector<OrderDetail> details
        = loadOrderDetails(app(), QStringLiteral("WHERE \"id\" LIKE 'bulk%' ORDER BY \"created_at\" DESC"));
    ASSERT_EQ(details.size(), 1200u);
    // The lines are loaded apart from the orders, so this checks that each one was attached to its
    // own order across the slice borders.
    for (std::size_t i = 0; i < details.size(); ++i) {
        ASSERT_EQ(details[i].items.size(), 1u);
        EXPECT_EQ(details[i].items[0].orderId, details[i].order.id);
    }
    // The newest order comes first, as the given ORDER BY asks, and not in the order of insertion.
    EXPECT_EQ(details.front().order.id, QStringLiteral("bulk0000"));
    EXPECT_EQ(details.back().order.id, QStringLiteral("bulk1199"));
    // An empty list of orders is a valid input and gives an empty result.
    EXPECT_TRUE(attachOrderDetails(app(), {}).empty());
}

TEST_F(OrderRepositoryTest, AManagersVoidNeedsAnActiveOwnerWhosePinWasJustVerified)
{
    repo->createSale(sale());
    // An owner by role, but inactive.
    addMember(QStringLiteral("owner2"), QStringLiteral("OWNER"), false);
    addMember(QStringLiteral("tapowner"), QStringLiteral("OWNER"));
    db().execute(QStringLiteral("UPDATE members SET pin_hash = 'h' WHERE user_id IN ('owner', 'owner2', 'manager')"));
    // An owner who signs in without a PIN; for this one a tap is the proof that counts.
    db().execute(QStringLiteral("UPDATE members SET without_pin = 1 WHERE user_id = 'tapowner'"));
    // The approvals read this variable through the reference, so the test ages a grant by raising
    // it.
    int64_t monotonic = 0;
    auto approvals = std::make_shared<StepUpApprovals>([&monotonic] { return monotonic; });
    repo->setStepUpApprovals(approvals);
    const int64_t before = rowsWritten();

    // Neither a PIN hash nor the mark for signing in without one, so no kind of proof fits this
    // owner.
    addMember(QStringLiteral("nopin"), QStringLiteral("OWNER"));
    using Proof = StepUpApprovals::Proof;
    struct Case {
        const char* name;
        std::optional<QString> approver;
        std::optional<Proof> granted;
    };
    // In each row one condition is missing: an approver, a grant, a proof that fits how the owner
    // signs in, the owner's role, or an active member. The message is the same for all of them, so
    // a caller can't tell which one it was.
    const Case cases[] = {
        { "no approver", std::nullopt, std::nullopt },
        { "owner without a verified PIN", QStringLiteral("owner"), std::nullopt },
        { "an owner with a PIN who only tapped", QStringLiteral("owner"), Proof::tap },
        { "a manager approves", QStringLiteral("manager"), Proof::pin },
        { "an inactive owner", QStringLiteral("owner2"), Proof::pin },
        { "an owner without a PIN whom nothing approved", QStringLiteral("tapowner"), std::nullopt },
        { "an owner with neither a PIN nor a tap", QStringLiteral("nopin"), Proof::tap },
        { "an unknown member", QStringLiteral("ghost"), Proof::pin },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recording a grant doesn't check whom it is for; the manager and the unknown "ghost" get
        // one too, and the void has to turn them down.
        if (c.granted && c.approver)
            approvals->grant(*c.approver, *c.granted);
        try {
            voidAs(QStringLiteral("manager"), QStringLiteral("o1"), c.approver, QStringLiteral("x"));
            ADD_FAILURE() << "voided";
        } catch (const TarlexError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("OrderException(voidNotApproved)"));
        }
        EXPECT_EQ(rowsWritten(), before);
        EXPECT_FALSE(repo->orderDetail(QStringLiteral("o1"))->order.voidedAt);
    }
    // A grant that has aged past its lifetime approves nothing, nor does one for an owner's
    // direct void that names an approver it never verified.
    approvals->grant(QStringLiteral("owner"));
    // One step past the lifetime is enough for the grant to be worthless.
    monotonic += StepUpApprovals::kGrantLifetime.count() + 1;
    EXPECT_THROW(voidAs(QStringLiteral("manager"), QStringLiteral("o1"), QStringLiteral("owner"), QStringLiteral("x")),
        TarlexError);
    // An owner needs no approver, but once one is named it must hold a valid grant, even if it is
    // the same owner.
    EXPECT_THROW(voidAs(QStringLiteral("owner"), QStringLiteral("o1"), QStringLiteral("owner"), QStringLiteral("x")),
        TarlexError);
    EXPECT_EQ(rowsWritten(), before);

    // A fresh grant approves one void, and is spent by it.
    repo->createSale(sale(QStringLiteral("o2")));
    // A grant with no proof named counts as one given with the PIN, which this owner has.
    approvals->grant(QStringLiteral("owner"));
    EXPECT_TRUE(voidAs(QStringLiteral("manager"), QStringLiteral("o1"), QStringLiteral("owner"), QStringLiteral("x")));
    EXPECT_EQ(repo->orderDetail(QStringLiteral("o1"))->order.stepUpByUserId, QStringLiteral("owner"));
    EXPECT_EQ(repo->orderDetail(QStringLiteral("o1"))->order.voidedByUserId, QStringLiteral("manager"));
    // The void of o1 used up the grant, so the same approval can't carry a second order.
    EXPECT_THROW(voidAs(QStringLiteral("manager"), QStringLiteral("o2"), QStringLiteral("owner"), QStringLiteral("x")),
        TarlexError);
    EXPECT_FALSE(repo->orderDetail(QStringLiteral("o2"))->order.voidedAt);

    // An owner who signs in without a PIN approves with the tap the sheet recorded, once.
    approvals->grant(QStringLiteral("tapowner"), Proof::tap);
    // Goes through on the order that was just refused, because this owner's own tap stands behind
    // it.
    EXPECT_TRUE(
        voidAs(QStringLiteral("manager"), QStringLiteral("o2"), QStringLiteral("tapowner"), QStringLiteral("x")));
    EXPECT_EQ(repo->orderDetail(QStringLiteral("o2"))->order.stepUpByUserId, QStringLiteral("tapowner"));
    repo->createSale(sale(QStringLiteral("o3")));
    // The tap is spent as well, so a further void needs a new one.
    EXPECT_THROW(
        voidAs(QStringLiteral("manager"), QStringLiteral("o3"), QStringLiteral("tapowner"), QStringLiteral("x")),
        TarlexError);
    EXPECT_FALSE(repo->orderDetail(QStringLiteral("o3"))->order.voidedAt);
}

// The member signed in voids: the repository records that member, never one its caller
// names, and refuses when nobody who may void is signed in.
TEST_F(OrderRepositoryTest, AVoidIsTheSignedInMembers)
{
    repo->createSale(sale());
    db().execute(QStringLiteral("UPDATE members SET pin_hash = 'h' WHERE user_id = 'owner'"));
    auto approvals = std::make_shared<StepUpApprovals>();
    repo->setStepUpApprovals(approvals);
    const int64_t before = rowsWritten();
    // Two ways to lack the right: a member whose role doesn't allow it, and nobody at all.
    for (const std::optional<QString>& member :
        { std::optional<QString>(QStringLiteral("cashier")), std::optional<QString>() }) {
        SCOPED_TRACE(member.value_or(QStringLiteral("nobody")).toStdString());
        if (member)
            signIn(*member);
        else
            session.clear();
        try {
            // Calls the repository directly, without voidAs(), so the session set above is what
            // decides.
            repo->voidOrder(QStringLiteral("o1"), std::nullopt, QStringLiteral("x"));
            ADD_FAILURE() << "voided";
        } catch (const TarlexError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("OrderException(forbidden)"));
        }
        EXPECT_EQ(rowsWritten(), before);
        EXPECT_FALSE(repo->orderDetail(QStringLiteral("o1"))->order.voidedAt);
    }

    signIn(QStringLiteral("manager"));
    approvals->grant(QStringLiteral("owner"));
    // The owner is passed as the approver and must not end up as the one who voided.
    EXPECT_TRUE(repo->voidOrder(QStringLiteral("o1"), QStringLiteral("owner"), QStringLiteral("x")));
    const OrderRow order = repo->orderDetail(QStringLiteral("o1"))->order;
    EXPECT_EQ(order.voidedByUserId, QStringLiteral("manager"));
    EXPECT_EQ(order.stepUpByUserId, QStringLiteral("owner"));
    // The void's own row and the stock movement name the manager too, so all three records agree
    // on who acted.
    EXPECT_EQ(stored(QStringLiteral("SELECT voided_by_user_id FROM order_voids WHERE order_id = 'o1'")),
        SqlValue(QStringLiteral("manager")));
    EXPECT_EQ(stored(QStringLiteral("SELECT user_id FROM stock_movements WHERE type_key = 'RETURN'")),
        SqlValue(QStringLiteral("manager")));
}

} // namespace

} // namespace order_repository_test
