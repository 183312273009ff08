#include "ui/focus_ring.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "support/screen_grab.h"

#include "support/event_loop.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace focus_ring_test {

namespace {

using namespace tarlex::ui;

QImage paintRing(const RingedBorder& ring, Qt::LayoutDirection direction = Qt::LeftToRight)
{
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ring.paintRing(painter, QRectF(20, 20, 40, 20), direction);
    return image;
}

int inkAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(FocusRing, RingLiesOutsideTheOutlineByTheGap)
{
    const QImage image = paintRing({ RingBase::rounded(6), QColor(255, 0, 0), 3, 2 });
    // The ring's stroke runs from 2 to 5 outside the top edge at y = 20.
    EXPECT_GT(inkAt(image, 40, 16), 200);
    EXPECT_EQ(inkAt(image, 40, 19), 0); // the gap
    EXPECT_EQ(inkAt(image, 40, 30), 0); // the control's own content
    EXPECT_EQ(inkAt(image, 40, 13), 0); // beyond the ring
    EXPECT_GT(inkAt(image, 16, 30), 200); // the start side too
}

TEST(FocusRing, TransparentOrZeroWidthRingPaintsNothing)
{
    for (const RingedBorder& ring : { RingedBorder { RingBase::rounded(6), QColor(0, 0, 0, 0), 3, 2 },
             RingedBorder { RingBase::rounded(6), QColor(255, 0, 0), 0, 2 } }) {
        const QImage image = paintRing(ring);
        QImage empty(image.size(), image.format());
        empty.fill(Qt::transparent);
        EXPECT_EQ(image, empty);
    }
}

TEST(FocusRing, CircleAndStadiumRingsFollowTheirShape)
{
    // A circle about the centre of the 40 x 20 box: radius 10 + 3.5; a corner of the grown box stays clear.
    const QImage circle = paintRing({ RingBase::circle(), QColor(255, 0, 0), 3, 2 });
    EXPECT_GT(inkAt(circle, 40, 17), 200);
    EXPECT_EQ(inkAt(circle, 17, 17), 0);
    EXPECT_EQ(inkAt(circle, 30, 30), 0);
    const QImage stadium = paintRing({ RingBase::stadium(), QColor(255, 0, 0), 3, 2 });
    EXPECT_GT(inkAt(stadium, 40, 16), 200);
    EXPECT_EQ(inkAt(stadium, 17, 17), 0); // round ends, no corner
}

TEST(FocusRing, PerCornerRadiiMirrorInRightToLeft)
{
    RingBase base = RingBase::rounded(0);
    base.topStart = 10;
    const RingedBorder ring { base, QColor(255, 0, 0), 3, 2 };
    // The square corner is on the end side: at the top right left to right, the top left right to left.
    EXPECT_GT(inkAt(paintRing(ring, Qt::LeftToRight), 62, 17), 100);
    EXPECT_EQ(inkAt(paintRing(ring, Qt::LeftToRight), 17, 17), 0);
    EXPECT_GT(inkAt(paintRing(ring, Qt::RightToLeft), 17, 17), 100);
    EXPECT_EQ(inkAt(paintRing(ring, Qt::RightToLeft), 62, 17), 0);
}

TEST(FocusRing, ScalingAndFading)
{
    const RingedBorder ring { RingBase::rounded(6), QColor(30, 64, 175), 3, 2 };
    const RingedBorder half = ring.scaled(0.5);
    EXPECT_DOUBLE_EQ(half.width, 1.5);
    EXPECT_DOUBLE_EQ(half.gap, 1);
    EXPECT_DOUBLE_EQ(half.base.topStart, 3);
    EXPECT_NEAR(RingedBorder::fadeIn(RingBase::rounded(6), ring, 0.25).color.alphaF(), 0.25, 0.01);
    EXPECT_NEAR(RingedBorder::fadeOut(ring, RingBase::rounded(6), 0.25).color.alphaF(), 0.75, 0.01);
    EXPECT_EQ(RingedBorder::fadeOut(ring, RingBase::rounded(4), 0.5).width, 3);
}

TEST(FocusRing, ShapeHasARingOnlyWhenFocusedInKeyboardMode)
{
    const QColor ring = TarlexPalette::light().ring;
    EXPECT_FALSE(ringedShape(ring, false, true).has_value());
    EXPECT_FALSE(ringedShape(ring, true, false).has_value());
    const std::optional<RingedBorder> shape = ringedShape(ring, true, true);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(*shape, (RingedBorder { RingBase::rounded(6), ring, 3, 2 }));
}

TEST(FocusRing, FieldRingsOfTheTheme)
{
    const TarlexPalette& p = TarlexPalette::light();
    const RingedOutlineInputBorder focused = RingedOutlineInputBorder::fieldRing(p.ring, 6, 0.35);
    EXPECT_EQ(focused.side, p.ring);
    EXPECT_DOUBLE_EQ(focused.sideWidth, 1.5);
    EXPECT_NEAR(focused.ringColor.alphaF(), 0.35, 0.01);
    EXPECT_DOUBLE_EQ(focused.ringWidth, 3);
    EXPECT_FALSE(focused == RingedOutlineInputBorder::fieldRing(p.destructive, 6, 0.25));
}

// A button that takes the keys and has its ring drawn by the overlay.
QPushButton* ringedButton(const char* text, QWidget& parent, const RingBase& base = RingBase::rounded(6))
{
    auto* button = new QPushButton(QString::fromLatin1(text), &parent);
    button->setFocusPolicy(Qt::StrongFocus);
    setFocusRingShape(*button, base);
    return button;
}

// The window shown at `size`, active, its keys on `first`.
void showWithKeysOn(QWidget& window, QSize size, QWidget& first)
{
    window.resize(size);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    first.setFocus(Qt::OtherFocusReason);
}

TEST(FocusRingOverlay, TabShowsTheRingAClickRemovesItWhileFocusStays)
{
    QWidget window;
    applyTheme(window, TarlexTheme::light());
    auto* layout = new QVBoxLayout(&window);
    auto* first = ringedButton("First", window);
    auto* second = ringedButton("Second", window);
    layout->addWidget(first);
    layout->addWidget(second);
    auto* ring = new FocusRingOverlay(window);
    showWithKeysOn(window, QSize(240, 160), *first);
    const QSize sizeBefore = second->size();

    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(FocusHighlight::keyboardMode());
    EXPECT_EQ(ring->target(), second);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->geometry(), second->geometry().adjusted(-5, -5, 5, 5));
    EXPECT_EQ(second->size(), sizeBefore);
    tarlex::testing::saveScreenGrab(window, QStringLiteral("focus-ring-keyboard"));

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(FocusHighlight::keyboardMode());
    EXPECT_FALSE(ring->isVisible());
}

