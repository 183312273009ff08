#include "support/test_paths.h"

#include <QDir>

namespace tarlex::testing {

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("TARLEX_TEST_OUTPUT");
    if (dir.isEmpty()) {
        dir = QDir::temp().filePath(QStringLiteral("tarlex-test-output"));
    }
    QDir().mkpath(dir);
    return dir;
}

} // namespace tarlex::testing
