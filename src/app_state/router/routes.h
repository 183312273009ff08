#pragma once

// The builders of the locations that carry a parameter; fixed locations are written as
// literal paths by their callers. Every id and value goes through the location encoder.

#include "app_state/router/location.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::app_state::Routes {

Location order(const QString& orderId);
Location customer(const QString& customerId);
Location shift(const QString& shiftId);
Location product(const QString& productId);
// With a field: "?feld=<field>".
Location productEdit(const QString& productId, const std::optional<QString>& field = std::nullopt);
Location productHistory(const QString& productId);
// "/products/new?wirkstoff=<ingredient>".
Location productNewWithIngredient(const QString& ingredient);
Location productOffer(const QString& offerId);
Location productOfferCodes(const QString& offerId);
// "/products/offers/new", with "?ids=<id>,<id>..." when the list is not empty.
Location productOfferNew(const std::vector<QString>& productIds);
// "/pos?table=<id>".
Location posForTable(const QString& tableId);
Location payrollEmployee(const QString& employeeId);
Location payrollPayout(const QString& payoutId);

} // namespace tarlex::app_state::Routes
