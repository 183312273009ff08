#pragma once

// The status line of the customer detail: the customer's status chip and, for a member who
// may change it, the picker behind it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::customers {

class CustomerStatusHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerStatusHeader)

public:
    CustomerStatusHeader(QString customerId, std::optional<QString> statusId, bool mayChange,
        state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuild();
    void pick();
    void chosen(const QString& choice);

    QString m_customerId;
    std::optional<QString> m_statusId;
    bool m_mayChange;
    QWidget* m_chip = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr; // a child of this widget
};

} // namespace tarlex::customers
