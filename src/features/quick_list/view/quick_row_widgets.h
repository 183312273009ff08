#pragma once

// The widgets of one row: the grid row along the columns, the grid's header above the rows,
// and the card of one row for narrow screens. They keep their cells across updates, so the
// cell with the keyboard keeps it while the row is drawn again.

#include "features/quick_list/view/quick_rows.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tarlex::quick_list {

inline constexpr int kGridRowHeight = 70;
inline constexpr int kGridHeaderHeight = 36;

// The left edges (in left-to-right order) and widths of the columns in a row of `width`.
struct ColumnSlot {
    int x = 0;
    int width = 0;
};
std::vector<ColumnSlot> quickColumnSlots(const std::vector<QuickColumn>& columns, int width);

class QuickGridRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickGridRow)

public:
    QuickGridRow(const QuickRowView& row, std::vector<QuickColumn> columns, const QuickRowsEnv& env, QWidget* parent);
    void setRow(const QuickRowView& row, const std::vector<QuickColumn>& columns, const QuickRowsEnv& env);
    const QuickRowView& row() const { return m_row; }
    QWidget* cell(QuickField field) const { return m_cells.value(int(field)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QuickRowView m_row;
    std::vector<QuickColumn> m_columns;
    QuickRowsEnv m_env;
    QHash<int, QWidget*> m_cells;
    QLabel* m_stockNow = nullptr;
    QLabel* m_diff = nullptr;
    QToolButton* m_remove = nullptr;
    QString m_message;
};

class QuickGridHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickGridHeader)

public:
    explicit QuickGridHeader(QWidget* parent);
    void setColumns(std::vector<QuickColumn> columns, Levels levels, int tableWidth, int margin);
    void setOffset(int offset);
    QStringList captions() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QuickColumn> m_columns;
    Levels m_levels;
    int m_tableWidth = 0;
    int m_margin = 0;
    int m_offset = 0;
};

class QuickCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickCard)

public:
    QuickCard(
        const QuickRowView& row, const QuickRowsEnv& env, bool expanded, std::function<void()> toggle, QWidget* parent);
    void setRow(const QuickRowView& row, const QuickRowsEnv& env, bool expanded);
    QWidget* cell(QuickField field) const { return m_cells.value(int(field)); }
    int cardHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* labeled(const QString& label, QWidget* child);
    QWidget* cellOf(QuickField field);

    QuickRowView m_row;
    QuickRowsEnv m_env;
    bool m_expanded = false;
    std::function<void()> m_toggle;
    QHash<int, QWidget*> m_cells;
    QVBoxLayout* m_column = nullptr;
    std::vector<QWidget*> m_helpers;
};

} // namespace tarlex::quick_list
