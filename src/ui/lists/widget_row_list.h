#pragma once

// A column of rows each drawn by a widget of its own (rows of editable cells, cards with
// buttons): the list builds the widgets of the rows in view and a few around them, keeps a
// row's widget, and the focus and text of its cells, while rows come in above it, move or
// the list is drawn again, and gives the widget of a row scrolled far away up. An item after
// the last row can stand for the next page on its way; the list asks for it when the end
// comes near. Rows are told apart by a key; the list's owner says how a row's widget is
// built, brought up to date and how big it is.

#include "ui/lists/list_model.h"

#include <QListView>

#include <functional>

class QStyledItemDelegate;

namespace tarlex::ui {

class WidgetRowList : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetRowList)

public:
    // The row's key; none for the item of the next page.
    static constexpr int KeyRole = Qt::UserRole + 1;
    // The keys of the rows, then an empty one for the item of the next page.
    using Rows = ListModel<QString>;

    struct RowWidgets {
        std::function<QWidget*(QWidget* parent, const QString& key)> make;
        std::function<void(QWidget* widget, const QString& key)> update;
        // The size of the row of `key`; an empty key for the item of the next page.
        std::function<QSize(const QString& key)> size;
    };

    explicit WidgetRowList(QWidget* parent);

    void setRowWidgets(RowWidgets widgets) { m_widgets = std::move(widgets); }
    const RowWidgets& rowWidgets() const { return m_widgets; }
    // The rows in order as the smallest change (see ListModel), and whether the next page is
    // on its way; the widgets of the rows that stay are kept.
    void setKeys(const QList<QString>& keys, bool more);
    // Every built widget is brought up to date.
    void refreshRows();
    // The row of `key` changed its size.
    void rowResized(const QString& key);

    const Rows* rows() const { return m_model; }
    int rowCount() const { return int(m_keys.size()); }
    const QList<QString>& keys() const { return m_keys; }
    bool hasMore() const { return m_more; }
    int rowOf(const QString& key) const { return int(m_keys.indexOf(key)); }
    // The widget of the row, when it is built.
    QWidget* rowWidget(const QString& key) const;
    // Scrolls so the row stands in view with `roomBelow` under it.
    void reveal(const QString& key, int roomBelow);
    void scrollToStart();

Q_SIGNALS:
    // The next page is on its way and the end of the rows is near.
    void nearEnd();
    void horizontalOffset(int offset);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scheduleSync();
    void syncWidgets();

    Rows* m_model;
    QStyledItemDelegate* m_delegate;
    RowWidgets m_widgets;
    QList<QString> m_keys;
    bool m_more = false;
    bool m_syncQueued = false;
};

} // namespace tarlex::ui
