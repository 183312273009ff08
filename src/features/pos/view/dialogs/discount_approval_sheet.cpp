#include "features/pos/view/dialogs/discount_approval_sheet.h"

#include "app_state/lock/pin_check.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/discount_repository.h"
#include "data/repositories/store_repository.h"
#include "features/pos/view/dialogs/sheet_row.h"
#include "features/staff/discount_policy_sheet.h"
#include "features/staff/staff_widgets.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/pin_pad.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr char32_t kApprovalShieldIcon = 0xE1FF; // shield-check
constexpr char32_t kApprovalPauseIcon = 0xE087; // clock
constexpr char32_t kApprovalTapIcon = 0xE1A0; // user-check

const QString kApprovalLtrOpen = QStringLiteral("\u2066");
const QString kApprovalLtrClose = QStringLiteral("\u2069");

QWidget* approvalButtonRow(QWidget* parent, ui::AppButton* secondary, ui::AppButton* primary)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    secondary->setParent(row);
    layout->addWidget(secondary, 1);
    if (primary) {
        primary->setParent(row);
        layout->addWidget(primary, 1);
    }
    return row;
}

} // namespace

QString discountPercentLabel(int64_t basisPoints)
{
    return kApprovalLtrOpen + staff::percentTextOfBp(basisPoints) + QStringLiteral(" %") + kApprovalLtrClose;
}

QString discountDenialText(const AppLocalizations& texts, const DiscountVerdict& verdict)
{
    if (!verdict.denial) {
        return {};
    }
    switch (*verdict.denial) {
    case DiscountDenial::notAllowed:
        return texts.posDiscountNotAllowed();
    case DiscountDenial::tooHigh:
        return texts.posDiscountOverLimit(
            discountPercentLabel(verdict.policy.maxPercentBp), discountPercentLabel(verdict.percentBp));
    case DiscountDenial::tooOften:
        return texts.posDiscountTooOften(verdict.policy.maxPerDay.value_or(0), verdict.usedToday);
    }
    return {};
}

std::optional<QString> discountRuleHint(const AppLocalizations& texts, const DiscountPolicy& policy, int64_t usedToday)
{
    if (policy.allowed && policy.maxPercentBp > 9999 && !policy.maxPerDay) {
        return std::nullopt;
    }
    if (!policy.allowed) {
        return texts.posDiscountNotAllowed();
    }
    const QString percent = discountPercentLabel(policy.maxPercentBp);
    if (!policy.maxPerDay) {
        return texts.posDiscountRule(percent);
    }
    const int64_t left = *policy.maxPerDay - usedToday;
    if (left > 0) {
        return texts.posDiscountRuleToday(left, percent);
    }
    return texts.posDiscountTooOften(*policy.maxPerDay, usedToday);
}

QString approvalPauseClock(int64_t seconds)
{
    const int64_t total = std::max<int64_t>(0, seconds);
    const int64_t hours = total / 3600;
    const int64_t minutes = (total % 3600) / 60;
    const int64_t rest = total % 60;
    const auto two = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (hours < 1) {
        return QString::number(minutes) + QLatin1Char(':') + two(rest);
    }
    return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
}

ApproverMode approverModeOf(const std::vector<MemberRow>& approvers)
{
    std::size_t needing = 0;
    for (const MemberRow& member : approvers) {
        if (approverNeedsPin(member)) {
            ++needing;
        }
    }
    if (needing == approvers.size()) {
        return ApproverMode::pin;
    }
    return needing == 0 ? ApproverMode::tap : ApproverMode::mixed;
}

bool approverNeedsPin(const MemberRow& member)
{
    if (member.pinHash && !member.pinHash->isEmpty()) {
        return true;
    }
    return !member.withoutPin;
}

std::vector<MemberRow> voidApprovers(StoreRepository& store)
{
    std::vector<MemberRow> approvers;
    for (MemberRow& member : store.members(true)) {
        if (!member.isActive || member.roleKey != QStringLiteral("OWNER")) {
            continue;
        }
        if ((member.pinHash && !member.pinHash->isEmpty()) || member.withoutPin) {
            approvers.push_back(std::move(member));
        }
    }
    return approvers;
}

bool policyCoversApproval(const DiscountPolicy& policy, int64_t percentBp)
{
    const DiscountPolicy rule = normalizeDiscountPolicy(policy);
    return rule.allowed && rule.maxPercentBp >= percentBp;
}

