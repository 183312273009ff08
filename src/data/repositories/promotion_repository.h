#pragma once

// The store's promotions: automatic offers on products and coupons (offers that need a code,
// on the invoice or on listed products). Saving validates a draft; ending keeps a promotion
// in the lists; deleting is only for promotions never used. Coupon codes are kept by
// CouponRepository.

#include "core/sale/promotion.h"
#include "data/repositories/repo_support.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// A refusal with one code: "forbidden", "promoNoProducts", "amountPositive",
// "couponLimitInvalid", "promoPercentInvalid", "promoInvalid", "promoCurrencyMixed",
// "promoMissing", "promoEndBeforeStart", "promoUsed", and the coupon codes of
// CouponRepository.
class PromotionException : public RepositoryException {
public:
    explicit PromotionException(QString code)
        : RepositoryException(QStringLiteral("PromotionException"), std::move(code))
    {
    }
};

struct PromotionDraft {
    bool requiresCode = false; // a coupon; only for a new promotion
    QString targetKey = QStringLiteral("items"); // "invoice" or "items"; coupons only
    std::optional<int64_t> minTotalMinor; // coupons only
    std::optional<int64_t> usageLimit; // uses of a shared code; coupons only
    std::optional<QString> id; // none for a new promotion
    QString name; // blank means none
    QString kindKey; // "percent" or "amount"
    std::optional<int64_t> percent; // whole percent
    std::optional<int64_t> amountMinor;
    std::optional<QDateTime> startsAt; // none keeps the stored start, or now
    std::optional<QDateTime> endsAt;
    std::vector<QString> productIds;
};

struct PromotionView {
    PromotionRow promotion;
    std::vector<QString> productIds; // in no particular order
    bool used = false;

    friend bool operator==(const PromotionView&, const PromotionView&) = default;
};

class PromotionRepository {
public:
    // Writes need "promotion.write" of the session's active member; nobody signed in is
    // refused.
    explicit PromotionRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    QString save(const PromotionDraft& draft);
    void end(const QString& promotionId);
    // Also deletes the promotion's live codes.
    void deletePromotion(const QString& promotionId);
    // Ended promotions included, deleted ones not.
    std::optional<PromotionView> byId(const QString& promotionId);

    // Live promotions, latest start first.
    Watch<std::vector<PromotionView>> watchAll(WatchListener<std::vector<PromotionView>> listener);
    // The offers (not coupons) that list the product.
    Watch<std::vector<PromotionView>> watchForProduct(
        const QString& productId, WatchListener<std::vector<PromotionView>> listener);
    // Product id -> the running offers on it, evaluated at each change of the tables read.
    Watch<QHash<QString, std::vector<PromotionRule>>> watchRulesByProduct(
        WatchListener<QHash<QString, std::vector<PromotionRule>>> listener);

    // The ids among `ids` that a sale has used: through an order line, or through a code an
    // order carries or the cloud counted.
    QSet<QString> usedIds(const std::vector<QString>& ids);

private:
    void require() const;
    std::vector<PromotionView> views(const std::optional<QString>& promotionId);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
