// The device clock set back two days while a shift is open: a sale, the void of a sale and the
// close of the shift are never stamped earlier than what they follow.

#include "../repo_fixture.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/shift_repository.h"

namespace clock_set_back_test {

using namespace tarlex;

namespace {

class ClockSetBack : public tarlex::testing::RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        addMember(QStringLiteral("owner"), QStringLiteral("OWNER"));
        addProduct(QStringLiteral("p1"));
        signIn(QStringLiteral("owner"));
        shifts = std::make_unique<ShiftRepository>(app(), &clock, &session);
        orders = std::make_unique<OrderRepository>(app(), &clock, &session);
    }

    void sell(const QString& id, const std::optional<QString>& shiftId)
    {
        SaleDraft d;
        d.id = id;
        d.cashierId = QStringLiteral("owner");
        d.currencyCode = QStringLiteral("IQD");
        SaleLineDraft l;
        l.id = id + QStringLiteral("-l");
        l.productId = QStringLiteral("p1");
        l.quantityMilli = 1000;
        l.unitPriceMinor = 1000;
        l.subtotalMinor = 1000;
        d.lines = { l };
        d.payments = { SalePaymentDraft {
            QStringLiteral("cash"), QStringLiteral("IQD"), 1000, 1000, 0, QStringLiteral("IQD"), std::nullopt } };
        d.subtotalMinor = 1000;
        d.totalMinor = 1000;
        d.shiftId = shiftId;
        d.paymentStatusKey = QStringLiteral("paid");
        d.channelKey = QStringLiteral("pos-desktop");
        orders->createSale(d);
    }

    int64_t millis(const QString& sql, const QString& id)
    {
        return std::get<int64_t>(db().select(sql, { id }).at(0).values().at(0));
    }

    std::unique_ptr<ShiftRepository> shifts;
    std::unique_ptr<OrderRepository> orders;
};

TEST_F(ClockSetBack, SalesVoidsAndTheCloseNeverComeBeforeWhatTheyFollow)
{
    const QString shiftId = shifts->openShift({ { QStringLiteral("IQD"), 0 } }, std::nullopt, QStringLiteral("owner"));
    const int64_t openedAt = millis(QStringLiteral("SELECT opened_at FROM cashier_shifts WHERE id = ?"), shiftId);
    wall.advance(std::chrono::minutes(10));
    sell(QStringLiteral("before"), shiftId);
    const int64_t soldAt
        = millis(QStringLiteral("SELECT created_at FROM orders WHERE id = ?"), QStringLiteral("before"));

    wall.advance(-std::chrono::hours(48));
    sell(QStringLiteral("after"), shiftId);
    ASSERT_TRUE(orders->voidOrder(QStringLiteral("before"), std::nullopt, QStringLiteral("wrong item")));
    shifts->closeShift(shiftId, {}, std::nullopt);

    for (const char* column : { "created_at", "updated_at", "settled_at" }) {
        SCOPED_TRACE(column);
        EXPECT_GE(millis(QStringLiteral("SELECT %1 FROM orders WHERE id = ?").arg(QLatin1String(column)),
                      QStringLiteral("after")),
            openedAt)
            << "a sale of the shift is not stamped before it opened";
    }
    EXPECT_GE(millis(QStringLiteral("SELECT voided_at FROM orders WHERE id = ?"), QStringLiteral("before")), soldAt)
        << "a void is not stamped before its sale";
    EXPECT_GE(millis(QStringLiteral("SELECT voided_at FROM order_voids WHERE order_id = ?"), QStringLiteral("before")),
        soldAt);
    EXPECT_GE(millis(QStringLiteral("SELECT closed_at FROM cashier_shifts WHERE id = ?"), shiftId),
        millis(QStringLiteral("SELECT MAX(created_at) FROM orders WHERE shift_id = ?"), shiftId))
        << "the shift closes after its sales";
    EXPECT_GE(millis(QStringLiteral("SELECT closed_at FROM cashier_shifts WHERE id = ?"), shiftId), openedAt);
}

} // namespace

} // namespace clock_set_back_test
