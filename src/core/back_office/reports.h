#pragma once

#include "core/i18n_field.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarlex {

// One line of a sold order; amounts in the store's primary currency.
struct SoldLine {
    std::optional<QString> productId; // none for a line without catalog product
    LocalizedText nameI18n;
    double quantity = 0; // in units of the line's level
    int64_t subtotalMinor = 0;
    int64_t costMinor = 0; // unit cost when sold; 0 when unknown or hidden
    int64_t packQty = 1;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t promoDiscountMinor = 0;
};

struct SoldOrder {
    QString soldAt; // settlement (or creation) time, ISO 8601 UTC
    int64_t totalMinor = 0;
    std::optional<QString> voidedAt;
    std::vector<SoldLine> lines;
    int64_t taxMinor = 0;
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxMinor = 0;
    int64_t codeDiscountMinor = 0;

    bool isVoided() const { return voidedAt && !voidedAt->isEmpty(); }
};

struct HourBucket {
    int hour = 0;
    int64_t revenueMinor = 0;
    int64_t orders = 0;

    friend bool operator==(const HourBucket&, const HourBucket&) = default;
};

struct DayBucket {
    QString day;
    int64_t revenueMinor = 0;
    int64_t orders = 0;
    int64_t taxMinor = 0;

    friend bool operator==(const DayBucket&, const DayBucket&) = default;
};

struct TopProduct {
    std::optional<QString> productId;
    LocalizedText nameI18n;
    double quantity = 0; // base units
    int64_t revenueMinor = 0;
    int64_t profitMinor = 0;

    friend bool operator==(const TopProduct&, const TopProduct&) = default;
};

struct DiscountTotals {
    int64_t discountMinor = 0; // line promotions plus order discounts
    int64_t promoMinor = 0;
    int64_t codeMinor = 0;

    friend bool operator==(const DiscountTotals&, const DiscountTotals&) = default;
};

struct ProfitSummary {
    int64_t revenueMinor = 0;
    int64_t grossProfitMinor = 0;
    int64_t marginBp = 0;
    int64_t orderCount = 0;
    int64_t linesWithoutCost = 0;
    int64_t serviceFeeMinor = 0;

    friend bool operator==(const ProfitSummary&, const ProfitSummary&) = default;
};

// Every computation below skips voided orders.
//
// The tallies take one order (or line) at a time, in sale order, so that a long range can be
// summed while it is read; the functions over lists of orders run through them. The hour,
// day and product tallies are handed valid orders only; the profit and discount tallies
// pass over a voided one themselves.

class StoreZone;

// The 24 hour buckets of revenueByHour.
class HourTally {
public:
    explicit HourTally(const std::optional<QString>& timeZone);
    // `orders` orders of that time (all in the same store-local hour) totalling `totalMinor`.
    void add(int64_t soldAtMs, int64_t totalMinor, int64_t orders = 1);
    const std::vector<HourBucket>& buckets() const { return m_buckets; }

private:
    std::shared_ptr<const StoreZone> m_zone;
    std::vector<HourBucket> m_buckets;
};

// The day buckets of revenueByDay: one per calendar store day from the day of the range's
// start to the day of its last instant (a day of 23 or 25 hours is one bucket like any
// other); an order of another day is left out.
class DayTally {
public:
    DayTally(int64_t rangeStartMs, int64_t rangeLastMs, const std::optional<QString>& timeZone);
    // `orders` orders of that time (all on the same store day) totalling these amounts.
    void add(int64_t soldAtMs, int64_t totalMinor, int64_t taxMinor, int64_t orders = 1);
    // Days ascending.
    std::vector<DayBucket> finish() const { return m_buckets; }

private:
    std::shared_ptr<const StoreZone> m_zone;
    std::vector<DayBucket> m_buckets;
    // The store-local day number (days since 1970-01-01 in store time) of the first bucket;
    // bucket i holds day m_firstDay + i.
    int64_t m_firstDay = 0;
};

// The working records of allProducts, in the order products were first sold.
class ProductTally {
public:
    // Adds a line of a valid order, `taxOut` being its entry of taxInLines. True when the
    // line opened its product's record, which then still needs its name (nameOpened).
    bool add(const SoldLine& line, int64_t taxOut);
    // Adds the sums of a product's lines (quantity in thousandths of base units), as the
    // records of a later span are taken over; true when it opened the product's record.
    bool addSums(
        const std::optional<QString>& productId, int64_t quantityMilli, int64_t revenueMinor, int64_t profitMinor);
    void nameOpened(LocalizedText name);
    // The records in the order they were opened, and each one's quantity in thousandths.
    size_t size() const { return m_records.size(); }
    const TopProduct& record(size_t i) const { return m_records[i]; }
    int64_t quantityMilli(size_t i) const { return m_milli[i]; }
    void nameRecord(size_t i, LocalizedText name) { m_records[i].nameI18n = std::move(name); }
    // By revenue, first sold first on ties.
    std::vector<TopProduct> finish() &&;

private:
    std::vector<TopProduct> m_records;
    // The quantities, summed exactly in thousandths of base units (sums of doubles would
    // depend on the order the lines come in).
    std::vector<int64_t> m_milli;
    QHash<QString, qsizetype> m_byProduct;
    qsizetype m_noProduct = -1; // the record all lines without product share
    qsizetype m_opened = -1;
};

class ProfitTally {
public:
    struct Sums {
        int64_t revenue = 0;
        int64_t tax = 0;
        int64_t service = 0;
        int64_t cost = 0;
        int64_t orders = 0;
        int64_t withoutCost = 0;
    };

    void add(const SoldOrder& order);
    // Takes over the sums of another span.
    void merge(const Sums& other);
    const Sums& sums() const { return m_sums; }
    ProfitSummary finish() const;

private:
    Sums m_sums;
};

class DiscountTally {
public:
    struct Sums {
        int64_t promo = 0;
        int64_t manual = 0;
        int64_t code = 0;
    };

    void add(const SoldOrder& order);
    void merge(const Sums& other);
    const Sums& sums() const { return m_sums; }
    DiscountTotals finish() const;

private:
    Sums m_sums;
};

// A soldAt or range time that cannot be read raises a FormatException.

// 24 buckets by the store-local hour of soldAt (zone setting resolved, Baghdad by default).
std::vector<HourBucket> revenueByHour(const std::vector<SoldOrder>& orders, const std::optional<QString>& timeZone);
// One bucket per calendar store day from the day of rangeStart to the day of rangeLast;
// orders of other days are left out.
std::vector<DayBucket> revenueByDay(const std::vector<SoldOrder>& orders, const QString& rangeStartIso,
    const QString& rangeLastIso, const std::optional<QString>& timeZone);

DiscountTotals discountTotals(const std::vector<SoldOrder>& orders);
// The tax to take out of each line's amount before profit (0 when tax was added on top).
std::vector<int64_t> taxInLines(const SoldOrder& order);
// Per product (lines without product share one record), by revenue, first sold first on ties.
// A non-finite cost x quantity raises ArgumentError("x", ..., "Nicht rundbar").
std::vector<TopProduct> allProducts(const std::vector<SoldOrder>& orders);
ProfitSummary profitSummary(const std::vector<SoldOrder>& orders);

} // namespace tarlex
