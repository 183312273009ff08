#pragma once

// The stock sheet's note: a field once it is asked for, in a correction, or while it holds
// text (its hint following the operation), else a button that asks for it.

#include "core/stock/stock_op.h"

#include <QWidget>

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::stock {

class StockNoteSlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockNoteSlot)

public:
    explicit StockNoteSlot(QWidget* parent);

    const QString& text() const { return m_text; }
    // The field or the button, as the operation and the note stand.
    void update(StockOp op);

Q_SIGNALS:
    // The text changed, or the field was asked for.
    void changed();

private:
    QString m_text;
    bool m_shown = false;
    ui::KTextField* m_note = nullptr;
    QWidget* m_add = nullptr;
};

} // namespace tarlex::stock
