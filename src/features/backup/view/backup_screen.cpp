/*
 * Builds the backup settings page from provider state and starts the save, backup, restore and
 * import flows from its buttons. Nearly every change goes through rebuild(), which replaces the
 * whole page, puts the keyboard focus back and ends in showProgress(). Progress alone is written
 * into the existing labels, because it changes too often for a new page. m_saving and
 * m_autoRunning each block a second start of their own work; they are set before the page is
 * rebuilt and cleared in the completion callback, which first checks that the screen still exists.
 */
#include "features/backup/view/backup_screen.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_service.h"
#include "features/backup/face/backup_flows.h"
#include "features/shifts/state/shift_access.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/menu_place.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace tarlex::backup {

namespace {

// Goes just into the wording of the automatic backup switch; nothing in this screen trims the list
// to this length.
constexpr int kKeptAutoBackups = 7;
// Shared by exportStale and the old-backup warning, so the days the user reads and the days that
// are tested stay the same.
constexpr int kStaleDays = 7;

// The text is shown as plain text, so markup characters in it are not interpreted, and it wraps.
// The name becomes the object name, by which rebuild() can find a control again.
QLabel* screenLine(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent, const char* name = nullptr)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A card's button row: the button fills it on a compact screen and keeps its own width otherwise.
QHBoxLayout* buttonRow(QWidget* button, bool compact)
{
    // The spare width goes to whichever item has the stretch: compact gives the button 1 and the
    // spacer 0, otherwise the button gets 0 and the spacer 1, which leaves the button at the
    // leading edge.
    auto* row = new QHBoxLayout;
    row->addWidget(button, compact ? 1 : 0);
    row->addStretch(compact ? 0 : 1);
    return row;
}

// What textCard needs for its one button. The key becomes the button's object name; it is a bare
// pointer, so it has to outlive the call, as a string literal does.
struct CardAction {
    QString label;
    const char* key;
    std::function<void()> onPressed;
};

// A card of a muted text and, when given, one secondary button under it.
QWidget* textCard(QWidget& parent, const QString& title, const char* cardKey, const QString& text, const char* textKey,
    std::optional<CardAction> action, bool compact)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        screenLine(text, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), body, textKey));
    // Without an action the card is just its text, which is how the restore card looks in cloud
    // mode.
    if (action) {
        auto* button = new ui::AppButton({ .label = action->label, .variant = ui::AppButtonVariant::secondary }, body);
        button->setObjectName(QString::fromLatin1(action->key));
        button->setOnPressed(std::move(action->onPressed));
        column->addLayout(buttonRow(button, compact));
    }
    auto* card = new ui::SectionCard({ .title = title }, body, &parent);
    card->setObjectName(QString::fromLatin1(cardKey));
    return card;
}

// An icon drawn as a character of the icon font. The colour goes in through the palette's
// WindowText role, which a QLabel uses for its text.
QLabel* screenIcon(char32_t codePoint, const QColor& colour, QWidget* parent, const char* name)
{
    auto* icon = new QLabel(ui::iconText(codePoint), parent);
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(ui::iconFont(18));
    icon->setObjectName(QString::fromLatin1(name));
    QPalette palette = icon->palette();
    palette.setColor(QPalette::WindowText, colour);
    icon->setPalette(palette);
    return icon;
}

// The widget's rectangle in global coordinates, for flows that want to know where they were
// started from. Null gives an empty rectangle, so a QPointer whose widget is gone can be passed as
// it is.
QRect screenRect(const QWidget* widget)
{
    return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

} // namespace

// Counts whole elapsed days, not calendar days, since the division drops the remainder. An export
// 6 days and 23 hours old gives 6, and 6 > 6 is false; at exactly 7 days it gives 7 and is stale.
// An export dated after now gives zero or a negative count, so it is not stale.
bool exportStale(const std::optional<QDateTime>& lastExport, const QDateTime& now)
{
    if (!lastExport)
        return true;
    const int64_t days = (now.toMSecsSinceEpoch() - lastExport->toMSecsSinceEpoch()) / (24LL * 60 * 60 * 1000);
    return days > kStaleDays - 1;
}

