#pragma once

// Former name of table_access.h, kept while files outside the database layer still include
// it; new code includes table_access.h.

#include "data/db/table_access.h"

namespace tarlex {
namespace table_writes = table_access;
} // namespace tarlex
