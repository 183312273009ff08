/*
 * Drives the editor screen's controls in real windows, in a left-to-right and a right-to-left
 * locale. A test gets its root from editorWindow, which settles locale, theme, motion and
 * direction before a control exists. It then adds controls under the root, by layout or by hand,
 * shows the root and drains events, since positions are only settled after that. Controls report
 * presses through callbacks, which the tests record in locals and compare with the geometry and
 * state read back.
 */
#include "ui/controls/editor_controls.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/controls/app_button.h"
#include "ui/controls/catalog_icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace editor_controls_test {

using namespace tarlex;
using namespace tarlex::ui;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Strings, theme and direction are all derived from the one locale, so they can't disagree. The
// caller owns the root, and the widgets it makes with `new` are freed as the root's children. The
// window comes back hidden, so a test must call show() itself.
std::unique_ptr<QWidget> editorWindow(const char* tag, QSize size)
{
    const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
    auto root = std::make_unique<QWidget>();
    new LocalizationScope(lookupAppLocalizations(locale), root.get());
    applyTheme(*root, TarlexTheme::forLocale(TarlexSurface::light, locale));
    // Without motion, what a test reads or grabs doesn't depend on how far an animation has got.
    setReduceMotion(*root, true);
    // Children inherit this direction until they set their own, as the suffix test does with
    // `unit`.
    root->setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
    root->resize(size);
    return root;
}

// The fixed size keeps the expected positions free of font metrics, whatever the text would need.
QLabel* fixedBlock(QWidget* parent, QSize size)
{
    auto* label = new QLabel(s("Nothing here yet"), parent);
    label->setFixedSize(size);
    return label;
}

TEST(EditorControls, TheHeaderPointsBackToTheStartAndTheSaveBarHoldsItsContentAtTheEnd)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        const bool rtl = QLatin1String(tag) == QLatin1String("ar");
        auto root = editorWindow(tag, QSize(1200, 500));
        auto* column = new QVBoxLayout(root.get());
        int backs = 0;
        auto* header = new EditorHeader(
            s("Edit Apple tea"), [&backs] { ++backs; }, root.get());
        column->addWidget(header);
        // The stretch takes the spare height, which keeps the header at the top and the bar at its
        // own height at the bottom.
        column->addStretch(1);
        auto* save = new AppButton(
            { .label = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag))).commonSave(),
                .onPressed = [] {} },
            root.get());
        // A known size makes the bar's height and the content's edges computable below.
        save->setFixedSize(140, 44);
        auto* bar = new SaveBar(save, root.get());
        column->addWidget(bar);
        root->show();
        test::drainEvents();

        BackButton* back = header->backButton();
        EXPECT_EQ(back->objectName(), s("editor-back"));
        EXPECT_EQ(back->glyph(), rtl ? catalog_icons::backRtl.codePoint : catalog_icons::backLtr.codePoint);
        EXPECT_EQ(back->toolTip(), lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag))).commonBack());
        // Both sides of the comparison flip with the locale: in Arabic the back button is to the
        // right of the title, in English to the left.
        EXPECT_EQ(rtl, back->geometry().center().x() > header->title()->geometry().center().x())
            << "the back button stands at the start side";
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(backs, 1);

        // Expanded window: the column is 760 wide, centred; the content at its end side.
        EXPECT_EQ(bar->sideInset(), 32);
        // Taken from the bar's real width, as the root's layout margins may make it narrower than
        // the window: a bar of 1180 gives (1180 - 760) / 2 = 210.
        const int columnStart = (bar->width() - 760) / 2;
        const QRect content = save->geometry();
        EXPECT_EQ(content.top(), 13) << "12 below the top line";
        // The button's 44, 12 above and 12 below it, and 1 for the top line: 69.
        EXPECT_EQ(bar->height(), 44 + 24 + 1);
        // QRect::right() is left + width - 1, so the left-to-right case adds 1 to get the true
        // edge. With a column start of 210 the content ends at 970.
        if (rtl)
            EXPECT_EQ(content.left(), columnStart) << "on the left in right-to-left layouts";
        else
            EXPECT_EQ(content.right() + 1, columnStart + 760) << "on the right in left-to-right layouts";
        tarlex::testing::saveScreenGrab(*root, QStringLiteral("editor_header_save_bar_") + QString::fromLatin1(tag));
    }
    // The side space by the window's form factor.
    for (const auto& [width, inset] : { std::pair { 400, 16 }, std::pair { 800, 24 }, std::pair { 1100, 32 } }) {
        auto root = editorWindow("en", QSize(width, 300));
        auto* save = new QWidget(root.get());
        // Expanding content fills the width it is given, so its left edge shows where the column
        // begins.
        save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* bar = new SaveBar(save, root.get());
        bar->setGeometry(0, 200, width, 60);
        root->show();
        test::drainEvents();
        EXPECT_EQ(bar->sideInset(), inset) << width;
        // The inset wins until the centred column leaves more room: 400 gives max(16, -180) = 16,
        // 800 gives max(24, 20) = 24, and 1100 gives max(32, 170) = 170.
        EXPECT_EQ(save->geometry().left(), std::max(inset, (width - 760) / 2)) << width;
    }
}

