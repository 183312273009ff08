/*
 * Sets up a device's store in one transaction, from the currencies to the entries that tell the
 * device who it is. The ids are made up front, and rows that others refer to are written before
 * them. An exception at any step undoes the earlier ones, provided that the repositories passed in
 * work on the same database as the transaction. The device entries come at the end, when
 * everything they point to exists.
 */
#include "data/repositories/offline_store.h"

#include "core/ids.h"
#include "core/money/currency.h"
#include "core/onboarding/store_setup_data.h"
#include "core/profiles/business_profiles.h"
#include "data/db/app_database.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/setup_authority.h"
#include "data/repositories/store_repository.h"
#include "data/sync/people_records.h"

namespace tarlex {

namespace {

CurrenciesCompanion setupCurrencyRow(const Currency& currency)
{
    CurrenciesCompanion row = CurrenciesCompanion::insert(currency.code, currency.symbol);
    row.minorUnits = int64_t(currency.minorUnits);
    row.roundingStepMinor = currency.roundingStepMinor;
    row.nameI18n = currencyNames(currency.code);
    return row;
}

StoreCurrencyRow setupStoreCurrency(
    const QString& storeId, const QString& code, int64_t order, bool primary, const QDateTime& now)
{
    StoreCurrencyRow row;
    row.storeId = storeId;
    row.currencyCode = code;
    row.displayOrder = order;
    row.isPrimary = primary;
    row.isActive = true;
    row.updatedAt = now;
    return row;
}

} // namespace

OfflineStoreCreated createOfflineStore(AppDatabase& database, const OfflineStoreDraft& draft,
    CategoryRepository& categories, KvRepository& kv, StoreRepository& stores, CurrencyRepository& currencies,
    OutboxDao& outbox)
{
    AppClock& clock = kv.clock();
    return database.db().transaction([&] {
        // Asked inside the transaction, so the answer still holds when the store is written, and
        // thrown before any row is touched.
        if (stores.currentStore())
            throw StoreAlreadyExists();
        const CountryOption& country = countryByCode(draft.country);
        const Currency primary = getCurrency(draft.primaryCurrency);
        std::optional<Currency> secondary;
        // A second currency equal to the first is dropped; otherwise the store would get two links
        // to the same code, one primary and one not. Every later step tests this optional and not
        // the draft.
        if (draft.secondaryCurrency && *draft.secondaryCurrency != primary.code)
            secondary = getCurrency(*draft.secondaryCurrency);

        // Nobody is signed in yet: the set-up writes as the system.
        const Actor setup = SetupAuthority::actor();
        // Currency rows go in before the store, its links and the rate, which all name them by
        // code.
        currencies.upsertCurrency(setupCurrencyRow(primary), setup);
        if (secondary)
            currencies.upsertCurrency(setupCurrencyRow(*secondary), setup);

        const QString storeId = newId(clock);
        const QString memberId = newId(clock);
        const QString terminalId = newId(clock);
        const QString organizationId = newId(clock);
        const QString name = draft.name.trimmed();
        const QString ownerName = draft.ownerName.trimmed();
        const BusinessProfile& profile = profileFor(draft.businessType);
        // Taken once, so that the store, its currency links, the owner and the default statuses
        // carry the same time.
        const QDateTime now = clock.now().toUTC();

        StoresCompanion store = StoresCompanion::insert(storeId, organizationId, name, primary.code, now);
        store.organizationName = name;
        store.businessTypeKey = profile.key;
        store.countryCode = country.code;
        store.timezone = country.timeZone;
        store.displayLocale = draft.locale;
        store.cashRoundingStep = primary.roundingStepMinor;
        store.invoicePrefix = QStringLiteral("INV");
        store.receiptHeaderI18n = LocalizedText { { draft.locale, name } };
        // Only the text picked for the chosen language is kept, filed under that language, so the
        // new store's footer starts with a single entry.
        store.receiptFooterI18n = LocalizedText { { draft.locale, pickI18n(newStoreReceiptFooter(), draft.locale) } };
        // Both must agree: a business type without tables keeps reservations off even when the
        // draft asks for them.
        store.reservationsEnabled = draft.reservations && profile.modules.tables;
        store.customersEnabled = true;
        store.expensesEnabled = true;
        store.payrollEnabled = false;
        store.cashierExpensesAllowed = false;
        store.customAmountEnabled = true;
        store.taxInclusive = true;
        store.shiftsEnabled = false;
        stores.upsertStore(store, setup);

        // The primary currency takes display order 1 and the optional second one 2; exactly one
        // link is primary.
        std::vector<StoreCurrencyRow> links { setupStoreCurrency(storeId, primary.code, 1, true, now) };
        if (secondary)
            links.push_back(setupStoreCurrency(storeId, secondary->code, 2, false, now));
        currencies.setStoreCurrencies(storeId, links, setup);

        MembersCompanion owner = MembersCompanion::insert(memberId, storeId, ownerName, QStringLiteral("OWNER"), now);
        owner.pinHash = draft.pinHash;
        // Set together with the hash so that the two never contradict each other: no hash means
        // the member is marked as having no PIN.
        owner.withoutPin = !draft.pinHash.has_value();
        owner.locale = draft.locale;
        stores.upsertOwnerAtSetup(owner);

        stores.upsertTerminal(TerminalsCompanion::insert(terminalId, draft.terminalName), setup);

        seedDefaultStatusesIfNone(database, outbox, draft.locale, now, storeId);

        // A missing, zero or negative rate is skipped without failing the set-up, and so is a rate
        // whose second currency was dropped. The rate runs from the second currency to the primary
        // one and names the owner, whose row already exists.
        if (secondary && draft.rateMicros && *draft.rateMicros > 0)
            currencies.setRate(secondary->code, primary.code, *draft.rateMicros, memberId, setup);

        // Categories get 10, 20, 30 in profile order; the gaps let one be placed between two
        // others without renumbering.
        int64_t sort = 10;
        for (const ProfileCategory& category : profile.categories) {
            CategoryDraft row;
            // Category names are kept under "ar" whatever the language they are in.
            row.nameI18n = LocalizedText { { QStringLiteral("ar"), pickI18n(category.nameI18n, draft.locale) } };
            row.colorCode = category.colorCode;
            row.sortOrder = sort;
            sort += 10;
            categories.saveCategory(row, setup);
        }

        // The device learns the ids of the store and terminal written above; a failure before the
        // commit takes these entries back with the rows, so they cannot name a store that was
        // never created.
        kv.identity().storeId().set(storeId);
        kv.identity().terminalId().set(terminalId);
        kv.identity().deviceCode().set(QStringLiteral("A"));
        kv.identity().deviceProfile().set(QStringLiteral("owner"));
        // Last: a device without an app mode starts at the welcome screen again.
        kv.identity().appMode().set(QStringLiteral("offline"));
        return OfflineStoreCreated { storeId, memberId };
    });
}

} // namespace tarlex
