#pragma once

// The stock sheet's choice of what happened: a tile per operation, two to a line, the link
// to a correction, and, in a correction, whether the stock goes up or down.

#include "core/stock/stock_op.h"

#include <QWidget>

#include <map>

namespace tarlex::ui {
class KChoicePill;
class SegmentedChoice;
}

namespace tarlex::stock {

class StockOpChoice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockOpChoice)

public:
    explicit StockOpChoice(QWidget* parent);

    // Marks the operation's tile; the direction shows in a correction only.
    void showOp(StockOp op);

Q_SIGNALS:
    void tileChosen(StockOp op);
    void fixPressed();
    void directionChosen(bool minus);

private:
    std::map<StockOp, ui::KChoicePill*> m_tiles;
    ui::SegmentedChoice* m_direction = nullptr;
};

} // namespace tarlex::stock
