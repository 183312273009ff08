#pragma once

// The payment sheet's form while the payment is entered: the total, the ways to pay, the
// amount's keypad or the electronic question, the notices and the confirm button. It is
// built afresh from the flow's state at every change, in a wide form of two columns and a
// narrow one of one; every tap goes to the flow.

#include "features/pos/flow/payment_flow.h"
#include "features/pos/state/payment_session.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class PaymentForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentForm)

public:
    // `docked`: the confirm button stands in the sheet's dock, not in a narrow form.
    // `quickPlace`: the height the cash's quick amounts took in the form before this one; a
    // keypad without them (a card's amount, a split paid in full) keeps it free, so that the
    // pad and "Complete" stay where the pointer saw them.
    PaymentForm(state::ProviderContainer& container, PaymentFlow& flow, bool wide, bool docked, int quickPlace,
        QWidget* parent);
    ~PaymentForm() override;

private:
    using FlowStep = void (PaymentFlow::*)();
    using SessionChange = std::function<PaymentSession(const PaymentSession&)>;

    // An action of a control that runs the step while the form is there.
    std::function<void()> act(FlowStep step);

    // The parts of the form, top to bottom.
    QWidget* buildHeader();
    QWidget* buildBillChanged();
    QWidget* buildQuickChoices();
    QWidget* buildModeTiles();
    QWidget* buildOtherToggle();
    void buildWideColumns(QVBoxLayout* column);
    void buildNarrowColumn(QVBoxLayout* column);
    QWidget* buildChoice();
    QWidget* buildAdvancedChoice();
    QWidget* buildStatus();
    QWidget* buildDetails(bool compact);
    QWidget* buildKeypad(bool compact);
    QWidget* buildElectronic();
    QWidget* buildNotices();
    QWidget* buildCreditSection(QWidget* parent);
    QWidget* buildConfirm();

    state::ProviderContainer& m_container;
    PaymentFlow& m_flow;
    bool m_wide;
    bool m_docked;
    int m_quickPlace;
};

} // namespace tarlex::pos