// Puts the screen together without a page, registers what it watches and then builds the first
// page. The container is kept by reference here and by pointer in the ports behind m_actions, so
// it must outlive the screen.
BackupScreen::BackupScreen(state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
    , m_actions(backupPorts(container))
{
    setObjectName(QStringLiteral("backup-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A change in any of these five can add, remove or reword parts of the page, so each leads to
    // a full rebuild. A provider that a card reads but that is not watched here would leave the
    // card outdated until something else rebuilds the page.
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(app_state::sessionProvider);
    subscriber->watch(lastExportAtProvider);
    subscriber->watch(autoBackupEnabledProvider);
    subscriber->watch(deviceBackupsProvider);
    subscriber->watch(shifts::shiftsEnabledProvider);
    // The progress changes often while a backup is built: only its lines follow it.
    auto* progress = new ui::ProviderSubscriber(
        container, [this] { showProgress(); }, this);
    progress->watch(backupBuildProgressProvider);
    rebuild();
}

// One provider reports the progress of both kinds of backup, and m_saving decides which card shows
// it: the save card during a save, the automatic card otherwise. The share is cut to a whole
// percentage, so 0.427 becomes 42 and 0.999 stays at 99. A share of 0.0 still shows its line,
// because the test is whether a share exists. Either label may be missing, as the automatic card
// is in demo mode.
void BackupScreen::showProgress()
{
    const state::AsyncValue<std::optional<double>> value = m_container.read(backupBuildProgressProvider);
    const std::optional<double> share = value.hasValue() ? value.value() : std::nullopt;
    const QString text = share ? ui::catalogueOf(this).backupProgress(static_cast<int64_t>(*share * 100.0)) : QString();
    if (m_saveProgress) {
        m_saveProgress->setText(text);
        m_saveProgress->setVisible(share && m_saving);
    }
    if (m_autoProgress) {
        m_autoProgress->setText(text);
        m_autoProgress->setVisible(share && !m_saving);
    }
}

// Starts one save with the current image choice. The origin comes in as a finished rectangle,
// since the rebuild below replaces the button it was measured from.
void BackupScreen::save(const QRect& origin)
{
    if (m_saving)
        return;
    // Set before the rebuild, so that the new page already has the busy button and no handlers
    // that could start a second save or change the image choice.
    m_saving = true;
    rebuild();
    // The user can leave the page while the save runs, so the callback holds a guarded pointer and
    // does nothing once the screen is gone. Nothing else clears m_saving: a path of the flow that
    // skipped the callback would leave the save button busy.
    QPointer<BackupScreen> self(this);
    saveBackup(this, m_container, m_includeImages, origin, [self] {
        if (!self)
            return;
        self->m_saving = false;
        self->rebuild();
    });
}

// Reached from the button above the list and from the one in the empty list. Both lose their
// handler while m_autoRunning is set, and the test here also stops other callers.
void BackupScreen::backUpNow()
{
    if (m_autoRunning)
        return;
    m_autoRunning = true;
    rebuild();
    QPointer<BackupScreen> self(this);
    // A null error means success and shows no message. The flag is cleared after failure and
    // success alike, so that the user can try again.
    m_actions.backUpNow([self](std::exception_ptr error) {
        if (!self)
            return;
        if (error)
            showBackupMessage(self, backupFailureText(ui::catalogueOf(self), error));
        self->m_autoRunning = false;
        self->rebuild();
    });
}

// Replaces the page with one built from the current state. The order matters: the focused
// control's name and the old page's size are read while that page is still in place, then it is
// retired, the new one is sized and shown, and the focus and progress are put back.
void BackupScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Before a mode is chosen this is none, which equals none of the three names. All flags are
    // then false, and the page has the save, automatic, restore and import cards without the cloud
    // banner or the offline warning.
    const std::optional<QString> mode = m_container.read(app_state::sessionProvider).appMode;
    const bool cloud = mode == QStringLiteral("cloud");
    const bool demo = mode == QStringLiteral("demo");
    const bool offline = mode == QStringLiteral("offline");
    // The children callback makes the sections when the page builds them, not at this point. It
    // therefore copies the mode flags; references to these locals could dangle by then.
    auto* page = new ui::SettingsPage(
        { .title = l.settingsBackupTitle(),
            .subtitle = l.settingsBackupHint(),
            .children =
                [this, cloud, demo, offline](QWidget& parent, const ui::KPageLayout& layout) {
                    std::vector<QWidget*> sections;
                    if (cloud) {
                        auto* banner = new ui::AppBanner(
                            { .tone = ui::StatusTone::info, .message = ui::catalogueOf(&parent).backupCloudHint() },
                            &parent);
                        banner->setObjectName(QStringLiteral("backup-cloud-hint"));
                        sections.push_back(banner);
                    }
                    sections.push_back(saveCard(parent, offline));
                    // Demo mode shows just the save and import cards. Cloud mode has all four, but
                    // its restore card is an explanation without a button.
                    if (!demo) {
                        sections.push_back(autoCard(parent));
                        sections.push_back(restoreCard(parent, cloud));
                    }
                    sections.push_back(importCard(parent, layout.compact()));
                    return sections;
                },
            .storageKey = QStringLiteral("settings-backup") },
        this);
    // A switch turned under the user's hand builds the page again: the keys stay on the control
    // of that name in the new page, where Qt would hand them on to the sidebar. A button that
    // waits for its work (a backup being made) gets them back once a later build enables it;
    // meanwhile the screen itself holds them.
    const QWidget* focus = QApplication::focusWidget();
    // Stays empty when the focus is outside this screen, so a rebuild caused by a provider does
    // not pull the keys away from another control.
    QString focusName;
    if (m_content && m_content->isAncestorOf(focus))
        focusName = focus->objectName();
    else if (focus == this)
        focusName = m_keysFor;
    // Cleared on every build and set again below if the control still cannot take the keys. With a
    // save, the first build finds backup-save busy, stores its name and gives the screen the
    // focus; the build after the save sees the focus on the screen, takes the name from here and
    // focuses the button. If the user has moved the focus elsewhere meanwhile, the wait ends here.
    m_keysFor.clear();
    const QSize size = m_content ? m_content->size() : QSize();
    if (m_content) {
        // This can run inside a handler of a control on the old page, such as the image switch.
        // Deleting the page directly would destroy that control while its own call is still on the
        // stack.
        ui::retireWidget(m_content);
    }
    m_content = page;
    layout()->addWidget(page);
    // At the old page's size the new one builds its sections now, once, and the keys can go back.
    if (size.isValid())
        page->resize(size);
    page->show();
    if (QWidget* again = focusName.isEmpty() ? nullptr : page->findChild<QWidget*>(focusName)) {
        if (again->isEnabled() && again->focusPolicy() != Qt::NoFocus) {
            again->setFocus(Qt::OtherFocusReason);
        } else {
            // The control exists but is disabled or takes no focus now: its name is kept for the
            // next build, and the screen holds the keys so that they do not move to an unrelated
            // widget.
            m_keysFor = focusName;
            setFocus(Qt::OtherFocusReason);
        }
    }
    // The new progress lines start empty and hidden. Without this call a rebuild in the middle of
    // a backup would blank them until the next progress change.
    showProgress();
}

// Makes the card for saving a backup file, with the age of the last export. It also points
// m_saveProgress at its new label, so showProgress() must run after the sections are built.
QWidget* BackupScreen::saveCard(QWidget& parent, bool offline)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(screenLine(l.backupSaveText(), theme.text().bodyMedium.withColor(p.mutedForeground), body));
    // While a save runs the switch gets an empty handler, since the choice was already handed to
    // the flow and turning it would no longer affect that file.
    auto* images = new ui::SettingSwitchRow(l.backupIncludeImages(), QString(), m_includeImages,
        m_saving ? std::function<void(bool)>() : std::function<void(bool)>([this](bool on) {
            m_includeImages = on;
            rebuild();
        }),
        body);
    images->setObjectName(QStringLiteral("backup-include-images"));
    column->addWidget(images);

    // A date that is still loading or could not be read counts as no export. The card then says
    // that nothing was saved yet, and the page is rebuilt when the provider changes.
    const state::AsyncValue<std::optional<QDateTime>> last = m_container.read(lastExportAtProvider);
    const std::optional<QDateTime> exported = last.hasValue() ? last.value() : std::nullopt;
    const bool stale = exportStale(exported, m_now());
    // Age matters here in offline mode only; other modes show the date with the plain clock icon.
    const bool warn = offline && stale;
    const QColor warnColour = ui::statusColors(p, ui::StatusTone::warn).foreground;
    auto* status = new QWidget(body);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    statusRow->addWidget(screenIcon(warn ? ui::icons::triangleAlert.codePoint : ui::icons::clock.codePoint,
        warn ? warnColour : p.mutedForeground, status, warn ? "backup-status-warning" : "backup-status-icon"));
    statusRow->addWidget(screenLine(exported ? l.backupLastSaved(backupDate(this, *exported)) : l.backupNeverSaved(),
                             theme.text().bodyMedium, status, "backup-last-saved"),
        1);
    column->addWidget(status);
    // Offline with an export nine days old, the card shows the warning icon, the date and this
    // line. Offline with no export it shows the icon and the never-saved text, which needs no
    // second line about age.
    if (warn && exported)
        column->addWidget(screenLine(
            l.backupOldWarning(kStaleDays), theme.text().bodyMedium.withColor(warnColour), body, "backup-old-warning"));
    auto* button = new ui::AppButton({ .label = m_saving ? l.backupSaving() : l.backupSaveButton() }, body);
    button->setObjectName(QStringLiteral("backup-save"));
    button->setBusy(m_saving);
    // The handler is stored in the button it measures, so it holds a guarded pointer. The
    // rectangle is taken as the argument of save(), before that call rebuilds the page.
    QPointer<ui::AppButton> anchor(button);
    button->setOnPressed(
        m_saving ? std::function<void()>() : std::function<void()>([this, anchor] { save(screenRect(anchor)); }));
    column->addLayout(buttonRow(button, ui::windowFormFactor(this) == ui::FormFactor::compact));
    m_saveProgress
        = screenLine(QString(), theme.text().bodySmall.withColor(p.mutedForeground), body, "backup-progress");
    m_saveProgress->hide();
    column->addWidget(m_saveProgress);
    auto* card = new ui::SectionCard({ .title = l.backupSaveTitle() }, body, &parent);
    card->setObjectName(QStringLiteral("backup-save-card"));
    return card;
}

// Makes the card of the automatic backups: the switch, a warning, the list and its progress line.
// It is not built in demo mode, so m_autoProgress then has no label on the current page.
QWidget* BackupScreen::autoCard(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const state::AsyncValue<bool> enabled = m_container.read(autoBackupEnabledProvider);
    const bool shifts = m_container.read(shifts::shiftsEnabledProvider);
    // The switch shows off until the setting has been read. Turning it just passes the wish on;
    // the position on the page comes from the provider again at the next build.
    auto* toggle = new ui::SettingSwitchRow(
        l.backupAutoHint(kKeptAutoBackups), shifts ? l.backupAutoHintShifts() : QString(),
        enabled.hasValue() && enabled.value(), [this](bool on) { m_actions.setAutoEnabled(on); }, body);
    toggle->setObjectName(QStringLiteral("backup-auto-switch"));
    column->addWidget(toggle);
    auto* box = new ui::AppBanner({ .tone = ui::StatusTone::warn, .message = l.backupAutoWarning() }, body);
    box->setObjectName(QStringLiteral("backup-auto-warning"));
    column->addWidget(box);
    const state::AsyncValue<std::vector<DeviceBackup>> list = m_container.read(deviceBackupsProvider);
    const QString mode = m_container.read(app_state::sessionProvider).appMode.value_or(QString());
    auto* header = new QHBoxLayout;
    header->addWidget(screenLine(l.backupDeviceListTitle(), theme.text().bodyMedium.withWeight(QFont::DemiBold), body,
                          "backup-device-title"),
        1);
    // An empty list offers the same action in its own placeholder, so the two buttons do not
    // appear together. While the list is loading, or failed without a value, neither is shown.
    if (list.hasValue() && !list.value().empty()) {
        auto* now
            = new ui::AppButton({ .label = l.backupBackupNow(), .variant = ui::AppButtonVariant::tertiary }, body);
        now->setObjectName(QStringLiteral("backup-now"));
        now->setBusy(m_autoRunning);
        now->setOnPressed(m_autoRunning ? std::function<void()>() : std::function<void()>([this] { backUpNow(); }));
        header->addWidget(now);
    }
    column->addLayout(header);
    m_autoProgress = screenLine(
        QString(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body, "backup-auto-progress");
    m_autoProgress->hide();
    column->addWidget(m_autoProgress);
    column->addWidget(deviceList(*body, mode == QStringLiteral("offline")));
    auto* card = new ui::SectionCard({ .title = l.backupAutoTitle() }, body, &parent);
    card->setObjectName(QStringLiteral("backup-auto-card"));
    return card;
}

// Returns one widget for the state of the list: failure, loading, empty or the rows. The offline
// flag decides whether a row's menu offers a restore.
QWidget* BackupScreen::deviceList(QWidget& parent, bool offline)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const ui::TarlexPalette& p = theme.palette();
    const state::AsyncValue<std::vector<DeviceBackup>> list = m_container.read(deviceBackupsProvider);
    // An error hides the list just when there is no value to show; if a reload fails but the
    // earlier list is still held, its rows stay.
    if (list.hasError() && !list.hasValue()) {
        return screenLine(l.backupFailed(),
            theme.text().bodyMedium.withColor(ui::statusColors(p, ui::StatusTone::danger).foreground), &parent,
            "backup-device-failed");
    }
    if (!list.hasValue()) {
        auto* loading = new ui::LoadingView(QString(), std::chrono::milliseconds(0), &parent);
        loading->setObjectName(QStringLiteral("backup-device-loading"));
        return loading;
    }
    if (list.value().empty()) {
        auto* empty = new ui::EmptyState(
            { .icon = ui::icons::inbox.codePoint,
                .title = l.backupDeviceEmpty(),
                .actionLabel = l.backupBackupNow(),
                .onAction = m_autoRunning ? std::function<void()>() : std::function<void()>([this] { backUpNow(); }) },
            &parent);
        empty->setObjectName(QStringLiteral("backup-device-empty"));
        return empty;
    }
    auto* rows = new QWidget(&parent);
    rows->setObjectName(QStringLiteral("backup-device-list"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const DeviceBackup& backup : list.value()) {
        auto* row = new QWidget(rows);
        row->setObjectName(QStringLiteral("backup-row-") + backup.name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        line->addWidget(screenIcon(ui::icons::inbox.codePoint, p.mutedForeground, row, "backup-row-icon"));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            screenLine(backupDate(this, backup.createdAt), theme.text().bodyMedium, row, "backup-row-date"));
        // Counts missing from a backup are shown as 0. The size is wrapped in a left-to-right
        // isolate and its closing mark, so that the number and unit keep their order in a
        // right-to-left sentence.
        texts->addWidget(
            screenLine(l.backupEntryCounts(int(backup.products.value_or(0)), int(backup.orders.value_or(0)),
                           QChar(0x2066) + formatBytes(backup.sizeBytes) + QChar(0x2069)),
                theme.text().bodySmall.withColor(p.mutedForeground), row, "backup-row-counts"));
        line->addLayout(texts, 1);
        auto* menu = new ui::AppButton(
            { .variant = ui::AppButtonVariant::tertiary, .icon = ui::icons::ellipsis.codePoint }, row);
        menu->setObjectName(QStringLiteral("backup-row-actions"));
        menu->setToolTip(l.backupEntryActions());
        // The menu's actions can fire after a rebuild has replaced this row, so the row is
        // guarded. The entry is copied because the loop variable refers into a list that ends with
        // this function.
        QPointer<QWidget> rowGuard(row);
        const DeviceBackup entry = backup;
        menu->setOnPressed([this, rowGuard, menu, entry, offline] {
            const AppLocalizations labels = ui::catalogueOf(this);
            auto* popup = new QMenu(menu);
            popup->setObjectName(QStringLiteral("backup-row-menu"));
            // Each press makes a new menu with the button as its parent; without deletion on close
            // they would pile up for as long as the button lives.
            popup->setAttribute(Qt::WA_DeleteOnClose);
            QAction* share = popup->addAction(labels.backupShare());
            share->setObjectName(QStringLiteral("share"));
            // Needs nothing of the row but its place on the screen: if the row is gone, the
            // rectangle is empty and the copied entry still names the file.
            connect(share, &QAction::triggered, this, [this, rowGuard, entry] {
                shareDeviceBackup(this, m_container, entry.path, entry.name, screenRect(rowGuard));
            });
            // Cloud mode lists the same backups but lets them be shared only, matching the restore
            // card, which has no button there.
            if (offline) {
                QAction* restore = popup->addAction(labels.backupRestore());
                restore->setObjectName(QStringLiteral("restore"));
                connect(restore, &QAction::triggered, this, [this, rowGuard, entry] {
                    // The file is read from where it is; one that cannot be read says so as damaged.
                    if (rowGuard)
                        pickAndRestore(this, m_container, { .go = m_go, .path = entry.path });
                });
            }
            ui::popupInside(*popup, *menu);
        });
        line->addWidget(menu);
        column->addWidget(row);
    }
    return rows;
}

// In cloud mode no action is made, so textCard leaves the button out and the text changes to the
// cloud explanation. Otherwise the restore starts without a path, unlike the one from a list row,
// which passes the file it already knows.
QWidget* BackupScreen::restoreCard(QWidget& parent, bool cloud)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    std::optional<CardAction> choose;
    if (!cloud)
        choose = CardAction { l.backupChooseFile(), "backup-choose-file",
            [this] { pickAndRestore(this, m_container, { .go = m_go }); } };
    return textCard(parent, l.backupRestoreTitle(), "backup-restore-card",
        cloud ? l.backupRestoreCloud() : l.backupRestoreText(), "backup-restore-text", std::move(choose),
        ui::windowFormFactor(this) == ui::FormFactor::compact);
}

// Present in every mode. Its width class comes from the page's own layout, whereas the save and
// restore cards ask for the window's form factor.
QWidget* BackupScreen::importCard(QWidget& parent, bool compact)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    return textCard(parent, l.backupImportTitle(), "backup-import-card", l.backupImportText(), "backup-import-text",
        CardAction { l.backupImportButton(), "backup-import", [this] { openImport(this, m_container); } }, compact);
}

} // namespace tarlex::backup
