#pragma once

// The store row with its tracked settings, the till terminals, the staff members with their
// PINs, and the store's currencies and exchange rates.
//
// Member and PIN writes act for the session's member and follow the staff rules: a member
// is created or changed only by one who outranks it, a PIN is set by its owner or by one who
// outranks it. Owners are created by the store's setup alone (`upsertOwnerAtSetup`). PIN
// hashes are stored as given and never logged.

#include "data/repositories/repo_support.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// A member or PIN write the acting member may not make: "forbidden".
class MemberException : public RepositoryException {
public:
    explicit MemberException(QString code)
        : RepositoryException(QStringLiteral("MemberException"), std::move(code))
    {
    }
};

struct StoreCurrencyInfo {
    StoreCurrencyRow storeCurrency;
    std::optional<CurrencyRow> currency; // none when the store names a code without a row

    friend bool operator==(const StoreCurrencyInfo&, const StoreCurrencyInfo&) = default;
};

struct CurrencyUsage {
    int64_t products = 0; // active, live products priced in the currency
    int64_t creditLimits = 0; // live customers with a credit limit above 0 in it
    int64_t openBalances = 0; // customers whose ledger in it does not sum to 0

    friend bool operator==(const CurrencyUsage&, const CurrencyUsage&) = default;
    // "CurrencyUsage(products: 1, creditLimits: 0, openBalances: 0)"
    QString toString() const;
};

class CurrencyInUseException : public TarlexError {
public:
    CurrencyInUseException(QString code, CurrencyUsage usage);
    const QString& code() const noexcept { return m_code; }
    const CurrencyUsage& usage() const noexcept { return m_usage; }

private:
    QString m_code;
    CurrencyUsage m_usage;
};

class StoreRepository {
public:
    explicit StoreRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // --- the store ---
    std::optional<StoreRow> currentStore();
    Watch<std::optional<StoreRow>> watchStore(WatchListener<std::optional<StoreRow>> listener);
    // The whole row, by the store's creation and the device registration; `actingFor` is the
    // session's member unless the setup passes Actor::system(). Needs "store.settings.write".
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
    // role stays. Actor::system() (the cloud setup writing the staff it was given) may write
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

    // --- currencies and rates, of the current store ---
    std::vector<CurrencyRow> currencies();
    std::optional<CurrencyRow> currency(const QString& code);
    // Needs "store.settings.write".
    void upsertCurrency(const CurrenciesCompanion& currency, const std::optional<Actor>& actingFor = std::nullopt);
    // Active and primary currencies, the primary first.
    std::vector<StoreCurrencyInfo> storeCurrencies();
    Watch<std::vector<StoreCurrencyInfo>> watchStoreCurrencies(
        WatchListener<std::vector<StoreCurrencyInfo>> listener, bool includeInactive = false);
    // Replaces the whole set of the current store; every row must be of it. Needs
    // "store.settings.write".
    void setStoreCurrencies(const QString& storeId, const std::vector<StoreCurrencyRow>& rows,
        const std::optional<Actor>& actingFor = std::nullopt);
    // Switches a secondary currency on or off; false when it already had that state.
    // Needs "store.settings.write".
    bool setStoreCurrencyActive(const QString& code, bool active, const std::optional<CurrenciesCompanion>& currencyRow,
        bool cloud, const std::optional<Actor>& actingFor = std::nullopt);
    CurrencyUsage currencyUsage(const QString& code);
    // Active secondary currencies with at least one live product priced above 0 in them.
    std::vector<QString> pricedCurrencies(const QString& primaryCode);
    Watch<std::vector<QString>> watchPricedCurrencies(
        const QString& primaryCode, WatchListener<std::vector<QString>> listener);
    // Closes the pair's open rate of the current store and opens a new one, set by `userId`,
    // who must be an active member (every role records rates at the till).
    ExchangeRateRow setRate(
        const QString& baseCode, const QString& quoteCode, int64_t rateMicros, const std::optional<QString>& userId);
    // The newest rate of the pair that has begun.
    std::optional<ExchangeRateRow> currentRate(const QString& baseCode, const QString& quoteCode);
    // The newest rate of the pair, begun or not.
    Watch<std::optional<ExchangeRateRow>> watchCurrentRate(
        const QString& baseCode, const QString& quoteCode, WatchListener<std::optional<ExchangeRateRow>> listener);

private:
    void require(const QString& permission, const std::optional<Actor>& actingFor) const;
    // The session's member as an active member row; none when nobody (or nobody active) is
    // signed in.
    std::optional<MemberRow> actingMember() const;
    void checkMemberWrite(const MembersCompanion& member, const std::optional<Actor>& actingFor);
    void checkPinWrite(const QString& userId);
    void writeMember(const MembersCompanion& member);
    void writePin(const QString& userId, const std::optional<QString>& pinHash, bool withoutPin,
        const std::optional<QDateTime>& stamp);
    std::vector<StoreCurrencyInfo> storeCurrencyQuery(bool includeInactive);
    std::optional<ExchangeRateRow> rateQuery(
        const QString& baseCode, const QString& quoteCode, const std::optional<int64_t>& beganBy);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
