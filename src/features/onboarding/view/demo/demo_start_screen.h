#pragma once

// "/demo-start": what kind of shop the sample should be, then who the visitor is, then the
// sample shop is made and the lock screen shows its PINs. A failed start offers a retry with
// the same contact.

#include "features/onboarding/view/demo/demo_contact_form.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::onboarding {

enum class DemoStartPhase { type, contact, loading, failed };

// The business types a demo can be seeded for, in the order offered.
const QStringList& demoBusinessTypes();

class DemoStartScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoStartScreen)

public:
    DemoStartScreen(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);
    ~DemoStartScreen() override;

    DemoStartPhase phase() const { return m_phase; }
    const QString& businessType() const { return m_businessType; }
    const DemoContactFields& fields() const { return m_fields; }

private:
    void setPhase(DemoStartPhase phase);
    void rebuild();
    QWidget* typePage();
    QWidget* contactPage();
    QWidget* loadingPage();
    QWidget* failedPage();
    void submit(bool withDetails);
    void start(const DemoContactDraft& contact);

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    DemoStartPhase m_phase = DemoStartPhase::type;
    QString m_businessType = QStringLiteral("SUPERMARKET");
    DemoContactFields m_fields;
    std::unique_ptr<DemoContactDraft> m_lastContact;
    QWidget* m_page = nullptr;
    DemoContactForm* m_form = nullptr;
    // Shared with a start that may come back after the screen is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarlex::onboarding
