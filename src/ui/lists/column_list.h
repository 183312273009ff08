#pragma once

// A list read in columns, on a page that scrolls as a whole: from a width of 600 a table (the
// columns' heading over lines on one card surface), below it a stack of cards; as tall as its
// rows, the wheel left to the page. Rows are set whole and keep their place, the current row
// and the page's scroll over a change; a click, or Return, Enter or Space on the current row,
// opens the row. Without rows it shows the widget given for the empty list.

#include "ui/lists/column_rows.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarlex::ui {

class AdaptiveListView;
class ColumnHeading;

class ColumnList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnList)

public:
    ColumnList(std::vector<TableColumn> columns, QWidget* parent = nullptr);

    // The rows as the smallest change (see ListModel).
    void setRows(std::vector<ColumnRow> rows);
    // Whether rows open (by a click, Return, Enter or Space); a list whose rows do not takes no
    // focus and keeps the arrow pointer. They do by default.
    void setRowsOpen(bool open);
    // Shown in place of the list while it has no rows; the list takes it over.
    void setEmptyWidget(QWidget* empty);

    AdaptiveListView* view() const { return m_view; }
    const ColumnRowModel& model() const { return *m_model; }
    const std::vector<TableColumn>& columns() const { return m_columns; }
    bool showsCards() const;
    // The heading over the table; hidden while the list shows cards.
    ColumnHeading* heading() const { return m_heading; }
    // The key of the current row; empty without one.
    QString currentKey() const;

Q_SIGNALS:
    void opened(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followForm();
    void open(const QModelIndex& index);

    std::vector<TableColumn> m_columns;
    // A child made before the view that shows it.
    ColumnRowModel* m_model = nullptr;
    ColumnRowDelegate* m_delegate = nullptr;
    AdaptiveListView* m_view = nullptr;
    ColumnHeading* m_heading = nullptr;
    QPointer<QWidget> m_empty;
    bool m_rowsOpen = true;
};

} // namespace tarlex::ui
