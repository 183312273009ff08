/*
 * Carries out the offer screens' writes by fetching the repository through the ports for each call
 * and passing the cleaned input on. Nothing is caught here, so a repository's exception reaches
 * the caller, and the return values are the form's or the repository's own.
 */
#include "features/offers/flow/offer_writes.h"

#include "core/money/input.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/promotion_repository.h"

#include <memory>
#include <utility>

namespace tarlex::offers {

OfferWrites::OfferWrites(OfferPorts ports)
    : m_ports(std::move(ports))
{
}

OfferSaveResult OfferWrites::save(OfferForm& form, const OfferStore& store)
{
    // OfferSaveParts holds raw pointers, so these two locals keep the repositories alive until the
    // form's save returns.
    const std::shared_ptr<PromotionRepository> promotions = m_ports.promotions();
    const std::shared_ptr<CouponRepository> coupons = m_ports.coupons();
    const OfferSaveParts parts { promotions.get(), coupons.get(), m_ports.nowMs };
    return form.save(parts, store);
}

void OfferWrites::stop(const QString& offerId)
{
    m_ports.promotions()->end(offerId);
}

void OfferWrites::deleteOffer(const QString& offerId)
{
    m_ports.promotions()->deletePromotion(offerId);
}

QString OfferWrites::addSharedCode(const QString& offerId, const QString& text)
{
    return m_ports.coupons()->addSharedCode(offerId, text.trimmed());
}

std::vector<QString> OfferWrites::addSingleUseCodes(const QString& offerId, const QString& countText)
{
    bool ok = false;
    // Text that is no number, or one too large for 64 bits, clears ok and is sent as 0; " 12 " is
    // sent as 12.
    const int64_t count = normalizeDigits(countText.trimmed()).toLongLong(&ok);
    return m_ports.coupons()->generateSingleUse(offerId, ok ? count : 0);
}

void OfferWrites::deleteCode(const QString& codeId)
{
    m_ports.coupons()->deleteCode(codeId);
}

} // namespace tarlex::offers
