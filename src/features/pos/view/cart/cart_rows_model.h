#pragma once

// The rows of the till's cart list on the list kit's model: one row per line, ghosts of
// removed lines included. A new set of rows for the same cart becomes the smallest change a
// view can follow (rows removed, rows put in, rows whose look changed reported in place);
// another cart (another table), or kept lines in another order, resets. Each line's texts are
// made once per line and language and kept until the line changes.

#include "features/pos/view/cart/cart_line_tile.h"

#include "ui/lists/list_model.h"

#include <QHash>

#include <optional>
#include <vector>

namespace tarlex::pos {

// One row of the list: a live line, or the ghost of a removed one.
struct CartRow {
    bool ghost = false;
    PosCartLine line {};
    bool expired = false;
    bool entering = false;
    // What changes the line's texts or look, made by the rows' model as it takes the row.
    QString signature {};
};

class CartRowsModel final {
    Q_DISABLE_COPY_MOVE(CartRowsModel)

public:
    CartRowsModel();

    // The model a view shows.
    ui::ListModel<CartRow>& items() { return m_items; }
    const ui::ListModel<CartRow>& items() const { return m_items; }

    // The catalogue, formats and currency the texts are made with, and whether a line can
    // switch its unit; a change makes every text again.
    void setContext(CartLineContext context, bool canSwitch);
    // The rows of the cart `cart` (its table, or none for the walk-in cart).
    void setRows(const std::optional<QString>& cart, std::vector<CartRow> rows);

    int rowCount() const { return m_items.rowCount(); }
    const std::vector<CartRow>& rows() const { return m_items.rows(); }
    const CartRow* rowAt(int row) const { return m_items.itemAt(row); }
    // The row of a line (ghost or live), or -1.
    int rowOf(const QString& lineId) const { return m_items.rowOf(lineId); }
    // The texts of a row as the present language reads them; `version` changes whenever they
    // are made again.
    const CartLineModel& textsAt(int row, quint64* version = nullptr) const;

private:
    struct Texts {
        QString signature;
        CartLineModel model;
        quint64 version = 0;
    };
    QVariant data(const CartRow& row, int role) const;
    const CartLineModel& textsOf(const CartRow& row, quint64* version = nullptr) const;
    // What changes a line's texts or look; the rest is drawn from the row's flags.
    QString signatureOf(const CartRow& row) const;
    void sign(std::vector<CartRow>& rows) const;

    std::optional<QString> m_cart;
    bool m_started = false;
    // Set by the view before its first rows.
    std::optional<CartLineContext> m_context;
    bool m_canSwitch = false;
    mutable QHash<QString, Texts> m_texts;
    mutable quint64 m_version = 0;
    ui::ListModel<CartRow> m_items;
};

// The quantity as the line's control shows it, with its unit where the line writes one.
QString cartLineQuantity(const CartLineModel& model);

} // namespace tarlex::pos
