// The keys in a sheet just opened, as a user walks it with Tab: the first Tab goes into the
// sheet's own content, not to the close button in its header, where Tab and Return closed the
// sheet; the close button is still a Tab stop, the last one, and Escape closes the sheet. On the
// demo pharmacy in German and in Arabic (right to left).

#include "journey.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/controls/adaptive_sheet.h"

#include <QPointer>

namespace sheet_keys_journey_test {

using namespace tarlex;

struct SheetCase {
    const char* page;
    // The control on the page that opens the sheet.
    const char* opener;
    // A widget of the sheet's content, to know that it has opened.
    const char* content;
};

class SheetKeys : public journey::Journey, public ::testing::WithParamInterface<const char*> {
protected:
    // The sheet that shows now; none while none does.
    ui::AdaptiveSheet* shownSheet() const
    {
        for (ui::AdaptiveSheet* sheet : window().findChildren<ui::AdaptiveSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    bool inContent(const ui::AdaptiveSheet& sheet) const
    {
        const QWidget* now = focused();
        return now && sheet.content() && sheet.content()->isAncestorOf(now);
    }

    bool onClose() const { return focused() && focused()->objectName() == QStringLiteral("sheet-close"); }

    void walk(const SheetCase& sheetCase)
    {
        SCOPED_TRACE(sheetCase.opener);
        go(QString::fromLatin1(sheetCase.page));
        ASSERT_TRUE(reach(QString::fromLatin1(sheetCase.page))) << "at " << location().toStdString();
        click(QString::fromLatin1(sheetCase.opener));
        ASSERT_NE(find(QString::fromLatin1(sheetCase.content)), nullptr) << "the sheet opens";
        const QPointer<ui::AdaptiveSheet> sheet = shownSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
        const bool onTheSheet = focused() == sheet.data();
        ASSERT_TRUE(onTheSheet || inContent(*sheet)) << "the sheet opens with the keys on " << where();

        key(Qt::Key_Tab);
        ASSERT_TRUE(inContent(*sheet)) << "the first Tab went to " << where();
        const QWidget* first = onTheSheet ? focused() : nullptr;

        // A sheet that must be answered (the stock sheet asks before it drops what was typed)
        // has no close button; Escape reaches its content.
        if (!sheet->findChild<QWidget*>(QStringLiteral("sheet-close"))) {
            key(Qt::Key_Escape);
            EXPECT_TRUE(test::processEventsUntil([&] { return !sheet || !sheet->isVisible(); }, 3000))
                << "Escape closes the sheet";
            ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
            return;
        }
        // The close button is the last stop: Tab goes round from it to the content's first control,
        // and Shift+Tab from there back to it.
        for (int tab = 0; tab < 60 && !onClose(); ++tab)
            key(Qt::Key_Tab);
        ASSERT_TRUE(onClose()) << "Tab never reached the close button; at " << where();
        key(Qt::Key_Tab);
        EXPECT_TRUE(inContent(*sheet)) << "Tab from the close button went to " << where();
        if (first) {
            EXPECT_EQ(focused(), first) << "Tab from the close button went to " << where();
        }
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(onClose()) << "Shift+Tab from the first control went to " << where();

        key(Qt::Key_Escape);
        EXPECT_TRUE(test::processEventsUntil([&] { return !sheet || !sheet->isVisible(); }, 3000))
            << "Escape closes the sheet";
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    }
};

TEST_P(SheetKeys, TheFirstTabGoesIntoTheSheetAndItsCloseButtonComesLast)
{
    startTheDemoPharmacy(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    const QString product
        = scalar(QStringLiteral("SELECT id FROM products WHERE stock_tracked = 1 AND deleted_at IS NULL ORDER BY id"))
              .toString();
    ASSERT_FALSE(product.isEmpty());
    const QByteArray productPage = (QStringLiteral("/products/") + product).toLatin1();
    const SheetCase cases[] = {
        { "/customers", "kpage-primary", "customer-form" },
        { "/expenses", "kpage-primary", "expense-form" },
        { productPage.constData(), "overview-main", "stock-sheet" },
    };
    for (const SheetCase& sheetCase : cases) {
        walk(sheetCase);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetKeys, ::testing::Values("de", "ar"));

} // namespace sheet_keys_journey_test
