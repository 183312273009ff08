/*
 * Turns an offer's rule into money text and a status badge. The badge has the amount formatted
 * first and passes it on with the rule's kind and percent to get its words.
 */
#include "features/offers/face/offer_badge.h"

#include "l10n/catalog_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/state_views.h"

#include <QWidget>

namespace tarlex::ui {

QString offerRuleAmountText(const QWidget* context, const PromotionRule& rule)
{
    // Both fallbacks matter, because the badge asks for this text whatever the rule's kind is.
    return defaultMoneyFormat(context, rule.amountMinor.value_or(0), rule.currencyCode.value_or(QString()));
}

StatusBadge* makeOfferBadge(const PromotionRule& rule, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(parent);
    auto* badge = new StatusBadge(StatusTone::ok,
        offerDiscountText(t, rule.kindKey, rule.percentBp, offerRuleAmountText(parent, rule)),
        catalog::overview_icons::offers.codePoint, parent);
    badge->setObjectName(QStringLiteral("row-badge-offer"));
    return badge;
}

} // namespace tarlex::ui
