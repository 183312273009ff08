// The main() of every test executable: a Qt application object first, so that tests may
// use timers, event loops and (in GUI tests) widgets, then GoogleTest.
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
