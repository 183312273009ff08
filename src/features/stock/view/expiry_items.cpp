/*
 * Turns the expiry data into finished list items in one pass, keeping the order of its rows. Each
 * item gets its texts and permissions first and its widths last, from which the list's delegate
 * works out row heights without measuring text again. A blank lot number or a withheld value stays
 * empty, and the delegate then paints nothing for it.
 */
#include "features/stock/view/expiry_items.h"

#include "app_state/router/redirect.h"
#include "app_state/router/routes.h"
#include "core/catalog/catalog_input.h"
#include "core/catalog/stock_text.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "l10n/catalog_texts.h"
#include "l10n/labels.h"
#include "ui/controls/money_text.h"

#include <QFontMetricsF>

namespace tarlex::stock {

std::vector<ExpiryListItem> expiryListItems(const ExpiryItemsInput& input)
{
    std::vector<ExpiryListItem> items;
    if (!input.data)
        return items;
    const AppLocalizations& t = input.t;
    const QString language = t.localeName();
    const QFontMetricsF nameMetrics(input.fonts.name);
    const QFontMetricsF valueMetrics(input.fonts.value);
    items.reserve(input.data->rows.size());
    for (const ExpiryRow& row : input.data->rows) {
        ExpiryListItem item;
        item.row = row;
        // An expired lot's count is negated for its badge, so -3 is passed on as 3; a missing
        // count reads as 0.
        const int64_t days = row.entry.daysLeft.value_or(0);
        item.name = pickI18n(row.product.nameI18n, language);
        if (row.entry.bucket == ExpiryBucket::expired) {
            item.tone = ui::StatusTone::danger;
            item.badge = t.expirySince(-days);
        } else {
            item.tone = row.entry.bucket == ExpiryBucket::ok ? ui::StatusTone::pending : ui::StatusTone::warn;
            item.badge = expiryDaysText(t, days);
        }
        item.day = formatTypedDayKey(row.entry.lot.expiryDate.value_or(QString()), language);
        if (const QString number = jsTrim(row.entry.lot.lotNumber.value_or(QString())); !number.isEmpty())
            item.lotNumber = t.expiryLotNumberIs(number);
        item.quantity = isolateLtr(quantityText(input.units.def(row.unitKey), language, row.entry.lot.quantity)) + u' '
            + input.units.shortName(t, row.unitKey);
        // An empty value also takes its line out of the row's height.
        if (input.showCost && row.entry.lot.costMinor > 0)
            item.value = ui::defaultMoneyFormatIn(input.moneyTag, row.entry.valueMinor, row.currencyCode);
        item.writeOff = input.mayWrite && row.entry.bucket == ExpiryBucket::expired;
        // Role and profile are tested first, since the call dereferences the profile.
        item.tappable = input.role && input.profile
            && app_state::canOpenLocation(
                app_state::Routes::product(row.product.id).path(), *input.profile, input.role, input.features);
        // Must come after name, quantity and value are set: it measures all three, and heights
        // follow from the result.
        item.widths = expiryRowWidths(item, nameMetrics, valueMetrics);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace tarlex::stock
