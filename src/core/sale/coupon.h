#pragma once

#include "core/sale/promotion.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {

// A promotion that needs a code.
struct CouponRule {
    PromotionRule promotion;
    bool requiresCode = true;
    QString targetKey; // "invoice" or "items"
    std::optional<int64_t> minTotalMinor;
    std::optional<int64_t> usageLimit; // uses through the shared codes, counted together
    std::vector<QString> productIds; // the products of an "items" coupon

    friend bool operator==(const CouponRule&, const CouponRule&) = default;
};

struct CouponCodeRow {
    QString promotionId;
    bool singleUse = false;
    std::optional<int64_t> deletedAt;

    friend bool operator==(const CouponCodeRow&, const CouponCodeRow&) = default;
};

enum class CouponCheck { ok, unknown, notStarted, ended, usedUp, currency };

// "CouponCheck.usedUp"
QString toString(CouponCheck check);

struct CouponUsageOrder {
    std::optional<QString> promotionCodeId;
    std::optional<QString> couponCode;
    int64_t codeDiscountMinor = 0;
    std::optional<QString> voidedAt; // ISO-8601, absent or empty when not voided
};

struct CouponUsageCode {
    bool singleUse = false;
    int64_t usedCount = 0;
    std::optional<int64_t> usageLimit;
};

struct CouponUsageRow {
    std::optional<QString> codeId;
    QString code;
    int64_t uses = 0;
    int64_t discountMinor = 0;
    bool overLimit = false;

    friend bool operator==(const CouponUsageRow&, const CouponUsageRow&) = default;
};

// Trimmed; Arabic-Indic and Persian digits become ASCII digits; spaces and tabs dropped
// everywhere; everything else upper-cased.
QString couponCodeNormalize(const QString& text);

// A 13-digit code of the system: "98", all digits, a correct EAN-13 check digit.
bool isAutoCouponCode(const QString& normalized);

// 3 to 20 of "A"–"Z", "0"–"9" and "-", with at least one letter.
bool isCustomCouponCode(const QString& normalized);

bool couponCodeValid(const QString& normalized);

// Whether a scanned or typed text is to be treated as a coupon code.
bool couponLooksLikeCode(const QString& raw);

// The EAN-13 check digit of twelve digits (weights 1, 3, 1, 3 … from the left).
int ean13CheckDigit(const QString& twelveDigits);

// A new automatic code: "98", ten digits from the source, and the check digit. The caller
// passes a cryptographically secure digit source and retries while a code is taken.
QString generateCouponCode(const std::function<int()>& nextDigit);

bool couponRuleValid(const CouponRule& rule);

CouponCheck couponCheck(
    int64_t time, const CouponCodeRow& code, const QString& cartCurrency, const CouponRule& rule, int64_t usedCount);

std::vector<CouponUsageRow> couponUsage(
    const std::vector<CouponUsageOrder>& orders, const QHash<QString, CouponUsageCode>& codes);

// The rows of couponUsage summed one order at a time, in the order their codes were first
// used; the rows of a later span can be taken over.
class CouponUsageTally {
public:
    void add(const CouponUsageOrder& order);
    // A row of a later span: its uses and discount join the row of the same code.
    void addRow(const CouponUsageRow& row);
    const std::vector<CouponUsageRow>& rows() const { return m_rows; }
    std::vector<CouponUsageRow> finish(const QHash<QString, CouponUsageCode>& codes) &&;

private:
    std::vector<CouponUsageRow> m_rows;
    QHash<QString, size_t> m_rowOfGroup;
};

} // namespace tarlex
