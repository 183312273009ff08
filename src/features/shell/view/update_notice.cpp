#include "features/shell/view/update_notice.h"

#include "features/shell/state/update_reminder.h"

#include "app_state/session/app_session.h"
#include "core/json_text.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::shell {

namespace {

const QString updateReminderKey = QStringLiteral("update.reminderDismissed");

std::optional<int64_t> reminderSnoozeSeconds(UpdateTier tier)
{
    switch (tier) {
    case UpdateTier::important:
        return 259200;
    case UpdateTier::required:
        return 86400;
    case UpdateTier::none:
    case UpdateTier::normal:
        break;
    }
    return std::nullopt;
}

// The direction of a line's first strong character, or none for a line without one.
std::optional<Qt::LayoutDirection> notesLineDirection(const QString& line)
{
    for (const QChar c : line) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return std::nullopt;
}

QString updateSheetTitle(const AppLocalizations& texts, const UpdateState& state)
{
    switch (state.tier()) {
    case UpdateTier::required:
        return texts.updateNoticeTitleRequired();
    case UpdateTier::important:
        return texts.updateNoticeTitleImportant();
    case UpdateTier::none:
    case UpdateTier::normal:
        break;
    }
    return texts.updateNoticeTitleNew(state.version.value_or(QString()));
}

QWidget* updateSheetBody(
    QWidget& parent, ui::AdaptiveSheet& sheet, state::ProviderContainer& container, const UpdateState& state)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* body = new QWidget(&parent);
    body->setObjectName(QStringLiteral("update-sheet"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(0);
    const UpdateTier tier = state.tier();
    if (tier == UpdateTier::important || tier == UpdateTier::required) {
        QLabel* version = ui::plainTextLabel(texts.updateNoticeVersion(state.version.value_or(QString())),
            theme.text().bodyMedium.withColor(p.mutedForeground), body);
        version->setObjectName(QStringLiteral("update-sheet-version"));
        column->addWidget(version);
        column->addSpacing(8);
    }
    const QString notes = state.notes.value_or(QString());
    if (!notes.trimmed().isEmpty()) {
        for (const QString& line : notes.split(QLatin1Char('\n'))) {
            QLabel* paragraph = ui::plainTextLabel(line, theme.text().bodyMedium.withColor(p.foreground), body);
            paragraph->setWordWrap(true);
            if (const std::optional<Qt::LayoutDirection> direction = notesLineDirection(line)) {
                paragraph->setLayoutDirection(*direction);
                paragraph->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            }
            column->addWidget(paragraph);
            column->addSpacing(8);
        }
    }
    if (tier == UpdateTier::required) {
        const QDateTime now = updateDeadlineNow(*container.read(appClockProvider));
        QLabel* deadline = ui::plainTextLabel(
            updateDeadlineSentence(texts, state, now), theme.text().bodyMedium.withColor(p.foreground), body);
        deadline->setObjectName(QStringLiteral("update-sheet-deadline"));
        deadline->setWordWrap(true);
        column->addWidget(deadline);
    }
    column->addSpacing(16);
    QPointer<ui::AdaptiveSheet> guard(&sheet);
    auto* now = new ui::AppButton({ .label = texts.updateNoticeNow(), .icon = 0xE0B2, .expand = true }, body);
    now->setObjectName(QStringLiteral("update-sheet-now"));
    column->addWidget(now);
    column->addSpacing(8);
    QLabel* busy
        = ui::plainTextLabel(texts.updateNoticeBusy(), theme.text().bodySmall.withColor(p.warningForeground), body);
    busy->setObjectName(QStringLiteral("update-sheet-busy"));
    busy->setAlignment(Qt::AlignCenter);
    column->addWidget(busy);
    auto* later = new QPushButton(texts.updateNoticeLater(), body);
    later->setObjectName(QStringLiteral("update-sheet-later"));
    later->setFlat(true);
    later->setMinimumSize(44, 44);
    later->setFont(theme.text().labelLarge.font());
    QPalette muted = later->palette();
    muted.setColor(QPalette::ButtonText, p.mutedForeground);
    later->setPalette(muted);
    column->addSpacing(8);
    column->addWidget(later, 0, Qt::AlignHCenter);
    QObject::connect(later, &QPushButton::clicked, body, [guard] {
        if (guard) {
            guard->close(QVariant(false));
        }
    });

    // The till may start or end a sale while the sheet is open: the button follows it.
    const auto follow = [&container, now, busy, guard] {
        const bool tillBusy = container.read(app_state::posBusyProvider);
        busy->setVisible(tillBusy);
        if (tillBusy) {
            now->setOnPressed({});
            return;
        }
        now->setOnPressed([&container, guard] {
            if (const std::shared_ptr<UpdateService> service = container.read(updateServiceProvider)) {
                service->installNow();
            }
            if (guard) {
                guard->close(QVariant(true));
            }
        });
    };
    auto* subscriber = new ui::ProviderSubscriber(container, follow, body);
    subscriber->watch(app_state::posBusyProvider);
    follow();
    return body;
}

} // namespace

const state::StateProvider<bool> startReminderDecidedProvider(
    [](state::Ref&) { return false; }, { .name = "startReminderDecidedProvider" });

QString updateDeadlineSentence(const AppLocalizations& texts, const UpdateState& state, const QDateTime& now)
{
    if (!state.deadline) {
        return texts.updateNoticeRequiredSoon();
    }
    if (state.overdueAt(now)) {
        return texts.updateNoticeRequiredOverdue();
    }
    const QDate day = state.deadline->toUTC().date();
    return texts.updateNoticeRequiredUntil(
        QStringLiteral("%1.%2").arg(day.day(), 2, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0')));
}

QString encodeReminderDismissed(const std::optional<QString>& version, const QDateTime& at)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["version"] = version ? nlohmann::ordered_json(version->toStdString()) : nlohmann::ordered_json(nullptr);
    record["at"] = at.toUTC().toString(Qt::ISODateWithMs).toStdString();
    return QString::fromStdString(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<ReminderDismissed> decodeReminderDismissed(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<nlohmann::ordered_json> json = readJsonText(*text);
    if (!json || !json->is_object() || !json->contains("at")) {
        return std::nullopt;
    }
    const nlohmann::ordered_json& at = (*json)["at"];
    const QString atText = at.is_string()
        ? QString::fromStdString(at.get<std::string>())
        : QString::fromStdString(at.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const QDateTime instant = QDateTime::fromString(atText, Qt::ISODateWithMs);
    if (!instant.isValid()) {
        return std::nullopt;
    }
    ReminderDismissed record { .at = instant.toUTC() };
    if (json->contains("version") && (*json)["version"].is_string()) {
        record.version = QString::fromStdString((*json)["version"].get<std::string>());
    }
    return record;
}

bool shouldRemindAtStart(const std::optional<ReminderDismissed>& record, const QDateTime& now, UpdateTier tier,
    const std::optional<QString>& version)
{
    const std::optional<int64_t> snooze = reminderSnoozeSeconds(tier);
    if (!snooze) {
        return false;
    }
    if (!record) {
        return true;
    }
    if (record->version == version && record->at.secsTo(now) < *snooze) {
        return false;
    }
    return true;
}

QDateTime updateDeadlineNow(const AppClock& clock)
{
    const int64_t ms = clock.hasServerTime() ? clock.nowMillis() : wallMillis(clock);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

void showUpdateSheet(
    QWidget* context, state::ProviderContainer& container, const UpdateState& state, std::function<void(bool)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::showAdaptiveSheet(context,
        { .builder = [&container, state](QWidget& parent,
                         ui::AdaptiveSheet& sheet) { return updateSheetBody(parent, sheet, container, state); },
            .title = updateSheetTitle(texts, state) },
        [done = std::move(done)](std::optional<QVariant> value) {
            if (done) {
                done(value && value->toBool());
            }
        });
}

UpdateHeaderButton::UpdateHeaderButton(state::ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("update-header-button"));
    const AppLocalizations texts = ui::catalogueOf(parent);
    setToolTip(texts.updateNoticeButton());
    setAccessibleName(texts.updateNoticeButton());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(44, 44);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const std::optional<UpdateState> state = m_container.read(updateStateProvider);
        if (state) {
            showUpdateSheet(this, m_container, *state);
        }
    });
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(updateStateProvider);
    refresh();
}

QSize UpdateHeaderButton::sizeHint() const
{
    return { 44, 44 };
}

void UpdateHeaderButton::refresh()
{
    const std::optional<UpdateState> state = m_container.read(updateStateProvider);
    setVisible(state && state->tier() != UpdateTier::none);
    m_overdue = state && state->overdueAt(updateDeadlineNow(*m_container.read(appClockProvider)));
    update();
}

void UpdateHeaderButton::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.tint(p.foreground, 0.06));
        painter.drawEllipse(rect());
    }
    const QRect icon(10, 10, 24, 24);
    painter.setPen(p.mutedForeground);
    painter.setFont(ui::iconFont(24));
    painter.drawText(icon, Qt::AlignCenter, ui::iconText(0xE07B));
    // The dot sits on the icon's top corner at the end side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? icon.left() + 8 - 4.5 : icon.right() + 1 - 8 - 4.5;
    const QRectF dot(x, icon.top() + 8 - 4.5, 9, 9);
    const ui::StatusColors colors = ui::statusColors(p, m_overdue ? ui::StatusTone::danger : ui::StatusTone::info);
    painter.setPen(QPen(p.background, 1.5));
    painter.setBrush(colors.foreground);
    painter.drawEllipse(dot);
}

