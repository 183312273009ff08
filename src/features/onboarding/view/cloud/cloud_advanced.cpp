/*
 * Keeps a foldable block of two text fields whose values live in a CloudAdvancedFields owned by
 * the form, so the widgets can be thrown away and built again from it. Unfolding, folding and
 * resetting go through rebuild, while a connection test touches only its button and result line
 * through showProbe. A test reports what answers at the typed address, and commitServerUrl is the
 * step that stores that address. The second half counts down a wait: secondsLeft gives the number
 * to show, and RetryTicker calls the form back each second until the deadline has passed.
 */
#include "features/onboarding/view/cloud/cloud_advanced.h"

#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/expand_header.h"
#include "ui/controls/inline_alert.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::onboarding {

CloudAdvancedFields makeAdvancedFields(state::ProviderContainer& container)
{
    // The device name starts blank; the address starts as the display form of the server now in
    // force.
    return { QString(), displayServerUrl(container.read(serverBaseUrlProvider)) };
}

bool commitServerUrl(state::ProviderContainer& container, const CloudAdvancedFields& fields)
{
    // Parsing comes before any write, so an address that fails leaves the stored server as it was.
    const std::optional<QUrl> parsed = parseServerUrl(fields.serverAddress);
    if (!parsed)
        return false;
    if (*parsed != container.read(serverBaseUrlProvider))
        container.notifier(serverUrlOverrideProvider).save(*parsed);
    return true;
}

