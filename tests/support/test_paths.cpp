/*
 * Picks the tests' output folder from the environment, the build's default or the temporary
 * folder, and resolves fixture paths.
 */
#include "support/test_paths.h"

#include <QDir>

namespace tarlex::testing {

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("TARLEX_TEST_OUTPUT");
    if (dir.isEmpty()) {
#ifdef TARLEX_DEFAULT_TEST_OUTPUT
        dir = QStringLiteral(TARLEX_DEFAULT_TEST_OUTPUT);
#else
        dir = QDir::temp().filePath(QStringLiteral("tarlex-test-output"));
#endif
    }
    // An existing folder counts as success, so every call may repeat this.
    QDir().mkpath(dir);
    return dir;
}

QString testDataPath(const QString& relative)
{
    return QDir(QStringLiteral(TARLEX_TEST_SOURCE_DIR)).filePath(relative);
}

} // namespace tarlex::testing