DiscountApprovalSheet::DiscountApprovalSheet(state::ProviderContainer& container,
    std::shared_ptr<orders::StepUpGuard> guard, QString denialText, std::vector<MemberRow> approvers,
    std::function<void(const MemberRow&)> grant, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_guard(std::move(guard))
    , m_now(container.read(orders::stepUpClockProvider))
    , m_denial(std::move(denialText))
    , m_approvers(std::move(approvers))
    , m_grant(std::move(grant))
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("pos-discount-approval"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

DiscountApprovalSheet::~DiscountApprovalSheet()
{
    stopTicker();
}

ui::PinPad* DiscountApprovalSheet::pinPad() const
{
    return m_pad.data();
}

bool DiscountApprovalSheet::paused() const
{
    return m_pausedUntil && m_now() < *m_pausedUntil;
}

void DiscountApprovalSheet::rebuild()
{
    if (m_body) {
        staff::retireWidget(m_body);
        m_body = nullptr;
    }
    m_pad = nullptr;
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
    if (m_pad) {
        m_pad->setFocus();
    }
}

QWidget* DiscountApprovalSheet::reasonStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* denied = new staff::InfoNote(ui::StatusTone::warn, ui::icons::triangleAlert.codePoint, m_denial, body);
    denied->setObjectName(QStringLiteral("pos-discount-denied"));
    column->addWidget(denied);
    auto* cancel = new ui::AppButton({ .label = texts.commonCancel(),
        .onPressed =
            [this] {
                if (m_cancel) {
                    m_cancel();
                }
            },
        .variant = ui::AppButtonVariant::secondary,
        .expand = true });
    cancel->setObjectName(QStringLiteral("pos-discount-approval-cancel"));
    if (m_approvers.empty()) {
        auto* none
            = new staff::InfoNote(ui::StatusTone::info, ui::icons::info.codePoint, texts.posDiscountNoOwner(), body);
        none->setObjectName(QStringLiteral("pos-discount-no-owner"));
        column->addWidget(none);
        column->addWidget(approvalButtonRow(body, cancel, nullptr));
        return body;
    }
    QString hint;
    switch (approverModeOf(m_approvers)) {
    case ApproverMode::pin:
        hint = texts.posDiscountApprovalHint();
        break;
    case ApproverMode::tap:
        hint = texts.posDiscountApprovalHintTap();
        break;
    case ApproverMode::mixed:
        hint = texts.posDiscountApprovalHintAny();
        break;
    }
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QLabel* hintLabel
        = ui::plainTextLabel(hint, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), body);
    hintLabel->setObjectName(QStringLiteral("pos-discount-approval-hint"));
    hintLabel->setWordWrap(true);
    column->addWidget(hintLabel);
    auto* approve = new ui::AppButton({ .label = texts.posDiscountApprove(),
        .onPressed = [this] { next(); },
        .icon = kApprovalShieldIcon,
        .expand = true });
    approve->setObjectName(QStringLiteral("pos-discount-approve"));
    column->addWidget(approvalButtonRow(body, cancel, approve));
    return body;
}

QWidget* DiscountApprovalSheet::approverStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::plainTextLabel(texts.ordersVoidChooseOwner(), theme.text().titleSmall, body));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (const MemberRow& approver : m_approvers) {
        auto* forward
            = new QLabel(ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
        forward->setFont(ui::iconFont(20));
        auto* row = new SheetRow(
            { .leading = new ui::KAvatar(approver.name, 36), .title = approver.name, .trailing = forward }, body);
        row->setObjectName(QStringLiteral("pos-approver-") + approver.userId);
        connect(row, &QAbstractButton::clicked, this, [this, approver] { toPin(approver); });
        column->addWidget(row);
    }
    auto* back = new ui::AppButton({ .label = texts.commonBack(),
        .onPressed = [this] { this->back(); },
        .variant = ui::AppButtonVariant::secondary,
        .expand = true });
    back->setObjectName(QStringLiteral("pos-discount-approval-back"));
    column->addWidget(approvalButtonRow(body, back, nullptr));
    return body;
}

