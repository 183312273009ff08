#pragma once

// "/demo/contact": the router brings a demo member here while the contact is still to be
// asked for (the service turned it down, or it was never given). Saving it lets the member
// go on; the visitor may also leave the demo or make a real account from here.

#include "features/onboarding/view/demo/demo_contact_form.h"

#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::onboarding {

class DemoContactScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoContactScreen)

public:
    DemoContactScreen(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    const DemoContactFields& fields() const { return m_fields; }

private:
    void save(bool withDetails);

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    DemoContactFields m_fields;
    DemoContactForm* m_form = nullptr;
    QWidget* m_createAccount = nullptr;
    QWidget* m_exit = nullptr;
    bool m_busy = false;
};

} // namespace tarlex::onboarding