// A control in a row as tight as itself (a row of pills): the ring stands in the row's parent,
// where it has room, and follows the row when the row moves (the page scrolling).
TEST(FocusRingOverlay, TheRingOfAControlInATightRowIsWholeAndFollowsTheRow)
{
    QWidget window;
    applyTheme(window, TarlexTheme::light());
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    auto* row = new QWidget(&window);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* first = ringedButton("First", *row, RingBase::stadium());
    auto* second = ringedButton("Second", *row, RingBase::stadium());
    line->addWidget(first);
    line->addWidget(second);
    column->addWidget(row);
    column->addStretch(1);
    auto* ring = new FocusRingOverlay(window);
    showWithKeysOn(window, QSize(320, 200), *first);

    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    ASSERT_TRUE(ring->isVisible());
    const auto ringAround
        = [&] { return QRect(second->mapTo(ring->parentWidget(), QPoint()), second->size()).adjusted(-5, -5, 5, 5); };
    ASSERT_EQ(row->height(), second->height()) << "the row is as tight as its pills";
    EXPECT_EQ(ring->parentWidget(), &window);
    EXPECT_EQ(ring->geometry(), ringAround());
    EXPECT_TRUE(ring->parentWidget()->rect().contains(ring->geometry())) << "nothing of the ring is cut";

    row->move(row->pos() + QPoint(0, 30));
    EXPECT_EQ(ring->geometry(), ringAround()) << "the ring follows the row";
}

// The ring stands in the page of the control it surrounds; the page retired with the control
// leaves the window's one ring alive for the next control.
TEST(FocusRingOverlay, TheRingOutlivesThePageItStoodIn)
{
    QWidget window;
    applyTheme(window, TarlexTheme::light());
    auto* column = new QVBoxLayout(&window);
    auto* page = new QWidget(&window);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    auto* first = ringedButton("First", *page);
    auto* second = ringedButton("Second", *page);
    pageColumn->addWidget(first);
    pageColumn->addWidget(second);
    column->addWidget(page);
    auto* after = ringedButton("After", window);
    column->addWidget(after);
    QPointer<FocusRingOverlay> ring = new FocusRingOverlay(window);
    showWithKeysOn(window, QSize(240, 240), *first);
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    ASSERT_EQ(ring->parentWidget(), page);

    delete page;
    ASSERT_FALSE(ring.isNull()) << "the ring went with the page";
    EXPECT_FALSE(ring->isVisible());
    after->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ring->target(), after);
    EXPECT_TRUE(ring->isVisible());
}

// The keys reach a control before it has its ring (a page gives its first control the keys
// while it is still being built, before the style has polished it): the ring comes once the
// control is polished or shown, with no further move of the keys.
TEST(FocusRingOverlay, AControlThatHadTheKeysBeforeItsRingGetsItOnceItIsPolished)
{
    QWidget window;
    applyTheme(window, TarlexTheme::light());
    auto* layout = new QVBoxLayout(&window);
    auto* first = ringedButton("First", window);
    auto* box = new QPushButton(QStringLiteral("Customers"), &window);
    box->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(first);
    layout->addWidget(box);
    auto* ring = new FocusRingOverlay(window);
    showWithKeysOn(window, QSize(240, 160), *first);
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_TRUE(FocusHighlight::keyboardMode());
    EXPECT_FALSE(ring->isVisible()) << "no ring yet";

    setFocusRingShape(*box, RingBase::rounded(8));
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(box, &polish);
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return ring->isVisible() && ring->target() == box; }, 1000));
}

} // namespace

} // namespace focus_ring_test