UpdateReminderHost::UpdateReminderHost(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("update-reminder-host"));
    setFixedSize(0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { consider(); }, this);
    m_subscriber->watch(updateStateProvider);
    m_subscriber->watch(app_state::posBusyProvider);
    consider();
}

void UpdateReminderHost::consider()
{
    if (m_scheduled || m_container.read(startReminderDecidedProvider)) {
        return;
    }
    const std::optional<UpdateState> state = m_container.read(updateStateProvider);
    const UpdateTier tier = state ? state->tier() : UpdateTier::none;
    if (m_container.read(app_state::posBusyProvider)
        || (tier != UpdateTier::important && tier != UpdateTier::required)) {
        return;
    }
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { check(); });
}

void UpdateReminderHost::check()
{
    m_scheduled = false;
    if (m_container.read(startReminderDecidedProvider)) {
        return;
    }
    const std::optional<UpdateState> state = m_container.read(updateStateProvider);
    if (!state || m_container.read(app_state::posBusyProvider)) {
        return;
    }
    const std::shared_ptr<KvRepository> kv = m_container.read(kvRepositoryProvider);
    const std::optional<ReminderDismissed> record = decodeReminderDismissed(kv->read(updateReminderKey));
    m_container.notifier(startReminderDecidedProvider).set(true);
    const std::shared_ptr<AppClock> clock = m_container.read(appClockProvider);
    if (!shouldRemindAtStart(record, updateDeadlineNow(*clock), state->tier(), state->version)) {
        return;
    }
    // The answer may come after the shell has gone: it holds the repository and clock only.
    const std::optional<QString> version = state->version;
    showUpdateSheet(this, m_container, *state, [kv, clock, version](bool now) {
        if (!now) {
            kv->write(updateReminderKey, encodeReminderDismissed(version, updateDeadlineNow(*clock)));
        }
    });
}

} // namespace tarlex::shell
