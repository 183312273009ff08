#include "features/shell/view/update_notice.h"

#include "features/shell/flow/shell_actions.h"
#include "features/shell/state/update_reminder.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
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
    const auto actions = std::make_shared<ShellActions>(shellPorts(container));
    const auto follow = [&container, actions, now, busy, guard] {
        const bool tillBusy = container.read(app_state::posBusyProvider);
        busy->setVisible(tillBusy);
        if (tillBusy) {
            now->setOnPressed({});
            return;
        }
        now->setOnPressed([actions, guard] {
            actions->installUpdate();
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
    , m_actions(std::make_shared<ShellActions>(shellPorts(container)))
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
    if (!m_actions->takeStartReminder(*state)) {
        return;
    }
    // The answer may come after the shell has gone: it holds the flow only.
    const std::optional<QString> version = state->version;
    showUpdateSheet(this, m_container, *state, [actions = m_actions, version](bool now) {
        if (!now) {
            actions->putOffReminder(version);
        }
    });
}

} // namespace tarlex::shell
