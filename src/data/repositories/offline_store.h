#pragma once

// A complete shop made on this device alone from the answers of the local set-up: the store
// with its first settings, its currencies and rate, the owner, the device's terminal, the
// default customer statuses, the trade's starter categories and the settings that mark the
// device as a local installation of it. All of it is one transaction.

#include "core/errors.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

class AppDatabase;
class CategoryRepository;
class CurrencyRepository;
class KvRepository;
class OutboxDao;
class StoreRepository;

struct OfflineStoreDraft {
    QString name;
    QString businessType;
    QString country;
    QString primaryCurrency;
    std::optional<QString> secondaryCurrency;
    std::optional<int64_t> rateMicros;
    QString ownerName;
    // Argon2id in PHC form; none when the owner skipped the PIN.
    std::optional<QString> pinHash;
    // The interface language at set-up: "ar", "ckb", "kmr", "en" or "de".
    QString locale;
    QString terminalName;
    bool reservations = false;
};

struct OfflineStoreCreated {
    QString storeId;
    QString memberId;
};

// The database holds a store already; nothing was written.
class StoreAlreadyExists : public TarlexError {
public:
    StoreAlreadyExists()
        : TarlexError(QStringLiteral("StoreAlreadyExists"))
    {
    }
};

// Raises StoreAlreadyExists before any write when a store exists, the getCurrency error for
// a main currency outside the built-in table, and any database error as it comes (after the
// whole transaction was rolled back). The settings are written last, the app mode at the end.
OfflineStoreCreated createOfflineStore(AppDatabase& database, const OfflineStoreDraft& draft,
    CategoryRepository& categories, KvRepository& kv, StoreRepository& stores, CurrencyRepository& currencies,
    OutboxDao& outbox);

} // namespace tarlex
