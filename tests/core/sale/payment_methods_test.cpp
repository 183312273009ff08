/*
 * Guards the fixed tables of payment methods, ledger kinds and movement types, which are looked up
 * by text key. The tests check where each payment method is offered, how keys are matched, and
 * that no key occurs twice in a table. The lists of offered methods are compared in order, so
 * moving a record in the table can fail a test.
 */
#include "core/customers/ledger_kinds.h"
#include "core/sale/payment_methods.h"
#include "core/stock/movement_types.h"

#include <gtest/gtest.h>

#include <set>

namespace tarlex {
namespace payment_methods_test {
namespace {

using Keys = std::vector<QString>;

TEST(PaymentMethods, WhereEachIsOffered)
{
    EXPECT_EQ(paymentMethodsOffered(PaymentOffer::tillProvider),
        Keys({ QStringLiteral("fib"), QStringLiteral("zaincash"), QStringLiteral("qi"), QStringLiteral("card") }));
    EXPECT_EQ(paymentMethodsOffered(PaymentOffer::accountPayment),
        Keys({ QStringLiteral("cash"), QStringLiteral("fib"), QStringLiteral("zaincash"), QStringLiteral("qi"),
            QStringLiteral("transfer") }));
    EXPECT_TRUE(paymentMethodsOffered(PaymentOffer::none).empty());
    // Neither debt nor cash is an electronic provider of the till.
    for (const PaymentMethod& method : paymentMethods()) {
        // The keys are UTF-16 text, which is converted so that the trace shows which record
        // failed.
        SCOPED_TRACE(QString::fromUtf16(method.key).toStdString());
        // This holds in one direction only: "transfer" is electronic too, yet it is not among the
        // methods of the till.
        if (method.offeredFor(PaymentOffer::tillProvider))
            EXPECT_EQ(method.kind, PaymentKind::electronic);
    }
}

TEST(PaymentMethods, KeysAreFoundExactlyAndUnknownOnesShareTheOtherIcon)
{
    struct Case {
        const char* key;
        bool known;
        PaymentKind kind;
        KindIcon icon;
    };
    // In the rows of unknown keys the kind is only a filler and is not compared. Matching is
    // exact, so "CASH" is not "cash". The wallet icon alone does not mean an unknown key, since
    // "fib" and "qi" have it as well.
    const Case cases[] = {
        { "cash", true, PaymentKind::cash, KindIcon::banknote },
        { "debt", true, PaymentKind::credit, KindIcon::bookOpen },
        { "card", true, PaymentKind::electronic, KindIcon::creditCard },
        { "bank", true, PaymentKind::electronic, KindIcon::landmark },
        { "transfer", true, PaymentKind::electronic, KindIcon::arrowLeftRight },
        { "fib", true, PaymentKind::electronic, KindIcon::wallet },
        { "qi", true, PaymentKind::electronic, KindIcon::wallet },
        { "cash_usd", true, PaymentKind::cash, KindIcon::banknote },
        { "CASH", false, PaymentKind::cash, KindIcon::wallet },
        { "fastpay", false, PaymentKind::cash, KindIcon::wallet },
        { "", false, PaymentKind::cash, KindIcon::wallet },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        const PaymentMethod* method = paymentMethodOf(key);
        ASSERT_EQ(method != nullptr, c.known);
        if (method)
            EXPECT_EQ(method->kind, c.kind);
        EXPECT_EQ(paymentMethodIcon(key), c.icon);
    }
}

TEST(PaymentMethods, EachPrintsEitherAMessageOrItsBrand)
{
    for (const PaymentMethod& method : paymentMethods()) {
        SCOPED_TRACE(QString::fromUtf16(method.key).toStdString());
        // Comparing the two null checks for inequality demands that exactly one is set; both or
        // neither fails.
        EXPECT_NE(method.receiptKey == nullptr, method.receiptBrand == nullptr);
        ASSERT_NE(method.labelKey, nullptr);
    }
}

// A key twice in a table would hide the second record from every reader.
TEST(KindTables, KeysAreUniqueWithinEachTable)
{
    // The generic parameter lets one check serve three record types. insert reports false for a
    // key already seen, which names the duplicate, and the size of the set must then match the
    // table.
    const auto unique = [](auto records) {
        std::set<QString> seen;
        for (const auto& record : records)
            EXPECT_TRUE(seen.insert(QString::fromUtf16(record.key)).second)
                << QString::fromUtf16(record.key).toStdString();
        return seen.size();
    };
    EXPECT_EQ(unique(paymentMethods()), paymentMethods().size());
    EXPECT_EQ(unique(ledgerKinds()), ledgerKinds().size());
    EXPECT_EQ(unique(movementTypes()), movementTypes().size());
    // The addresses are compared, not the contents: the lookup has to return the very record in
    // the table. A lookup that stopped at another record or handed out a copy would fail here.
    for (const LedgerKind& kind : ledgerKinds())
        EXPECT_EQ(ledgerKindOf(QString::fromUtf16(kind.key)), &kind);
    for (const MovementType& type : movementTypes())
        EXPECT_EQ(movementTypeOf(QString::fromUtf16(type.key)), &type);
    // Plausible words that are not keys must give null, not some nearest record.
    EXPECT_EQ(ledgerKindOf(u"charge"), nullptr);
    EXPECT_EQ(movementTypeOf(u"sale"), nullptr);
}

} // namespace
} // namespace payment_methods_test
} // namespace tarlex
