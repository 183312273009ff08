#pragma once

// What the settings flows need from the program: the session's mode and member, the sync
// nudge, the writes (with the few reads around them) of the store, kitchen, currency, unit
// and business-type settings, and the parts of a device reset. Each function reads its
// repository when it runs, so a member signing in again meanwhile is the one who writes.

#include "core/profiles/business_type_change.h"
#include "data/db/generated/catalog_tables.g.h"
#include "data/db/generated/store_tables.g.h"
#include "data/repositories/currency_models.h"
#include "data/repositories/device_wipe.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {
enum class DeviceProfileChange;
}
namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::store_settings {

struct SettingsPorts {
    // Whether the session's app mode is "cloud".
    std::function<bool()> cloudMode;
    // Starts a sync cycle soon when a sync service runs.
    std::function<void()> nudgeSync;
    // The signed-in member's id, none while nobody is.
    std::function<std::optional<QString>()> userId;
    std::function<std::optional<MemberRow>(const QString& userId)> member;
    // Runs `work` as one database transaction and gives its answer.
    std::function<bool(const std::function<bool()>& work)> inTransaction;

    // Store: the changed setting names, in their fixed order.
    std::function<QStringList(const StoresCompanion& patch, bool cloud)> updateStoreSettings;
    // Kitchen: how many categories and products took the station.
    std::function<int64_t(const std::optional<QString>& stationId, const std::vector<QString>& categoryIds,
        const std::vector<QString>& productIds)>
        assignPrintStation;
    // The first products of a search over the whole catalogue, inactive ones too.
    std::function<std::vector<ProductRow>(const QString& query, int limit)> searchProducts;

    // Currencies.
    std::function<CurrencyUsage(const QString& code)> currencyUsage;
    // Switches a secondary currency on or off, adding the currency's own row when it is
    // given; false when it already had that state.
    std::function<bool(
        const QString& code, bool active, const std::optional<CurrenciesCompanion>& currencyRow, bool cloud)>
        setStoreCurrencyActive;
    std::function<bool(const QString& code, const QString& primaryCode)> hasCurrentRate;
    std::function<void(
        const QString& baseCode, const QString& quoteCode, int64_t rateMicros, const std::optional<QString>& userId)>
        setRate;

    // Units: a built-in key or a custom unit id.
    std::function<void(const QString& keyOrId, bool active)> setUnitActive;

    // Business type.
    std::function<TypeChangeFacts(bool cloud)> businessTypeFacts;
    std::function<bool()> storeHasProducts;
    std::function<void(const QString& to, bool addCategories, const QString& languageCode, bool cloud)>
        changeBusinessType;

    // Device: asks the cloud to let this device show purchase prices or not, for `userId`;
    // `done` gets the answer, `offline` at once without a sync service.
    std::function<void(const QString& userId, bool costsOnDevice, std::function<void(DeviceProfileChange)> done)>
        setDeviceProfile;

    // Device reset.
    // The stored app mode ("offline", "cloud", "demo"); none before a set-up ended.
    std::function<std::optional<QString>()> appMode;
    // Leaves the demo: the sample shop deleted, the welcome screen on its start choices.
    std::function<void()> resetDemo;
    // Stops sync; a cloud service is settled too (its running work ended) before `done`.
    std::function<void(std::function<void()> done)> stopSync;
    // The stored invoice sequence, written back after a wipe.
    std::function<std::optional<QString>()> invoiceSequence;
    // The wipe in one transaction on a worker connection; `done` gets its error on this thread.
    std::function<void(DeviceWipe wipe, std::function<void(std::exception_ptr)> done)> wipeOnWorker;
    // The on-device backup files, and the database copies made before updates.
    std::function<void()> deleteBackupFiles;
    std::function<void()> deleteUpdateCopies;
    // The program no longer starts at login.
    std::function<void()> stopStartAtLogin;
    // The session forgets its store and member; the welcome screen opens on its start choices.
    std::function<void()> backToWelcome;
    // The welcome screen says the cloud account was deleted.
    std::function<void()> sayAccountDeleted;
};

SettingsPorts settingsPorts(state::ProviderContainer& container);

// The row of the signed-in member, inactive or not; none while nobody is signed in.
std::optional<MemberRow> signedInMember(state::ProviderContainer& container);

} // namespace tarlex::store_settings
