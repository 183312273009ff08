#pragma once

// The content of the stock operation sheet: the operation, its quantity (in packs where the
// product has them), note, expiry day and lot number, the warnings and the preview; the
// booking itself runs through the sheet's submit helper.

#include "core/catalog/pack.h"
#include "core/stock/stock_op.h"
#include "data/db/generated/catalog_tables.g.h"
#include "data/repositories/stock_models.h"
#include "features/stock/flow/stock_flow.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
class KTextField;
class SegmentedChoice;
class TextController;
}

namespace tarlex::stock {

class ExpiryField;
class StockNoteSlot;
class StockOpChoice;
class StockSheetSubmit;
struct StockSheetUnit;

class StockSheetBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockSheetBody)

public:
    StockSheetBody(state::ProviderContainer& container, StockSheetSubmit& submit, ProductRow product,
        int64_t currentMilli, std::optional<StockOp> op, ui::AdaptiveSheet& sheet, QWidget* parent = nullptr);

    StockOp op() const { return m_op; }
    bool dirty() const;
    // The base quantity the text gives, none while it does not parse.
    std::optional<int64_t> quantityMilli() const;
    ui::KTextField* quantityField() const { return m_qty; }
    // Chooses the operation as a tile would.
    void select(StockOp op);
    // Closes, asking first when something was typed.
    void requestClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    StockOp defaultOp() const;
    bool packMode() const;
    bool whole() const;
    bool pastDate() const;
    bool hasDated() const;
    int64_t expiredMilli() const;
    StockSheetUnit sheetUnit() const;
    QString stockText(int64_t milli) const;

    void buildQuantity();
    void buildExpiry();
    void prefillCount();
    void refresh();
    void refreshLabel();
    void submitNow();

    state::ProviderContainer& m_container;
    StockSheetSubmit& m_submit;
    ProductRow m_product;
    int64_t m_current;
    QPointer<ui::AdaptiveSheet> m_sheet;
    StockOp m_op;
    StockFlow m_flow;
    bool m_minus = false;
    QString m_prefill;
    std::optional<Pack> m_pack;
    bool m_inPack = false;
    std::optional<ProductLots> m_lots;
    std::optional<bool> m_expiryBuiltFor;

    ui::TextController* m_expiry;
    ui::TextController* m_lotNumber;
    QString m_qtyText;

    StockOpChoice* m_opChoice = nullptr;
    ui::SegmentedChoice* m_unitToggle = nullptr;
    QWidget* m_qtySlot = nullptr;
    ui::KTextField* m_qty = nullptr;
    QLabel* m_packEquals = nullptr;
    QLabel* m_fromSales = nullptr;
    QLabel* m_wasteExpired = nullptr;
    QWidget* m_expirySlot = nullptr;
    ExpiryField* m_expiryField = nullptr;
    QLabel* m_pastDate = nullptr;
    StockNoteSlot* m_noteSlot = nullptr;
    QLabel* m_preview = nullptr;
};

} // namespace tarlex::stock
