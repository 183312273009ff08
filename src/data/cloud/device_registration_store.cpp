/*
 * Persists a registration in the key-value settings and the store table, and replaces one store's
 * local data with another's. Both the plain save and the branch switch end in the same private
 * write, each inside a database transaction, so credentials, names, clock offset and store row
 * change together. The switch first checks for unsent and open work, then wipes, then writes. The
 * app mode is separate: a plain save leaves it alone, and a switch carries it over.
 */
#include "data/cloud/device_registration_store.h"

#include "data/cloud/account_cache.h"
#include "data/db/app_database.h"
#include "data/db/generated/local_tables.g.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/setup_authority.h"
#include "data/repositories/store_repository.h"
#include "data/sync/outbox_dao.h"

namespace tarlex {

namespace {

// Without both an email and its verified state nothing is written, and a summary cached earlier
// stays as it is.
void writeAccountSummary(KvRepository& kv, const Registration& registration)
{
    if (!registration.email || !registration.emailVerified)
        return;
    // A user name that merely repeats the email is stored as an empty name, so the address does
    // not pass for a person's name.
    cloud::AccountCache(kv).write({
        .userId = registration.userId,
        .name = registration.userName == *registration.email ? QString() : registration.userName,
        .phone = std::nullopt,
        .email = *registration.email,
        .emailVerified = *registration.emailVerified,
        .pendingEmail = std::nullopt,
        .locale = QStringLiteral("ar"),
        .roleKey = registration.roleKey,
    });
}

// The currency and the epoch timestamp are fixed values, not taken from the registration.
StoresCompanion storeRowOf(const Registration& registration)
{
    StoresCompanion row = StoresCompanion::insert(registration.storeId, registration.organizationId,
        registration.storeName, QStringLiteral("IQD"), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    row.organizationName = registration.organizationName;
    row.businessTypeKey = registration.businessTypeKey;
    return row;
}

} // namespace

SwitchStoreOpenItems::SwitchStoreOpenItems()
    : TarlexError(QStringLiteral("Filialwechsel: offene Vorgänge auf dem Gerät"))
{
}

DeviceRegistrationStore::DeviceRegistrationStore(
    AppDatabase& database, KvRepository& kv, StoreRepository& stores, OutboxDao& outbox)
    : m_database(database)
    , m_kv(kv)
    , m_stores(stores)
    , m_outbox(outbox)
{
}

void DeviceRegistrationStore::writeRegistration(const Registration& registration, const QDateTime& localNow)
{
    m_kv.identity().deviceId().set(registration.deviceId);
    m_kv.identity().deviceSecret().set(registration.secret);
    m_kv.identity().deviceCode().set(registration.code);
    m_kv.identity().terminalId().set(registration.terminalId);
    // Any profile other than "owner" is stored as "terminal", so readers meet just these two
    // values.
    m_kv.identity().deviceProfile().set(
        registration.profile == u"owner" ? QStringLiteral("owner") : QStringLiteral("terminal"));
    m_kv.identity().storeId().set(registration.storeId);
    m_kv.write(QStringLiteral("cloud.organizationName"), registration.organizationName);
    m_kv.write(QStringLiteral("cloud.storeName"), registration.storeName);
    m_kv.write(QStringLiteral("cloud.registeredBy"), registration.userId);
    writeAccountSummary(m_kv, registration);
    // Whole milliseconds on both sides; the clock adopts the offset as it is written.
    m_kv.syncProgress().serverOffsetMs().set(
        registration.serverTime.toMSecsSinceEpoch() - localNow.toMSecsSinceEpoch());
    m_stores.upsertStore(storeRowOf(registration), SetupAuthority::actor());
}

void DeviceRegistrationStore::saveRegistration(const Registration& registration, const QDateTime& localNow)
{
    m_database.db().transaction([&] { writeRegistration(registration, localNow); });
}

void DeviceRegistrationStore::activateCloudMode()
{
    m_kv.identity().appMode().set(QStringLiteral("cloud"));
}

// False when no store id is stored, so a first registration does not count as a change of store.
bool DeviceRegistrationStore::holdsOtherStore(const QString& storeId)
{
    const std::optional<QString> stored = m_kv.identity().storeId().get();
    return stored && *stored != storeId;
}

void DeviceRegistrationStore::switchStore(const Registration& registration, const QSet<QString>& keep,
    const QDateTime& localNow, const OpenItemsCheck& openItems)
{
    // The checks run in the same transaction as the wipe, and a throw from either leaves before
    // anything is deleted.
    m_database.db().transaction([&] {
        // Pending entries exist only on this device until they are pushed, and the wipe below
        // would lose them.
        if (m_outbox.countPending() > 0)
            throw StateError(QStringLiteral("Filialwechsel: die Outbox ist nicht leer"));
        // An empty function skips this check; the outbox check above still applies.
        if (openItems && openItems(false))
            throw SwitchStoreOpenItems();
        // Read before the cleanup, which removes this setting too unless its key is in `keep`.
        const std::optional<QString> mode = m_kv.identity().appMode().get();
        m_database.wipeAll();
        // The wipe leaves the key-value table in place, so its rows are dropped one by one here,
        // by writing no value.
        for (const KvRow& row : selectRows(m_database.db(), KvEntriesTable(), QString(), {})) {
            if (!keep.contains(row.key))
                m_kv.write(row.key, std::nullopt);
        }
        // Has to follow the cleanup, or the loop would remove the new credentials and store id
        // again.
        writeRegistration(registration, localNow);
        m_kv.identity().appMode().set(mode.value_or(QStringLiteral("cloud")));
    });
}

const state::Provider<std::shared_ptr<DeviceRegistrationStore>> deviceRegistrationStoreProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        const std::shared_ptr<StoreRepository> stores = ref.watch(storeRepositoryProvider);
        const std::shared_ptr<OutboxDao> outbox = ref.watch(outboxDaoProvider);
        // The collaborators live as long as the store that refers to them.
        auto* store = new DeviceRegistrationStore(*database, *kv, *stores, *outbox);
        // The store holds plain references, so the deleter captures the four shared pointers: the
        // store is deleted first, and its collaborators are released only afterwards.
        return std::shared_ptr<DeviceRegistrationStore>(
            store, [database, kv, stores, outbox](DeviceRegistrationStore* made) { delete made; });
    },
    { .name = "deviceRegistrationStoreProvider" });

} // namespace tarlex
