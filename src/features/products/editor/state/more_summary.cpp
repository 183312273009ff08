/*
 * Turns the values of the closed section into a list of typed parts, then turns those parts into
 * display text. The first step involves no wording: it decides which values deserve a part and
 * trims the typed texts. The second step needs the translations and keeps the order it is given,
 * so the order of the checks in the first step is the order on screen.
 */
#include "features/products/editor/state/more_summary.h"

#include "core/catalog/stock_text.h"
#include "core/js_string.h"

namespace tarlex::product_editor {

namespace {

// An empty name counts as a missing one, so a brand or station without text adds no empty piece.
bool summaryNamePresent(const std::optional<QString>& name)
{
    return name && !name->isEmpty();
}

} // namespace

std::vector<SummaryPart> moreSummary(const MoreSummaryInput& input)
{
    std::vector<SummaryPart> parts;
    // The unit goes in unconditionally, so the list has at least one part even when nothing else
    // is set.
    parts.push_back({ SummaryKind::unit, false, input.unitKey });
    const QString minStock = jsTrim(input.minStockText);
    // The comparison is on trimmed text: " 0 " is left out, while "5" gives a part.
    if (!minStock.isEmpty() && minStock != QLatin1String("0"))
        parts.push_back({ SummaryKind::warnBelow, false, minStock });
    if (!input.active)
        parts.push_back({ SummaryKind::hidden, true, std::nullopt });
    if (!input.discountAllowed)
        parts.push_back({ SummaryKind::noDiscount, true, std::nullopt });
    const QString sku = jsTrim(input.skuText);
    if (!sku.isEmpty())
        parts.push_back({ SummaryKind::sku, false, sku });
    if (summaryNamePresent(input.brandName))
        parts.push_back({ SummaryKind::brand, false, input.brandName });
    // A product on the store's rate adds nothing. An own rate of zero becomes the taxFree part
    // without a value; another own rate carries its text.
    if (input.taxShown && !input.taxFollowsStore) {
        if (input.ownTaxRateZero)
            parts.push_back({ SummaryKind::taxFree, true, std::nullopt });
        else
            parts.push_back({ SummaryKind::tax, true, jsTrim(input.taxText) });
    }
    if (summaryNamePresent(input.stationName))
        parts.push_back({ SummaryKind::station, false, input.stationName });
    const QString barcode = jsTrim(input.barcode);
    if (!barcode.isEmpty())
        parts.push_back({ SummaryKind::barcode, false, barcode });
    if (input.extraBarcodeRows > 0)
        parts.push_back({ SummaryKind::barcodes, false, QString::number(input.extraBarcodeRows) });
    return parts;
}

std::vector<MoreSummaryItem> moreSummaryItems(const AppLocalizations& texts, const std::vector<SummaryPart>& parts)
{
    std::vector<MoreSummaryItem> items;
    for (const SummaryPart& part : parts) {
        const QString value = part.value.value_or(QString());
        QString text;
        switch (part.kind) {
        case SummaryKind::unit:
            // This continues the loop, not just the switch, so no item with empty text is pushed
            // for the unit.
            continue;
        case SummaryKind::warnBelow:
            text = texts.catalogFormSumWarnBelow(isolateLtr(value));
            break;
        case SummaryKind::hidden:
            text = texts.catalogFormSumHidden();
            break;
        case SummaryKind::noDiscount:
            text = texts.catalogFormSumNoDiscount();
            break;
        case SummaryKind::sku:
            text = texts.catalogFormSumSku(isolateLtr(value));
            break;
        case SummaryKind::brand:
            text = value;
            break;
        case SummaryKind::tax:
            text = texts.catalogFormSumTax(isolateLtr(value));
            break;
        case SummaryKind::taxFree:
            text = texts.catalogFormTaxExempt();
            break;
        case SummaryKind::station:
            text = texts.catalogFormSumStation(value);
            break;
        case SummaryKind::barcode:
            text = isolateLtr(value);
            break;
        case SummaryKind::barcodes:
            // moreSummary stored the count as text; the translation takes it as a number again.
            text = texts.catalogFormSumBarcodes(value.toLongLong());
            break;
        }
        items.push_back({ text, part.warn });
    }
    return items;
}

} // namespace tarlex::product_editor
