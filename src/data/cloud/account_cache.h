#pragma once

// The last known cloud account of each user, and the users known to have none, kept in the
// key-value store ("account.cache." + user id, "account.none") so that the account settings
// show an account offline and stop asking the server about members without one. A damaged
// entry reads as absent; errors of the store itself pass through.

#include "data/cloud/account_info.h"

#include <QString>

#include <optional>

namespace tarlex {
class KvRepository;
}

namespace tarlex::cloud {

class AccountCache final {
public:
    explicit AccountCache(KvRepository& kv);

    std::optional<AccountInfo> read(const QString& userId) const;
    // Replaces what was stored for the account's user.
    void write(const AccountInfo& account) const;
    // Adds the user to the no-account set (once).
    void markNone(const QString& userId) const;
    bool isNone(const QString& userId) const;

    static QString keyFor(const QString& userId);

private:
    KvRepository& m_kv;
};

} // namespace tarlex::cloud
