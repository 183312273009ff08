#pragma once

// The store row with its tracked settings, the till terminals and the staff members with their
// PINs. The store's currencies and exchange rates are CurrencyRepository's.
//
// Member and PIN writes act for the session's member and follow the staff rules: a member
// is created or changed only by one who outranks it, a PIN is set by its owner or by one who
// outranks it. Owners are created by the store's setup alone (`upsertOwnerAtSetup`). PIN
// hashes are stored as given and never logged.

#include "data/repositories/repo_support.h"
#include "data/repositories/store_access.h"
#include "data/repositories/store_models.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

class StoreRepository {
public:
    explicit StoreRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // --- the store ---
    std::optional<StoreRow> currentStore();
    Watch<std::optional<StoreRow>> watchStore(WatchListener<std::optional<StoreRow>> listener);
    // The whole row, by the store's creation and the device registration; `actingFor` is the
    // session's member unless the setup passes SetupAuthority::actor(). Needs "store.settings.write".
    void upsertStore(const StoresCompanion& store, const std::optional<Actor>& actingFor = std::nullopt);
    // Writes the patch when it changes a tracked setting; gives the changed names in their
    // fixed order. In cloud mode they are remembered for the push and the store is marked.
    // Needs "store.settings.write".
    QStringList updateStoreSettings(
        const StoresCompanion& patch, bool cloud, const std::optional<Actor>& actingFor = std::nullopt);

    // --- terminals ---
    std::vector<TerminalRow> terminals();
    // Needs "device.manage".
    void upsertTerminal(const TerminalsCompanion& terminal, const std::optional<Actor>& actingFor = std::nullopt);

    // --- members ---
    // Owners first, then managers, then everyone else, each by name.
    std::vector<MemberRow> members(bool activeOnly = true);
    Watch<std::vector<MemberRow>> watchMembers(WatchListener<std::vector<MemberRow>> listener, bool activeOnly = true);
    // Inactive members included.
    std::optional<MemberRow> member(const QString& userId);
    // Creates or changes a member other than an owner, stamped now. The session's member
    // must outrank it and be allowed to give its role; the own row may be changed while its
    // role stays. SetupAuthority::actor() (the cloud setup writing the staff it was given) may write
    // any member but an owner.
    void upsertMember(const MembersCompanion& member, const std::optional<Actor>& actingFor = std::nullopt);
    // The one way an owner comes to be: the store's setup (offline creation, cloud setup)
    // writes its owner while the store has no other active owner.
    void upsertOwnerAtSetup(const MembersCompanion& owner);
    // PIN writes for the session's member, or during setup for the owner being set up. The
    // hash is stored as given.
    void setMemberPin(const QString& userId, const QString& pinHash);
    void setMemberWithoutPin(const QString& userId);
    // Without PIN, stamped at 0 ms so that a PIN the member has on the server wins.
    void skipPinAtSetup(const QString& userId);

private:
    // The session's member as an active member row; none when nobody (or nobody active) is
    // signed in.
    std::optional<MemberRow> actingMember() const;
    void checkMemberWrite(const MembersCompanion& member, const std::optional<Actor>& actingFor);
    void checkPinWrite(const QString& userId);
    void writeMember(const MembersCompanion& member);
    void writePin(const QString& userId, const std::optional<QString>& pinHash, bool withoutPin,
        const std::optional<QDateTime>& stamp);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
