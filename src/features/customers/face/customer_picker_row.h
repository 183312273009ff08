#pragma once

// The row of the till's customer picker: initials, name, phone and, when the customer owes
// money in the picker's currency, how much.

#include "data/repositories/customer_models.h"

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace tarlex::ui {

class CustomerPickerRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPickerRow)

public:
    CustomerPickerRow(const CustomerWithBalance& customer, const QString& currency, std::function<void()> onTap,
        QWidget* parent = nullptr);

    // "owes …", empty when the customer owes nothing in the currency.
    QString owesText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_owes = nullptr;
};

} // namespace tarlex::ui
