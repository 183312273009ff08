// The main() of every test executable: a Qt application object first, so that tests may
// use timers, event loops and (in GUI tests) widgets, then GoogleTest.
#include <gtest/gtest.h>

#include <QThreadPool>

#ifdef TARLEX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the cases before running them; listing needs no application object, and
    // so no display either.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work still on the pool (a preview being drawn, a picture being decoded) ends while the
    // application and its fonts are still there, not while they are being torn down.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
