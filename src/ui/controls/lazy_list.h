#pragma once

#include "ui/controls/responsive_list.h"
#include "ui/row_highlight.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace tarlex::ui {

// A column of rows built only while they are in view (and a margin around it) of the page or
// scrolling area that holds it; rows scrolled far away are let go of and built again when
// they come back. Rows that can be activated are keyboard list items with their index and
// identity.
class LazyColumn : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyColumn)

public:
    struct Rows {
        int count = 0;
        std::function<QWidget*(QWidget& parent, int row)> build;
        std::function<QVariant(int row)> identity;
        std::function<void(int row)> activate;
        int spacing = 2;
        // How high a row not yet built counts.
        int estimate = 64;
    };
    explicit LazyColumn(Rows rows, QWidget* parent = nullptr);

    // The rows built now, by index.
    std::vector<int> builtRows() const;
    QWidget* builtRow(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Builds the rows now in view and lets go of the others.
    void refresh();

protected:
    // At a new width, once the rows built at the old one are gone: what stands above the
    // first row is laid out again and its height returned.
    virtual int relayout(int width);
    Rows& rows() { return m_rows; }
    // Builds and measures `row` at the present width.
    QWidget* build(int row);
    // The row's measured height once built at the present width, the estimate until then.
    int rowHeight(int row) const;
    int measure(QWidget* widget) const;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followScrolling();
    int totalHeight() const;

    Rows m_rows;
    int m_width = -1;
    int m_top = 0;
    // Heights of rows once built at the present width; 0 until then.
    std::vector<int> m_heights;
    std::map<int, QWidget*> m_built;
    std::vector<QPointer<QObject>> m_followed;
};

// The rows of a long list, built lazily: a table from 600 across (its header above the rows)
// and cards below.
class LazyResponsiveList final : public LazyColumn {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyResponsiveList)

public:
    explicit LazyResponsiveList(ErasedList list, QWidget* parent = nullptr);

    bool showsCards() const { return m_cards; }

protected:
    int relayout(int width) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ErasedList m_list;
    bool m_cards = false;
    QWidget* m_header = nullptr;
};

} // namespace tarlex::ui
