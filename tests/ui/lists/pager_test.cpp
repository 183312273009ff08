// The kit's pager: nothing with a single page, the buttons by the page, and the chevrons that
// point the way the page turns in either direction.

#include "l10n/app_locale.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/lists/pager.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace pager_test {

namespace {

using namespace tarlex::ui;

// The theme is applied to the root before any pager is made, so pagers created under it find their
// colours, texts and direction there.
std::unique_ptr<QWidget> themedRoot(const TarlexTheme& theme = TarlexTheme::light())
{
    auto root = std::make_unique<QWidget>();
    applyTheme(*root, theme);
    return root;
}

TEST(Pager, ButtonsByPageAndDirection)
{
    // Declared before the pagers, which are its children on the stack: they are destroyed first,
    // so the root never deletes them.
    auto root = themedRoot();
    Pager single(1, 1, {}, root.get());
    EXPECT_EQ(single.previousButton(), nullptr);
    EXPECT_EQ(single.height(), 0);

    int asked = 0;
    // The callback receives the page to go to, not the current one: next on page 1 asks for 2.
    Pager first(
        1, 3, [&](int page) { asked = page; }, root.get());
    EXPECT_FALSE(first.previousButton()->isEnabled());
    EXPECT_TRUE(first.nextButton()->isEnabled());
    EXPECT_EQ(first.positionLabel()->text(), QStringLiteral("Page 1 of 3"));
    first.nextButton()->click();
    EXPECT_EQ(asked, 2);
    Pager last(
        3, 3, [&](int page) { asked = page; }, root.get());
    EXPECT_FALSE(last.nextButton()->isEnabled());
    last.previousButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(last.nextButton()->text().startsWith(QStringLiteral("Next")));

    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        auto themed
            = themedRoot(TarlexTheme::forLocale(TarlexSurface::light, tarlex::AppLocale::fromTag(rtl ? u"ar" : u"en")));
        Pager pager(2, 3, {}, themed.get());
        // Previous carries its chevron at the start of its text and next at the end, in both
        // directions. Only the glyph swaps: in Arabic, previous points right.
        const QString start = iconText(rtl ? icons::chevronRight.codePoint : icons::chevronLeft.codePoint);
        const QString end = iconText(rtl ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint);
        EXPECT_TRUE(pager.previousButton()->text().startsWith(start));
        EXPECT_TRUE(pager.nextButton()->text().endsWith(end));
    }
}

} // namespace

} // namespace pager_test
