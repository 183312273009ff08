/*
 * Asks an owner to approve a discount that a member's own rule refuses, and words that rule and
 * the refusal. showDiscountApprovalSheet collects the approvers, the refusal text and the guard
 * before the sheet opens, then hands them to the body. The body swaps two steps in the one slot
 * m_body: the reason, and the shared approval steps, which can lead back to the reason. An
 * approval leaves the sheet as the owner's user id, and an invalid value stands for none. The
 * close handler turns the id back into a row of the same approver list and answers `done`.
 */
#include "features/pos/view/dialogs/discount_approval_sheet.h"

#include "app_state/lock/pin_check.h"
#include "core/state/provider_container.h"
#include "features/staff/face/discount_policy_sheet.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/sheet_row.h"
#include "ui/icons.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr char32_t kApprovalShieldIcon = 0xE1FF; // shield-check

// U+2066 opens a left-to-right isolate and U+2069 closes it, so that within right-to-left text the
// number stays in front of its percent sign. The two must be used as a pair.
const QString kApprovalLtrOpen = QStringLiteral("\u2066");
const QString kApprovalLtrClose = QStringLiteral("\u2069");

// Both buttons get stretch 1 and so share the width; with a null `primary` the secondary one fills
// the row. The row becomes the parent of the buttons, which may arrive without one.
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

std::shared_ptr<orders::StepUpGuard> approvalGuardOf(state::ProviderContainer& container)
{
    try {
        return container.read(orders::stepUpGuardProvider);
    } catch (const std::exception& error) {
        // Without the guard no PIN is tried; owners who approve with a tap still can.
        qWarning("Discount approval: no step-up guard: %s", error.what());
        return nullptr;
    }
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
        // The limit comes first and the wanted percentage second: a limit of 1000 and a wish of
        // 1500 put "10 %" before "15 %".
        return texts.posDiscountOverLimit(
            discountPercentLabel(verdict.policy.maxPercentBp), discountPercentLabel(verdict.percentBp));
    case DiscountDenial::tooOften:
        return texts.posDiscountTooOften(verdict.policy.maxPerDay.value_or(0), verdict.usedToday);
    }
    return {};
}

std::optional<QString> discountRuleHint(const AppLocalizations& texts, const DiscountPolicy& policy, int64_t usedToday)
{
    // Silent only when nothing restricts the member: 10000 basis points are the full 100 %, so a
    // limit of 9999 still gets a hint, and so does 100 % with a daily count.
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
    // With 3 a day and 1 used, 2 are left and the hint names them. With 3 or more used the result
    // is zero or negative, and the text of the used-up day is returned instead.
    const int64_t left = *policy.maxPerDay - usedToday;
    if (left > 0) {
        return texts.posDiscountRuleToday(left, percent);
    }
    return texts.posDiscountTooOften(*policy.maxPerDay, usedToday);
}

DiscountApprovalSheet::DiscountApprovalSheet(state::ProviderContainer& container,
    std::shared_ptr<orders::StepUpGuard> guard, QString denialText, std::vector<MemberRow> approvers,
    std::function<void(const MemberRow&)> grant, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_guard(std::move(guard))
    , m_denial(std::move(denialText))
    , m_approvers(std::move(approvers))
    , m_grant(std::move(grant))
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("pos-discount-approval"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    showReason();
}

std::optional<MemberRow> DiscountApprovalSheet::chosen() const
{
    return m_approval ? m_approval->approver() : std::nullopt;
}

void DiscountApprovalSheet::showReason()
{
    // Cleared before the swap, so that chosen(), wrongPin(), paused() and pinPad() stop reading
    // the old steps at once, however long that widget still lives.
    m_approval = nullptr;
    approval::swapSheetBody(*this, m_body, reasonStep());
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
    // Created without a parent; both ways out of this method pass it to approvalButtonRow, which
    // gives it one. A new way out has to do the same.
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
    // Without approvers the step ends here with cancel alone, so showApproval() cannot be reached
    // from it with an empty list.
    if (m_approvers.empty()) {
        auto* none
            = new staff::InfoNote(ui::StatusTone::info, ui::icons::info.codePoint, texts.posDiscountNoOwner(), body);
        none->setObjectName(QStringLiteral("pos-discount-no-owner"));
        column->addWidget(none);
        column->addWidget(approvalButtonRow(body, cancel, nullptr));
        return body;
    }
    QString hint;
    switch (approval::approverModeOf(m_approvers)) {
    case approval::ApproverMode::pin:
        hint = texts.posDiscountApprovalHint();
        break;
    case approval::ApproverMode::tap:
        hint = texts.posDiscountApprovalHintTap();
        break;
    case approval::ApproverMode::mixed:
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
        .onPressed = [this] { showApproval(); },
        .icon = kApprovalShieldIcon,
        .expand = true,
        // The sheet opens from the discount's keypad with the keys on nothing: Return asks the
        // owner, as the cashier at the counter expects, and Escape still cancels.
        .autofocus = true });
    approve->setObjectName(QStringLiteral("pos-discount-approve"));
    column->addWidget(approvalButtonRow(body, cancel, approve));
    return body;
}

