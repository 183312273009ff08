#pragma once

// The one switch with which a store that is not a pharmacy shows the pharmacy details in the
// product form. It saves at once, on its own; the switch always shows the stored value. It
// shows nothing where the store's type is not offered the switch or the member may not
// change the store settings.

#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

class QVBoxLayout;

namespace tarlex::store_settings {

class PharmacyFieldsCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PharmacyFieldsCard)

public:
    explicit PharmacyFieldsCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    // Writes the switch; nothing while a write runs.
    void set(bool on);

private:
    void rebuild();

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_card = nullptr;
    bool m_busy = false;
};

} // namespace tarlex::store_settings
