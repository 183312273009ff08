#pragma once

// How much a visitor used the sample shop, as the demo's ping reports it: the sales they
// completed, the products they added and deleted and the customers they added. Counted from
// the tables when the ping goes out, so the till writes nothing extra. The sample shop's own
// rows are older than the seeding: the seeder dates its catalog, customers and history before
// the moment it seeds, and stores that moment (`kDemoSeededAtKey`) in the seeding's
// transaction; the counts begin there. A new demo starts on a wiped database, seeded anew, so
// its counts start again from 0.

#include "data/cloud/demo_contact.h"

#include <QString>

namespace tarlex {

class AppDatabase;

// Epoch milliseconds, as decimal text, of the seeding of the sample shop. Not a "demo." key:
// it goes with the sample shop when the local data is wiped.
inline constexpr char kDemoSeededAtKey[] = "demoSeededAt";

// The counts since the seeding; all 0 when no sample shop was seeded. One statement over
// indexed ranges; database errors are raised.
DemoCounters countDemoUsage(AppDatabase& database);

// The counting statement, whose one parameter is the seeding's time (for its plan's test).
const QString& demoUsageSql();

} // namespace tarlex
