// German in a window of 1000 × 700: the shell's rail and the accounts' list show their long
// words whole. "Einstellungen" under its rail icon ran over the item's edges and was cut there,
// and a settled customer's "Ausgeglichen" stood cut in the list's narrow status column.

#include "journey.h"

#include "support/at_rest.h"
#include "support/drawn_texts.h"
#include "support/event_loop.h"
#include "ui/lists/adaptive_list_view.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>

namespace narrow_window_journey_test {

using namespace tarlex;

class NarrowWindow : public journey::Journey {
protected:
    // The texts `widget` paints, with their fonts.
    static std::vector<test::TextRecorder::Drawn> drawnBy(QWidget& widget)
    {
        test::TextRecorder recorder(widget.size(), widget.logicalDpiX());
        widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
        return recorder.drawn();
    }
};

TEST_F(NarrowWindow, TheRailAndTheAccountsShowTheirGermanWordsWhole)
{
    startTheDemoShop(QStringLiteral("SUPERMARKET"), QStringLiteral("de"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    window().resize(1000, 700);
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("shell-rail"), 0) != nullptr; }, 5000))
        << "a window of 1000 × 700 shows the rail";
    ASSERT_TRUE(test::sceneAtRest());
    grab(QStringLiteral("narrow_window_rail_de"));

    // Every word of each item's label within the item.
    QWidget* rail = find(QStringLiteral("shell-rail"));
    ASSERT_NE(rail, nullptr);
    int items = 0;
    for (QWidget* item : rail->findChildren<QWidget*>()) {
        if (!item->objectName().startsWith(QStringLiteral("rail-item-")) || !item->isVisible())
            continue;
        ++items;
        for (const test::TextRecorder::Drawn& drawn : drawnBy(*item)) {
            const double width = QFontMetricsF(drawn.font).horizontalAdvance(drawn.text.trimmed());
            EXPECT_LE(width, item->width() - 4 + 0.5)
                << "\"" << drawn.text.toStdString() << "\" is wider than its rail item (" << item->width() << ")";
        }
    }
    EXPECT_GE(items, 5) << "the rail shows its destinations";

    // The accounts: the settled customers' standing in the status column, uncut.
    go(QStringLiteral("/customers"));
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    ui::AdaptiveListView* list = nullptr;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            for (ui::AdaptiveListView* view : window().findChildren<ui::AdaptiveListView*>()) {
                if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
                    list = view;
            }
            return list != nullptr;
        },
        10000))
        << "the accounts list their customers";
    ASSERT_TRUE(test::sceneAtRest());
    grab(QStringLiteral("narrow_window_accounts_de"));
    QString shown;
    for (const test::TextRecorder::Drawn& drawn : drawnBy(*list->viewport()))
        shown += drawn.text + u'|';
    EXPECT_TRUE(shown.contains(QStringLiteral("Ausgeglichen"))) << "the list shows: " << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Ausgegli\u2026"))) << "the list shows: " << shown.toStdString();
}

} // namespace narrow_window_journey_test
