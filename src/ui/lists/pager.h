#pragma once

// Moves between the pages of a paged list: the previous and next buttons around "Page n of
// m", the chevrons pointing the way the page turns in either direction; shows nothing, and
// takes no room, with a single page.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tarlex::ui {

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

} // namespace tarlex::ui
