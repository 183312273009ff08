/*
 * Runs the start of a demo as a small state machine: type, contact, loading, then either the lock
 * route or the failed page. Each change goes through setPhase(), which has rebuild() replace the
 * whole page. What must survive a swap therefore lives in the screen and not in the pages: the
 * business type, the contact fields and the contact last sent. start() hands the work to
 * startDemoWith() and gets its answer in a callback, which checks m_alive before it touches the
 * screen.
 */
#include "features/onboarding/view/demo/demo_start_screen.h"

#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/view/frame/onboarding_scaffold.h"
#include "features/settings/face/business_type_grid.h"
#include "platform/store_rules.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(demoStartLog, "tarlex.onboarding.demo-start")

} // namespace

const QStringList& demoBusinessTypes()
{
    // Built on the first call and kept, so the returned reference stays valid for callers. The
    // constructor also uses the list to decide whether a kept type may be preselected.
    static const QStringList types { QStringLiteral("SUPERMARKET"), QStringLiteral("PHARMACY"),
        QStringLiteral("RETAIL"), QStringLiteral("RESTAURANT"), QStringLiteral("CAFE"), QStringLiteral("BAKERY"),
        QStringLiteral("ELECTRONICS"), QStringLiteral("SERVICE"), QStringLiteral("PRINTING"), QStringLiteral("BUTCHER"),
        QStringLiteral("HARDWARE"), QStringLiteral("FABRIC"), QStringLiteral("PERFUME"), QStringLiteral("STATIONERY"),
        QStringLiteral("MOBILE") };
    return types;
}

DemoStartScreen::DemoStartScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("demo-start-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A second visit shows what was entered the first time.
    try {
        // If this read throws, neither the type nor the fields have been touched, and the visitor
        // starts with the defaults.
        const DemoKept kept = readDemoKept(m_container);
        // A kept "BUTCHER" is preselected; a key that is not in the list is ignored and
        // "SUPERMARKET" stays.
        if (kept.businessType && demoBusinessTypes().contains(*kept.businessType))
            m_businessType = *kept.businessType;
        m_fields.fill(kept.contact);
    } catch (const std::exception& error) {
        qCWarning(demoStartLog) << "Demo-Angaben nicht gelesen:" << error.what();
    }
    // The phase is still type and there is no old page yet, so this builds the first one.
    rebuild();
}

// Tells a pending start callback that the screen is going. The flag is cleared before the members
// are destroyed, so even a callback that still holds the shared pointer sees false.
DemoStartScreen::~DemoStartScreen()
{
    *m_alive = false;
}

void DemoStartScreen::setPhase(DemoStartPhase phase)
{
    // Often called from a button on the page about to be replaced. That page is still on the call
    // stack during rebuild(), so code after setPhase() in such a callback must not rely on it.
    m_phase = phase;
    rebuild();
}

void DemoStartScreen::rebuild()
{
    if (m_page) {
        ui::retireFromLayout(*layout(), m_page);
    }
    // The form belonged to the page just retired. Only contactPage() sets the pointer again, so in
    // the other phases it is null and submit() can test for it.
    m_form = nullptr;
    switch (m_phase) {
    case DemoStartPhase::type:
        m_page = typePage();
        break;
    case DemoStartPhase::contact:
        m_page = contactPage();
        break;
    case DemoStartPhase::loading:
        m_page = loadingPage();
        break;
    case DemoStartPhase::failed:
        m_page = failedPage();
        break;
    }
    layout()->addWidget(m_page);
    // A child created under a parent that is already visible stays hidden until it is shown.
    m_page->show();
}

QWidget* DemoStartScreen::typePage()
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The grid keeps no selection of its own: the pick comes back here and is handed on.
    auto holder = std::make_shared<QPointer<ui::BusinessTypeGrid>>();
    // The callbacks are passed in before the grid exists, so onPick reaches it through the holder,
    // which is filled right after construction. The QPointer inside turns null once the grid is
    // destroyed.
    auto* grid = new ui::BusinessTypeGrid({ .selected = m_businessType,
                                              .onPick =
                                                  [this, holder](const QString& key) {
                                                      // The screen's value is the one that counts: start()
                                                      // sends it, and coming back to this page selects it
                                                      // again. Picking does not change the phase;
                                                      // confirming or the button below does.
                                                      m_businessType = key;
                                                      if (*holder)
                                                          (*holder)->setSelected(key);
                                                  },
                                              .onConfirm = [this] { setPhase(DemoStartPhase::contact); } },
        body);
    *holder = grid;
    grid->setObjectName(QStringLiteral("demo-start-types"));
    column->addWidget(grid);
    // Needs no check that something was picked, because m_businessType starts with a default and
    // is replaced only by a listed kept type or a pick.
    auto* next = new ui::AppButton(
        { .label = l.commonNext(), .onPressed = [this] { setPhase(DemoStartPhase::contact); }, .expand = true }, body);
    next->setObjectName(QStringLiteral("demo-start-next"));
    column->addWidget(next);
    auto* page = new OnboardingScaffold({ .title = l.demoStartTypeTitle(),
                                            .subtitle = l.demoStartTypeHint(),
                                            .onBack =
                                                [this] {
                                                    if (m_go)
                                                        m_go(app_state::Routes::welcome().toString());
                                                },
                                            .stepLabel = l.onboardingStepOf(QStringLiteral("1"), QStringLiteral("2")),
                                            .maxWidth = 560,
                                            .card = true,
                                            .centered = false },
        body, this);
    page->setObjectName(QStringLiteral("demo-start-type"));
    return page;
}

