#pragma once

// The rows of the till's cart list as an item model: one row per line, ghosts of removed
// lines included. A new set of rows for the same cart becomes the smallest change a view
// can follow (rows removed, rows put in, rows whose look changed reported in place); only
// another cart (another table) resets. Each line's texts are made once per line and language
// and kept until the line changes.

#include "features/pos/view/cart/cart_line_tile.h"

#include <QAbstractListModel>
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
};

class CartRowsModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartRowsModel)

public:
    explicit CartRowsModel(QObject* parent = nullptr);

    // The catalogue, formats and currency the texts are made with, and whether a line can
    // switch its unit; a change makes every text again.
    void setContext(CartLineContext context, bool canSwitch);
    // The rows of the cart `cart` (its table, or none for the walk-in cart).
    void setRows(const std::optional<QString>& cart, std::vector<CartRow> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<CartRow>& rows() const { return m_rows; }
    const CartRow* rowAt(int row) const;
    // The row of a line (ghost or live), or -1.
    int rowOf(const QString& lineId) const;
    // The texts of a row as the present language reads them; `version` changes whenever they
    // are made again.
    const CartLineModel& textsAt(int row, quint64* version = nullptr) const;

private:
    struct Texts {
        QString signature;
        CartLineModel model;
        quint64 version = 0;
    };
    // What changes a line's texts or look; the rest is drawn from the row's flags.
    QString signatureOf(const CartRow& row) const;
    std::vector<QString> signaturesOf(const std::vector<CartRow>& rows) const;
    // Removes the rows whose line is gone and puts in the new ones, keeping the rest in place;
    // false when the kept lines changed their order.
    bool moveRowsTo(const std::vector<CartRow>& next, const std::vector<QString>& signatures);
    void announceChangedRows(const std::vector<CartRow>& before, const std::vector<QString>& signaturesBefore);

    std::vector<CartRow> m_rows;
    std::vector<QString> m_signatures; // one per row
    std::optional<QString> m_cart;
    bool m_started = false;
    // Set by the view before its first rows.
    std::optional<CartLineContext> m_context;
    bool m_canSwitch = false;
    mutable QHash<QString, Texts> m_texts;
    mutable quint64 m_version = 0;
};

// The quantity as the line's control shows it, with its unit where the line writes one.
QString cartLineQuantity(const CartLineModel& model);

} // namespace tarlex::pos
