/*
 * Asks a demo member for contact details, saves them and moves on. The constructor fills the
 * fields from what was kept, reads the store rules once, and builds the form with two links under
 * it. The form's callbacks end in save(), which validates, writes through the onboarding ports and
 * then calls the navigation callback. m_busy is shared between them: save() sets it, and both
 * links check it before they act. The container is held by reference, so it must outlive the
 * screen.
 */
#include "features/onboarding/view/demo/demo_contact_screen.h"

#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "features/onboarding/face/demo_exits.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/view/frame/onboarding_scaffold.h"
#include "platform/store_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(demoContactLog, "tarlex.onboarding.demo-contact")

QPushButton* textButton(const QString& label, const QString& key, QWidget* parent)
{
    // The parent owns the button and supplies the theme for its font; the key becomes the object
    // name.
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setFont(ui::themeOf(parent).text().labelLarge.withWeight(600).font());
    return button;
}

} // namespace

DemoContactScreen::DemoContactScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("demo-contact-screen"));
    try {
        // Done before the form is constructed with these fields. A failed read is only logged, so
        // the screen still opens and the contact can be typed in anew.
        m_fields.fill(readDemoKept(m_container).contact);
    } catch (const std::exception& error) {
        qCWarning(demoContactLog) << "Demo-Kontakt nicht gelesen:" << error.what();
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // With the store rules on, the details are optional: required is false and a skip callback is
    // set. With them off, onSkip stays empty and the form has to be filled in.
    const bool rules = m_container.read(platform::appStoreRulesProvider);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    DemoContactFormOptions options;
    options.required = !rules;
    // Reads the address when the form asks for it, so the value is not frozen at construction.
    options.server = [c = &m_container] { return c->read(serverBaseUrlProvider); };
    options.submitLabel = l.commonNext();
    options.onSubmit = [this] { save(true); };
    if (rules)
        options.onSkip = [this] { save(false); };
    m_form = new DemoContactForm(m_container, m_fields, std::move(options), body);
    column->addWidget(m_form);
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addStretch(1);
    QPushButton* create = textButton(l.onboardingCreateAccount(), QStringLiteral("demo-contact-create-account"), body);
    connect(create, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            createAccountFromDemo(this, m_container, m_go);
    });
    row->addWidget(create);
    QPushButton* exit = textButton(l.demoExit(), QStringLiteral("demo-contact-exit"), body);
    connect(exit, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            confirmLeaveDemo(this, m_container, m_go);
    });
    row->addWidget(exit);
    row->addStretch(1);
    column->addLayout(row);
    // Kept as members so that save() can disable both links while it runs and enable them again
    // after a failure.
    m_createAccount = create;
    m_exit = exit;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page
        = new OnboardingScaffold({ .title = rules ? l.demoStartContactTitleOptional() : l.demoStartContactTitle(),
                                     .subtitle = l.demoStartContactLater(),
                                     .maxWidth = 560,
                                     .card = true,
                                     .centered = false },
            body, this);
    page->setObjectName(QStringLiteral("demo-contact"));
    layout->addWidget(page);
}

void DemoContactScreen::save(bool withDetails)
{
    if (m_busy)
        return;
    // Focus is dropped before validation, so a field that commits its text on losing focus has
    // done so before the draft is read.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Skipping bypasses validation and saves a default-constructed draft, whatever has been typed.
    if (withDetails && !m_form->validate())
        return;
    m_busy = true;
    m_form->setBusy(true);
    m_createAccount->setEnabled(false);
    m_exit->setEnabled(false);
    // Saving may change state that removes this screen. The local copy of the callback and the
    // QPointer let the code after the call run without touching a destroyed object.
    const std::function<void(const QString&)> go = m_go;
    QPointer<DemoContactScreen> self(this);
    try {
        saveDemoContactWith(onboardingPorts(m_container), withDetails ? m_fields.draft() : DemoContactDraft());
    } catch (const std::exception& error) {
        qCWarning(demoContactLog) << "Demo-Kontakt nicht gespeichert:" << error.what();
        // Only a failure unlocks the screen for another try; after a success it stays busy while
        // the callback navigates away.
        if (self) {
            m_busy = false;
            m_form->setBusy(false);
            m_createAccount->setEnabled(true);
            m_exit->setEnabled(true);
            ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
        }
        return;
    }
    // The router no longer holds the member here: "/" leads on to where they belong.
    if (go)
        go(app_state::Routes::splash().toString());
}

} // namespace tarlex::onboarding
