#pragma once

#include "core/i18n_field.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

// The search form of a text: lower-cased; Arabic-Indic and Persian digits as ASCII;
// Arabic letter variants folded (alef forms, yeh forms, teh marbuta, keheh ...); vowel
// marks, tatweel and direction marks dropped; white space collapsed to single spaces and
// trimmed. Names, substances and product search texts are compared only through it.
QString normalizeSearch(const QString& text);

// The search text of a product: its names in map order, then barcode, SKU and active
// ingredient (when not blank), joined by single spaces and normalised.
QString buildProductSearch(const LocalizedText& names, const std::optional<QString>& activeIngredient,
    const std::optional<QString>& barcode, const std::optional<QString>& sku = std::nullopt);

// The words of a search query: its search form split at spaces, empty pieces dropped.
std::vector<QString> searchTokens(const QString& text);

// The search text of a customer: name, phone as written, the phone's digits and, for a
// number beginning with 964, its national form with a leading 0.
QString buildCustomerSearch(const QString& name, const std::optional<QString>& phone);

} // namespace tarlex
