#pragma once

// The records that cross the customer status repository: the status rows and the
// repository's refusal.

#include "data/db/generated/customer_tables.g.h"
#include "data/repositories/repo_support.h"

#include <QString>

namespace tarlex {

// A refusal with one code: "forbidden", "customerStatusNameRequired",
// "customerStatusNameTaken", "customerStatusMissing", "customerStatusIsDefault".
class CustomerStatusException : public RepositoryException {
public:
    explicit CustomerStatusException(QString code)
        : RepositoryException(QStringLiteral("CustomerStatusException"), std::move(code))
    {
    }
};

} // namespace tarlex
