/*
 * Checks TarlexStyle by drawing real controls into images and comparing single pixels with the
 * theme's colours, and by asking the style directly for its rectangles, metrics and hints. Styled
 * holds the style and a themed window; add() puts a control into it and render() returns its
 * picture. near() allows for blended edges, over() works out what a translucent colour gives on a
 * background, and columnsWhere() finds how far drawn content reaches across a button. One test
 * stands apart and checks the animated change from one theme to another.
 */
#include "ui/focus_ring.h"
#include "ui/motion.h"
#include "ui/tarlex_style.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"
#include "ui/theme_transition.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tarlex_style_test {

namespace {

using namespace tarlex::ui;

// A themed window whose controls draw with the style.
struct Styled {
    explicit Styled(const TarlexTheme& theme)
        : window(std::make_unique<QWidget>())
    {
        applyTheme(*window, theme);
        window->resize(400, 200);
    }
    // The window owns the widget from here on. The style stays with this struct, as setStyle()
    // neither takes ownership of it nor passes it on to child widgets.
    template <class W> W* add(W* widget, QSize size)
    {
        widget->setParent(window.get());
        widget->setStyle(&style);
        widget->resize(size);
        return widget;
    }
    QImage render(QWidget& widget) const
    {
        // A new QImage has undefined pixels. Once it is filled with the page's background, the
        // parts a control leaves unpainted compare equal to that colour.
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(paletteOf(window.get()).background);
        widget.render(&image);
        return image;
    }

    // Declared before window and so destroyed after it: the controls inside still point to the
    // style while they are deleted.
    TarlexStyle style;
    std::unique_ptr<QWidget> window;
};

// Each channel may differ by the tolerance, and alpha is not compared: with 6, a red of 100
// matches 106 but not 107.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Source-over blending with below taken as opaque: white at alpha 0.5 over black gives 0.5 in each
// channel, at full alpha.
QColor over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + below.redF() * (1 - a)),
        static_cast<float>(top.greenF() * a + below.greenF() * (1 - a)),
        static_cast<float>(top.blueF() * a + below.blueF() * (1 - a)));
}

// Qt's plain buttons and boxes show nothing of their own while they have the keys: the style
// gives them the window's focus ring; a control that draws its own ring keeps its shape.
TEST(TarlexStyle, PlainControlsTakeTheWindowsFocusRing)
{
    TarlexStyle style;
    QToolButton tool;
    QCheckBox box;
    QRadioButton radio;
    QPushButton own;
    // Set before polish(), which has to leave this shape alone. The style is never set on the
    // controls here; polish() is called on them directly.
    setFocusRingShape(own, RingBase::stadium());
    for (QWidget* control : std::initializer_list<QWidget*> { &tool, &box, &radio, &own })
        style.polish(control);
    for (QWidget* control : std::initializer_list<QWidget*> { &tool, &box, &radio })
        EXPECT_EQ(focusRingShapeOf(*control), RingBase::rounded(8)) << control->metaObject()->className();
    EXPECT_EQ(focusRingShapeOf(own), RingBase::stadium());
}

