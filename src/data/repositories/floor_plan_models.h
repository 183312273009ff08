#pragma once

// The records that cross the floor plan repository: one area with its tables and fixtures,
// and the repository's refusals.

#include "data/db/generated/restaurant_tables.g.h"
#include "data/repositories/repo_support.h"

#include <QString>

#include <vector>

namespace tarlex {

// One live area with its live tables (natural order of their names) and fixtures (creation
// order).
struct PlanArea {
    ServiceAreaRow area;
    std::vector<RestaurantTableRow> tables;
    std::vector<AreaFixtureRow> fixtures;
    bool operator==(const PlanArea&) const = default;
};

// The area still has live tables.
class AreaBusyException : public TarlexError {
public:
    AreaBusyException()
        : TarlexError(QStringLiteral("AreaBusyException"))
    {
    }
};
// The table has an open bill.
class TableBusyException : public TarlexError {
public:
    TableBusyException()
        : TarlexError(QStringLiteral("TableBusyException"))
    {
    }
};
// Another table of the area has the name.
class TableNameTakenException : public TarlexError {
public:
    TableNameTakenException()
        : TarlexError(QStringLiteral("TableNameTakenException"))
    {
    }
};
// A refusal with one code: "forbidden" (the acting member may not arrange the plan).
class FloorPlanException : public RepositoryException {
public:
    explicit FloorPlanException(QString code)
        : RepositoryException(QStringLiteral("FloorPlanException"), std::move(code))
    {
    }
};

} // namespace tarlex
