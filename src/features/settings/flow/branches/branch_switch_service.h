#pragma once

// Moves this cloud device to another branch of its organisation: nothing may be open on the
// device, everything unsent is pushed first, the server hands out a registration for the
// target branch against a one-time ticket (proven by the owner's PIN or password), and the
// local data is replaced in one transaction that keeps the device's own settings. Sync then
// pulls the new branch from the beginning. Until the registration is written nothing but the
// push has changed, and every refusal says so.

#include "data/cloud/device_records.h"
#include "data/cloud/registration.h"
#include "features/settings/state/settings_ports.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tarlex {
class AppDatabase;
class DeviceApiException;
class KvRepository;
} // namespace tarlex

namespace tarlex::settings_branches {

enum class BranchSwitchBlock { openItems, offline };

// Codes made on the device; the server's error keys pass through as they are.
inline constexpr const char* kSwitchFailed = "branchSwitchFailed";
inline constexpr const char* kSwitchOffline = "branchSwitchOffline";
inline constexpr const char* kSwitchOpenItems = "branchSwitchOpenItems";
inline constexpr const char* kSwitchUploadFailed = "branchSwitchUploadFailed";
inline constexpr const char* kSwitchNewRejected = "branchSwitchNewRejected";

struct BranchSwitchFailure {
    QString code;
    // Only for "branchSwitchRate".
    std::optional<int64_t> minutes {};
    QString toString() const { return QStringLiteral("BranchSwitchFailure(%1)").arg(code); }
    bool operator==(const BranchSwitchFailure&) const = default;
};

struct BranchSwitchDone {
    Registration registration;
};

// The keys a switch keeps: the device's own settings and the invoice sequence.
const QSet<QString>& branchSwitchKeepKv();

// Whether work is open in this database: the autosaved cart, a held cart, an open shift of
// the device's terminal (or of none; of any while the terminal is unknown), an open table bill.
bool openItemsIn(AppDatabase& database, KvRepository& kv);

// A cloud client failure as the switch reports it.
BranchSwitchFailure branchFailureOf(const DeviceApiException& error);

class BranchSwitchService final : public std::enable_shared_from_this<BranchSwitchService> {
public:
    explicit BranchSwitchService(store_settings::SettingsPorts ports);

    using TicketDone = std::function<void(const std::variant<BranchTicket, BranchSwitchFailure>&)>;
    using RunDone = std::function<void(const std::variant<BranchSwitchDone, BranchSwitchFailure>&)>;

    // A cart, an autosaved cart, a held cart, an open shift of this terminal (or of none) or
    // an open table bill.
    bool openItems(bool cartOpen = false) const;
    void blocker(std::function<void(std::optional<BranchSwitchBlock>)> done) const;
    // The secret goes to the server and nowhere else.
    void fetchBranches(const QString& secret, const QString& userId, TicketDone done) const;
    int rejectedCount() const;
    void run(int rejectedBefore, const QString& storeId, const QString& ticket, RunDone done);
    void finish(const BranchSwitchDone& done) const;

    // Set while a switch runs anywhere in the process; the branch route is not left meanwhile.
    static bool running();

private:
    void afterPush(int rejectedBefore, QString storeId, QString ticket, RunDone done);
    void commit(int rejectedBefore, QString storeId, QString ticket, RunDone done);

    store_settings::SettingsPorts m_ports;
};

} // namespace tarlex::settings_branches
