/*
 * Checks that a keyed list of widgets keeps, builds and drops its row widgets as its keys change
 * and as it scrolls. RowsWindow shows such a list with line edits for rows and records each key it
 * builds a widget for. The tests set keys, let pending events run, and only then look at widgets,
 * since rows are built and signals sent by way of the event loop. One test types into the rows and
 * follows them through changes of the list; the other scrolls a long list to see which rows have
 * widgets and when the next page is asked for.
 */
#include "ui/lists/widget_row_list.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace widget_rows_test {

namespace {

using namespace tarlex::ui;

constexpr int kRowHeight = 30;

// A list of rows that are line edits holding their key, in a themed window.
struct RowsWindow {
    QWidget root;
    // Owned by root, which deletes it as its child.
    WidgetRowList* list;
    // Keys in the order their widgets were built, repeats included, so a row built twice can be
    // noticed.
    QList<QString> made;

    // The make function keeps a pointer to this object, so a window must stay where it was
    // constructed and not be copied.
    RowsWindow()
    {
        applyTheme(root, TarlexTheme::light());
        root.resize(300, 10 * kRowHeight);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        list = new WidgetRowList(&root);
        // Building and updating are separate: make creates a widget for a key, while update only
        // sets a property and leaves the typed text alone. Sizes come from the key, without a
        // widget. The empty key stands for the next page's item, 40 pixels high against 30 for a
        // row.
        list->setRowWidgets({
            .make =
                [this](QWidget* parent, const QString& key) {
                    made.append(key);
                    auto* edit = new QLineEdit(key, parent);
                    edit->setObjectName(key);
                    return edit;
                },
            .update = [](QWidget* widget, const QString& key) { widget->setProperty("shown", key); },
            .size = [](const QString& key) { return QSize(280, key.isEmpty() ? 40 : kRowHeight); },
        });
        column->addWidget(list);
        root.show();
    }

    // Null when the row has no widget at the moment, which the tests use to tell built rows from
    // unbuilt ones.
    QLineEdit* edit(const QString& key) const { return qobject_cast<QLineEdit*>(list->rowWidget(key)); }
    QList<QString> modelKeys() const
    {
        QList<QString> keys;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            keys.append(list->model()->index(row, 0).data(WidgetRowList::KeyRole).toString());
        return keys;
    }
};

QList<QString> keysOf(const QString& letters)
{
    QList<QString> keys;
    for (const QChar letter : letters)
        keys.append(QString(letter));
    return keys;
}

struct ChangeCase {
    const char* name;
    QString before;
    // Whether the item of the next page follows the keys.
    bool moreBefore;
    QString after;
    bool moreAfter;
};

// In the last case b, d and f stay in a new order, x and y are new, and a, c and e go, with the
// next page's item last throughout.
const ChangeCase kChangeCases[] = {
    { "rows above", "cde", false, "abcde", false },
    { "rows moved", "abcde", false, "edcba", false },
    { "rows gone", "abcde", false, "ace", false },
    { "the next page comes", "abc", true, "abcdef", false },
    { "the next page is on its way", "abc", false, "abc", true },
    { "moved, new and gone at once", "abcdef", true, "xfbyd", true },
};

// The widgets of the rows that stay are the same widgets, with what was typed into them; new
// rows get widgets; the item of the next page gets none and stands last.
TEST(WidgetRowList, RowsThatStayKeepTheirWidgetsOverAnyChange)
{
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so the record of built keys starts empty.
        RowsWindow w;
        QAbstractItemModelTester tester(w.list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        w.list->setKeys(keysOf(c.before), c.moreBefore);
        tarlex::test::drainEvents();
        QHash<QString, QLineEdit*> before;
        for (const QString& key : keysOf(c.before)) {
            ASSERT_NE(w.edit(key), nullptr) << key.toStdString();
            // A widget built anew would show the bare key, so this text proves that the old one
            // was kept.
            w.edit(key)->setText(key + QStringLiteral(" typed"));
            before.insert(key, w.edit(key));
        }

        w.list->setKeys(keysOf(c.after), c.moreAfter);
        w.list->refreshRows();
        tarlex::test::drainEvents();

        QList<QString> expected = keysOf(c.after);
        if (c.moreAfter)
            expected.append(QString());
        EXPECT_EQ(w.modelKeys(), expected);
        for (const QString& key : keysOf(c.after)) {
            QLineEdit* edit = w.edit(key);
            ASSERT_NE(edit, nullptr) << key.toStdString();
            // Only update sets this property, so it must have run for kept and new rows alike.
            EXPECT_EQ(edit->property("shown").toString(), key);
            if (before.contains(key)) {
                EXPECT_EQ(edit, before.value(key)) << key.toStdString();
                EXPECT_EQ(edit->text(), key + QStringLiteral(" typed"));
            }
        }
        EXPECT_FALSE(w.made.contains(QString())) << "the item of the next page has no widget";
        EXPECT_EQ(w.made.size(), QSet<QString>(w.made.begin(), w.made.end()).size()) << "no row was built twice";
    }
}

// A hundred rows of 30 pixels make 3000, seen through a window 300 high. Row r60 begins at 1800,
// far outside it.
TEST(WidgetRowList, OnlyRowsNearTheViewAreBuiltAndTheEndAsksForTheNextPage)
{
    RowsWindow w;
    QSignalSpy nearEnd(w.list, &WidgetRowList::nearEnd);
    QList<QString> keys;
    for (int i = 0; i < 100; ++i)
        keys.append(QStringLiteral("r%1").arg(i));
    w.list->setKeys(keys, true);
    tarlex::test::drainEvents();
    EXPECT_NE(w.edit(QStringLiteral("r0")), nullptr);
    EXPECT_EQ(w.edit(QStringLiteral("r60")), nullptr) << "a row far below is not built";
    EXPECT_TRUE(nearEnd.isEmpty());

    QScrollBar* bar = w.list->verticalScrollBar();
    bar->setValue(bar->maximum());
    tarlex::test::drainEvents();
    EXPECT_NE(w.edit(QStringLiteral("r99")), nullptr);
    EXPECT_EQ(w.edit(QStringLiteral("r0")), nullptr) << "a row scrolled far away gives its widget up";
    EXPECT_FALSE(nearEnd.isEmpty());

    // At the end without a next page nothing more is asked for.
    w.list->setKeys(keys, false);
    tarlex::test::drainEvents();
    // Forgets requests made while a next page was still expected, so only the scroll below counts.
    nearEnd.clear();
    // One short of the end, so the bar really moves and the list has a scroll to react to.
    bar->setValue(bar->maximum() - 1);
    tarlex::test::drainEvents();
    EXPECT_TRUE(nearEnd.isEmpty());

    // Revealing a row far away scrolls it into view with the room asked under it.
    w.list->reveal(QStringLiteral("r10"), 2 * kRowHeight);
    tarlex::test::drainEvents();
    const QRect row = w.list->visualRect(w.list->model()->index(10, 0));
    EXPECT_GE(row.top(), 0);
    // The row's lower edge plus the 60 pixels asked for must still fit in the viewport.
    EXPECT_LE(row.bottom() + 2 * kRowHeight, w.list->viewport()->height());
    ASSERT_NE(w.edit(QStringLiteral("r10")), nullptr);
}

} // namespace

} // namespace widget_rows_test