TEST(TarlexStyle, ButtonsFillAndOutlineByTheirKind)
{
    struct Case {
        const char* name;
        // Goes into the tarlexButton property. An empty kind has to count as none given, and flat
        // then decides between a text button and an outlined one.
        const char* kind;
        bool flat;
        bool enabled;
        bool dark;
    };
    const std::vector<Case> cases {
        { "filled", "filled", false, true, false },
        { "filled on dark", "filled", false, true, true },
        { "disabled filled", "filled", false, false, false },
        { "plain button is outlined", "", false, true, false },
        { "disabled outlined", "outlined", false, false, true },
        { "flat button is a text button", "", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TarlexTheme theme = c.dark ? TarlexTheme::build(TarlexSurface::dark, false) : TarlexTheme::light();
        Styled styled(theme);
        auto* button = styled.add(new QPushButton(QStringLiteral("Save")), { 120, 48 });
        button->setProperty("tarlexButton", QString::fromLatin1(c.kind));
        button->setFlat(c.flat);
        button->setEnabled(c.enabled);
        const QImage image = styled.render(*button);
        const TarlexPalette& p = theme.palette();
        const QString kind = QString::fromLatin1(c.kind);
        // Half way down and near the left end, clear of the centred word, so this is the fill. The
        // top row at mid-width is where an outline runs.
        const QColor centreLeft = image.pixelColor(8, 24);
        const QColor edge = image.pixelColor(60, 0);
        if (kind == QLatin1String("filled")) {
            EXPECT_TRUE(near(centreLeft, c.enabled ? p.primary : p.muted)) << centreLeft.name().toStdString();
        } else if (c.flat) {
            EXPECT_TRUE(near(centreLeft, p.background));
            EXPECT_TRUE(near(edge, p.background)) << "a text button has no outline";
        } else {
            EXPECT_TRUE(near(centreLeft, p.background)) << "an outlined button has a transparent fill";
            // The outline colour may be translucent, so it is blended with the background first;
            // the wide tolerance allows for a soft edge.
            EXPECT_TRUE(near(edge, over(p.input, p.background), 40)) << edge.name().toStdString();
        }
    }
}

TEST(TarlexStyle, MeasuresOfTheControls)
{
    Styled styled(TarlexTheme::light());
    auto* button = styled.add(new QPushButton(QStringLiteral("OK")), { 10, 10 });
    const QSize hint = button->sizeHint();
    EXPECT_GE(hint.width(), 64);
    EXPECT_GE(hint.height(), 48);
    auto* wide = styled.add(new QPushButton(QStringLiteral("Open the whole product catalogue")), { 10, 10 });
    EXPECT_NEAR(wide->sizeHint().width(), wide->fontMetrics().horizontalAdvance(wide->text()) + 40, 2)
        << "20 of padding at each side";

    EXPECT_EQ(styled.style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, nullptr), 6);
    auto* bar = styled.add(new QScrollBar(Qt::Vertical), { 6, 300 });
    bar->setRange(0, 900);
    bar->setPageStep(300);
    bar->setValue(900);
    // QScrollBar fills its style option in a protected method, so range, page and position are
    // repeated here by hand and must match the bar.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 900;
    option.pageStep = 300;
    option.sliderPosition = 900;
    option.sliderValue = 900;
    option.rect = QRect(0, 0, 6, 300);
    EXPECT_TRUE(styled.style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty())
        << "no arrow buttons";
    // The content is the range plus one page, 900 + 300 = 1200, so the thumb takes 300 * 300 /
    // 1200 = 75. At the end its top is 300 - 75 = 225, and as QRect::bottom() is the last row
    // inside, that gives 225 + 75 - 1 = 299.
    const QRect thumb = styled.style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_EQ(thumb.height(), 75) << "a quarter of the bar for a page of a four-page range";
    EXPECT_EQ(thumb.bottom(), 299) << "at the end of the range the thumb reaches the end";
    // Zero turns off Qt's own widget animations.
    EXPECT_EQ(styled.style.styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, nullptr, nullptr), 0);
}

TEST(TarlexStyle, FieldsAndSelectionControlsUseTheThemeColours)
{
    const TarlexTheme theme = TarlexTheme::light();
    const TarlexPalette& p = theme.palette();
    Styled styled(theme);
    auto* field = styled.add(new QLineEdit, { 200, 44 });
    // The style learns of the error through this dynamic property, as a plain QLineEdit has no
    // such state.
    field->setProperty("tarlexError", true);
    QImage image = styled.render(*field);
    const QColor side = image.pixelColor(100, 0);
    const FieldOutline error = theme.components().fieldOutline(true, false, true);
    EXPECT_TRUE(near(side, error.side, 40)) << side.name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(100, 22), theme.components().fieldFill()));

    auto* box = styled.add(new QCheckBox, { 24, 24 });
    box->setChecked(true);
    image = styled.render(*box);
    bool primarySeen = false;
    // One matching pixel is enough, so the test does not depend on where in the widget the box or
    // its tick lies. Both loops stop at the first match.
    for (int x = 0; x < image.width() && !primarySeen; ++x) {
        for (int y = 0; y < image.height() && !primarySeen; ++y) {
            primarySeen = near(image.pixelColor(x, y), p.primary);
        }
    }
    EXPECT_TRUE(primarySeen) << "a checked box is filled with the primary colour";

    auto* progress = styled.add(new QProgressBar, { 200, 8 });
    progress->setTextVisible(false);
    progress->setRange(0, 100);
    progress->setValue(50);
    image = styled.render(*progress);
    // Half of 200 is filled, up to about x = 100, so 20 and 180 lie well inside the two parts.
    // Mirrored, the filled part runs from there to the right end.
    EXPECT_TRUE(near(image.pixelColor(20, 4), p.primary));
    EXPECT_TRUE(near(image.pixelColor(180, 4), p.muted));
    progress->setLayoutDirection(Qt::RightToLeft);
    image = styled.render(*progress);
    EXPECT_TRUE(near(image.pixelColor(180, 4), p.primary)) << "right to left fills from the right";

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    for (QWidget* w : std::initializer_list<QWidget*> { new QPushButton(QStringLiteral("Outlined")),
             new QCheckBox(QStringLiteral("Checked")), new QRadioButton(QStringLiteral("Chosen")) }) {
        // add() gives the style to the row only, and children do not take it over, so each control
        // gets it here.
        w->setStyle(&styled.style);
        layout->addWidget(w);
    }
    row->findChild<QCheckBox*>()->setChecked(true);
    row->findChild<QRadioButton*>()->setChecked(true);
    styled.add(row, { 400, 80 });
    styled.window->show();
    tarlex::testing::saveScreenGrab(*row, QStringLiteral("style-controls-light"));
}

