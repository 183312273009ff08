/*
 * Turns typed or scanned text into a normalized coupon code, tests its form, decides whether a
 * coupon may be used, and sums up coupon use over orders. The form tests accept only ASCII digits
 * and upper-case letters, so raw text has to pass couponCodeNormalize first. couponCheck takes the
 * time and the use count from its caller. For a usage report, orders enter a CouponUsageTally
 * through add, and finish then consumes the tally, marks overused codes and sorts the rows.
 */
#include "core/sale/coupon.h"

#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "core/typed_text.h"

#include <QStringView>

#include <algorithm>

namespace tarlex {

QString toString(CouponCheck check)
{
    switch (check) {
    case CouponCheck::ok:
        return QStringLiteral("CouponCheck.ok");
    case CouponCheck::unknown:
        return QStringLiteral("CouponCheck.unknown");
    case CouponCheck::notStarted:
        return QStringLiteral("CouponCheck.notStarted");
    case CouponCheck::ended:
        return QStringLiteral("CouponCheck.ended");
    case CouponCheck::usedUp:
        return QStringLiteral("CouponCheck.usedUp");
    case CouponCheck::currency:
        return QStringLiteral("CouponCheck.currency");
    }
    return {};
}

QString couponCodeNormalize(const QString& text)
{
    QString kept = latinDigits(jsTrim(text));
    // Spaces and tabs lie in the basic plane, so this walks code units: pairs pass whole
    // and a lone surrogate stays as it is.
    kept.removeIf([](QChar unit) { return unit == u' ' || unit == u'\t'; });
    return upperCaseLikeJs(kept);
}

int ean13CheckDigit(const QString& twelveDigits)
{
    return ean13CheckOf(twelveDigits);
}

namespace {

bool allAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool isAutoCouponCode(const QString& normalized)
{
    // Length and digits are settled first because the last line reads position 12 and computes
    // over twelve digits.
    if (normalized.size() != 13 || !normalized.startsWith(QLatin1String("98")) || !allAsciiDigits(normalized)) {
        return false;
    }
    // "980000000000" has the weighted sum 9 + 3 × 8 = 33, so 7 fills it up to 40 and
    // "9800000000007" passes.
    return normalized.at(12).unicode() - u'0' == ean13CheckDigit(normalized.left(12));
}

bool isCustomCouponCode(const QString& normalized)
{
    if (normalized.size() < 3 || normalized.size() > 20) {
        return false;
    }
    bool hasLetter = false;
    for (const QChar c : normalized) {
        const bool letter = c >= u'A' && c <= u'Z';
        if (!letter && !(c >= u'0' && c <= u'9') && c != u'-') {
            return false;
        }
        hasLetter = hasLetter || letter;
    }
    // Without the letter rule, a plain product barcode of 3 to 20 digits would pass as a coupon
    // code.
    return hasLetter;
}

bool couponCodeValid(const QString& normalized)
{
    return isAutoCouponCode(normalized) || isCustomCouponCode(normalized);
}

bool couponLooksLikeCode(const QString& raw)
{
    return couponCodeValid(couponCodeNormalize(raw));
}

QString generateCouponCode(const std::function<int()>& nextDigit)
{
    QString code = QStringLiteral("98");
    // nextDigit must return 0 to 9, since a larger number would append two characters and break
    // the length.
    while (code.size() < 12) {
        code.append(QString::number(nextDigit()));
    }
    code.append(QString::number(ean13CheckDigit(code)));
    return code;
}

bool couponRuleValid(const CouponRule& rule)
{
    if (!rule.requiresCode || !promotionRuleValid(rule.promotion)) {
        return false;
    }
    if (rule.targetKey != QLatin1String("invoice") && rule.targetKey != QLatin1String("items")) {
        return false;
    }
    // A minimum total is money, so it needs a currency to be compared in; without a minimum the
    // currency is not looked at here.
    if (rule.minTotalMinor
        && (*rule.minTotalMinor < 1 || !rule.promotion.currencyCode || rule.promotion.currencyCode->size() != 3)) {
        return false;
    }
    return !rule.usageLimit || *rule.usageLimit > 0;
}

CouponCheck couponCheck(
    int64_t time, const CouponCodeRow& code, const QString& cartCurrency, const CouponRule& rule, int64_t usedCount)
{
    const PromotionRule& promotion = rule.promotion;
    // The order of the tests picks the answer when several apply: a code both ended and used up
    // reports ended.
    if (code.deletedAt || code.promotionId != promotion.id || promotion.deletedAt || !couponRuleValid(rule)) {
        return CouponCheck::unknown;
    }
    if (time < promotion.startsAt) {
        return CouponCheck::notStarted;
    }
    // Times before the start have already returned, so a promotion not active here counts as
    // ended.
    if (!promotionActiveAt(promotion, time)) {
        return CouponCheck::ended;
    }
    // A single-use code ignores usageLimit. With a shared limit of 5, a count of 4 passes and 5 is
    // used up.
    if (code.singleUse ? usedCount > 0 : (rule.usageLimit && usedCount >= *rule.usageLimit)) {
        return CouponCheck::usedUp;
    }
    // A percentage coupon without a minimum works in any cart currency.
    const bool currencyBound = promotion.kindKey == QLatin1String("amount") || rule.minTotalMinor.has_value();
    if (currencyBound && promotion.currencyCode != cartCurrency) {
        return CouponCheck::currency;
    }
    return CouponCheck::ok;
}

std::vector<CouponUsageRow> couponUsage(
    const std::vector<CouponUsageOrder>& orders, const QHash<QString, CouponUsageCode>& codes)
{
    CouponUsageTally tally;
    for (const CouponUsageOrder& order : orders)
        tally.add(order);
    return std::move(tally).finish(codes);
}

void CouponUsageTally::add(const CouponUsageOrder& order)
{
    // An order whose coupon took nothing off counts as no use.
    if ((order.voidedAt && !order.voidedAt->isEmpty()) || !order.couponCode || order.couponCode->isEmpty()
        || order.codeDiscountMinor <= 0) {
        return;
    }
    addRow(CouponUsageRow { order.promotionCodeId, *order.couponCode, 1, order.codeDiscountMinor, false });
}

// The "#" keeps a code text from joining the row of an id spelled the same.
void CouponUsageTally::addRow(const CouponUsageRow& row)
{
    // A code of the system groups by its id, a code without one by its text.
    const QString group = row.codeId ? *row.codeId : QStringLiteral("#") + row.code;
    const auto found = m_rowOfGroup.constFind(group);
    if (found == m_rowOfGroup.constEnd()) {
        // Taken before push_back, the size is the index the new row will get.
        m_rowOfGroup.insert(group, m_rows.size());
        m_rows.push_back(row);
    } else {
        CouponUsageRow& into = m_rows[*found];
        into.uses += row.uses;
        into.discountMinor += row.discountMinor;
    }
}

std::vector<CouponUsageRow> CouponUsageTally::finish(const QHash<QString, CouponUsageCode>& codes) &&
{
    // The group indexes no longer match once the rows are moved and sorted, so the tally ends
    // here.
    std::vector<CouponUsageRow> rows = std::move(m_rows);
    for (CouponUsageRow& row : rows) {
        if (!row.codeId) {
            continue;
        }
        const auto code = codes.constFind(*row.codeId);
        if (code == codes.constEnd()) {
            continue;
        }
        // The larger count wins: usedCount 3, 5 uses here and a limit of 4 give 5 > 4, over the
        // limit. Reaching the limit exactly is not over it.
        const int64_t n = std::max(code->usedCount, row.uses);
        row.overLimit = code->singleUse ? n > 1 : (code->usageLimit && n > *code->usageLimit);
    }
    // Largest discount first, ties by code text; rows equal in both keep their order of first use.
    std::stable_sort(rows.begin(), rows.end(), [](const CouponUsageRow& a, const CouponUsageRow& b) {
        if (a.discountMinor != b.discountMinor) {
            return a.discountMinor > b.discountMinor;
        }
        return QString::compare(a.code, b.code) < 0;
    });
    return rows;
}

} // namespace tarlex
