#pragma once

#include <map>

namespace tarlex {

class Clock;
class Database;

// One upgrade step: turns a file of version k into version k + 1. A step runs inside the one
// transaction of `upgradeSchema` (which also writes the new version) and opens none of its
// own, so a failing step leaves the file at the version it had before the upgrade. The times
// a step writes come from `clock`, the one the file was opened with.
using UpgradeStep = void (*)(Database&, const Clock& clock);

// The steps by the version they start from.
const std::map<int, UpgradeStep>& upgradeSteps();

} // namespace tarlex
