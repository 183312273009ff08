/*
 * Checks the collapsible "More details" panel of the product editor in a real, shown window. The
 * panel does not open itself: a click or key on its header emits toggleRequested, and the owner
 * answers with setOpen. PanelWindow plays that owner once followTaps has been called. After a
 * change the tests drain the event loop, or wait for the animation to end, before they look at
 * sizes and visibility. Some tests also save a screen grab.
 */
#include "features/products/editor/view/more_details_panel.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace tarlex::product_editor {
namespace more_details_panel_test {
namespace {

// The expected summaries contain "·", which is more than one byte in UTF-8, so Latin-1 decoding
// would garble them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The window with everything the panel needs around it. Localization scope, theme, motion setting
// and direction are put on root before the panel is built, so the panel finds them from its first
// layout on.
struct PanelWindow {
    // Motion is reduced by default, so opening and closing settle within one drain of the event
    // loop; just the animation test asks for real motion.
    explicit PanelWindow(const char* tag, int width = 420, bool reduced = true)
        : locale(AppLocale::fromTag(QString::fromLatin1(tag)))
        , texts(lookupAppLocalizations(locale))
    {
        new LocalizationScope(texts, &root);
        ui::applyTheme(root, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(root, reduced);
        root.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        auto* column = new QVBoxLayout(&root);
        auto* content = new QWidget();
        auto* fields = new QVBoxLayout(content);
        // Reads the theme back from root, so applyTheme has to come first.
        const ui::TarlexTextStyle style = ui::themeOf(&root).text().bodyLarge;
        for (const QString& line : { texts.catalogFormMinStock(), texts.catalogFormSku(), texts.catalogFormBrand() })
            fields->addWidget(ui::plainTextLabel(line, style, content));
        panel = new MoreDetailsPanel(texts.catalogFormMoreSection(), content, &root);
        column->addWidget(panel);
        // The stretch takes the spare height. Without it the layout could stretch the panel over
        // the window and hide what the header's own height is.
        column->addStretch(1);
        root.resize(width, 420);
        root.show();
        test::drainEvents();
    }

    // What the form does with a tap.
    void followTaps()
    {
        // The panel is also the context object, so the connection ends with it. The lambda keeps a
        // pointer to this PanelWindow, which must stay where it is.
        QObject::connect(
            panel, &MoreDetailsPanel::toggleRequested, panel, [this] { panel->setOpen(!panel->isOpen()); });
    }

    // The order of these members matters. texts is built from locale, and root comes after both,
    // so it is destroyed first, while the texts its children may use still exist.
    AppLocale locale;
    AppLocalizations texts;
    QWidget root;
    // Owned by root through Qt's parent relation; it must not be deleted here.
    MoreDetailsPanel* panel = nullptr;
};

// Hidden, no discount, tax-free, two more barcodes.
std::vector<MoreSummaryItem> warnedSummary(const AppLocalizations& texts)
{
    // Of these values four show up in the summary: hidden, no discount, tax-free and the barcodes.
    // The minimum stock of 0 and the unit "piece" add nothing. Tax-free comes from a tax rate of
    // its own that is zero.
    MoreSummaryInput input;
    input.minStockText = s("0");
    input.active = false;
    input.discountAllowed = false;
    input.taxFollowsStore = false;
    input.ownTaxRateZero = true;
    input.extraBarcodeRows = 2;
    input.unitKey = s("piece");
    return moreSummaryItems(texts, moreSummary(input));
}

// Returns the expanded state as assistive technology sees it and writes the collapsed state
// through the pointer. Without an accessible interface it returns false and leaves collapsed
// alone; the first caller starts with collapsed false and expects true, so that case still fails
// there.
bool expandedState(QWidget* header, bool* collapsed)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(header);
    if (!accessible)
        return false;
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_TRUE(accessible->state().expandable);
    *collapsed = accessible->state().collapsed;
    return accessible->state().expanded;
}

TEST(MoreDetailsPanel, TheOwnerOpensItWhenTheHeaderAsks)
{
    PanelWindow w("en");
    MoreDetailsHeader* header = w.panel->header();
    EXPECT_EQ(header->objectName(), s("more-toggle"));
    EXPECT_EQ(w.panel->contentArea()->objectName(), s("more-content"));
    EXPECT_EQ(header->text(), s("More details"));
    EXPECT_GE(header->height(), 56);
    EXPECT_FALSE(w.panel->isOpen());
    EXPECT_TRUE(w.panel->contentArea()->isHidden());
    bool collapsed = false;
    EXPECT_FALSE(expandedState(header, &collapsed));
    EXPECT_TRUE(collapsed);

    // The tap only asks.
    QSignalSpy asks(w.panel, &MoreDetailsPanel::toggleRequested);
    QTest::mouseClick(header, Qt::LeftButton);
    // The request went out once, yet the panel is still closed: nobody is connected to answer it.
    EXPECT_EQ(asks.size(), 1);
    EXPECT_FALSE(w.panel->isOpen());

    w.followTaps();
    QTest::mouseClick(header, Qt::LeftButton);
    test::drainEvents();
    EXPECT_TRUE(w.panel->isOpen());
    EXPECT_TRUE(header->isOpen());
    EXPECT_TRUE(w.panel->contentArea()->isVisible());
    EXPECT_TRUE(expandedState(header, &collapsed));
    EXPECT_FALSE(collapsed);
    // The keyboard opens and closes it too.
    header->setFocus();
    // followTaps is still connected, so Space takes the same route as the click and closes the
    // panel.
    QTest::keyClick(header, Qt::Key_Space);
    test::drainEvents();
    EXPECT_FALSE(w.panel->isOpen());
    EXPECT_TRUE(w.panel->contentArea()->isHidden());
}

TEST(MoreDetailsPanel, TheSummaryLineJoinsThePartsAndStopsAtTwoLines)
{
    // Wide enough for the four-part summary to fit on one line.
    PanelWindow w("en", 560);
    MoreDetailsHeader* header = w.panel->header();
    EXPECT_TRUE(header->shownSummaryLines().isEmpty());
    // The height without a summary is kept as the base: adding the line must make the header
    // taller.
    const int bare = header->height();
    EXPECT_EQ(bare, 56);

    w.panel->setSummary(warnedSummary(w.texts));
    test::drainEvents();
    EXPECT_EQ(header->summaryText(), s("hidden · no discount · Tax-free · 2 more barcodes"));
    EXPECT_EQ(header->shownSummaryLines(), QStringList { header->summaryText() });
    EXPECT_GT(header->height(), bare);
    EXPECT_EQ(header->accessibleDescription(), header->summaryText());
    testing::saveScreenGrab(w.root, s("more_details_closed_en"));

    // A long line in a narrow window: two lines, the second cut with an ellipsis.
    std::vector<MoreSummaryItem> many = warnedSummary(w.texts);
    for (int i = 0; i < 6; ++i)
        many.push_back({ s("prints in Kitchen station %1").arg(i), i % 2 == 0 });
    w.panel->setSummary(many);
    // The narrower window makes the text wrap; the same header must now recompute its lines and
    // its height.
    w.root.resize(300, 420);
    test::drainEvents();
    const QStringList lines = header->shownSummaryLines();
    ASSERT_EQ(lines.size(), 2);
    // The first line is an uncut start of the full text, and the ellipsis U+2026 ends the second.
    // summaryText itself keeps the whole text.
    EXPECT_TRUE(header->summaryText().startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(header->height(), header->heightForWidth(header->width()));
    testing::saveScreenGrab(w.root, s("more_details_long_en"));
}

TEST(MoreDetailsPanel, OpeningAndClosingEaseOverTheirTime)
{
    // The one window with motion switched on, since with reduced motion there would be no
    // animation to examine.
    PanelWindow w("en", 420, false);
    w.panel->setOpen(true);
    QVariantAnimation* animation = w.panel->animation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 200);
    // The content is already visible at the start, while its height still grows from 0; otherwise
    // nothing would be seen to slide.
    EXPECT_TRUE(w.panel->contentArea()->isVisible());
    EXPECT_EQ(animation->startValue().toInt(), 0);
    EXPECT_GT(animation->endValue().toInt(), 0);
    // animation() turns null once the run is over. The 5000 ms are just an upper limit for slow
    // machines; the run itself takes 200.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.panel->animation() == nullptr; }, 5000));
    // The height limit used for the animation has to be lifted at the end, or content that grows
    // later would be cut off.
    EXPECT_EQ(w.panel->contentArea()->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_TRUE(w.panel->contentArea()->isVisible());

    // Closing half way through an opening starts from where it is.
    w.panel->setOpen(false);
    ASSERT_NE(w.panel->animation(), nullptr);
    // Turned round twice with no event processed in between. The last call decides: the animation
    // heads for 0 and the panel ends up closed and hidden.
    w.panel->setOpen(true);
    w.panel->setOpen(false);
    ASSERT_NE(w.panel->animation(), nullptr);
    EXPECT_EQ(w.panel->animation()->endValue().toInt(), 0);
    ASSERT_TRUE(test::processEventsUntil([&] { return w.panel->animation() == nullptr; }, 5000));
    EXPECT_TRUE(w.panel->contentArea()->isHidden());
    EXPECT_FALSE(w.panel->isOpen());
}

TEST(MoreDetailsPanel, ArabicReadsFromTheRight)
{
    PanelWindow w("ar");
    w.panel->setSummary(warnedSummary(w.texts));
    test::drainEvents();
    EXPECT_EQ(w.panel->header()->layoutDirection(), Qt::RightToLeft);
    // The title is compared with the window's own Arabic texts, so no Arabic literal is needed
    // here.
    EXPECT_EQ(w.panel->header()->text(), w.texts.catalogFormMoreSection());
    EXPECT_TRUE(w.panel->header()->summaryText().contains(w.texts.catalogFormSumHidden()));
    testing::saveScreenGrab(w.root, s("more_details_closed_ar"));
    w.panel->setOpen(true);
    test::drainEvents();
    testing::saveScreenGrab(w.root, s("more_details_open_ar"));
}

TEST(MoreDetailsPanel, OpenInEnglish)
{
    PanelWindow w("en");
    w.panel->setSummary(warnedSummary(w.texts));
    // Motion is reduced in this window, so a single drain is enough before the content is checked
    // and grabbed.
    w.panel->setOpen(true);
    test::drainEvents();
    EXPECT_TRUE(w.panel->content()->isVisible());
    testing::saveScreenGrab(w.root, s("more_details_open_en"));
}

} // namespace
} // namespace more_details_panel_test
} // namespace tarlex::product_editor
