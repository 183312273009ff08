#pragma once

// The sheet that creates or edits a customer: name, phone, address, credit limit with its
// currency, status and note. Only the name is required; a phone is stored in its
// international form. The save action the opener gives it writes the draft and returns the
// customer's id, with which the sheet closes.

#include "core/customers/customer_limits.h"
#include "data/repositories/customer_models.h"

#include <QStringList>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {
class AdaptiveSheet;
class AmountField;
class KTextField;
class SheetSubmit;
class TextController;
} // namespace tarlex::ui

namespace tarlex::customers {

class SheetFailure;

// Lets through only digits (ASCII, Arabic-Indic and Eastern Arabic-Indic), "+", blanks,
// "(", ")" and "-", at most 60 of them.
class PhoneInputFilter final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhoneInputFilter)

public:
    using QValidator::QValidator;
    static bool allowed(const QString& text);
    State validate(QString& input, int& pos) const override;
};

// The name's message, none when valid.
std::optional<QString> validateCustomerName(const QWidget* context, const QString& text);
// "This number is too short." for 1 to 6 digits of the stored form; none otherwise.
std::optional<QString> validateCustomerPhone(const QWidget* context, const QString& text);

struct CustomerFormRequest {
    std::vector<QString> currencies;
    std::function<QString(const QString&)> labelOf;
    std::function<QString(const CustomerDraft&)> save;
    QString primaryCurrency;
    std::vector<CustomerStatusRow> statuses; // archived ones included
    std::optional<CustomerRow> existing;
    std::optional<QString> initialName;
};

class CustomerForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerForm)

public:
    CustomerForm(CustomerFormRequest request, ui::SheetSubmit& submit, QWidget* parent = nullptr);
    ~CustomerForm() override;

    ui::KTextField* nameField() const { return m_name; }
    ui::KTextField* phoneField() const { return m_phone; }
    ui::KTextField* addressField() const { return m_address; }
    ui::KTextField* noteField() const { return m_note; }
    ui::KTextField* limitField() const;
    const QString& limitCurrency() const { return m_limitCurrency; }
    const std::optional<QString>& statusId() const { return m_statusId; }
    bool statusChanged() const { return m_statusChanged; }
    void chooseLimitCurrency(const QString& code);
    void chooseStatus(const std::optional<QString>& id);
    // The statuses offered: the live ones and the customer's own archived one.
    std::vector<CustomerStatusRow> statusChoices() const;
    // The draft the save would hand over, none while a field is invalid.
    std::optional<CustomerDraft> draft();
    std::optional<QString> save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The texts of the fields and the limit, in the form's order.
    QStringList typedTexts() const;
    void tidyPhone();
    void rebuildLimit();
    void rebuildStatuses();

    CustomerFormRequest m_request;
    QString m_limitCurrency;
    std::optional<QString> m_statusId;
    bool m_statusChanged = false;
    ui::TextController* m_limitText;
    PhoneInputFilter* m_phoneFilter;
    ui::KTextField* m_name = nullptr;
    ui::KTextField* m_phone = nullptr;
    ui::KTextField* m_address = nullptr;
    ui::KTextField* m_note = nullptr;
    ui::AmountField* m_limit = nullptr;
    QWidget* m_limitHost = nullptr;
    QWidget* m_statusHost = nullptr;
    SheetFailure* m_failure = nullptr;
};

// `done` gets the saved customer's id, or nothing when the sheet was dismissed.
ui::AdaptiveSheet* showCustomerFormSheet(
    const QWidget* context, CustomerFormRequest request, std::function<void(std::optional<QString>)> done = {});

} // namespace tarlex::customers