// A drop-down that is not typed into is one of the page's fields: as tall as a text field, its
// text as far in from the start side and its chevron at the end, in both directions, and
// drawn in the field's fill inside the field's outline (Qt's own was a short grey box with
// its text against the edge, under the shop's name on the first start).
TEST(TarlexStyle, ADropDownIsAFieldThatOpensAList)
{
    const TarlexTheme theme = TarlexTheme::light();
    Styled styled(theme);
    auto* box = styled.add(new QComboBox, { 300, 48 });
    box->addItems({ QStringLiteral("Iraq"), QStringLiteral("Germany") });
    EXPECT_GE(box->sizeHint().height(), 48) << "as tall as the text fields";
    // "Iraq" is the current item, but the hint has to leave room for the longer one.
    EXPECT_GE(box->sizeHint().width(), box->fontMetrics().horizontalAdvance(QStringLiteral("Germany")) + 54);
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        box->setLayoutDirection(direction);
        // initFrom() copies the box's direction, so the option is built anew after each change of
        // it. The rectangle is set by hand to the size of the box.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = QRect(0, 0, 300, 48);
        const QRect text = styled.style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const QRect arrow = styled.style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        const bool rtl = direction == Qt::RightToLeft;
        // QRect::right() is the last column inside, so in a width of 300 the distance from the
        // right end is 299 - right(): a text ending at 285 starts 14 in.
        EXPECT_EQ(rtl ? 300 - 1 - text.right() : text.left(), 14) << "the text starts 14 in, rtl " << rtl;
        EXPECT_EQ(rtl ? arrow.left() : 300 - 1 - arrow.right(), 0) << "the chevron at the end, rtl " << rtl;
        EXPECT_FALSE(text.intersects(arrow));
    }
    box->setLayoutDirection(Qt::LeftToRight);
    const QImage image = styled.render(*box);
    EXPECT_TRUE(near(image.pixelColor(150, 24), theme.components().fieldFill()))
        << image.pixelColor(150, 24).name().toStdString();
    const FieldOutline idle = theme.components().fieldOutline(true, false, false);
    EXPECT_TRUE(near(image.pixelColor(150, 0), idle.side, 40)) << image.pixelColor(150, 0).name().toStdString();
}

// A plain panel is drawn as the page's cards are: rounded, filled with the card colour inside
// the border colour. A list's frame, also a styled panel, keeps the platform's square one.
TEST(TarlexStyle, APlainPanelIsACardAndAListKeepsItsFrame)
{
    const TarlexTheme theme = TarlexTheme::light();
    const TarlexPalette& p = theme.palette();
    Styled styled(theme);
    auto* panel = styled.add(new QFrame, { 200, 100 });
    panel->setFrameShape(QFrame::StyledPanel);
    QImage image = styled.render(*panel);
    EXPECT_TRUE(near(image.pixelColor(100, 50), p.card)) << image.pixelColor(100, 50).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(100, 0), p.border, 24)) << image.pixelColor(100, 0).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(0, 0), p.background)) << "the corner is rounded away";

    // QListWidget is a QFrame too and gets the same shape, so the style has to tell the two apart
    // by more than the frame shape.
    auto* list = styled.add(new QListWidget, { 200, 100 });
    list->setFrameShape(QFrame::StyledPanel);
    image = styled.render(*list);
    EXPECT_FALSE(near(image.pixelColor(0, 0), p.background)) << "a list's frame keeps its corner";
}

