#pragma once

// The reservations row of a new store's form (the local store set-up and the cloud sign-up):
// offered only for a trade whose profile has tables, and built again with the new value each
// time the row reports a change, as the row expects of its owner.

#include "features/tables/face/reservations_switch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tarlex::onboarding {

class ReservationsChoice final : public QWidget {
public:
    ReservationsChoice(
        bool value, const QString& businessType, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    // Shows the row only when the trade's profile has tables.
    void setBusinessType(const QString& key);
    // The value as chosen, whether the row is offered or not.
    bool value() const { return m_value; }
    // The value the new store gets: false for a trade without tables.
    bool effective() const;
    tables_screens::ReservationsSwitch* row() const { return m_row; }

private:
    void build();

    bool m_value;
    QString m_businessType;
    std::function<void(bool)> m_onChanged;
    QPointer<tables_screens::ReservationsSwitch> m_row;
};

} // namespace tarlex::onboarding
