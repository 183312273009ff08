#pragma once

// Writes what a successful registration hands to the device into its own storage, in one
// transaction: the credentials and identity in the key-value settings, the names of the
// organisation and store, the signed-in person's account summary, the server clock offset and
// the store's first row. Anything that fails rolls the whole write back, so the device keeps
// its previous registration. It also moves the device to another store of the organisation
// (the branch switch) by wiping the local data and writing the new registration.

#include "core/errors.h"
#include "core/state/provider.h"
#include "data/cloud/registration.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace tarlex {

class AppDatabase;
class KvRepository;
class OutboxDao;
class StoreRepository;

// A store switch found open work on the device.
class SwitchStoreOpenItems final : public TarlexError {
public:
    SwitchStoreOpenItems();
};

// Whether open work remains on the device; asked with "cartOpen" false.
using OpenItemsCheck = std::function<bool(bool cartOpen)>;

class DeviceRegistrationStore final {
public:
    DeviceRegistrationStore(AppDatabase& database, KvRepository& kv, StoreRepository& stores, OutboxDao& outbox);

    // `localNow` is the device's current local time; the offset to the server's is stored.
    void saveRegistration(const Registration& registration, const QDateTime& localNow);
    // "appMode" becomes "cloud"; the caller does it when the setup is complete.
    void activateCloudMode();
    // A store id is stored and it is not `storeId`.
    bool holdsOtherStore(const QString& storeId);
    // Replaces the device's store: refused while the outbox holds unpushed entries (StateError)
    // or open work remains (SwitchStoreOpenItems); otherwise every table but the key-value one
    // is emptied, only the `keep` keys stay, the registration is written and the app mode
    // stays as it was ("cloud" when none was stored).
    void switchStore(const Registration& registration, const QSet<QString>& keep, const QDateTime& localNow,
        const OpenItemsCheck& openItems);

private:
    void writeRegistration(const Registration& registration, const QDateTime& localNow);

    AppDatabase& m_database;
    KvRepository& m_kv;
    StoreRepository& m_stores;
    OutboxDao& m_outbox;
};

extern const state::Provider<std::shared_ptr<DeviceRegistrationStore>> deviceRegistrationStoreProvider;

} // namespace tarlex
