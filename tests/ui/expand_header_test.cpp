/*
 * Checks, with and without reduced motion, that a tap on the header only emits clicked, while
 * setOpen, called by the owner, changes the state and takes the chevron's turn from 0 to 1 and
 * back.
 */
#include "ui/controls/expand_header.h"

#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace expand_header_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

// A tap is only reported; the owner opens the section, and the chevron turns over its time
// (at once with reduced motion).
TEST(ExpandHeader, TheOwnerOpensItAndTheChevronTurnsOverItsTime)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce);
        QWidget root;
        applyTheme(root, TarlexTheme::build(TarlexSurface::light, false));
        setReduceMotion(root, reduce);
        int taps = 0;
        auto* header
            = new ExpandHeader(std::nullopt, QStringLiteral("More"), false, std::chrono::milliseconds(180), &root);
        QObject::connect(header, &QAbstractButton::clicked, [&] { ++taps; });
        root.resize(300, 60);
        root.show();
        QTest::mouseClick(header, Qt::LeftButton);
        EXPECT_EQ(taps, 1);
        EXPECT_FALSE(header->isOpen()) << "a tap alone opens nothing";
        header->setOpen(true);
        EXPECT_TRUE(header->isOpen());
        if (reduce) {
            EXPECT_DOUBLE_EQ(header->turn(), 1.0);
        } else {
            // The animation is read on the next line, so the test stops here if there is none.
            ASSERT_NE(header->turnValue()->animation(), nullptr);
            EXPECT_EQ(header->turnValue()->animation()->duration(), 180);
            // The turn must land exactly on 1.0. The 2000 ms is only an upper limit for a 180 ms
            // run.
            EXPECT_TRUE(test::processEventsUntil([&] { return header->turn() == 1.0; }, 2000));
        }
        header->setOpen(false);
        // One wait serves both runs, as it also accepts a turn that is already 0.
        EXPECT_TRUE(test::processEventsUntil([&] { return header->turn() == 0.0; }, 2000));
    }
}

} // namespace

} // namespace expand_header_test
