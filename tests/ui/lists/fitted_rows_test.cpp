// The kit's list view as a column of rows on a page that scrolls as a whole, and as a list
// of choices that Space and Enter toggle.

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace fitted_rows_test {

namespace {

using namespace tarlex::ui;

struct Choice {
    QString id;
    friend bool operator==(const Choice&, const Choice&) = default;
};

std::vector<Choice> choices(int count)
{
    std::vector<Choice> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({ QString::number(i) });
    return rows;
}

struct Page {
    Page()
    {
        applyTheme(root, TarlexTheme::light());
        root.resize(360, 400);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        list = fittedRowList(&root, 2);
        list->setItemDelegate(new ListItemDelegate(list));
        list->setModel(&model);
        column->addWidget(list);
        column->addStretch(1);
        root.show();
        tarlex::test::drainEvents();
    }
    ListModel<Choice> model { [](const Choice& c, int role) { return role == Qt::DisplayRole ? c.id : QVariant(); },
        [](const Choice& c) { return c.id; } };
    QWidget root;
    AdaptiveListView* list = nullptr;
};

TEST(FittedRows, TheViewIsAsTallAsItsRowsAndFollowsThem)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    const int row = ListItemDelegate::kMinRowHeight;
    EXPECT_EQ(page.list->heightForWidth(page.list->width()), 3 * row + 2);
    EXPECT_EQ(page.list->height(), 3 * row + 2);
    // At another width the rows are measured there.
    EXPECT_EQ(page.list->heightForWidth(200), 3 * row + 2);

    page.model.setRows(choices(5));
    tarlex::test::drainEvents();
    EXPECT_EQ(page.list->height(), 5 * row + 2);
    const QRect last = page.list->visualRect(page.model.index(4));
    EXPECT_EQ(last.bottom() + 1, 5 * row);
    EXPECT_TRUE(page.list->viewport()->rect().contains(last));

    page.model.setRows({});
    tarlex::test::drainEvents();
    EXPECT_EQ(page.list->height(), 2);
}

TEST(FittedRows, TheWheelScrollsThePageAroundIt)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    const QPointF at(20, 20);
    QWheelEvent wheel(at, page.list->viewport()->mapToGlobal(at), {}, { 0, -120 }, Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    wheel.accept();
    QCoreApplication::sendEvent(page.list->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST(FittedRows, SpaceAndEnterReportTheCurrentChoiceOnlyWhenKeysActivate)
{
    Page page;
    page.model.setRows(choices(3));
    tarlex::test::drainEvents();
    QSignalSpy keyed(page.list, &AdaptiveListView::keyActivated);
    page.list->setFocus();
    page.list->setCurrentIndex(page.model.index(1));
    QTest::keyClick(page.list, Qt::Key_Space);
    EXPECT_EQ(keyed.size(), 0);

    page.list->setKeysActivate(true);
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(page.list, key);
    ASSERT_EQ(keyed.size(), 3);
    for (const QList<QVariant>& args : keyed)
        EXPECT_EQ(args.at(0).toModelIndex().row(), 1);
    // The arrows still move the current item.
    QTest::keyClick(page.list, Qt::Key_Down);
    EXPECT_EQ(page.list->currentIndex().row(), 2);
}

} // namespace

} // namespace fitted_rows_test
