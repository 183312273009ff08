#pragma once

// The figures of the sales reports that add up across a span of sold orders, kept per
// currency so that a span can be summed once and taken over by any report whose range holds
// it (SalesPart): everything a report shows but its day and hour buckets, which depend on the
// store's zone. Summed one order at a time in sale order, and spans taken over in time order,
// they give exactly what the orders one by one give.

#include "core/back_office/reports.h"
#include "core/money/currency.h"
#include "core/sale/coupon.h"
#include "data/repositories/report_models.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex::reports {

// The amount in another currency along the rate's own pair; none when it cannot be.
std::optional<int64_t> convertReportAmount(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate);

// A sold order as the domain's report rules read it, written into `sold` so that its storage
// serves the next order: every figure is summed from this form. The sale time and the lines'
// names are left as they were, since the tallies read neither. A void time that reads as no
// text leaves the order valid, as it does in the shift's rules; without `withCost` every line's
// cost is 0, as for a member who may not see costs.
void toSoldOrder(const SoldOrderFacts& order, SoldOrder& sold, bool withCost = true);

// The tax per rate of taxCollected, one order at a time.
class TaxTally {
public:
    void add(const SoldOrderFacts& order);
    void merge(const TaxTally& later);
    // For the summary's own records.
    const std::map<int64_t, int64_t>& byRate() const { return m_byRate; }
    int64_t total() const { return m_total; }
    void addRate(int64_t bp, int64_t amount);
    void addTotal(int64_t amount);
    TaxCollected finish() const;

private:
    std::map<int64_t, int64_t> m_byRate;
    int64_t m_total = 0;
};

// The payment split of paymentShares, one order at a time.
class PaymentTally {
public:
    struct Sum {
        QString methodKey;
        QString currencyCode;
        int64_t amountMinor = 0;
    };

    void add(const SoldOrderFacts& order);
    void merge(const PaymentTally& later);
    // For the summary's own records: the sums per method and currency in the order they were
    // first paid, cash taken in and change handed back per currency.
    const std::vector<Sum>& byMethod() const { return m_byMethod; }
    const std::map<QString, int64_t>& cashIn() const { return m_cashIn; }
    const std::map<QString, int64_t>& changeGiven() const { return m_changeGiven; }
    void addMethod(const QString& methodKey, const QString& currencyCode, int64_t amountMinor);
    void addCashIn(const QString& currencyCode, int64_t amountMinor);
    void addChange(const QString& currencyCode, int64_t amountMinor);
    std::vector<PaymentShare> finish(const QString& primaryCode, const std::optional<RateContext>& rate) const;

private:
    std::vector<Sum> m_byMethod; // the payments of valid orders per method and currency
    std::map<QString, int64_t> m_cashIn; // cash taken in per currency
    std::map<QString, int64_t> m_changeGiven; // change handed back per currency
};

// The summed figures of one currency's sold orders.
struct CurrencySales {
    QString currencyCode;
    int64_t liveOrders = 0; // not voided
    int64_t lineCount = 0; // lines of valid orders
    ProfitTally profit; // with the lines' costs; a report that may not show them hides them
    DiscountTally discounts;
    ProductTally products;
    // The stored name text of each product record, in the order they were opened, when it
    // came as stored (decoded when the report is finished); none where the record has its
    // name already.
    std::vector<std::optional<QString>> storedNames;
    TaxTally tax;
    PaymentTally payments;
    CouponUsageTally coupons;

    // The product records by revenue, with their names.
    std::vector<TopProduct> finishProducts() &&;
};

// The figures of a span of sold orders, every currency apart.
class SalesPart {
public:
    void add(const SoldOrderFacts& order, const SoldNames& names);
    // Takes over a span that comes after everything added so far.
    void merge(const SalesPart& later);

    bool empty() const { return m_currencies.empty() && m_codeIds.empty(); }
    // The figures of a currency; none when no order of it was added.
    CurrencySales* currency(const QString& code);
    // Live orders of every currency.
    int64_t liveOrders() const;
    // The coupon codes of the orders added, in every currency, each once.
    const std::vector<QString>& codeIds() const { return m_codeIds; }

    // The version of the sums a part holds, which the summary keeps with each block it
    // writes: raised with every sum added to a part (or changed in one), so that a block
    // written before is summed again from its orders rather than read without the new sum.
    static constexpr int kVersion = 1;

    // Its own compact form, for the summary's blocks; decode throws FormatException on
    // anything that is not such a form.
    QByteArray encode() const;
    static SalesPart decode(const QByteArray& bytes);

private:
    CurrencySales& currencyFor(const QString& code);
    void addCodeId(const QString& id);

    std::vector<CurrencySales> m_currencies;
    std::vector<QString> m_codeIds;
    QSet<QString> m_codeSeen;
    SoldOrder m_sold; // the order being added, its storage kept for the next
};

// The valid orders of one UTC day by currency and UTC quarter hour, for the day and hour
// buckets of a summed day: every store zone keeps a quarter hour within one of its own
// quarter hours, except across a change of its clock at another minute.
class SoldTimeCells {
public:
    static constexpr int64_t kCellMs = 15 * 60 * 1000;

    explicit SoldTimeCells(int64_t dayStartMs)
        : m_dayStart(dayStartMs)
    {
    }
    void add(const SoldOrderFacts& order);
    QByteArray encode() const;
    // Each cell of an encoded day: its start, currency, orders and their total and tax.
    // Throws FormatException on anything that is not such a form.
    using CellVisitor = std::function<void(int64_t, const QString&, int64_t, int64_t, int64_t)>;
    static void visit(const QByteArray& bytes, int64_t dayStartMs, const CellVisitor& cell);

private:
    struct Sums {
        int64_t orders = 0;
        int64_t totalMinor = 0;
        int64_t taxMinor = 0;
    };
    int64_t m_dayStart;
    std::map<std::pair<QString, int64_t>, Sums> m_cells; // by currency and quarter of the day
};

} // namespace tarlex::reports
