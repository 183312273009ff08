#pragma once

// The install identity: a random id made the first time it is needed and kept in
// "install.json" in the application-support directory, outside the database, so that a wiped
// or restored database keeps it. A damaged file is set aside under ".broken" and replaced; a
// directory that cannot be used gives an identity that lives only in memory for this run.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tarlex {

struct InstallIdentity {
    // A UUID version 4, lower case.
    QString installId {};
    std::optional<QDateTime> createdAt {};
    // Read from or written to the file; false for the in-memory identity.
    bool persisted = false;

    // The identity of the file's text; none when it is damaged.
    static std::optional<InstallIdentity> tryParse(const QString& text);
    // {"v": 1, "installId", "createdAt"} (UTC, milliseconds, or null).
    nlohmann::ordered_json toJson() const;
    bool operator==(const InstallIdentity&) const = default;
};

class InstallIdentityStore final {
public:
    struct Sources {
        // The application-support directory; none when there is none.
        std::function<std::optional<QString>()> directory;
        std::function<QString()> newId;
        std::function<QDateTime()> now;
    };

    // The platform's application-support directory, random UUIDs and the system clock.
    InstallIdentityStore();
    explicit InstallIdentityStore(Sources sources);

    // Never fails for reasons of the file system.
    InstallIdentity loadOrCreate() const;

private:
    Sources m_sources;
};

} // namespace tarlex
