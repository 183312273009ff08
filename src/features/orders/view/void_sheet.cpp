#include "features/orders/view/void_sheet.h"

#include "app_state/timer/app_timer.h"
#include "core/format/datetime.h"
#include "core/sale/merged_void.h"
#include "core/state/provider_container.h"
#include "features/orders/state/order_detail_data.h"
#include "features/pos/view/dialogs/sheet_row.h"
#include "features/shifts/view/shift_elements.h"
#include "features/staff/staff_widgets.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::orders {

namespace {

constexpr char32_t kVoidShieldIcon = 0xE1FF; // shield-check
constexpr char32_t kVoidPauseIcon = 0xE087; // clock
constexpr char32_t kVoidBanIcon = 0xE051; // ban
constexpr char32_t kVoidOwnerIcon = 0xE1A0; // user-check

const QString kVoidLtrOpen = QStringLiteral("\u2066");
const QString kVoidLtrClose = QStringLiteral("\u2069");

QWidget* backRow(QWidget* parent, const QString& label, std::function<void()> onBack, bool enabled)
{
    return shifts::sheetButtons(parent, label, enabled ? std::move(onBack) : std::function<void()> {});
}

} // namespace

QString pauseCountdownText(int64_t seconds)
{
    const int64_t total = std::max<int64_t>(0, seconds);
    const int64_t hours = total / 3600;
    const int64_t minutes = (total % 3600) / 60;
    const auto two = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char(':') + two(total % 60);
    return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(total % 60);
}

