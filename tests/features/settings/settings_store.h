#pragma once

// A store for the settings screens and flows: a store "s1" in IQD opened through the
// program's database provider, an owner and a cashier, and the session signed in as one of
// them.

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "support/seeded_store.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::store_settings::settings_window {

inline QDateTime seededAt()
{
    return tarlex::testing::seededStoreTime();
}

// A product "p1" selling at 150 in `currencyCode`.
inline void pricedProduct(AppDatabase& app, const QString& currencyCode)
{
    insert(app.db(), app.products(),
        ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), seededAt(), seededAt()));
    ProductPricesCompanion price = ProductPricesCompanion::insert(QStringLiteral("p1"), currencyCode, seededAt());
    price.sellMinor = int64_t(150);
    insert(app.db(), app.productPrices(), price);
}

using SettingsStore = tarlex::testing::SeededStore;

} // namespace tarlex::store_settings::settings_window
