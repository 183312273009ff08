/*
 * Shows a sheet when the live database file is found damaged and keeps it in step with the app's
 * state. DamageNoticeWatch listens to the database health, the session and the device's backups;
 * each change runs refresh(), which asks the flow whether to show the notice and then opens,
 * updates or closes the sheet. DamageNoticeBody holds no decisions: it creates all its lines and
 * buttons once, and setState() fills and shows the ones that apply. Its buttons call back into the
 * watch, which passes them to the flow.
 */
#include "features/backup/view/damage_notice.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_service.h"
#include "features/backup/face/backup_flows.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/state_views.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>

namespace tarlex::backup {

namespace {

// The finding that names the damage; the others are mostly its consequences.
constexpr int kShownFindings = 1;

// What the check found, in short, in the catalogue's words.
QString foundText(const AppLocalizations& l, const DatabaseDamage& damage)
{
    // A file cut short names the page, 0 when unknown, and the expected number of pages. Page
    // damage leaves the switch and names its page if there is one, otherwise it gets the general
    // text.
    switch (damage.kind) {
    case DamageKind::cutShort:
        return l.backupDamagedFoundCutShort(damage.page.value_or(0), damage.expectedPages);
    case DamageKind::notDatabase:
        return l.backupDamagedFoundNoDatabase();
    case DamageKind::pages:
        break;
    }
    return damage.page ? l.backupDamagedFoundPage(*damage.page) : l.backupDamagedFoundDamage();
}

// Starts empty; the constructor or setState() supplies the text. The object name tells the lines
// apart.
QLabel* noticeLine(const ui::TarlexTextStyle& style, QWidget* parent, const char* name)
{
    QLabel* label = ui::plainTextLabel(QString(), style, parent);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Expands across the column, so the buttons under each other have the same width whatever their
// labels.
ui::AppButton* noticeButton(const QString& label, ui::AppButtonVariant variant, std::function<void()> pressed,
    QWidget* parent, const char* name)
{
    auto* button = new ui::AppButton({ .label = label, .onPressed = std::move(pressed), .variant = variant }, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Creates the lines and buttons for both audiences, those who may decide and those who may not.
// Until setState() has run, both sets are present and the lines about the finding, the copy and
// the backup are empty, so it must follow construction. The button handlers call their actions
// unchecked, and an empty std::function would throw, so all four have to be set.
DamageNoticeBody::DamageNoticeBody(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("damage-notice"));
    const AppLocalizations l = ui::catalogueOf(parent ? parent : this);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& p = theme.palette();
    const ui::TarlexTextStyle muted = theme.text().bodyMedium.withColor(p.mutedForeground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* text = noticeLine(theme.text().bodyLarge.withWeight(QFont::Bold), this, "damage-text");
    text->setText(l.backupDamagedText());
    column->addWidget(text);
    m_found = noticeLine(theme.text().bodyMedium, this, "damage-found");
    column->addWidget(m_found);
    // SQLite's own finding, in its language: written left to right whatever the screen's
    // direction, so that page numbers and names stay in order.
    m_findings = new ui::LtrText(QString(), { .style = muted, .selectable = true }, this);
    m_findings->setObjectName(QStringLiteral("damage-findings"));
    m_findings->setWordWrap(true);
    column->addWidget(m_findings);
    m_copy = noticeLine(muted, this, "damage-copy");
    column->addWidget(m_copy);
    m_backup = noticeLine(theme.text().bodyMedium, this, "damage-backup");
    column->addWidget(m_backup);
    m_ownerOnly = noticeLine(theme.text().bodyMedium.withColor(ui::statusColors(p, ui::StatusTone::warn).foreground),
        this, "damage-owner-only");
    m_ownerOnly->setText(l.backupDamagedOwnerOnly());
    column->addWidget(m_ownerOnly);
    column->addSpacing(8);
    m_restoreLatest = noticeButton(
        l.backupDamagedRestoreLatest(), ui::AppButtonVariant::primary, [this] { m_actions.restoreLatest(); }, this,
        "damage-restore-latest");
    m_restoreFile = noticeButton(
        l.backupDamagedRestoreFile(), ui::AppButtonVariant::secondary, [this] { m_actions.restoreFromFile(); }, this,
        "damage-restore-file");
    m_goOn = noticeButton(
        l.backupDamagedGoOn(), ui::AppButtonVariant::danger, [this] { m_actions.goOn(); }, this, "damage-go-on");
    m_goOnHint = noticeLine(theme.text().bodySmall.withColor(p.mutedForeground), this, "damage-go-on-hint");
    m_goOnHint->setText(l.backupDamagedGoOnHint());
    m_lock = noticeButton(
        l.backupDamagedLetOwnerIn(), ui::AppButtonVariant::primary, [this] { m_actions.lockForOwner(); }, this,
        "damage-lock");
    column->addWidget(m_restoreLatest);
    column->addWidget(m_restoreFile);
    column->addWidget(m_goOn);
    column->addWidget(m_goOnHint);
    column->addWidget(m_lock);
}

// Can be called again at any time, since it sets the visibility of each line that depends on the
// state. With mayDecide and a backup, the user sees both restore buttons, the go-on button and its
// hint; without a backup the first restore button is hidden. Without mayDecide, the owner-only
// line and the lock button take their place.
void DamageNoticeBody::setState(const DamageNoticeState& state)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const QStringList findings = state.health.damage ? state.health.damage->findings : QStringList();
    m_found->setText(state.health.damage ? foundText(l, *state.health.damage) : QString());
    m_found->setVisible(state.health.damage.has_value());
    // Keeps the first finding: of five, four are left out, and an empty list gives an empty text.
    m_findings->setText(findings.mid(0, kShownFindings).join(QLatin1Char('\n')));
    if (state.health.keptCopy)
        m_copy->setText(l.backupDamagedCopyKept(isolateText(*state.health.keptCopy)));
    else if (state.health.copyError)
        m_copy->setText(l.backupDamagedCopyFailed(isolateText(*state.health.copyError)));
    // A kept copy takes precedence over a copy error. With neither, the line is hidden, so a text
    // left from an earlier state does not show.
    m_copy->setVisible(state.health.keptCopy || state.health.copyError);
    // Also says that there is no backup while the list has not been read yet; the watch listens to
    // that list and sets the state again when it arrives.
    m_backup->setText(state.latestBackup ? l.backupDamagedLatest(backupDate(this, state.latestBackup->createdAt))
                                         : l.backupDamagedNoBackup());
    const bool owner = state.mayDecide;
    m_ownerOnly->setVisible(!owner);
    m_restoreLatest->setVisible(owner && state.latestBackup.has_value());
    m_restoreFile->setVisible(owner);
    m_goOn->setVisible(owner);
    m_goOnHint->setVisible(owner);
    m_lock->setVisible(!owner);
}

// Lives as a child of the window. The closing refresh() covers damage that was already known
// before the listeners were added.
DamageNoticeWatch::DamageNoticeWatch(
    QWidget& window, state::ProviderContainer& container, std::function<void(const QString&)> go)
    : QObject(&window)
    , m_window(window)
    , m_container(container)
    , m_go(std::move(go))
    , m_flow(backupPorts(container))
{
    // The changed values are ignored: refresh() asks the flow anew, so the result does not depend
    // on which provider changed or in what order.
    const auto changed = [this](const auto*, const auto&) { refresh(); };
    m_subscriptions.push_back(container.listen(databaseHealthProvider, changed));
    m_subscriptions.push_back(container.listen(app_state::sessionProvider, changed));
    m_subscriptions.push_back(container.listen(deviceBackupsProvider, changed));
    refresh();
}

// The subscriptions go first, so that closing the sheet cannot lead back into refresh(). The sheet
// must not outlive the watch, because its builder and actions hold a bare pointer to it.
DamageNoticeWatch::~DamageNoticeWatch()
{
    m_subscriptions.clear();
    if (m_sheet)
        m_sheet->close();
}

// Can run as often as changes come in: it closes the sheet if it is no longer needed, opens one if
// none is open, and otherwise just hands the body the new state. An exception from shouldShow()
// leaves show at false, so an open notice closes too.
void DamageNoticeWatch::refresh()
{
    bool show = false;
    try {
        show = m_flow.shouldShow();
    } catch (...) {
        // A database that cannot even be read is the bootstrap's to report.
    }
    if (!show) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    if (!m_sheet) {
        DamageNoticeBody::Actions actions {
            .restoreLatest = [this] { restore(m_flow.latestBackupPath()); },
            .restoreFromFile = [this] { restore(std::nullopt); },
            .goOn =
                [this] {
                    // When the flow answers false, nothing is refreshed and the notice stays as it
                    // is.
                    if (m_flow.goOn())
                        refresh();
                },
            .lockForOwner = [this] { m_flow.lockForOwner(); },
        };
        // The sheet cannot be dismissed, so the user has to take one of the offered ways out. The
        // builder stores the body it makes, which lets later refreshes update it in place.
        m_sheet = ui::showAdaptiveSheet(&m_window,
            { .builder = [this, actions](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
                 m_body = new DamageNoticeBody(actions, &parent);
                 return m_body;
             },
                .isDismissible = false,
                .title = ui::catalogueOf(&m_window).backupDamagedTitle() },
            [self = QPointer<DamageNoticeWatch>(this)](std::optional<QVariant>) {
                // Closed (by the lock, or here): gone at once, though deleted only later.
                if (self) {
                    // Both are reset at once so that a refresh before the deletion opens a new
                    // sheet instead of writing into the closed one. The guarded pointer covers a
                    // close reported after the watch is gone.
                    self->m_sheet = nullptr;
                    self->m_body = nullptr;
                }
            });
    }
    if (m_body)
        m_body->setState(m_flow.state());
}

// Shared by both restore buttons: a path names the latest backup, none leaves the choice of file
// to the restore flow. Nothing starts when restoreStarting() declines.
void DamageNoticeWatch::restore(std::optional<QString> path)
{
    if (!m_flow.restoreStarting())
        return;
    QPointer<DamageNoticeWatch> self(this);
    pickAndRestore(&m_window, m_container, { .go = m_go, .path = std::move(path) }, [self](bool restored) {
        if (!self)
            return;
        // The flow hears the outcome, restored or not, before refresh() asks it whether the notice
        // is still needed.
        self->m_flow.restoreEnded(restored);
        self->refresh();
    });
}

} // namespace tarlex::backup