TEST(ThemeTransition, OldLookFadesOutOverTheNewTheme)
{
    const TarlexTheme dark = TarlexTheme::build(TarlexSurface::dark, false);
    {
        SCOPED_TRACE("reduced motion switches at once");
        QWidget root;
        applyTheme(root, TarlexTheme::light());
        // Set before the change of theme, which then has no fading overlay to return and gives
        // null.
        setReduceMotion(root, true);
        root.resize(200, 100);
        root.show();
        EXPECT_EQ(applyThemeAnimated(root, dark), nullptr);
        EXPECT_TRUE(themeOf(&root).isDark());
    }
    {
        SCOPED_TRACE("otherwise the old look fades out in 200 ms");
        QWidget root;
        applyTheme(root, TarlexTheme::light());
        root.resize(200, 100);
        root.show();
        // The overlay is destroyed when the fade ends. QPointer turns null at that moment, where a
        // plain pointer would dangle, and the wait below relies on it.
        QPointer<QWidget> fade = applyThemeAnimated(root, dark);
        ASSERT_FALSE(fade.isNull());
        EXPECT_TRUE(themeOf(&root).isDark()) << "the new theme is in place under the fading picture";
        EXPECT_EQ(fade->geometry(), root.rect());
        EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return fade.isNull(); }, 2000));
    }
}

} // namespace

} // namespace tarlex_style_test

namespace tarlex_style_test {

namespace {

using namespace tarlex::ui;

// The columns inside a button's frame where `inked` holds for some row, as first and last.
template <class Inked> std::pair<int, int> columnsWhere(const QImage& image, Inked inked)
{
    // Both stay -1 when no pixel matches, so callers have to test for that before they compare
    // columns.
    int first = -1;
    int last = -1;
    // The outer 3 columns and 4 rows are left out so that the button's outline does not count.
    // Columns run from left to right, so last ends at the rightmost match, and one hit settles a
    // column.
    for (int x = 3; x < image.width() - 3; ++x) {
        for (int y = 4; y < image.height() - 4; ++y) {
            if (inked(image.pixelColor(x, y))) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

// A button with an icon and a word (the file dialog's Open and Cancel): the two stand together
// in the middle, the icon on the side the line starts from. Right to left the word was drawn at
// the button's far left, away from its icon, and ran out of the button there.
TEST(TarlexStyle, AButtonsIconAndWordStandTogetherInTheMiddleEitherWay)
{
    const struct {
        Qt::LayoutDirection direction;
        const char* word;
    } cases[] = { { Qt::LeftToRight, "Open" }, { Qt::RightToLeft, "افتح" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        Styled styled(TarlexTheme::light());
        // Set on the window before the button joins it, so that the button inherits the direction.
        styled.window->setLayoutDirection(c.direction);
        auto* button = styled.add(new QPushButton(QString::fromUtf8(c.word)), { 10, 10 });
        QPixmap square(16, 16);
        square.fill(Qt::red);
        button->setIcon(QIcon(square));
        // The 40 beyond the hint are free space, about 20 a side when the content is centred, so
        // content pushed to one end shows up.
        button->resize(button->sizeHint().width() + 40, 48);
        const QImage image = styled.render(*button);
        const QColor background = paletteOf(styled.window.get()).background;
        const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto [iconFirst, iconLast] = columnsWhere(image, red);
        // Ink is whatever differs from the background by more than 120, summed over the three
        // channels. The red icon counts as well, so these columns span icon and word together.
        const auto [inkFirst, inkLast] = columnsWhere(image, [&](const QColor& c) {
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue())
                > 120;
        });
        // Without these checks, two empty results of -1 would compare equal below.
        ASSERT_GE(iconFirst, 0);
        ASSERT_GE(inkFirst, 0);
        if (c.direction == Qt::RightToLeft)
            EXPECT_EQ(iconLast, inkLast) << "the icon stands at the right, where the line starts";
        else
            EXPECT_EQ(iconFirst, inkFirst) << "the icon stands at the left, where the line starts";
        // Free columns at each side: in a width of 120 with ink from 30 to 89, left is 30 and
        // right is 119 - 89 = 30.
        const int left = inkFirst;
        const int right = image.width() - 1 - inkLast;
        EXPECT_LE(std::abs(left - right), 4) << left << " free on the left, " << right << " on the right";
    }
}

} // namespace

} // namespace tarlex_style_test
