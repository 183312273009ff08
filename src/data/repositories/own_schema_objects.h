#pragma once

// The schema objects of a database file beyond its tables and indexes that this program did
// not make: a trigger, a view or a virtual table planted by someone else would run on the
// program's own writes and reads. A restore refuses a file that holds one; the live file is
// held from writing until the owner has seen it.

#include <QStringList>

namespace tarlex {

class Database;

// "<type> <name>" of each such object, in the file's order; empty for a file of ours.
QStringList foreignSchemaObjects(Database& db);

} // namespace tarlex