void DiscountApprovalSheet::showApproval()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    approval::OwnerApprovalOptions options;
    options.approvers = m_approvers;
    options.guard = m_guard;
    // The check captures this pointer and not the sheet, so it does not need the body to be alive,
    // but the container has to outlive a PIN check that is still running.
    state::ProviderContainer* container = &m_container;
    options.checkPin
        = [container](const MemberRow& approver, const QString& pin, std::function<void(std::optional<bool>)> right) {
              // The inner lambda turns the plain bool into the optional the steps expect; a value
              // is always present, true or false.
              app_state::verifyMemberPin(*container, approver, pin, [right](bool ok) { right(ok); });
          };
    options.pinTitle = texts.posDiscountApprovalTitle();
    options.reminder = m_denial;
    options.keys = approval::OwnerApprovalKeys { .ownerPrefix = QStringLiteral("pos-approver-"),
        .noOwner = QStringLiteral("pos-discount-no-owner"),
        .pad = QStringLiteral("pos-discount-pin"),
        .paused = QStringLiteral("pos-discount-paused"),
        .reminder = QStringLiteral("pos-discount-approval-reason"),
        .back = QStringLiteral("pos-discount-approval-back"),
        .tap = QStringLiteral("approve-without-pin") };
    // The sale redeems the owner's approval when it is booked: a right PIN was granted by the
    // guard already, a tap is granted here.
    options.approved = [this](const MemberRow& approver, approval::ApprovalProof proof) {
        // The tap is recorded before m_grant runs, because m_grant closes the sheet and the sale
        // may go on from there. A right PIN skips this line, and without a guard a tap still
        // reaches m_grant.
        if (proof == approval::ApprovalProof::tap && m_guard)
            m_guard->approvedByTap(approver.userId);
        if (m_grant)
            m_grant(approver);
    };
    // Going back builds the reason step anew and drops the chosen approver; the next
    // showApproval() starts with fresh steps.
    options.leave = [this] { showReason(); };
    auto* steps = new approval::OwnerApprovalSteps(m_container, std::move(options), this);
    approval::swapSheetBody(*this, m_body, steps);
    // A QPointer, so it turns null by itself when the steps widget is destroyed, and the getters
    // in the header then report no approval in progress.
    m_approval = steps;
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
    const std::vector<MemberRow> approvers = discountApprovers(posPorts(container), verdict.percentBp);
    // Covers a null context as well as one destroyed while the approvers were being read. `done`
    // is answered here, since no sheet will do it.
    if (!shown) {
        answer(std::nullopt);
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(context);
    const QString denial = discountDenialText(texts, verdict);
    const int64_t percentBp = verdict.percentBp;
    const std::shared_ptr<orders::StepUpGuard> guard = approvalGuardOf(container);
    ui::AdaptiveSheetOptions options;
    options.title = texts.posDiscountApprovalTitle();
    options.maxWidth = 440;
    // The container is held by reference and has to outlive the sheet; the other captured data are
    // copies, apart from the plain `context` pointer.
    options.builder = [&container, guard, denial, approvers, percentBp, context](
                          QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        adoptContextLanguage(parent, context);
        // Both callbacks go through this QPointer, so one that arrives after the sheet is gone
        // does nothing.
        QPointer<ui::AdaptiveSheet> open(&sheet);
        auto grant = [&container, open, percentBp](const MemberRow& approver) {
            if (open) {
                // An approver who no longer covers the percentage closes the sheet with an invalid
                // value, which the close handler below reads as no approval.
                open->close(approverStillCovers(posPorts(container), approver, percentBp) ? QVariant(approver.userId)
                                                                                          : QVariant());
            }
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
              // A dismissed sheet gives no value, while cancel and a lapsed approver give an
              // invalid one. All end as none.
              if (!value || !value->isValid() || value->toString().isEmpty()) {
                  answer(std::nullopt);
                  return;
              }
              const QString userId = value->toString();
              // Only an id from the list offered at opening counts. The name in the answer also
              // comes from that list, as it was when the sheet opened.
              for (const MemberRow& member : approvers) {
                  if (member.userId == userId) {
                      answer(member);
                      return;
                  }
              }
              answer(std::nullopt);
          });
    // Without a sheet the caller still gets its answer, so a flow waiting on `done` does not hang.
    if (!sheet) {
        answer(std::nullopt);
    }
}

} // namespace tarlex::pos
