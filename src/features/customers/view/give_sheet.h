#pragma once

// The sheet in which a member records what the store gave a customer to be paid later:
// goods or an old debt, or cash out of the drawer. It shows the balance before and after,
// warns when the credit limit would be passed (never blocks), and hands one record to the
// submit action of the screen that opened it.

#include "data/customers/debt_book.h"
#include "features/customers/face/detail_overview.h"
#include "features/customers/flow/account_writes.h"
#include "features/customers/view/sheet_support.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tarlex::customers {

struct GiveSheetRequest {
    OrderedBalances balances;
    bool cashNeedsShift = false;
    std::vector<QString> currencies; // at least one
    std::function<QString(const QString&)> labelOf;
    QString customerName;
    QString limitCurrency;
    int64_t creditLimitMinor = 0; // 0 or less: no limit
    // Books the entry; a failure keeps the sheet open.
    std::function<void(const GiveRecord&)> submit;
};

class GiveForm final : public BookingForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GiveForm)

public:
    GiveForm(GiveSheetRequest request, ui::SheetSubmit& submit, QWidget* parent = nullptr);

    const QString& kind() const { return m_kind; }
    void chooseKind(const QString& kind);
    ui::KTextField* noteField() const { return m_note; }
    // The save step: the record, or nothing with the error shown.
    std::optional<GiveRecord> save();

private:
    void currencyChanged() override;
    void rebuildKinds();
    void refreshPreview();

    GiveSheetRequest m_request;
    QString m_kind = QStringLiteral("MANUAL_CHARGE");
    QWidget* m_kindsHost = nullptr;
    QWidget* m_previewHost = nullptr;
    ui::KTextField* m_note = nullptr;
    // The balance after that the preview shows, for the next one to fade from.
    std::optional<ui::ShownBalance> m_shownAfter;
};

ui::AdaptiveSheet* showGiveSheet(
    const QWidget* context, GiveSheetRequest request, std::function<void(std::optional<GiveRecord>)> done = {});

// The balance of `code` in `balances`, 0 without one.
int64_t balanceOf(const OrderedBalances& balances, const QString& code);

} // namespace tarlex::customers
