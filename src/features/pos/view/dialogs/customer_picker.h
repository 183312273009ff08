#pragma once

// The customer picker of the till: search the store's customers by name or phone and see
// who owes money, or add a new customer with a name and an optional phone and choose them at
// once.

#include "features/customers/face/customer_picker_row.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_customers.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
class ProviderSubscriber;
class SearchField;
} // namespace tarlex::ui

namespace tarlex::pos {

// One customer of the list: the customers area's picker row.
using CustomerPickRow = ui::CustomerPickerRow;

class CustomerPickerBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPickerBody)

public:
    CustomerPickerBody(state::ProviderContainer& container, QString currency,
        std::function<void(PosCustomerRef)> chosen, QWidget* parent = nullptr);
    ~CustomerPickerBody() override;

    bool creating() const { return m_creating; }
    bool saving() const { return m_saving; }
    const QString& query() const { return m_query; }
    ui::SearchField* searchField() const { return m_search; }
    ui::KTextField* nameField() const { return m_name; }
    ui::KTextField* phoneField() const { return m_phone; }
    ui::AppButton* createButton() const { return m_create; }
    std::vector<CustomerPickRow*> rows() const;

    void setQuery(const QString& query);
    void openCreate();
    void backToSearch();
    void create();

private:
    void showResults();
    void setError(std::optional<QString> error);

    state::ProviderContainer& m_container;
    QString m_currency;
    std::function<void(PosCustomerRef)> m_chosen;
    QString m_query;
    bool m_creating = false;
    bool m_saving = false;
    QStackedWidget* m_stack = nullptr;
    ui::SearchField* m_search = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    ui::KTextField* m_name = nullptr;
    ui::KTextField* m_phone = nullptr;
    ui::AppButton* m_create = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// Opens the picker over the window of `context`, reading `container`; `done` gets the chosen
// or new customer, none when the sheet was dismissed. Balances are shown in `currency`.
void showCustomerPickerIn(QWidget* context, state::ProviderContainer& container, QString currency,
    std::function<void(std::optional<PosCustomerRef>)> done);
// As above with the container of the till that `context` belongs to (none at once without
// one).
void showCustomerPicker(QWidget* context, QString currency, std::function<void(std::optional<PosCustomerRef>)> done);

} // namespace tarlex::pos
