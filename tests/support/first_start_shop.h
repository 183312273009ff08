#pragma once

// The shop a first start makes, written to a database file before the program starts on it,
// for the tests that walk through the whole program. Header only: the support library sits
// below the data layer, and every test that includes this links it.

#include "core/security/pin_hash.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/offline_store.h"
#include "data/repositories/onboarding_repository.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace tarlex::test {

// Al-Nour, a supermarket in Iraq that sells in IQD and USD at 1,530, with its starter
// categories, its owner Sara (PIN 1357) and the till "Till 1", its names in `locale` and the
// start guide done; `more` adds to it in the same database.
inline OfflineStoreCreated seedFirstStartShop(const QString& databasePath, const QString& locale,
    const std::function<void(AppDatabase&, KvRepository&, const OfflineStoreCreated&)>& more = {})
{
    state::ProviderContainer seeder(
        { databasePathProvider.overrideWithValue(databasePath) }, { .scheduler = [](std::function<void()>) {} });
    AppDatabase& db = *seeder.read(appDatabaseProvider);
    KvRepository& kv = *seeder.read(kvRepositoryProvider);
    OfflineStoreDraft draft;
    draft.name = QStringLiteral("Al-Nour");
    draft.businessType = QStringLiteral("SUPERMARKET");
    draft.country = QStringLiteral("IQ");
    draft.primaryCurrency = QStringLiteral("IQD");
    draft.secondaryCurrency = QStringLiteral("USD");
    draft.rateMicros = 1'530'000'000;
    draft.ownerName = QStringLiteral("Sara");
    draft.pinHash = PinHash::hash(QStringLiteral("1357"));
    draft.locale = locale;
    draft.terminalName = QStringLiteral("Till 1");
    const OfflineStoreCreated made = createOfflineStore(db, draft, *seeder.read(categoryRepositoryProvider), kv,
        *seeder.read(storeRepositoryProvider), *seeder.read(currencyRepositoryProvider),
        *seeder.read(outboxDaoProvider));
    finishStartGuide(kv, QDateTime::currentDateTimeUtc());
    if (more)
        more(db, kv, made);
    return made;
}

} // namespace tarlex::test
