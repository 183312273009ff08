#pragma once

// The rows of the expiry list made from the screen's data: their texts in the screen's
// language and the widths that fix their heights. What they are made from is taken on the
// interface thread; the making itself touches no widget, so that a shop with a hundred
// thousand dated lots makes them on a worker while the window goes on answering.

#include "core/catalog/unit_text.h"
#include "core/rbac/store_features.h"
#include "features/stock/state/expiry_data.h"
#include "features/stock/view/expiry_list.h"
#include "l10n/gen/app_localizations.h"

#include <QFont>

#include <optional>
#include <vector>

namespace tarlex {
struct BusinessProfile;
}

namespace tarlex::stock {

struct ExpiryItemsInput {
    SharedExpiryData data;
    AppLocalizations t;
    UnitText units;
    // The language of amounts (ui::moneyLocaleTag of the screen).
    QString moneyTag;
    bool mayWrite = false;
    bool showCost = false;
    // The member signed in and the store's profile, for whether a row may open its product.
    std::optional<QString> role;
    const BusinessProfile* profile = nullptr;
    StoreFeatures features;
    // The faces of the name and of the amounts, which the row's widths are measured in.
    ExpiryRowFonts fonts;
};

std::vector<ExpiryListItem> expiryListItems(const ExpiryItemsInput& input);

} // namespace tarlex::stock