// The container and the fields are kept by reference, so both must stay alive for as long as the
// section's callbacks can run. The body starts empty and hidden, and its fields do not exist until
// the first unfolding.
CloudAdvancedSection::CloudAdvancedSection(
    state::ProviderContainer& container, CloudAdvancedFields& fields, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_fields(fields)
{
    setObjectName(QStringLiteral("cloud-advanced"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const AppLocalizations l = ui::catalogueOf(this);
    m_header
        = new ui::ExpandHeader(char32_t(0xE154), l.onboardingAdvanced(), m_open, std::chrono::milliseconds(140), this);
    m_header->setObjectName(QStringLiteral("cloud-advanced-toggle"));
    connect(m_header, &QAbstractButton::clicked, this, [this] { toggle(); });
    column->addWidget(m_header, 0, Qt::AlignLeading);
    m_body = new QWidget(this);
    m_body->setLayout(new QVBoxLayout());
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    m_body->hide();
    column->addWidget(m_body);
}

void CloudAdvancedSection::open()
{
    // An open section is left alone: a rebuild would replace the field the user may be typing in.
    if (m_open)
        return;
    m_open = true;
    rebuild();
}

void CloudAdvancedSection::toggle()
{
    m_open = !m_open;
    rebuild();
}

// Builds the body anew from m_fields and m_probe. Any state that must survive folding has to be
// kept in members, since the widgets do not outlast this call.
void CloudAdvancedSection::rebuild()
{
    m_header->setOpen(m_open);
    QLayout* layout = m_body->layout();
    ui::clearLayout(*layout, ui::Retire::immediately);
    // These point at widgets just cleared away. They must be null before the early return below,
    // because validate and showProbe take null to mean that there is no such widget.
    m_address = nullptr;
    m_testButton = nullptr;
    m_probeLine = nullptr;
    m_body->setVisible(m_open);
    if (!m_open)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const QString host = builtInServerUrl().host();
    // Each edit is written straight back to m_fields, which is where the initial text comes from
    // at the next unfolding.
    auto* name = new ui::KTextField({ .label = l.onboardingDeviceName(),
                                        .initialValue = m_fields.deviceName,
                                        .helperText = l.onboardingDeviceNameHint(),
                                        .onChanged = [this](const QString& text) { m_fields.deviceName = text; },
                                        .maxLength = 60 },
        m_body);
    name->setObjectName(QStringLiteral("cloud-device-name"));
    layout->addWidget(name);
    m_address = new ui::KTextField({ .label = l.onboardingServerLabel(),
                                       .initialValue = m_fields.serverAddress,
                                       .helperText = l.onboardingServerHint(host),
                                       .validator = [this, host](const QString& text) -> std::optional<QString> {
                                           if (parseServerUrl(text))
                                               return std::nullopt;
                                           return ui::catalogueOf(this).onboardingServerInvalid(host);
                                       },
                                       .onChanged =
                                           [this](const QString& text) {
                                               m_fields.serverAddress = text;
                                               // The answer of a test still running is of the
                                               // address before this edit.
                                               ++m_edits;
                                               // A result already on show belongs to the text
                                               // before this edit, so it goes at once. Without one
                                               // there is nothing to redraw.
                                               if (m_probe) {
                                                   m_probe.reset();
                                                   showProbe();
                                               }
                                           },
                                       .keyboardType = ui::KeyboardType::url,
                                       .ltr = true,
                                       .prefixIcon = char32_t(0xE0F3) },
        m_body);
    m_address->setObjectName(QStringLiteral("cloud-server"));
    layout->addWidget(m_address);
    auto* buttons = new QWidget(m_body);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Busy comes from m_testing, so a section folded and unfolded during a test shows the button
    // still at work.
    auto* testButton = new ui::AppButton({ .label = l.onboardingServerTest(),
                                             .onPressed = [this] { test(); },
                                             .variant = ui::AppButtonVariant::secondary,
                                             .busy = m_testing },
        buttons);
    testButton->setObjectName(QStringLiteral("cloud-server-test"));
    row->addWidget(testButton);
    m_testButton = testButton;
    // The reset button exists only while an override is stored, and this is decided here, at build
    // time.
    if (m_container.read(serverUrlOverrideProvider)) {
        auto* resetButton = new ui::AppButton({ .label = l.onboardingServerReset(),
                                                  .onPressed = [this] { reset(); },
                                                  .variant = ui::AppButtonVariant::tertiary },
            buttons);
        resetButton->setObjectName(QStringLiteral("cloud-server-reset"));
        row->addWidget(resetButton);
    }
    row->addStretch(1);
    layout->addWidget(buttons);
    // Folding does not clear m_probe, so the last result appears again on unfolding.
    showProbe();
}

void CloudAdvancedSection::showProbe()
{
    // Only the button and the result line change: building the fields again would take the
    // address, and its focus, from under the keys of a user who types while a test runs.
    if (m_testButton)
        m_testButton->setBusy(m_testing);
    // The old line is taken away first, so repeated calls never stack results.
    if (m_probeLine) {
        ui::retireWidget(m_probeLine);
        m_probeLine = nullptr;
    }
    // A test may finish while the section is folded; its result then waits in m_probe for the next
    // rebuild.
    if (!m_probe || !m_open)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    ui::StatusTone tone = ui::StatusTone::ok;
    QString text = l.onboardingServerOk();
    switch (*m_probe) {
    case ServerProbeResult::ok:
        break;
    case ServerProbeResult::notReady:
        tone = ui::StatusTone::warn;
        text = l.onboardingServerNotFound();
        break;
    case ServerProbeResult::unreachable:
        tone = ui::StatusTone::warn;
        text = l.onboardingErrNetworkTitle();
        break;
    case ServerProbeResult::error:
        tone = ui::StatusTone::danger;
        text = l.onboardingErrServer();
        break;
    }
    auto* line = new ui::InlineAlert({ .tone = tone, .message = text }, m_body);
    line->setObjectName(QStringLiteral("cloud-probe-line"));
    m_body->layout()->addWidget(line);
    line->show();
    m_probeLine = line;
}

bool CloudAdvancedSection::validate()
{
    // A folded section has no address field and counts as valid. A bad address hidden that way is
    // still refused by commitServerUrl.
    return !m_open || !m_address || m_address->validate();
}

void CloudAdvancedSection::test()
{
    if (m_testing)
        return;
    // Losing the focus makes a field check itself, so a malformed address shows its error even
    // though no test starts.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    const std::optional<QUrl> parsed = parseServerUrl(m_fields.serverAddress);
    // Dropped before the address is looked at, so neither a refused address nor a running test
    // leaves the former result standing.
    m_probe.reset();
    if (!parsed) {
        showProbe();
        return;
    }
    // Set before the probe is called: an answer given within that call clears the flag, and
    // setting it afterwards would leave the button busy.
    m_testing = true;
    showProbe();
    QPointer<CloudAdvancedSection> self(this);
    const QUrl url = *parsed;
    // With m_edits at 3 when the test starts, one more keystroke makes it 4; the answer then ends
    // the busy state but is not shown.
    const uint64_t edits = m_edits;
    // A test only tells what answers there: the device's server changes when the form is sent
    // (commitServerUrl), so that a probe alone never redirects where its credentials go.
    m_container.read(serverProbeProvider)(url, [self, edits](ServerProbeResult result) {
        if (!self)
            return;
        self->m_testing = false;
        // An address edited meanwhile was not tested: its field shows no result until asked.
        if (self->m_edits == edits)
            self->m_probe = result;
        self->showProbe();
    });
}

void CloudAdvancedSection::reset()
{
    // Unlike a typed address, this takes effect at once. It precedes the rebuild, which reads the
    // override to decide whether to offer the reset button.
    m_container.notifier(serverUrlOverrideProvider).save(std::nullopt);
    m_fields.serverAddress = displayServerUrl(builtInServerUrl());
    m_probe.reset();
    rebuild();
}

std::optional<int64_t> secondsLeft(const std::optional<QDateTime>& deadline, const QDateTime& now)
{
    if (!deadline)
        return std::nullopt;
    const int64_t ms = now.msecsTo(*deadline);
    if (ms <= 0)
        return 0;
    // Rounding up keeps the last part of a second visible: 1 ms gives 1, 1000 ms gives 1 and 1001
    // ms gives 2, so 0 means that the wait is over.
    return (ms + 999) / 1000;
}

// No timer is made here; the first sync with a future deadline creates it.
RetryTicker::RetryTicker(QWidget* owner, std::shared_ptr<app_state::TimerFactory> timers, std::function<void()> rebuild)
    : m_owner(owner)
    , m_rebuild(std::move(rebuild))
    , m_timers(std::move(timers))
{
}

// Defined here because destroying the unique_ptr needs the complete AppTimer, which the header
// only declares.
RetryTicker::~RetryTicker() = default;

bool RetryTicker::running() const
{
    return m_timer && m_timer->isActive();
}

void RetryTicker::sync(const std::optional<QDateTime>& deadline, const QDateTime& now,
    std::function<std::optional<QDateTime>()> readDeadline, std::function<QDateTime()> readNow)
{
    // A deadline equal to now counts as past, in step with secondsLeft giving 0.
    const bool future = deadline && now < *deadline;
    if (!future) {
        // Stopped, not destroyed: this may run inside the timer's own tick.
        if (m_timer)
            m_timer->stop();
        return;
    }
    // A running timer is kept as it is, since its tick reads the deadline afresh and so follows
    // one that has moved.
    if (running() || !m_timers)
        return;
    if (!m_timer)
        m_timer = m_timers->createTimer();
    m_timer->start(std::chrono::seconds(1), true, [this, readDeadline, readNow] {
        if (!m_owner)
            return;
        const std::optional<QDateTime> next = readDeadline();
        // The form is rebuilt on the last tick too, so that it can drop the countdown. With 2.5 s
        // to wait it shows 3 at first, then 2 and 1 on the next ticks; the third tick finds the
        // deadline past, rebuilds once more and stops.
        const bool stillFuture = next && readNow() < *next;
        // The rebuild may call sync again, which must not drop the timer running this tick.
        if (m_rebuild)
            m_rebuild();
        if (!stillFuture && m_timer)
            m_timer->stop();
    });
}

} // namespace tarlex::onboarding