VoidSheet::VoidSheet(state::ProviderContainer& container, VoidAccess access, std::vector<MemberRow> approvers,
    app_state::PinVerifier verify, std::shared_ptr<StepUpGuard> guard, VoidAction onVoid,
    std::function<void(std::optional<VoidResult>)> close, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_access(access)
    , m_approvers(std::move(approvers))
    , m_verify(std::move(verify))
    , m_guard(std::move(guard))
    , m_onVoid(std::move(onVoid))
    , m_close(std::move(close))
    , m_now(container.read(stepUpClockProvider))
{
    setObjectName(QStringLiteral("void-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

VoidSheet::~VoidSheet()
{
    stopTicker();
}

ui::PinPad* VoidSheet::pinPad() const
{
    return m_pad.data();
}

bool VoidSheet::paused() const
{
    return m_pausedUntil && m_now() < *m_pausedUntil;
}

void VoidSheet::rebuild()
{
    if (m_body) {
        staff::retireWidget(m_body);
        m_body = nullptr;
    }
    m_pad = nullptr;
    m_reasonField = nullptr;
    switch (m_step) {
    case Step::reason:
        m_body = reasonStep();
        break;
    case Step::approver:
        m_body = approverStep();
        break;
    case Step::pin:
        m_body = pinStep();
        break;
    }
    layout()->addWidget(m_body);
    if (m_pad)
        m_pad->setFocus();
}

QWidget* VoidSheet::reasonStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("void-step-reason"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* intro = ui::plainTextLabel(
        texts.ordersVoidBody(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), body);
    intro->setWordWrap(true);
    column->addWidget(intro);

    ui::KTextFieldOptions field;
    field.label = texts.commonReason();
    field.hint = texts.ordersVoidReasonHint();
    field.initialValue = m_reason;
    field.errorText = m_reasonError ? texts.ordersVoidReasonRequired() : QString();
    field.maxLength = 500;
    field.textInputAction = ui::TextInputAction::done;
    field.autofocus = true;
    field.chain = false;
    field.onChanged = [this](const QString& text) {
        m_reason = text;
        if (m_reasonError) {
            m_reasonError = false;
            if (m_reasonField)
                m_reasonField->setErrorText(QString());
        }
    };
    field.onSubmitted = [this](const QString&) { next(); };
    m_reasonField = new ui::KTextField(std::move(field), body);
    m_reasonField->setObjectName(QStringLiteral("void-reason"));
    column->addWidget(m_reasonField);

    auto* chips = new QWidget(body);
    auto* wrap = new ui::WrapLayout(chips, 8, 8, Qt::AlignLeading);
    for (const QString& quick :
        { texts.ordersVoidReasonMistake(), texts.ordersVoidReasonReturned(), texts.ordersVoidReasonTwice() }) {
        auto* chip = new ui::KChoicePill(ui::KChoicePillOptions { .onTap =
                                                                      [this, quick] {
                                                                          m_reason = quick;
                                                                          m_reasonError = false;
                                                                          if (m_reasonField) {
                                                                              m_reasonField->setText(quick);
                                                                              m_reasonField->setErrorText(QString());
                                                                          }
                                                                      },
                                             .label = quick },
            chips);
        chip->setObjectName(QStringLiteral("void-quick-reason"));
        wrap->addWidget(chip);
    }
    column->addWidget(chips);

    if (m_access == VoidAccess::ownerPin) {
        QString hint;
        switch (approverModeOf(m_approvers)) {
        case ApproverMode::pin:
            hint = texts.ordersVoidNeedsOwner();
            break;
        case ApproverMode::tap:
            hint = texts.ordersVoidNeedsOwnerTap();
            break;
        case ApproverMode::mixed:
            hint = texts.ordersVoidNeedsOwnerAny();
            break;
        }
        auto* note = new staff::InfoNote(ui::StatusTone::info, ui::icons::info.codePoint, hint, body);
        note->setObjectName(QStringLiteral("void-needs-owner"));
        column->addWidget(note);
    }

    ui::AppButton* primary = nullptr;
    if (m_access == VoidAccess::ownerPin) {
        primary = new ui::AppButton({ .label = texts.commonNext(), .onPressed = [this] { next(); } });
    } else {
        primary = new ui::AppButton({ .label = texts.ordersVoid(),
            .onPressed = m_busy ? std::function<void()> {} : std::function<void()>([this] { next(); }),
            .variant = ui::AppButtonVariant::danger,
            .icon = kVoidBanIcon,
            .busy = m_busy });
    }
    primary->setObjectName(QStringLiteral("void-next"));
    QWidget* buttons = shifts::sheetButtons(body, texts.ordersVoidKeep(),
        m_busy ? std::function<void()> {} : std::function<void()>([this] {
            if (m_close)
                m_close(std::nullopt);
        }),
        primary);
    buttons->setObjectName(QStringLiteral("void-buttons"));
    column->addWidget(buttons);
    return body;
}

QWidget* VoidSheet::approverStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("void-step-approver"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (m_approvers.empty()) {
        auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = kVoidShieldIcon,
                                             .title = texts.ordersVoidOwnerTitle(),
                                             .message = texts.ordersVoidNoOwner(),
                                             .compact = true },
            body);
        empty->setObjectName(QStringLiteral("void-no-owner"));
        column->addWidget(empty);
    } else {
        column->addWidget(ui::plainTextLabel(texts.ordersVoidChooseOwner(), theme.text().titleSmall, body));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (const MemberRow& approver : m_approvers) {
            auto* forward
                = new QLabel(ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
            forward->setFont(ui::iconFont(20));
            auto* tile = new pos::SheetRow(
                { .leading = new ui::KAvatar(approver.name, 36), .title = approver.name, .trailing = forward }, body);
            tile->setObjectName(QStringLiteral("void-owner-") + approver.userId);
            connect(tile, &QAbstractButton::clicked, this, [this, approver] { toPin(approver); });
            column->addWidget(tile);
        }
    }
    column->addWidget(backRow(
        body, texts.commonBack(), [this] { back(); }, true));
    return body;
}

QWidget* VoidSheet::pinStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const MemberRow& approver = *m_approver;
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("void-step-pin"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new ui::KAvatar(approver.name, 40, false, std::nullopt, body));
    QLabel* title = ui::plainTextLabel(texts.ordersVoidOwnerTitle(), theme.text().titleMedium, body);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    column->addLayout(header);
    if (paused()) {
        auto* note = new staff::InfoNote(ui::StatusTone::info, kVoidPauseIcon, pauseText(), body);
        note->setObjectName(QStringLiteral("void-paused"));
        column->addWidget(note);
    } else if (m_busy) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(0), body);
        loading->setObjectName(QStringLiteral("void-busy"));
        column->addWidget(loading);
    } else {
        ui::PinPadOptions options;
        options.title = texts.ordersVoidOwnerPin(approver.name);
        options.error = m_wrongPin ? texts.uiPinWrong() : QString();
        options.minLength = 4;
        options.maxLength = 6;
        options.onChanged = [this](const QString&) {
            if (m_wrongPin) {
                m_wrongPin = false;
                if (m_pad)
                    m_pad->setError(QString());
            }
        };
        options.onSubmit
            = [this](const QString& pin, std::function<void(bool)> answer) { checkPin(pin, std::move(answer)); };
        m_pad = new ui::PinPad(std::move(options), body);
        m_pad->setObjectName(QStringLiteral("void-pin"));
        column->addWidget(m_pad);
    }
    QLabel* reminder
        = ui::plainTextLabel(trimmedReason(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
    reminder->setObjectName(QStringLiteral("void-reason-reminder"));
    reminder->setAlignment(Qt::AlignCenter);
    reminder->setWordWrap(true);
    reminder->setMaximumHeight(QFontMetrics(reminder->font()).lineSpacing() * 2 + 2);
    column->addWidget(reminder);
    QWidget* buttons = backRow(
        body, texts.commonBack(), [this] { back(); }, !m_busy);
    buttons->setObjectName(QStringLiteral("void-back"));
    column->addWidget(buttons);
    return body;
}

void VoidSheet::next()
{
    if (trimmedReason().isEmpty()) {
        m_reasonError = true;
        if (m_reasonField)
            m_reasonField->setErrorText(ui::catalogueOf(this).ordersVoidReasonRequired());
        return;
    }
    if (m_access != VoidAccess::ownerPin) {
        runVoid(std::nullopt);
        return;
    }
    if (m_approvers.size() == 1) {
        toPin(m_approvers.front());
        return;
    }
    m_step = Step::approver;
    rebuild();
}

void VoidSheet::toPin(const MemberRow& approver)
{
    m_approver = approver;
    m_wrongPin = false;
    m_step = Step::pin;
    rebuild();
    if (!approverNeedsPin(approver) || !m_guard)
        return;
    // A pause earned by this owner (or on the whole device) before the sheet opened shows at
    // once, before any PIN is typed; one shown for another owner stays unless this one has
    // its own.
    const std::chrono::milliseconds left = m_guard->pauseFor(approver.userId);
    if (m_approver && m_approver->userId == approver.userId)
        pauseFor(left);
}

void VoidSheet::back()
{
    if (m_busy)
        return;
    m_step = m_step == Step::pin && m_approvers.size() >= 2 ? Step::approver : Step::reason;
    m_approver.reset();
    m_wrongPin = false;
    rebuild();
}

void VoidSheet::checkPin(const QString& pin, std::function<void(bool)> answer)
{
    if (!m_approver || !m_approver->pinHash || m_approver->pinHash->isEmpty() || paused() || !m_guard) {
        answer(false);
        return;
    }
    const MemberRow approver = *m_approver;
    // The guard counts the outcome even when this sheet is gone before the hash is done.
    StepUpCheck check
        = [verify = m_verify, hash = *approver.pinHash, pin](std::function<void(std::optional<bool>)> right) {
              if (!verify) {
                  right(false);
                  return;
              }
              verify(pin, hash, [right](bool ok) { right(ok); });
          };
    QPointer<VoidSheet> self(this);
    auto current = [self, approver] { return self && self->m_approver && self->m_approver->userId == approver.userId; };
    m_guard->attempt(
        approver.userId, std::move(check),
        [self, current, approver, answer](const StepUpOutcome& outcome) {
            if (!current()) {
                answer(false);
                return;
            }
            if (std::holds_alternative<StepUpOk>(outcome)) {
                answer(true);
                self->runVoid(approver.userId);
                return;
            }
            self->m_wrongPin = true;
            answer(false);
            if (const auto* paused = std::get_if<StepUpPaused>(&outcome)) {
                self->pauseFor(paused->left);
            } else if (self->m_pad) {
                self->m_pad->setError(ui::catalogueOf(self.data()).uiPinWrong());
            }
        },
        [self, current, answer](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qWarning("Void approval: the PIN attempt failed: %s", e.what());
            } catch (...) {
                qWarning("Void approval: the PIN attempt failed");
            }
            answer(false);
            if (current() && self->m_pad)
                self->m_pad->setError(ui::catalogueOf(self.data()).commonErrorGeneric());
        });
}

void VoidSheet::pauseFor(std::chrono::milliseconds left)
{
    if (left <= std::chrono::milliseconds(0))
        return;
    m_pausedUntil = m_now() + left.count();
    stopTicker();
    m_ticker = m_container.read(app_state::timerFactoryProvider)->createTimer();
    m_ticker->start(std::chrono::seconds(1), true, [this] { tick(); });
    if (m_step == Step::pin)
        rebuild();
}

void VoidSheet::tick()
{
    if (!paused())
        stopTicker();
    if (m_step == Step::pin)
        rebuild();
}

void VoidSheet::stopTicker()
{
    if (m_ticker) {
        m_ticker->stop();
        m_ticker.reset();
    }
}

QString VoidSheet::pauseText() const
{
    if (!paused())
        return {};
    const AppLocalizations texts = ui::catalogueOf(this);
    // Whole seconds truncated, plus one: a pause of 30 s that has just begun reads 30.
    const int64_t leftMs = std::max<int64_t>(0, *m_pausedUntil - m_now());
    const int64_t seconds = leftMs / 1000 + (leftMs % 1000 == 0 ? 0 : 1);
    if (seconds >= 60)
        return texts.ordersVoidPausedFor(kVoidLtrOpen + pauseCountdownText(seconds) + kVoidLtrClose);
    return texts.ordersVoidPaused(seconds);
}

void VoidSheet::runVoid(const std::optional<QString>& approverId)
{
    if (m_busy || !m_onVoid)
        return;
    m_busy = true;
    rebuild();
    QPointer<VoidSheet> self(this);
    const VoidResult result = m_onVoid(trimmedReason(), approverId);
    if (!self)
        return;
    m_busy = false;
    if (m_close)
        m_close(result);
}

void showVoidSheet(QWidget* context, state::ProviderContainer& container, VoidAccess access,
    std::vector<MemberRow> approvers, std::shared_ptr<StepUpGuard> guard, VoidAction onVoid,
    app_state::PinVerifier verify, std::function<void(std::optional<VoidResult>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.ordersVoid();
    options.maxWidth = 480;
    options.builder = [&container, access, approvers, guard, onVoid, verify](
                          QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> open(&sheet);
        auto close = [open](std::optional<VoidResult> result) {
            if (open)
                open->close(result ? QVariant(static_cast<int>(*result)) : QVariant());
        };
        return new VoidSheet(container, access, approvers, verify, guard, onVoid, std::move(close), &parent);
    };
    ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
        if (!done)
            return;
        if (!value || !value->isValid()) {
            done(std::nullopt);
            return;
        }
        done(static_cast<VoidResult>(value->toInt()));
    });
}

