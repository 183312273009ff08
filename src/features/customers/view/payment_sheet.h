#pragma once

// The sheet in which a member records money received against a customer's debt: a currency
// the customer owes in first, one-tap amounts, the balance before and after, a hint when
// the payment is more than the debt, the method and a note. The screen's submit action
// books it.

#include "data/customers/debt_book.h"
#include "features/customers/face/detail_overview.h"
#include "features/customers/flow/account_writes.h"
#include "features/customers/view/sheet_support.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::customers {

// In display order; "cash" is the default.
const std::vector<QString>& paymentMethodKeys();

// The two one-tap amounts of a currency: 25 and 50 whole units, thousands for a currency
// without minor units (IQD: 25,000 and 50,000).
std::pair<int64_t, int64_t> quickAmounts(const QString& currencyCode);

struct PaymentSheetRequest {
    OrderedBalances balances;
    std::vector<QString> currencies; // at least one
    std::function<QString(const QString&)> labelOf;
    QString customerName;
    std::function<void(const PaymentRecord&)> submit;
};

class PaymentForm final : public BookingForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentForm)

public:
    PaymentForm(PaymentSheetRequest request, ui::SheetSubmit& submit, QWidget* parent = nullptr);

    const QString& method() const { return m_method; }
    void chooseMethod(const QString& key);
    void setAmount(int64_t amountMinor);
    ui::KTextField* noteField() const { return m_note; }
    std::optional<PaymentRecord> save();

private:
    void currencyChanged() override;
    void rebuildChips();
    void rebuildMethods();
    void refreshPreview();

    PaymentSheetRequest m_request;
    QString m_method = QStringLiteral("cash");
    QWidget* m_chipsHost = nullptr;
    QWidget* m_previewHost = nullptr;
    QWidget* m_methodsHost = nullptr;
    ui::KTextField* m_note = nullptr;
    // The balance after that the preview shows, for the next one to fade from.
    std::optional<ui::ShownBalance> m_shownAfter;
};

ui::AdaptiveSheet* showPaymentSheet(
    const QWidget* context, PaymentSheetRequest request, std::function<void(std::optional<PaymentRecord>)> done = {});

} // namespace tarlex::customers
