#pragma once

// The codes of coupons: single-use codes made in batches, shared codes typed or made, their
// lookup at the till and their use counts. A code is unique among the live codes and never
// equals a product's barcode; both are checked in the transaction that stores it.

#include "core/sale/coupon.h"
#include "data/repositories/coupon_models.h"
#include "data/repositories/promotion_repository.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

class CouponRepository {
public:
    // Writes need "promotion.write" of the session's active member. `nextDigit` gives the
    // digits of automatic codes (0 to 9); by default a cryptographically secure source.
    explicit CouponRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr,
        std::function<int()> nextDigit = {});

    // The coupon of an entered or scanned text; none for an invalid text, an unknown or
    // deleted code, or a code of an offer. Ended and deleted promotions are still found.
    std::optional<CouponHit> lookup(const QString& text);
    // A single-use code's uses, or those of all codes of a shared code's promotion: the
    // larger of the cloud's count and the orders (not voided) that carry them.
    int64_t usedCount(const PromotionCodeRow& code);
    // A live code, or a product barcode in any letter case, already has this text.
    bool codeTaken(const QString& normalized);

    // `count` (1 to 500) new distinct automatic codes, stored whole or not at all.
    std::vector<QString> generateSingleUse(const QString& promotionId, int64_t count);
    // The typed code, normalised, or a new automatic one for none or a blank text.
    QString addSharedCode(const QString& promotionId, const std::optional<QString>& code);
    void deleteCode(const QString& codeId);

    // The promotion's live codes, oldest first.
    Watch<std::vector<PromotionCodeRow>> watchCodes(
        const QString& promotionId, WatchListener<std::vector<PromotionCodeRow>> listener);

private:
    void require() const;
    PromotionRow coupon(const QString& promotionId);
    QString freshAutoCode(const std::vector<QString>& chosen);
    void insertCodes(const QString& promotionId, const std::vector<QString>& codes, bool singleUse);

    RepoContext m_ctx;
    AppDatabase& m_app;
    std::function<int()> m_nextDigit;
};

} // namespace tarlex
