#pragma once

// The sheet that changes a balance without a sale or a payment: a correction, a new signed
// line with a reason that stays in the journal, or the opening balance the customer owed
// before the ledger was kept here. The screen's submit action books the line.

#include "features/customers/flow/account_writes.h"
#include "features/customers/view/sheet_support.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {
class SegmentedChoice;
} // namespace tarlex::ui

namespace tarlex::customers {

inline constexpr int kReasonMaxLength = 1000;

struct CorrectionSheetRequest {
    std::vector<QString> currencies; // at least one
    std::function<QString(const QString&)> labelOf;
    CorrectionMode mode = CorrectionMode::correction;
    std::function<void(const CorrectionRecord&)> submit;
};

class CorrectionForm final : public BookingForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorrectionForm)

public:
    CorrectionForm(CorrectionSheetRequest request, ui::SheetSubmit& submit, QWidget* parent = nullptr);

    bool increase() const { return m_increase; }
    void setIncrease(bool increase);
    ui::KTextField* reasonField() const { return m_reason; }
    ui::SegmentedChoice* direction() const { return m_direction; }
    std::optional<CorrectionRecord> save();

private:
    CorrectionSheetRequest m_request;
    bool m_increase = true;
    ui::SegmentedChoice* m_direction = nullptr;
    ui::KTextField* m_reason = nullptr;
};

ui::AdaptiveSheet* showCorrectionSheet(const QWidget* context, CorrectionSheetRequest request,
    std::function<void(std::optional<CorrectionRecord>)> done = {});

} // namespace tarlex::customers
