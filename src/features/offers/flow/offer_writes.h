#pragma once

// The offer screens' writes: an offer's save (with its coupon codes), an offer stopped or
// deleted, and the coupon codes added to or deleted from an offer. A repository's refusal propagates as its exception,
// which the screens put in words with failureOf.

#include "features/offers/flow/offer_form.h"
#include "features/offers/state/offer_ports.h"

#include <QString>

#include <vector>

namespace tarlex::offers {

class OfferWrites final {
public:
    explicit OfferWrites(OfferPorts ports);

    OfferSaveResult save(OfferForm& form, const OfferStore& store);
    // Ends the offer now.
    void stop(const QString& offerId);
    // Deletes the offer and its codes.
    void deleteOffer(const QString& offerId);
    // A shared code of the offer: the trimmed text, or an automatic code when it is blank.
    QString addSharedCode(const QString& offerId, const QString& text);
    // `countText` single-use codes of the offer, its digits read in any script; a count that
    // is no number asks for none, which the repository refuses.
    std::vector<QString> addSingleUseCodes(const QString& offerId, const QString& countText);
    void deleteCode(const QString& codeId);

private:
    OfferPorts m_ports;
};

} // namespace tarlex::offers
