#pragma once

#include "ui/controls/responsive_list.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

namespace tarlex::ui {

// The part of `widget` inside every one of its parents (in its own coordinates), so also the
// part under a page or sheet laid over it, which is seen again once that closes; empty while
// the widget is hidden. Lazily built lists build the rows that stand in it.
QRect viewedRect(const QWidget& widget);

// The rows of a long list, built only while they are in view (and a margin around it) of
// the page or scrolling area that holds the list: a table from 600 across and cards below.
// Rows that can be opened are keyboard list items with their index and identity.
class LazyResponsiveList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyResponsiveList)

public:
    explicit LazyResponsiveList(ErasedList list, QWidget* parent = nullptr);

    bool showsCards() const { return m_cards; }
    // The rows built now, by index.
    std::vector<int> builtRows() const;
    QWidget* builtRow(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Builds the rows now in view and lets go of the others.
    void refresh();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followScrolling();
    void reset(bool cards, int width);
    QWidget* build(int row);
    int measure(QWidget* row) const;
    int totalHeight() const;

    ErasedList m_list;
    bool m_cards = false;
    int m_width = -1;
    int m_spacing = 0;
    int m_estimate = 0;
    QWidget* m_header = nullptr;
    // Heights of rows once built at the present width; 0 until then.
    std::vector<int> m_heights;
    std::map<int, QWidget*> m_rows;
    std::vector<QPointer<QObject>> m_followed;
};

} // namespace tarlex::ui
