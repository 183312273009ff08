#pragma once

// A column of rows as tall as its rows, for a page that scrolls as a whole, whose rows are
// drawn by widgets of their own (rows holding pictures, badges and amounts made of widgets):
// only the rows standing in sight of the page, and a margin around them, have their widget
// built, placed over their item; rows scrolled far away give theirs up and build it again
// when they come back. A row is as tall as its widget, measured as it is built; a row not yet
// built counts as tall as the first one. New rows are built a few milliseconds a turn, the
// rows in sight first, so that a list of new rows never holds the window long. Keys, the current row and the screen
// reader's list of items are the item view's own: the widgets take no focus, Space and Enter on the current row report
// it, and a ring shows the current row while the list has the keys. A row whose value changes builds its widget again;
// rows that come, go or move keep the others'.

#include "ui/lists/adaptive_list_view.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace tarlex::ui {

class WidgetItemView final : public AdaptiveListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidgetItemView)

public:
    // Builds the widget of the item at `index`, a child of `parent`.
    using Make = std::function<QWidget*(QWidget* parent, const QModelIndex& index)>;

    // `gap`: the room between two rows.
    explicit WidgetItemView(QWidget* parent, int gap = 0);

    void setModel(QAbstractItemModel* model) override;
    void setMake(Make make);
    // The widget of `row` when it is built.
    QWidget* rowWidget(int row) const;
    // The rows whose widget is built, in order.
    std::vector<int> builtRows() const;
    // The height `row` is laid out with: measured once built at the present width.
    double rowHeight(int row) const;
    // Builds the widgets of the rows in sight and lets go of those far away.
    void syncWidgets();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void followScrolling();
    void scheduleSync();
    void buildRestLater();
    void forget();
    void close(int row);
    void placeRing();
    void remeasureBuilt();

    Make m_make {};
    // Heights measured at m_width, by row; 0 until built.
    std::vector<double> m_heights {};
    int m_width = -1;
    bool m_placing = false;
    bool m_syncQueued = false;
    bool m_restQueued = false;
    QWidget* m_ring = nullptr;
    std::vector<QPointer<QObject>> m_followed {};
    QMetaObject::Connection m_moved {};
};

} // namespace tarlex::ui