QWidget* DemoStartScreen::contactPage()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Read anew each time the page is built. The rules decide together whether details are
    // required, whether skipping is offered and which title is shown.
    const bool rules = m_container.read(platform::appStoreRulesProvider);
    DemoContactFormOptions options;
    options.required = !rules;
    options.server = [c = &m_container] { return c->read(serverBaseUrlProvider); };
    options.submitLabel = l.demoStartSubmit();
    options.onSubmit = [this] { submit(true); };
    if (rules)
        options.onSkip = [this] { submit(false); };
    // Parented to the screen only for the moment: the scaffold below moves the form into its own
    // column, so it goes away with the page.
    m_form = new DemoContactForm(m_container, m_fields, std::move(options), this);
    auto* page
        = new OnboardingScaffold({ .title = rules ? l.demoStartContactTitleOptional() : l.demoStartContactTitle(),
                                     .onBack = [this] { setPhase(DemoStartPhase::type); },
                                     .stepLabel = l.onboardingStepOf(QStringLiteral("2"), QStringLiteral("2")),
                                     .maxWidth = 560,
                                     .card = true,
                                     .centered = false },
            m_form, this);
    page->setObjectName(QStringLiteral("demo-start-contact"));
    return page;
}

QWidget* DemoStartScreen::loadingPage()
{
    // Has no back button and no callbacks, so the phase changes from here only when the start
    // reports its result.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("demo-start-loading"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        new ui::LoadingView(ui::catalogueOf(this).onboardingDemoLoading(), std::chrono::milliseconds(0), page));
    return page;
}

QWidget* DemoStartScreen::failedPage()
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* error = new ui::ErrorView(l.onboardingDemoFailed(), QString(), [this] {
        // The contact of the failed start, not the form again: it was checked then.
        start(m_lastContact ? *m_lastContact : m_fields.draft());
    });
    error->setObjectName(QStringLiteral("demo-start-error"));
    // Going back returns to the contact page, whose form is built from the same m_fields, so the
    // details can be corrected before another try.
    auto* page = new OnboardingScaffold({ .title = l.onboardingDemoLink(),
                                            .onBack = [this] { setPhase(DemoStartPhase::contact); },
                                            .maxWidth = 560,
                                            .card = true,
                                            .centered = false },
        error, this);
    page->setObjectName(QStringLiteral("demo-start-failed"));
    return page;
}

void DemoStartScreen::submit(bool withDetails)
{
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Submitting with details needs a live form that validates. Skipping passes neither test and
    // starts with a default-constructed draft, leaving m_fields as they are.
    if (withDetails && (!m_form || !m_form->validate()))
        return;
    start(withDetails ? m_fields.draft() : DemoContactDraft());
}

void DemoStartScreen::start(const DemoContactDraft& contact)
{
    // A second submit or retry while a start is running is dropped, so one screen does not run two
    // starts at once.
    if (m_phase == DemoStartPhase::loading)
        return;
    // Stored before the page changes, so that a retry from the failed page sends the same details.
    // The argument is read again further down and must remain valid after the previous stored
    // contact is freed here.
    m_lastContact = std::make_unique<DemoContactDraft>(contact);
    // Comes before the call below, so that a callback arriving at once finds the loading phase set
    // and its own change to failed is not overwritten.
    setPhase(DemoStartPhase::loading);
    // A weak pointer, so the pending callback does not keep the flag alive after the screen has
    // gone.
    std::weak_ptr<bool> alive = m_alive;
    std::function<void(const QString&)> go = m_go;
    startDemoWith(
        onboardingPorts(m_container), m_businessType, contact, [this, alive, go](std::optional<QString> storeId) {
            // An expired pointer or a false flag both mean the screen is gone; the result is then
            // ignored, with no page change and no navigation.
            const auto living = alive.lock();
            if (!living || !*living)
                return;
            // No store id means the start failed. With one, the phase stays at loading and the
            // visitor is sent to the lock route.
            if (!storeId) {
                setPhase(DemoStartPhase::failed);
                return;
            }
            if (go)
                go(app_state::Routes::lock().toString());
        });
}

} // namespace tarlex::onboarding
