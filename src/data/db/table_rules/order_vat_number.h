#pragma once

// The VAT number an order keeps: a sale, or a table bill at settlement, that carries tax
// (at least 1 minor unit of tax, or a line with a tax rate above 0) freezes the store's
// VAT number as the receipt rules freeze it; an order without tax keeps none.

#include <QString>

#include <optional>
#include <span>

namespace tarlex {

std::optional<QString> frozenVatNumber(
    int64_t orderTaxMinor, std::span<const int64_t> lineTaxBps, const std::optional<QString>& storeVatNumber);

} // namespace tarlex
