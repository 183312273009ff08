#pragma once

// The records of the store as screens show them: the store row with its settings, the till
// terminals, the staff members, the currencies and exchange rates, and their companions.
// StoreRepository and CurrencyRepository read and write them.

#include "data/db/generated/store_tables.g.h"