QWidget* DiscountApprovalSheet::pinStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const MemberRow& approver = *m_chosen;
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new ui::KAvatar(approver.name, 40, false, std::nullopt, body));
    QLabel* title = ui::plainTextLabel(texts.posDiscountApprovalTitle(), theme.text().titleMedium, body);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    column->addLayout(header);
    if (approverNeedsPin(approver)) {
        if (paused()) {
            auto* note = new staff::InfoNote(ui::StatusTone::info, kApprovalPauseIcon, pauseText(), body);
            note->setObjectName(QStringLiteral("pos-discount-paused"));
            column->addWidget(note);
        } else {
            ui::PinPadOptions options;
            options.title = texts.ordersVoidOwnerPin(approver.name);
            options.error = m_wrong ? texts.uiPinWrong() : QString();
            options.onChanged = [this](const QString&) {
                if (m_wrong) {
                    m_wrong = false;
                    if (m_pad) {
                        m_pad->setError(QString());
                    }
                }
            };
            options.onSubmit
                = [this](const QString& pin, std::function<void(bool)> answer) { checkPin(pin, std::move(answer)); };
            m_pad = new ui::PinPad(std::move(options), body);
            m_pad->setObjectName(QStringLiteral("pos-discount-pin"));
            column->addWidget(m_pad);
        }
    } else {
        column->addWidget(new staff::InfoNote(
            ui::StatusTone::info, kApprovalTapIcon, texts.staffApproveNoPinHint(approver.name), body));
        auto* tap = new ui::AppButton({ .label = texts.staffApproveAs(approver.name),
            .onPressed =
                [this] {
                    if (m_chosen && m_grant) {
                        m_grant(*m_chosen);
                    }
                },
            .expand = true });
        tap->setObjectName(QStringLiteral("approve-without-pin"));
        column->addWidget(tap);
    }
    QLabel* denial
        = ui::plainTextLabel(m_denial, theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
    denial->setObjectName(QStringLiteral("pos-discount-approval-reason"));
    denial->setAlignment(Qt::AlignCenter);
    denial->setWordWrap(true);
    denial->setMaximumHeight(QFontMetrics(denial->font()).lineSpacing() * 2 + 2);
    column->addWidget(denial);
    auto* back = new ui::AppButton({ .label = texts.commonBack(),
        .onPressed = [this] { this->back(); },
        .variant = ui::AppButtonVariant::secondary,
        .expand = true });
    back->setObjectName(QStringLiteral("pos-discount-approval-back"));
    column->addWidget(approvalButtonRow(body, back, nullptr));
    return body;
}

void DiscountApprovalSheet::next()
{
    if (m_approvers.size() == 1) {
        toPin(m_approvers.front());
        return;
    }
    m_step = Step::approver;
    rebuild();
}

void DiscountApprovalSheet::toPin(const MemberRow& approver)
{
    m_chosen = approver;
    m_wrong = false;
    m_step = Step::pin;
    // A pause shown for another owner is not this one's; the guard says whether one runs for
    // this owner (or for the whole device) before the pad is offered.
    stopTicker();
    m_pausedUntil.reset();
    std::chrono::milliseconds left { 0 };
    if (approverNeedsPin(approver) && m_guard) {
        left = m_guard->pauseFor(approver.userId);
    }
    if (left > std::chrono::milliseconds(0)) {
        pauseFor(left);
        return;
    }
    rebuild();
}

void DiscountApprovalSheet::back()
{
    if (m_step == Step::pin && m_approvers.size() >= 2) {
        m_step = Step::approver;
    } else {
        m_step = Step::reason;
    }
    m_chosen.reset();
    m_wrong = false;
    stopTicker();
    m_pausedUntil.reset();
    rebuild();
}

void DiscountApprovalSheet::checkPin(const QString& pin, std::function<void(bool)> answer)
{
    if (!m_chosen || !m_chosen->pinHash || m_chosen->pinHash->isEmpty() || paused() || !m_guard) {
        answer(false);
        return;
    }
    const MemberRow approver = *m_chosen;
    state::ProviderContainer* container = &m_container;
    // The guard counts the outcome even when this sheet is gone before the hash is done; the
    // answer comes only while the sheet lives and still shows the same owner.
    orders::StepUpCheck check = [container, approver, pin](std::function<void(std::optional<bool>)> right) {
        app_state::verifyMemberPin(*container, approver, pin, [right](bool ok) { right(ok); });
    };
    QPointer<DiscountApprovalSheet> self(this);
    auto current = [self, approver] { return self && self->m_chosen && self->m_chosen->userId == approver.userId; };
    m_guard->attempt(
        approver.userId, std::move(check),
        [self, current, approver, answer](const orders::StepUpOutcome& outcome) {
            if (!current()) {
                answer(false);
                return;
            }
            if (std::holds_alternative<orders::StepUpOk>(outcome)) {
                answer(true);
                if (self->m_grant) {
                    self->m_grant(approver);
                }
                return;
            }
            self->m_wrong = true;
            answer(false);
            if (const auto* paused = std::get_if<orders::StepUpPaused>(&outcome)) {
                self->pauseFor(paused->left);
            } else if (self->m_pad) {
                self->m_pad->setError(ui::catalogueOf(self.data()).uiPinWrong());
            }
        },
        [self, current, answer](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qWarning("Discount approval: the PIN attempt failed: %s", e.what());
            } catch (...) {
                qWarning("Discount approval: the PIN attempt failed");
            }
            answer(false);
            if (current() && self->m_pad) {
                self->m_pad->setError(ui::catalogueOf(self.data()).commonErrorGeneric());
            }
        });
}

