#pragma once

// The input for an expiry day with an optional lot number, for the stock sheet, the lot
// sheets of the dated stock line and the product editor. Closed it is a "+ Expiry date"
// button; once opened it stays open and reads what is typed against the store's today.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace tarlex::ui {
class KDateField;
class KTextField;
class TextController;
}

namespace tarlex::stock {

struct ExpiryFieldOptions {
    // The typed day and the lot number; the caller owns both.
    ui::TextController* expiry = nullptr;
    ui::TextController* lotNumber = nullptr;
    // The store's day key, the reference for reading the typed text.
    QString today {};
    bool withLotNumber = false;
    bool startOpen = false;
    std::function<void()> onChanged {};
    std::function<void(bool)> onOpened {};
    std::function<void()> onSubmit {};
};

class ExpiryField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryField)

public:
    explicit ExpiryField(ExpiryFieldOptions options, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    // Opens the field (once; later calls do nothing).
    void open();
    ui::KDateField* dateField() const { return m_date; }
    ui::KTextField* lotField() const { return m_lot; }
    // The helper ("= {date}") or error ("Date not readable") under the date, empty without.
    QString noteShown() const;
    // Shows `error` under the date until the next edit.
    void showError(const QString& error);

private:
    void buildOpen();
    void refreshNote();

    ExpiryFieldOptions m_options;
    bool m_open = false;
    QWidget* m_add = nullptr;
    ui::KDateField* m_date = nullptr;
    ui::KTextField* m_lot = nullptr;
    QLabel* m_note = nullptr;
};

// Asks whether a day in the past is meant; `done` gets true only when confirmed.
void confirmPastExpiry(QWidget* context, std::function<void(bool)> done);

} // namespace tarlex::stock