QWidget* voidedBanner(QWidget* parent, const OrderDetailData& data)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), ui::StatusTone::danger);
    const OrderRow& order = data.detail.order;
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("order-voided-banner"));
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, colors.background);
    palette.setColor(QPalette::WindowText, colors.foreground);
    banner->setPalette(palette);
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    QLabel* icon
        = ui::plainTextLabel(ui::iconText(kVoidBanIcon), theme.text().titleSmall.withColor(colors.foreground), banner);
    icon->setFont(ui::iconFont(18));
    head->addWidget(icon);
    head->addWidget(
        ui::plainTextLabel(texts.ordersVoidedTitle(), theme.text().titleSmall.withColor(colors.foreground), banner), 1);
    column->addLayout(head);
    QStringList spoken { texts.ordersVoidedTitle() };
    auto line = [&](const QString& text, const char* key, bool muted = false) {
        QLabel* label = ui::plainTextLabel(text,
            theme.text().bodyMedium.withColor(muted ? theme.palette().mutedForeground : colors.foreground), banner);
        label->setObjectName(QString::fromLatin1(key));
        label->setWordWrap(true);
        column->addWidget(label);
        spoken.append(text);
    };
    const QString when = order.voidedAt
        ? formatDayTime(QVariant(*order.voidedAt), ui::moneyLocaleTag(parent), data.env.store.timezone)
        : QString();
    line(texts.ordersVoidedBy(when, data.voidedByName().value_or(QStringLiteral("—"))), "order-voided-by");
    const QString stored = order.voidReason.value_or(QString()).trimmed();
    if (!stored.isEmpty()) {
        const QString reason = isMergedVoid(order.voidReason, order.totalMinor) ? texts.ordersVoidMerged() : stored;
        line(texts.ordersVoidedReason(reason), "order-voided-reason");
    }
    if (const std::optional<QString> approver = data.approvedByName())
        line(texts.ordersVoidedApproved(*approver), "order-voided-approved");
    line(texts.ordersVoidedEffect(), "order-voided-effect", true);
    banner->setAccessibleName(spoken.join(QStringLiteral(". ")));
    return banner;
}

} // namespace tarlex::orders