void DiscountApprovalSheet::pauseFor(std::chrono::milliseconds left)
{
    if (left <= std::chrono::milliseconds(0)) {
        return;
    }
    m_pausedUntil = m_now() + left.count();
    stopTicker();
    m_ticker = m_container.read(app_state::timerFactoryProvider)->createTimer();
    m_ticker->start(std::chrono::seconds(1), true, [this] { tick(); });
    rebuild();
}

void DiscountApprovalSheet::tick()
{
    if (!paused()) {
        // The pause is over: the pad comes back, the wrong-PIN text with it until a digit.
        stopTicker();
        m_pausedUntil.reset();
    }
    if (m_step == Step::pin) {
        rebuild();
    }
}

void DiscountApprovalSheet::stopTicker()
{
    if (m_ticker) {
        m_ticker->stop();
        m_ticker.reset();
    }
}

QString DiscountApprovalSheet::pauseText() const
{
    const AppLocalizations texts = ui::catalogueOf(this);
    // Whole seconds rounded up, so that a pause of 30 s that has just begun reads 30 and the
    // last second before the pad returns reads 1.
    const int64_t leftMs = m_pausedUntil ? std::max<int64_t>(0, *m_pausedUntil - m_now()) : 0;
    const int64_t seconds = (leftMs + 999) / 1000;
    if (seconds > 59) {
        return texts.ordersVoidPausedFor(kApprovalLtrOpen + approvalPauseClock(seconds) + kApprovalLtrClose);
    }
    return texts.ordersVoidPaused(seconds);
}

void showDiscountApprovalSheet(
    QWidget* context, state::ProviderContainer& container, DiscountVerdict verdict, PosDone<DiscountApproval> done)
{
    auto answer = [done](const std::optional<MemberRow>& approver) {
        if (!done) {
            return;
        }
        done(approver ? std::optional<DiscountApproval>(DiscountApproval { approver->userId, approver->name })
                      : std::nullopt);
    };
    QPointer<QWidget> shown(context);
    std::vector<MemberRow> approvers;
    try {
        std::shared_ptr<StoreRepository> store = container.read(storeRepositoryProvider);
        std::shared_ptr<DiscountRepository> discounts = container.read(discountRepositoryProvider);
        for (MemberRow& member : voidApprovers(*store)) {
            if (policyCoversApproval(discounts->policyFor(member.userId), verdict.percentBp)) {
                approvers.push_back(std::move(member));
            }
        }
    } catch (const std::exception&) {
        // Without the members nobody can approve; the sheet says so.
        approvers.clear();
    }
    if (!shown) {
        answer(std::nullopt);
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(context);
    const QString denial = discountDenialText(texts, verdict);
    const int64_t percentBp = verdict.percentBp;
    std::shared_ptr<orders::StepUpGuard> guard;
    try {
        guard = container.read(orders::stepUpGuardProvider);
    } catch (const std::exception& error) {
        // Without the guard no PIN is tried; owners who approve with a tap still can.
        qWarning("Discount approval: no step-up guard: %s", error.what());
    }
    ui::AdaptiveSheetOptions options;
    options.title = texts.posDiscountApprovalTitle();
    options.maxWidth = 440;
    options.builder = [&container, guard, denial, approvers, percentBp, context](
                          QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        adoptContextLanguage(parent, context);
        QPointer<ui::AdaptiveSheet> open(&sheet);
        auto grant = [&container, open, percentBp](const MemberRow& approver) {
            if (!open) {
                return;
            }
            // The approver as stored now: a member deactivated, or whose rule was narrowed,
            // since the sheet opened approves nothing.
            bool covers = false;
            try {
                covers = policyCoversApproval(
                    container.read(discountRepositoryProvider)->policyFor(approver.userId), percentBp);
            } catch (const std::exception&) {
                covers = false;
            }
            open->close(covers ? QVariant(approver.userId) : QVariant());
        };
        auto cancel = [open] {
            if (open) {
                open->close(QVariant());
            }
        };
        return new DiscountApprovalSheet(
            container, guard, denial, approvers, std::move(grant), std::move(cancel), &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [answer, approvers](std::optional<QVariant> value) {
              if (!value || !value->isValid() || value->toString().isEmpty()) {
                  answer(std::nullopt);
                  return;
              }
              const QString userId = value->toString();
              for (const MemberRow& member : approvers) {
                  if (member.userId == userId) {
                      answer(member);
                      return;
                  }
              }
              answer(std::nullopt);
          });
    if (!sheet) {
        answer(std::nullopt);
    }
}

} // namespace tarlex::pos
