#pragma once

// The store's units of measure: the built-in units switched on and off per store, and custom
// units with names of the store's own, added, renamed and switched.

#include "data/repositories/repo_support.h"

#include <optional>
#include <vector>

namespace tarlex {

// A refusal with one code: "forbidden", "unitNameRequired", "unitNameTooLong",
// "unitNameTaken", "unitLimit", "unitMissing", "unitLastActive".
class StoreUnitException : public RepositoryException {
public:
    explicit StoreUnitException(QString code)
        : RepositoryException(QStringLiteral("StoreUnitException"), std::move(code))
    {
    }
};

class StoreUnitRepository {
public:
    // Writes need "product.write" of the session's active member; nobody signed in is refused.
    explicit StoreUnitRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // `builtinNames` are the built-in units' shown names in the current language, which a
    // custom name may not repeat.
    StoreUnitRow createCustomUnit(
        bool allowsDecimal, const QString& name, const std::vector<QString>& builtinNames = {});
    void renameCustomUnit(const QString& unitId, const QString& name, const std::vector<QString>& builtinNames);
    // A built-in unit key or a custom unit id.
    void setUnitActive(const QString& keyOrId, bool active);

private:
    void require() const;
    QString cleanName(const QString& name, const std::vector<StoreUnitRow>& rows,
        const std::vector<QString>& builtinNames, const std::optional<QString>& exceptId) const;

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
