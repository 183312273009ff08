#pragma once

// What the settings flows need from the program: the session's mode and member, the sync
// nudge, the writes (with the few reads around them) of the store, kitchen, currency, unit
// and business-type settings, the parts of a device reset and the steps of a branch switch.
// Each function reads its repository when it runs, so a member signing in again meanwhile is
// the one who writes; and the cloud client and sync service come to be only when a step that
// needs them runs, never because the ports were made for a plain save.

#include "core/profiles/business_type_change.h"
#include "data/cloud/device_api_exception.h"
#include "data/cloud/device_records.h"
#include "data/cloud/registration.h"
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
#include <variant>
#include <vector>

namespace tarlex {
enum class BranchSwitchPush;
enum class DeviceProfileChange;
} // namespace tarlex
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
    // Stops sync; a cloud service is settled too (its running work ended) before `done`. The
    // branch switch stops it this way once everything is pushed.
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

    // Branch switch (a cloud device only).
    // Whether work is open in the database: the autosaved or a held cart, an open shift of the
    // device's terminal (or of none), an open table bill.
    std::function<bool()> openWorkStored;
    // The outbox's records not sent yet, and those the server refused.
    std::function<int64_t()> pendingUploads;
    std::function<int64_t()> rejectedUploads;
    // Whether the cloud answers at all.
    std::function<void(std::function<void(bool reachable)> done)> cloudReachable;
    // The organisation's branches with a one-time ticket, against the owner's PIN or password.
    std::function<void(const QString& secret, const QString& userId,
        std::function<void(const std::variant<BranchTicket, DeviceApiException>&)> done)>
        fetchBranchTicket;
    // The registration of this device for the branch `storeId`, against the ticket.
    std::function<void(const QString& fingerprint, const QString& storeId, const QString& ticket,
        std::function<void(const std::variant<Registration, DeviceApiException>&)> done)>
        switchStoreOnServer;
    // Pushes the outbox until it is empty and halts sync (only after `done`).
    std::function<void(std::function<void(BranchSwitchPush)> done)> pushAndHalt;
    // Starts the cloud sync again after a switch that failed once sync was stopped.
    std::function<void()> restartSync;
    std::function<void(std::function<void(QString)> use)> deviceFingerprint;
    // Replaces the data with the registration's store in one transaction that keeps the
    // device's own settings, off the screens' thread; `done` gets its error on this thread.
    std::function<void(const Registration& registration, bool cartOpen, std::function<void(std::exception_ptr)> done)>
        replaceStoreData;
    // After the switch: the session locked on the new store, the till's cart forgotten, sync
    // started.
    std::function<void(const Registration& registration)> branchSwitched;
    // The till's cart of this run holds a sale.
    std::function<bool()> cartHoldsSale;
};

SettingsPorts settingsPorts(state::ProviderContainer& container);

// The row of the signed-in member, inactive or not; none while nobody is signed in.
std::optional<MemberRow> signedInMember(state::ProviderContainer& container);

} // namespace tarlex::store_settings
