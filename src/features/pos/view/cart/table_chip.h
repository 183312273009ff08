#pragma once

// The restaurant elements of the cart: the chip naming the current table (or the direct
// sale), the button counting the tables with an open bill, the block listing what is on the
// table's bill already, and the column titles above the cart's lines.

#include "data/repositories/table_models.h"
#include "features/pos/state/pos_tables.h"
#include "features/tables/face/table_state_colors.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::pos {

// What the cart's table elements read of the till's tables.
struct CartTables {
    bool active = false; // tables are in use at the till
    std::optional<QString> tableId {};
    std::optional<QString> tableName {}; // none: the table is not in the floor plan
    std::optional<TableBill> bill {};
    int64_t openCount = 0;
    bool billPayable = false;
    bool settlesHere = true;

    bool atTable() const { return active && tableId && tableName; }
};

// The till's tables state as the table elements read it; a settle check still running counts
// as settling here.
CartTables cartTablesOf(const PosTables& tables);

class TableChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableChip)

public:
    TableChip(CartTables tables, std::function<void()> onTap, bool showTotal, QWidget* parent = nullptr);

    // The label as one plain text: "Table 4 · 12,000 IQD" or "Direct sale".
    static QString labelOf(const QWidget* context, const CartTables& tables, bool showTotal);
    // 13 points in right-to-left text, else 15; weight 600.
    static QFont fontOf(const QWidget* context);
    TableStateColors colors() const;
    const QString& label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CartTables m_tables;
    bool m_showTotal;
    QString m_label;
};

// A text button with an icon, or with the icon and a count (the label is then its tooltip).
class CountTextButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountTextButton)

public:
    struct Options {
        ui::TarlexIcon icon {};
        QString label {};
        std::function<void()> onPressed {};
        std::optional<QColor> color {};
        std::optional<int64_t> count {};
        QSize minimumSize { 44, 44 };
    };
    explicit CountTextButton(Options options, QWidget* parent = nullptr);
    const Options& options() const { return m_options; }
    // What the button draws beside its icon.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

// "Tables (3)"; compact, it shows only the count.
CountTextButton* makeTablesButton(int64_t openCount, std::function<void()> onPressed, bool compact, QWidget* parent);

class TableBillBlock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableBillBlock)

public:
    TableBillBlock(const TableBill& bill, bool expanded, std::function<void()> onToggle,
        std::function<void(const OrderItemRow&)> onItem, QWidget* parent = nullptr);

    // The quantity as "⁦1.5×⁩ " and the name with its pack, as the rows show them.
    static QString quantityText(const QWidget* context, const OrderItemRow& item);
    static QString nameText(const QWidget* context, const OrderItemRow& item);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The column titles above the cart's lines in the wide arrangement.
class CartTableHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartTableHeader)

public:
    explicit CartTableHeader(bool big, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 480, 28 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_big;
};

} // namespace tarlex::pos
