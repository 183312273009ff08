#include "features/onboarding/view/frame/reservations_choice.h"

#include "core/profiles/business_profiles.h"
#include "features/tables/face/reservations_switch.h"
#include "ui/body_swap.h"

#include <QApplication>
#include <QVBoxLayout>

namespace tarlex::onboarding {

ReservationsChoice::ReservationsChoice(
    bool value, const QString& businessType, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_businessType(businessType)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("store-reservations"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    build();
    setVisible(profileFor(m_businessType).modules.tables);
}

void ReservationsChoice::setBusinessType(const QString& key)
{
    m_businessType = key;
    setVisible(profileFor(key).modules.tables);
}

bool ReservationsChoice::effective() const
{
    return m_value && profileFor(m_businessType).modules.tables;
}

void ReservationsChoice::build()
{
    // A click on the switch makes it again: the keys stay on it rather than falling to the
    // control after it (the country drop-down).
    const bool hadKeys = m_row && (m_row->hasFocus() || m_row->isAncestorOf(QApplication::focusWidget()));
    if (m_row) {
        // The old row may be the one reporting this change: it goes once its event is over.
        ui::retireFromLayout(*layout(), m_row);
    }
    m_row = new tables_screens::ReservationsSwitch(
        m_value,
        [this](bool on) {
            if (on == m_value)
                return;
            m_value = on;
            build();
            if (m_onChanged)
                m_onChanged(on);
        },
        this);
    layout()->addWidget(m_row);
    if (hadKeys) {
        m_row->show();
        m_row->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tarlex::onboarding
