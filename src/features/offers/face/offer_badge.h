#pragma once

// An offer's discount in a few words: the money text of its rule's amount, and the small
// status badge the product list's rows and the overview show for a running offer.

#include "core/sale/promotion.h"

#include <QString>

class QWidget;

namespace tarlex::ui {

class StatusBadge;

// The money text of the rule's amount in its own currency (0 without one): the caller's part
// of the offer's title and discount texts.
QString offerRuleAmountText(const QWidget* context, const PromotionRule& rule);

// The discount of a list offer's rule as a status badge ("row-badge-offer").
StatusBadge* makeOfferBadge(const PromotionRule& rule, QWidget* parent);

} // namespace tarlex::ui
