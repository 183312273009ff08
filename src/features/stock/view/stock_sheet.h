#pragma once

// The stock operation sheet: how one product's stock is changed by hand (goods arrived with
// an optional expiry day and lot number, a shelf count, a correction, goods thrown away,
// goods brought back). It shows the stock before and after, writes exactly one movement,
// closes and reports the result as a notice.

#include "core/stock/stock_op.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex {
struct ProductRow;
}

namespace tarlex::ui {
class AppButton;
class SheetSubmit;
}

namespace tarlex::stock {

// The submit helper of the sheet: the busy-guarded action and the text of its button, which
// the sheet brings up to date after each change.
class StockSheetSubmit final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockSheetSubmit)

public:
    explicit StockSheetSubmit(QObject* parent = nullptr);

    ui::SheetSubmit& submit() const { return *m_submit; }
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    // The primary button "stock-submit": shows the label, busy while the action runs.
    ui::AppButton* actionButton(QWidget& parent);

Q_SIGNALS:
    void labelChanged(const QString& label);

private:
    ui::SheetSubmit* m_submit;
    QString m_label;
};

// Opens the sheet for the product with its present stock; `op` none starts on a count for an
// untracked product and on goods arrived otherwise. `closed` runs once the sheet has closed.
void showStockSheet(QWidget* context, std::optional<StockOp> op, const ProductRow& product, int64_t currentMilli,
    std::function<void()> closed = {});

} // namespace tarlex::stock
