/*
 * Draws the card for this device and draws it again as a whole when a watched provider or a busy
 * flag changes. rebuild() reads the current values from the container, has the row builders make
 * their widgets and puts the new card in the place of the old one. A switch does not change the
 * card itself: its handler writes through a service, and the new value comes back through a
 * provider and another rebuild. What has to outlast a card, such as the busy flags and the last
 * outcome of the price switch, is therefore kept in the section and not in the rows.
 */
#include "features/settings/view/device/device_section.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/device/device_info.h"
#include "data/providers/settings_providers.h"
#include "features/settings/flow/device/device_profile_flow.h"
#include "features/settings/flow/device/device_reset.h"
#include "features/settings/state/about/update_card_texts.h"
#include "features/settings/state/device/device_rules.h"
#include "features/settings/view/about/progress_strip.h"
#include "features/settings/view/device/reset_zone.h"
#include "features/settings/view/hub/hub_icons.h"
#include "l10n/gen/app_localizations.h"
#include "platform/scanner/scanner_settings.h"
#include "services/sync/sync_status.h"
#include "services/sync/sync_wiring.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/focus_return.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_group.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::settings_device {

namespace {

namespace icons = settings_hub::icons;

// Rights asked of the session: the first opens the start-at-login row, the second, together with
// cloud mode, the purchase price row.
const QString kDeviceManage = QStringLiteral("device.manage");
const QString kCostRead = QStringLiteral("product.cost.read");

// Turns a provider's value into a copy, or into nullopt while there is none, so that a caller can
// simply leave its row out. Where T is itself optional, as for the device profile, the result is
// nested: the outer level says whether it is loaded, the inner one whether a profile is set.
template <class T> std::optional<T> loaded(const state::AsyncValue<T>& value)
{
    if (const T* v = value.valueOrNull())
        return *v;
    return std::nullopt;
}

// A note under a row: an icon and a small text, in the warning colour or muted.
QWidget* note(const char* key, const QString& text, char32_t icon, bool warning, QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const QColor color = warning ? ui::statusColors(theme.palette(), ui::StatusTone::warn).foreground
                                 : theme.palette().mutedForeground;
    auto* box = new QWidget(&parent);
    box->setObjectName(QString::fromLatin1(key));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(6);
    auto* glyph = new QLabel(ui::iconText(icon), box);
    glyph->setFont(ui::iconFont(16));
    // The glyph keeps the rest of its palette; only the role that colours the text is replaced.
    QPalette palette = glyph->palette();
    palette.setColor(QPalette::WindowText, color);
    glyph->setPalette(palette);
    row->addWidget(glyph, 0, Qt::AlignTop);
    // A symbol inside the text (the menu's ⋮) is drawn by the icon face.
    QLabel* label = ui::plainTextLabel(ui::withIconSymbols(text), theme.text().bodySmall.withColor(color), box);
    label->setFont(ui::withIconGlyphs(label->font()));
    label->setObjectName(QStringLiteral("device-note-text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    // The name for screen readers is the text as it was passed in, before withIconSymbols worked
    // on it.
    box->setAccessibleName(text);
    return box;
}

ui::InfoRow* infoRow(const char* key, ui::InfoRowOptions options, QWidget& parent)
{
    auto* row = new ui::InfoRow(std::move(options), &parent);
    row->setObjectName(QString::fromLatin1(key));
    return row;
}

} // namespace

// Subscribes first and then draws the first card from whatever is loaded at that moment; values
// that arrive later come in through the subscriber.
DeviceSection::DeviceSection(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("device-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // These are the providers whose change redraws the card. A row that starts to read another one
    // needs a watch here too, or it keeps the old value until something else causes a rebuild.
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(deviceInfoProvider);
    m_subscriber->watch(deviceFactsProvider);
    m_subscriber->watch(autostart::autostartStatusProvider);
    m_subscriber->watch(scanner::addSoundOnProvider);
    m_subscriber->watch(deviceProfileProvider);
    m_subscriber->watch(syncStatusProvider);
    // A change made in the system's own settings shows as soon as the program is back.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Leaving the program changes nothing here; on the return the held status is dropped,
            // and the watch on it brings the fresh one into the card.
            if (state == Qt::ApplicationActive)
                m_container.invalidate(autostart::autostartStatusProvider);
        });
    rebuild();
}

DeviceSection::~DeviceSection() = default;

// Runs from the constructor, from the subscriber and from the setters when a busy flag changes. No
// row is updated in place, so state that must survive belongs in a member of the section.
void DeviceSection::rebuild()
{
    // A switch turned with Space builds the card anew: the keys stay on it, where Qt would
    // hand them on past the page's end to the sidebar.
    const ui::KeysAcrossRebuild keys(*this, m_card);
    // The call can come from inside the old card: turning the autostart switch leads through
    // setAutostart() straight to here. A plain delete would destroy the switch while its own
    // signal is still being handled.
    if (m_card) {
        ui::retireWidget(m_card, ui::Retire::detached);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto divider = [&] { column->addWidget(new ui::SettingsDivider(0, body)); };

    column->addWidget(soundRow(*body));
    divider();
    if (session.can(kDeviceManage)) {
        // Until the status is loaded, and where autostart is not supported, the row is left out
        // together with its divider, so no two dividers meet.
        const std::optional<autostart::AutostartStatus> status
            = loaded(m_container.read(autostart::autostartStatusProvider));
        if (status && status->supported) {
            column->addWidget(autostartRow(*body, *status));
            divider();
        }
    }
    // An unset appMode compares unequal to "cloud", so the row stays away then as well.
    if (session.appMode == QStringLiteral("cloud") && session.can(kCostRead)) {
        column->addWidget(costsRow(*body));
        divider();
    }

    // An unset mode becomes the empty string, which matches neither "cloud" nor "demo" and so gets
    // the offline label. The same string goes to ResetZone below, which also treats it as offline.
    const QString mode = session.appMode.value_or(QString());
    column->addWidget(infoRow("device-mode",
        { .label = l.settingsModeLabel(),
            .value = mode == QStringLiteral("cloud") ? l.settingsModeCloud()
                : mode == QStringLiteral("demo")     ? l.settingsModeDemo()
                                                     : l.settingsModeOffline() },
        *body));
    const std::optional<DeviceFacts> facts = loaded(m_container.read(deviceFactsProvider));
    // Facts that are not loaded, a missing code and an empty code all leave the row out rather
    // than show it blank.
    if (facts && facts->deviceCode && !facts->deviceCode->isEmpty())
        column->addWidget(infoRow(
            "device-code", { .label = l.settingsDeviceCode(), .value = *facts->deviceCode, .code = true }, *body));
    if (const std::optional<DeviceInfo> info = loaded(m_container.read(deviceInfoProvider)))
        column->addWidget(infoRow("device-install-id",
            { .label = l.settingsDeviceInstallId(), .value = info->installId, .code = true, .copyable = true }, *body));
    // The zone takes the mode once, at construction. A change of session reaches it because the
    // rebuild makes a new zone.
    if (canResetDevice(session))
        column->addWidget(new ResetZone(m_container, m_router, mode, body));

    m_card = new ui::SectionCard(
        { .title = l.settingsDeviceTitle(), .subtitle = l.settingsDeviceHint(), .padding = QMargins(16, 16, 16, 16) },
        body, this);
    layout()->addWidget(m_card);
    // Comes last, when the new card stands in the layout with its rows and there is something for
    // the keys to be handed to.
    keys.handOn(*m_card);
}

QWidget* DeviceSection::soundRow(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool on = m_container.read(scanner::addSoundOnProvider);
    // The switch's callback holds the container's address and nothing of the section, so the
    // container has to outlive the row.
    state::ProviderContainer* container = &m_container;
    auto* toggle = new ui::SettingSwitchRow(
        l.posDesignAddSound(), l.settingsSoundHint(), on,
        [container](bool value) {
            // A successful write returns through the watch on addSoundOnProvider. An exception has
            // to end here, because Qt does not support one passing from a handler into its event
            // loop.
            try {
                scanner::setAddSound(*container, value);
            } catch (const std::exception&) {
                // The stored value stays; the switch keeps showing it.
            }
        },
        box);
    toggle->setObjectName(QStringLiteral("add-sound-row"));
    toggle->toggle()->setObjectName(QStringLiteral("add-sound-switch"));
    row->addWidget(toggle, 1);
    auto* test = new QToolButton(box);
    test->setObjectName(QStringLiteral("add-sound-test"));
    test->setText(ui::iconText(icons::sound.codePoint));
    test->setFont(ui::iconFont(20));
    test->setToolTip(l.settingsSoundTest());
    test->setAccessibleName(l.settingsSoundTest());
    test->setAutoRaise(true);
    test->setCursor(Qt::PointingHandCursor);
    connect(test, &QToolButton::clicked, this, [this] { testAddSound(this, m_container); });
    row->addWidget(test, 0, Qt::AlignVCenter);
    return box;
}

QWidget* DeviceSection::autostartRow(QWidget& parent, const autostart::AutostartStatus& status)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("autostart-row"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Shows what is in effect, not just what was asked for: enabled = true with the issue
    // disabledInSystem still gives an off switch.
    const bool on = status.enabled && status.issue != autostart::AutostartIssue::disabledInSystem;
    // While a change is under way the row gets an empty callback, so turning the switch cannot
    // start a second write.
    auto* toggle = new ui::SettingSwitchRow(l.autostartTitle(), l.autostartHint(), on,
        m_autostartBusy ? std::function<void(bool)>()
                        : std::function<void(bool)>([this](bool value) { setAutostart(value); }),
        box);
    toggle->toggle()->setObjectName(QStringLiteral("autostart-switch"));
    column->addWidget(toggle);
    // The issue decides both icon and colour: with one the note is a warning, without one it is
    // muted with a check mark.
    if (const std::optional<QString> text
        = autostartNote(l, status, m_container.read(settings_about::updatePlatformProvider)))
        column->addWidget(note("autostart-note", *text,
            status.issue ? icons::warning.codePoint : icons::check.codePoint, status.issue.has_value(), *box));
    if (status.issue == autostart::AutostartIssue::needsOverlayPermission) {
        auto* buttons = new QHBoxLayout;
        // Captures the local layout by reference, which holds because it is called only while this
        // row is being built.
        const auto add = [&](const char* key, const QString& label, auto run) {
            auto* button = new QToolButton(box);
            button->setObjectName(QString::fromLatin1(key));
            button->setText(label);
            connect(button, &QToolButton::clicked, this, run);
            buttons->addWidget(button);
        };
        // The service is read at the click and not while the row is built. Both answers are
        // ignored: when the user comes back from the system's settings, the program becomes active
        // and the status is asked for again.
        state::ProviderContainer* container = &m_container;
        add("autostart-grant", l.autostartGrant(),
            [container] { container->read(autostart::autostartProvider)->openPermissionSettings([](bool) {}); });
        add("autostart-app-info", l.autostartAppInfo(),
            [container] { container->read(autostart::autostartProvider)->openAppInfo([](bool) {}); });
        buttons->addStretch(1);
        column->addLayout(buttons);
        column->addWidget(
            note("autostart-restricted", l.autostartRestrictedHint(), icons::about.codePoint, false, *box));
    }
    return box;
}

// Starts the write and locks the switch until the answer is there. A call during a running change,
// or without an autostart service, does nothing.
void DeviceSection::setAutostart(bool on)
{
    if (m_autostartBusy)
        return;
    const std::shared_ptr<autostart::Autostart> entry = m_container.read(autostart::autostartProvider);
    if (!entry)
        return;
    // The flag has to be set before the rebuild, since autostartRow() reads it to decide whether
    // the new switch gets a callback.
    m_autostartBusy = true;
    rebuild();
    QPointer<DeviceSection> self(this);
    // The status in the answer is not used; the provider is asked anew, so the card has one source
    // for it. The flag falls before the last rebuild, or the switch would stay locked. The
    // QPointer covers a section destroyed while the answer was on its way.
    entry->setEnabled(on, [self](const autostart::AutostartStatus&) {
        if (!self)
            return;
        self->m_container.invalidate(autostart::autostartStatusProvider);
        self->m_autostartBusy = false;
        self->rebuild();
    });
}

QWidget* DeviceSection::costsRow(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("costs-row"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // A profile not yet loaded and a profile not set both end as nullopt here, and the switch
    // shows off; "owner" is the one value that shows on.
    const std::optional<QString> profile
        = loaded(m_container.read(deviceProfileProvider)).value_or(std::optional<QString>());
    const bool on = profile == QStringLiteral("owner");
    auto* line = new QHBoxLayout;
    auto* toggle = new ui::SettingSwitchRow(l.settingsCostsTitle(), l.settingsCostsHint(), on,
        m_costsBusy ? std::function<void(bool)>()
                    : std::function<void(bool)>([this](bool value) { setCostsOnDevice(value); }),
        box);
    toggle->setObjectName(QStringLiteral("costs-toggle"));
    toggle->toggle()->setObjectName(QStringLiteral("costs-switch"));
    line->addWidget(toggle, 1);
    if (m_costsBusy) {
        // The progress takes the switch's place while the server answers.
        toggle->toggle()->hide();
        auto* progress = new settings_about::ProgressStrip(std::nullopt, box);
        progress->setObjectName(QStringLiteral("costs-progress"));
        progress->setFixedWidth(44);
        line->addWidget(progress, 0, Qt::AlignVCenter);
    }
    column->addLayout(line);
    // Without a status yet the device counts as online, so costsNote() hears of being offline only
    // from a status that says so.
    const std::optional<SyncStatus> status = m_container.read(syncStatusProvider);
    const bool online = !status || status->online;
    if (const std::optional<QString> text = costsNote(l, m_costsLast, online)) {
        // A refused or failed change gets the warning sign, other notes the offline sign; the
        // colour is the warning one in both cases.
        const bool warnIcon
            = m_costsLast == DeviceProfileChange::notAllowed || m_costsLast == DeviceProfileChange::failed;
        column->addWidget(
            note("costs-note", *text, warnIcon ? icons::warning.codePoint : icons::offline.codePoint, true, *box));
    }
    return box;
}

// Turning prices on goes straight ahead; turning them off asks first and goes on only when
// confirmed. Nothing happens without a signed-in user or while a change is running.
void DeviceSection::setCostsOnDevice(bool on)
{
    if (m_costsBusy || !m_container.read(app_state::sessionProvider).user)
        return;
    if (on) {
        applyCosts(true);
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    QPointer<DeviceSection> self(this);
    ui::showConfirmDialog(this,
        { .title = l.settingsCostsOffTitle(),
            .confirmLabel = l.settingsCostsOffConfirm(),
            .message = l.settingsCostsOffText(),
            .destructive = true },
        [self](bool confirmed) {
            if (self && confirmed)
                self->applyCosts(false);
        });
}

// Checks busy and signed-in again although setCostsOnDevice() has done so, because both can change
// while the confirm dialog stands open.
void DeviceSection::applyCosts(bool on)
{
    const DeviceProfileFlow flow(store_settings::settingsPorts(m_container));
    if (m_costsBusy || !flow.signedIn())
        return;
    m_costsBusy = true;
    // The last outcome goes before the rebuild, so the note on an earlier failure does not stand
    // beside the new progress.
    m_costsLast.reset();
    rebuild();
    QPointer<DeviceSection> self(this);
    const auto finished = [self, on](DeviceProfileChange change) {
        if (!self)
            return;
        self->m_costsBusy = false;
        if (change == DeviceProfileChange::done) {
            const AppLocalizations l = ui::catalogueOf(self);
            ui::showNotice(self, on ? l.settingsCostsOnDone() : l.settingsCostsOffDone(), ui::NoticeKind::success);
        } else {
            // Only an outcome other than done is kept, for costsRow() to explain under the switch.
            // Success has been told by the notice, and m_costsLast stays empty from the start of
            // the change.
            self->m_costsLast = change;
        }
        self->rebuild();
    };
    flow.setPurchasePrices(on, finished);
}

} // namespace tarlex::settings_device
