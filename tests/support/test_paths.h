#pragma once

#include <QString>

namespace tarlex::testing {

// The folder under the build tree where tests leave files for people to look at
// (screen grabs, generated documents). Created on first use.
QString testOutputDir();

// A fixture file of the tests' own, by its path under tests/ ("data/fixtures/x.json").
QString testDataPath(const QString& relative);

} // namespace tarlex::testing
