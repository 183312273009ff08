#pragma once

// The account actions of the customer detail screen: printing and sharing the statement,
// calling and messaging the customer, and the give, payment, correction and edit sheets
// with their writes. Each reads the present detail when it runs; each step after a wait
// does nothing more once the screen is gone.

#include "data/customers/customers_env.h"
#include "features/customers/flow/account_writes.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::customers {

class CustomerDetailActions {
public:
    // `screen` anchors the sheets and notices; `menuRect` gives the menu button's place.
    CustomerDetailActions(state::ProviderContainer& container, QWidget& screen, QString customerId,
        std::function<std::optional<QRect>()> menuRect);

    std::optional<CustomerDetailData> data() const;

    void print();
    void share();
    void call();
    void whatsApp();
    void pay();
    void give();
    void correct(CorrectionMode mode);
    void edit();

private:
    QString languageTag() const;
    std::function<QString(const QString&)> labeler(const CustomersEnv& env) const;

    state::ProviderContainer& m_container;
    QPointer<QWidget> m_screen;
    QString m_customerId;
    std::function<std::optional<QRect>()> m_menuRect;
};

} // namespace tarlex::customers
