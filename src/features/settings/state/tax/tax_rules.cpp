/*
 * Carries the tax form from stored row to screen and back to a patch. taxFormValuesOf fills the
 * fields, taxFormDirty compares them with the row, and taxChangeSet turns them into columns, with
 * parseTaxPercent reading the rate in each check.
 */
#include "features/settings/state/tax/tax_rules.h"

#include "core/sale/cart.h"
#include "features/settings/state/store/store_settings_logic.h"

namespace tarlex::store_settings {

TaxFormValues taxFormValuesOf(const StoreRow& row)
{
    return { row.taxEnabled, row.taxInclusive, shownTaxRate(row.defaultTaxBp), row.vatNumber.value_or(QString()) };
}

QString shownTaxRate(int64_t bp)
{
    return bp < 1 ? QString() : formatTaxPercent(bp);
}

std::optional<TaxExample> taxExample(const QString& rateText, bool inclusive)
{
    const std::optional<int64_t> rate = parseTaxPercent(rateText);
    if (!rate || *rate < 1)
        return std::nullopt;
    // A cart of one line goes through the same computeTotals as other carts, so no tax formula is
    // repeated here. The ids are mere fillers.
    CartLine line;
    line.id = QStringLiteral("x");
    line.productId = QStringLiteral("x");
    line.unitPriceMinor = kTaxExamplePriceMinor;
    line.quantity = 1;
    line.taxBp = *rate;
    CartSettings settings;
    settings.taxInclusive = inclusive;
    const CartTotals totals = computeTotals({ line }, settings);
    return TaxExample { kTaxExamplePriceMinor, totals.taxMinor, totals.totalMinor };
}

bool preselectInclusive(const StoreRow& initial, bool switchedOn)
{
    return switchedOn && !initial.taxEnabled && initial.defaultTaxBp == 0;
}

bool taxFormDirty(const TaxFormValues& form, const StoreRow& row)
{
    if (form.enabled != row.taxEnabled)
        return true;
    // With tax off on both sides, edits to the other fields do not count, as taxChangeSet would
    // not write them.
    if (!form.enabled)
        return false;
    // A readable rate is compared by value, so "7,50" equals a stored 750. Unreadable text is
    // compared as text, so an empty field still matches a stored 0.
    if (const std::optional<int64_t> rate = parseTaxPercent(form.rateText)) {
        if (*rate != row.defaultTaxBp)
            return true;
    } else if (form.rateText.trimmed() != shownTaxRate(row.defaultTaxBp)) {
        return true;
    }
    if (form.inclusive != row.taxInclusive)
        return true;
    return form.vatText.trimmed() != row.vatNumber.value_or(QString());
}

std::optional<StoresCompanion> taxChangeSet(const TaxFormValues& form)
{
    StoresCompanion patch;
    patch.taxEnabled = form.enabled;
    if (!form.enabled)
        return patch;
    // A typed "0" is a valid rate and is saved; an empty field is not.
    const std::optional<int64_t> rate = parseTaxPercent(form.rateText);
    if (!rate)
        return std::nullopt;
    patch.defaultTaxBp = *rate;
    patch.taxInclusive = form.inclusive;
    const QString vat = form.vatText.trimmed();
    patch.vatNumber = vat.isEmpty() ? std::optional<QString>() : std::optional<QString>(vat);
    return patch;
}

} // namespace tarlex::store_settings
