#pragma once

// What the customer sheets share: the keyboard's done key pressing the frame's own save
// button, the line that tells a failed booking, the message for a failure, and the frame of
// the booking sheets (currency, amount, failure line).

#include "ui/controls/form_sheet.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace tarlex::ui {
class AdaptiveSheet;
class AmountField;
class KTextField;
class SheetSubmit;
class TextController;
} // namespace tarlex::ui

namespace tarlex::customers {

// Presses the form sheet's save button that `form` sits in, as the button itself does.
void pressFormSave(QWidget* form);

// The optional note at the foot of a booking sheet's form: the done key saves the sheet.
ui::KTextField* bookingNoteField(QWidget* form, const QString& objectName, const QString& hint = QString());

// "Open a shift first …" for a cash payout without a shift, else the generic failure text.
QString bookingFailureText(const QWidget* context, const std::exception_ptr& error);

// The failure line at the foot of a sheet's form ("sheet-failure"): hidden until a save fails,
// hidden again when the form is edited.
class SheetFailure final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetFailure)

public:
    explicit SheetFailure(QWidget* parent = nullptr);
    void showText(const QString& text);
    void clear();
    QString text() const { return m_text; }

private:
    QPointer<QWidget> m_note;
    QString m_text;
};

// Runs the sheet's submit action; on a failure shows it in `failure` and returns false, so
// that the sheet stays open with everything typed.
bool runBooking(SheetFailure* failure, const std::function<void()>& submit);

// Empties a host widget's layout, its widgets going after this turn.
void clearHost(QWidget* host);

// The frame of a sheet that books one amount in one currency: the currency picker, the amount
// field (made again for each currency, so that it takes that currency's decimals) and the
// failure line. A form adds its own rows between them and books through `book`.
class BookingForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingForm)

public:
    const QString& currency() const { return m_currency; }
    ui::KTextField* amountField() const;
    // Picks another currency: the typed amount is cleared, as it was meant in the old one.
    void chooseCurrency(const QString& code);

protected:
    BookingForm(QString currency, QWidget* parent);

    void addCurrencyPicker(
        QVBoxLayout* column, const std::vector<QString>& codes, const std::function<QString(const QString&)>& labelOf);
    void addAmount(QVBoxLayout* column);
    void addFailure(QVBoxLayout* column);
    // Call last in the constructor: makes the amount field (Enter saves when `enterSaves`),
    // clears the errors on each edit before `edited` runs, and lets the sheet's save button
    // run `save`.
    void finishForm(ui::SheetSubmit& submit, bool enterSaves, std::function<void()> edited,
        std::function<std::optional<QVariant>()> save);
    // After the currency changed and the amount field was made again.
    virtual void currencyChanged() { }

    int64_t typedAmount() const;
    // The typed amount when above zero; otherwise the field tells so and there is none.
    std::optional<int64_t> positiveAmount();
    // Runs the booking; a failure shows in the failure line and keeps the sheet open.
    bool book(const std::function<void()>& submit) { return runBooking(m_failure, submit); }
    void setAmountText(const QString& text);
    void clearAmountError();
    SheetFailure* failure() const { return m_failure; }

private:
    void rebuildAmount();

    QString m_currency;
    bool m_enterSaves = true;
    ui::TextController* m_amountText;
    ui::AmountField* m_amount = nullptr;
    QWidget* m_amountHost = nullptr;
    SheetFailure* m_failure = nullptr;
};

// Wraps a form's record for the sheet frame.
template <class Record> std::optional<QVariant> asSheetValue(const std::optional<Record>& record)
{
    if (!record)
        return std::nullopt;
    return QVariant::fromValue(*record);
}

// Shows a form sheet whose value is a `Record`.
template <class Record>
ui::AdaptiveSheet* showRecordSheet(
    const QWidget* context, ui::FormSheetOptions options, std::function<void(std::optional<Record>)> done)
{
    return ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value ? std::optional(value->value<Record>()) : std::nullopt);
    });
}

} // namespace tarlex::customers
