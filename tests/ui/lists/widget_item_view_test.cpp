// New rows are built a few milliseconds a turn, the rows in sight first: a list whose rows all
// change at once (a new search, a new width) never holds the window for all of them.
#include "ui/lists/widget_item_view.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QScrollBar>
#include <QStringListModel>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace widget_item_view_test {

namespace {

using namespace tarlex::ui;

constexpr int kRows = 100;
constexpr int kRowHeight = 30;

TEST(WidgetItemView, NewRowsComeAFewATurnTheRowsInSightFirst)
{
    QWidget root;
    applyTheme(root, TarlexTheme::light());
    root.resize(320, 10 * kRowHeight);
    QStringList names;
    for (int row = 0; row < kRows; ++row)
        names.append(QStringLiteral("row %1").arg(row));
    QStringListModel model(names);
    auto* list = new WidgetItemView(&root);
    list->setGeometry(root.rect());
    bool slow = false;
    std::vector<int> made;
    list->setMake([&](QWidget* parent, const QModelIndex& index) -> QWidget* {
        // A row of pictures and amounts takes about a millisecond to build; these take two.
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        made.push_back(index.row());
        auto* label = new QLabel(index.data().toString(), parent);
        label->setFixedHeight(kRowHeight);
        return label;
    });
    list->setModel(&model);
    root.show();
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return list->rowWidget(0) != nullptr; }));
    // Scrolled to the middle, every row there built.
    list->verticalScrollBar()->setValue(50 * kRowHeight);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return list->rowWidget(55) != nullptr; }));
    tarlex::test::drainEvents();
    const auto inSight
        = [&](int row) { return list->visualRect(model.index(row)).intersects(list->viewport()->rect()); };
    std::vector<int> sighted;
    for (int row = 0; row < kRows; ++row) {
        if (inSight(row))
            sighted.push_back(row);
    }
    ASSERT_GE(sighted.size(), 9u);
    const std::vector<int> built = list->builtRows();
    ASSERT_GT(built.size(), sighted.size() + 6) << "the rows of the margin around them too";

    // A new width builds every row again: the first turn builds a few, all of them in sight.
    slow = true;
    made.clear();
    list->resize(list->width() + 40, list->height());
    ASSERT_FALSE(made.empty());
    EXPECT_LE(made.size(), 4u) << "a turn builds rows for a few milliseconds";
    for (const int row : made)
        EXPECT_TRUE(inSight(row)) << "row " << row << " built before the rows in sight";

    // The next turns build the rest, the window painting in between.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        for (const int row : sighted) {
            if (list->rowWidget(row) == nullptr)
                return false;
        }
        return list->builtRows().size() >= built.size();
    }));
    EXPECT_EQ(list->builtRows(), built);
}

} // namespace

} // namespace widget_item_view_test
