#pragma once

#include "ui/responsive.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QLabel;

namespace tarlex::ui {

// 1 below 1, the page count above it, else the page.
int clampPage(int page, int pageCount);
// 1 when there is nothing, else the total divided by the page size, rounded up.
int pageCountOf(int total, int pageSize);

// Moves between the pages of a paged query; shows nothing with a single page.
class Pager final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Pager)

public:
    Pager(int page, int pageCount, std::function<void(int)> onPage, QWidget* parent = nullptr);
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QLabel* positionLabel() const { return m_position; }

private:
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_position = nullptr;
};

// A column of a list: its heading (the label in front of the value on a card), its share of
// the row's width, and whether it holds a number (end-aligned in the table; the first such
// column after the first is the value at the end of a card's headline).
struct ListColumnInfo {
    QString label {};
    int flex = 1;
    bool numeric = false;
};

// The list without its item type: the cell builder gets the row and the column.
struct ErasedList {
    std::vector<ListColumnInfo> columns;
    int rowCount = 0;
    std::function<QWidget*(QWidget& parent, int row, int column)> cell;
    std::function<void(int row)> onTap;
    // What a row shows (such as its record's id), for the keyboard highlight of a lazily
    // built list; none gives every row the same identity.
    std::function<QVariant(int row)> identity;
};

// A table on medium and wider areas, a stack of cards on compact ones, by the width it is
// given; it takes the height of its rows and lives inside its caller's scrolling area.
class ResponsiveListView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveListView)

public:
    ResponsiveListView(ErasedList list, QWidget* empty, QWidget* parent = nullptr);
    bool showsCards() const { return m_cards; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(bool cards);
    QWidget* makeTable();
    QWidget* makeCards();

    ErasedList m_list;
    QWidget* m_empty;
    QWidget* m_content = nullptr;
    bool m_cards = false;
    bool m_built = false;
};

// Which columns a card shows where: the headline value, and the label/value rows.
struct CardPlan {
    int headlineValue = -1;
    std::vector<int> detailRows;
};
CardPlan cardPlan(const std::vector<ListColumnInfo>& columns);

// The typed front of the list: columns know how to show an item.
template <class T> struct ListColumn {
    QString label;
    std::function<QWidget*(QWidget& parent, const T& item)> cell;
    int flex = 1;
    bool numeric = false;
};

template <class T>
ErasedList eraseList(std::shared_ptr<const std::vector<T>> items, const std::vector<ListColumn<T>>& columns,
    std::function<void(const T&)> onTap, std::function<QVariant(const T&)> identity = {})
{
    ErasedList list;
    for (const ListColumn<T>& column : columns) {
        list.columns.push_back({ column.label, column.flex, column.numeric });
    }
    list.rowCount = static_cast<int>(items->size());
    list.cell = [items, columns](QWidget& parent, int row, int column) {
        return columns[static_cast<size_t>(column)].cell(parent, (*items)[static_cast<size_t>(row)]);
    };
    if (onTap) {
        list.onTap = [items, onTap](int row) { onTap((*items)[static_cast<size_t>(row)]); };
    }
    if (identity) {
        list.identity = [items, identity](int row) { return identity((*items)[static_cast<size_t>(row)]); };
    }
    return list;
}

template <class T>
ResponsiveListView* makeResponsiveList(std::vector<T> items, const std::vector<ListColumn<T>>& columns, QWidget* empty,
    std::function<void(const T&)> onTap = {}, QWidget* parent = nullptr)
{
    auto shared = std::make_shared<const std::vector<T>>(std::move(items));
    return new ResponsiveListView(eraseList(shared, columns, std::move(onTap)), empty, parent);
}

// The page-scaffold form: the empty state as a fill segment when there is nothing, else
// the list followed by a gap of 16 and the pager. From `lazyFrom` items on, the rows are
// built only while they are in view, and rows that can be opened are keyboard list items.
// Returns the segments for the page.
struct ResponsiveSliverListOptions {
    QWidget* empty = nullptr;
    int page = 1;
    int pageCount = 1;
    std::function<void(int)> onPage {};
    int lazyFrom = 80;
};
std::vector<QWidget*> responsiveSliverList(QWidget& parent, ErasedList list, ResponsiveSliverListOptions options);

} // namespace tarlex::ui
