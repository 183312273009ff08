#include "features/onboarding/flow/demo_mode.h"

#include <QLoggingCategory>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(demoLog, "tarlex.onboarding.demo")

const QString kDemoMode = QStringLiteral("demo");

void writeDemoContact(const OnboardingPorts& ports, const DemoContactDraft& contact)
{
    ports.writeKv(QStringLiteral("demo.contact"), contact.encode());
    ports.writeKv(QStringLiteral("demo.contactAsked"), QStringLiteral("1"));
    ports.writeKv(QStringLiteral("demo.registerPending"), QStringLiteral("1"));
}

} // namespace

void startDemoWith(const OnboardingPorts& ports, const QString& businessType, const DemoContactDraft& contact,
    std::function<void(std::optional<QString> storeId)> done)
{
    try {
        // Left-overs of a set-up broken off go; the registration state of an earlier demo stays.
        if (!ports.appMode())
            ports.wipeKeepingDemoKeys();
    } catch (const std::exception& error) {
        qCWarning(demoLog) << "Demo nicht vorbereitet:" << error.what();
        if (done)
            done(std::nullopt);
        return;
    }
    // The seeding ends later: the ports go with it, whoever asked may be gone by then.
    ports.seedDemo(businessType, [ports, businessType, contact, done](std::optional<DemoSeeded> outcome) {
        if (!outcome) {
            if (done)
                done(std::nullopt);
            return;
        }
        try {
            ports.writeKv(QStringLiteral("demo.businessType"), businessType);
            writeDemoContact(ports, contact);
            if (outcome->seeded)
                ports.markGuidePending(kDemoMode);
            // Last: a start broken off before this line begins again at the welcome screen.
            ports.setAppMode(kDemoMode);
        } catch (const std::exception& error) {
            qCWarning(demoLog) << "Demo nicht gestartet:" << error.what();
            if (done)
                done(std::nullopt);
            return;
        }
        ports.configureSession(kDemoMode, outcome->storeId);
        if (done)
            done(outcome->storeId);
    });
}

void saveDemoContactWith(const OnboardingPorts& ports, const DemoContactDraft& contact)
{
    writeDemoContact(ports, contact);
    ports.registerDemo();
}

bool resetDemoWith(const OnboardingPorts& ports, bool forgetContact)
{
    if (ports.appMode() != kDemoMode)
        return false;
    // One transaction: the sample shop and, when asked, the demo's identity go together, and
    // the request to forget it stays behind for the service.
    ports.inTransaction([&] {
        ports.wipeKeepingDemoKeys();
        if (forgetContact)
            ports.dropDemoIdentity();
    });
    if (forgetContact)
        ports.registerDemo();
    ports.resetSession();
    ports.showStartChoices();
    return true;
}

} // namespace tarlex::onboarding