TEST(EditorControls, ATitleLongerThanTwoLinesEndsInAnEllipsis)
{
    auto root = editorWindow("en", QSize(300, 200));
    auto* header = new EditorHeader(
        s("A very long product name that goes on and on well past the end of the second line of the header"), {},
        root.get());
    header->setGeometry(0, 0, 300, 120);
    root->show();
    test::drainEvents();
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(header->title());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading) << "announced as a header";
    // Compared with text() and not with the shown lines, which end in an ellipsis here.
    EXPECT_EQ(heading->text(QAccessible::Name), header->title()->text());
    const QStringList lines = header->title()->shownLines();
    // Stops the test on another count, because lines[1] is read next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // Added after the root was shown and not shown by the test, so shownLines() has to work from
    // the geometry alone.
    auto* shortTitle = new EditorHeader(s("Tea"), {}, root.get());
    shortTitle->setGeometry(0, 130, 300, 60);
    EXPECT_EQ(shortTitle->title()->shownLines(), QStringList { s("Tea") });
}

TEST(EditorControls, ASwitchRowAsksForTheOppositeAndWaitsForTheScreen)
{
    auto root = editorWindow("en", QSize(400, 200));
    auto* column = new QVBoxLayout(root.get());
    // Both rows append here, so the order of the entries is the order of the clicks.
    std::vector<bool> asked;
    auto* on = new SwitchRow(
        s("Show in till"), s("Cashiers can sell it"), true, [&asked](bool value) { asked.push_back(value); },
        root.get());
    auto* off = new SwitchRow(
        s("Discount allowed"), std::nullopt, false, [&asked](bool value) { asked.push_back(value); }, root.get());
    column->addWidget(on);
    column->addWidget(off);
    column->addStretch(1);
    root->show();
    test::drainEvents();
    EXPECT_GE(on->height(), 48);
    EXPECT_GE(off->height(), 48);
    EXPECT_NE(on->findChild<QLabel*>(s("switch-subtitle")), nullptr);
    EXPECT_EQ(off->findChild<QLabel*>(s("switch-subtitle")), nullptr);

    // The label, then the switch: both ask for off, and the row stays on.
    QTest::mouseClick(on, Qt::LeftButton, {}, on->titleLabel()->geometry().center());
    // The click goes to the row itself at the mark's position. The second request is false again,
    // not true, which shows that the first one changed nothing.
    QTest::mouseClick(on, Qt::LeftButton, {}, on->mark()->geometry().center());
    QTest::mouseClick(off, Qt::LeftButton, {}, off->titleLabel()->geometry().center());
    EXPECT_EQ(asked, (std::vector<bool> { false, false, true }));
    EXPECT_TRUE(on->value());
    EXPECT_TRUE(on->mark()->isOn());
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
    EXPECT_EQ(on->accessibleName(), s("Show in till"));
    tarlex::testing::saveScreenGrab(*root, QStringLiteral("switch_rows_en"));
}

TEST(EditorControls, TheSuffixTextAndTheScrollableEmptyArea)
{
    auto root = editorWindow("ar", QSize(400, 600));
    auto* currency = new FieldSuffixText(s("IQD"), true, root.get());
    auto* unit = new FieldSuffixText(s("\xD9\x83\xD8\xBA\xD9\x85"), false, root.get());
    EXPECT_EQ(currency->height(), 44);
    // U+2066 opens a left-to-right isolate, which keeps the code in order inside right-to-left
    // text. The unit, made with false, gets no such mark.
    EXPECT_TRUE(currency->text().startsWith(QChar(0x2066)));
    EXPECT_EQ(unit->text(), s("\xD9\x83\xD8\xBA\xD9\x85"));
    EXPECT_EQ(currency->textFormat(), Qt::PlainText);
    // 12 clear of the end side, which is the left in right-to-left layouts.
    EXPECT_EQ(unit->contentsMargins().left(), 12);
    EXPECT_EQ(unit->contentsMargins().right(), 0);
    // The margin must follow a direction change made after construction: the 12 moves from the
    // left to the right.
    unit->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(unit->contentsMargins().right(), 12);

    // Tall: the message stands in the middle. Short: it keeps its height and scrolls.
    auto* tall = new ScrollableEmpty(fixedBlock(root.get(), QSize(200, 120)), root.get());
    tall->setGeometry(0, 0, 400, 500);
    auto* tight = new ScrollableEmpty(fixedBlock(root.get(), QSize(200, 120)), root.get());
    tight->setGeometry(0, 520, 400, 60);
    root->show();
    test::drainEvents();
    const QRect middle = tall->content()->geometry();
    // A block of 120 in a height of 500 has 190 above it and its centre at 249; the tolerance
    // covers the rounding.
    EXPECT_NEAR(middle.center().y(), 250, 2);
    EXPECT_EQ(tall->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(tight->content()->height(), 120);
    EXPECT_GT(tight->verticalScrollBar()->maximum(), 0) << "a short area still scrolls";
    // Without a bound from its parent it asks for the content's own height.
    ScrollableEmpty unbounded(fixedBlock(root.get(), QSize(200, 120)), root.get());
    // `unbounded` is on the stack but has a parent. It was declared after the root, so it is
    // destroyed first and leaves the root's children, and isn't deleted twice.
    EXPECT_EQ(unbounded.sizeHint().height(), 120);
}

} // namespace

} // namespace editor_controls_test
