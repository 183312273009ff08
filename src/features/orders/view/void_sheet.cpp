/*
 * Runs the voiding of an order as a sheet, and draws the banner of an order already voided. The
 * sheet starts with the reason; from there it either voids at once or, when an owner must agree,
 * goes through an approval step first. Both ways meet in one method, which guards against a second
 * run, calls the given action and hands its result to the close callback. The reason, its error
 * and the busy mark live in the sheet and not in the steps, so a step can be thrown away and built
 * again. The opening function carries the result out through the adaptive sheet.
 */
#include "features/orders/view/void_sheet.h"

#include "core/format/datetime.h"
#include "core/sale/merged_void.h"
#include "core/state/provider_container.h"
#include "features/orders/state/order_detail_data.h"
#include "features/shifts/face/shift_elements.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::orders {

namespace {

constexpr char32_t kVoidBanIcon = 0xE051; // ban

} // namespace

// The container is kept by reference and must outlive the sheet. The close callback gets the
// result of the void, or nothing when the user keeps the order. The first step is built last,
// since it reads the access and the approvers set above.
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
{
    setObjectName(QStringLiteral("void-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    showReason();
}

// Serves for the first showing, for the way back from approval and for redrawing the step as busy.
// The pointers are cleared first because reasonStep sets m_reasonField anew; clearing after it
// would lose the new field.
void VoidSheet::showReason()
{
    m_approval = nullptr;
    m_reasonField = nullptr;
    approval::swapSheetBody(*this, m_body, reasonStep());
}

// Draws the step from the members as they are now. The busy mark is read only here, so a change to
// it shows only after the step is built again.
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
    // Brings the text back when the user returns from the approval step or the step is redrawn.
    field.initialValue = m_reason;
    field.errorText = m_reasonError ? texts.ordersVoidReasonRequired() : QString();
    field.maxLength = 500;
    field.textInputAction = ui::TextInputAction::done;
    field.autofocus = true;
    field.chain = false;
    // The text is stored on every change, so no later step has to read the field. The first edit
    // after a refused attempt removes the error.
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
        // A tap replaces whatever was typed but does not move on, so the text can still be edited.
        // The reason and the error are set directly and do not rely on the field reporting the
        // change.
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

    // Tells the user beforehand that an owner is needed, worded by how the approvers can agree: by
    // PIN, by a tap or by either.
    if (m_access == VoidAccess::ownerPin) {
        QString hint;
        switch (approval::approverModeOf(m_approvers)) {
        case approval::ApproverMode::pin:
            hint = texts.ordersVoidNeedsOwner();
            break;
        case approval::ApproverMode::tap:
            hint = texts.ordersVoidNeedsOwnerTap();
            break;
        case approval::ApproverMode::mixed:
            hint = texts.ordersVoidNeedsOwnerAny();
            break;
        }
        auto* note = new staff::InfoNote(ui::StatusTone::info, ui::icons::info.codePoint, hint, body);
        note->setObjectName(QStringLiteral("void-needs-owner"));
        column->addWidget(note);
    }

    ui::AppButton* primary = nullptr;
    // With an owner's approval ahead this button only leads to the next step, so it has neither
    // the danger look nor a busy state. Otherwise it voids the order itself and has both.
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
    // Keeping the order closes the sheet with no result. While the void runs the callback is
    // empty, so this button cannot close the sheet under it.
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

// The one way forward from the reason step, for the button and the keyboard alike. A reason that
// is empty once trimmed stops here; the error goes to the field at once and is also remembered, so
// a rebuilt step still shows it.
void VoidSheet::next()
{
    if (trimmedReason().isEmpty()) {
        m_reasonError = true;
        if (m_reasonField)
            m_reasonField->setErrorText(ui::catalogueOf(this).ordersVoidReasonRequired());
        return;
    }
    // Every access other than ownerPin voids straight away, with no approver named.
    if (m_access != VoidAccess::ownerPin) {
        runVoid(std::nullopt);
        return;
    }
    showApproval();
}

// Builds the approval step from scratch on each visit. The approvers and the guard are copied into
// the options, not moved, because the user may go back to the reason and come here again.
void VoidSheet::showApproval()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    approval::OwnerApprovalOptions options;
    options.approvers = m_approvers;
    options.guard = m_guard;
    // The verifier is captured by value, so the check does not reach into this sheet. Without a
    // verifier or a stored hash the answer is false at once: a PIN that cannot be checked is never
    // accepted.
    options.checkPin = [verify = m_verify](const MemberRow& approver, const QString& pin,
                           std::function<void(std::optional<bool>)> right) {
        if (!verify || !approver.pinHash) {
            right(false);
            return;
        }
        verify(pin, *approver.pinHash, [right](bool ok) { right(ok); });
    };
    options.pinTitle = texts.ordersVoidOwnerTitle();
    // Shows the approver the same trimmed text that is later passed to the action.
    options.reminder = trimmedReason();
    options.noOwnerTitle = texts.ordersVoidOwnerTitle();
    options.noOwnerMessage = texts.ordersVoidNoOwner();
    options.tapVariant = ui::AppButtonVariant::danger;
    options.keys = approval::OwnerApprovalKeys { .approverStep = QStringLiteral("void-step-approver"),
        .pinStep = QStringLiteral("void-step-pin"),
        .ownerPrefix = QStringLiteral("void-owner-"),
        .noOwner = QStringLiteral("void-no-owner"),
        .pad = QStringLiteral("void-pin"),
        .paused = QStringLiteral("void-paused"),
        .busy = QStringLiteral("void-busy"),
        .reminder = QStringLiteral("void-reason-reminder"),
        .back = QStringLiteral("void-back"),
        .tap = QStringLiteral("void-approve-without-pin") };
    options.backRow = [](QWidget* parent, const QString& label, std::function<void()> onBack) {
        return shifts::sheetButtons(parent, label, std::move(onBack));
    };
    // The step has two ways out: approval runs the void, leaving returns to the reason with its
    // text kept.
    options.approved = [this](const MemberRow& approver, approval::ApprovalProof proof) { approved(approver, proof); };
    options.leave = [this] { showReason(); };
    auto* steps = new approval::OwnerApprovalSteps(m_container, std::move(options), this);
    // The field belongs to the body about to be replaced, so its pointer is dropped before the
    // swap. m_approval is set to the new step for runVoid, which tells by it which step is on
    // view.
    m_reasonField = nullptr;
    approval::swapSheetBody(*this, m_body, steps);
    m_approval = steps;
}

// The tap is recorded before the void runs, because the action may end with this sheet gone.
// Without a guard the void still goes ahead, only unrecorded here.
void VoidSheet::approved(const MemberRow& approver, approval::ApprovalProof proof)
{
    // A tap is recorded here, for the void it approves; a right PIN the guard records itself.
    if (proof == approval::ApprovalProof::tap && m_guard)
        m_guard->approvedByTap(approver.userId);
    runVoid(approver.userId);
}

// An empty approver means that no owner was asked. A call while a void is running does nothing,
// and neither does one without an action.
void VoidSheet::runVoid(const std::optional<QString>& approverId)
{
    if (m_busy || !m_onVoid)
        return;
    // Set before the step is redrawn, since reasonStep reads it. The approval step is told
    // directly instead, as rebuilding it would lose its place.
    m_busy = true;
    if (m_approval)
        m_approval->setBusy(true);
    else
        showReason();
    // The action runs synchronously and may cause the sheet to be deleted before it returns. The
    // local pointer notices that; touching a member without the check would then read freed
    // memory.
    QPointer<VoidSheet> self(this);
    const VoidResult result = m_onVoid(trimmedReason(), approverId);
    if (!self)
        return;
    // Whatever the result, the sheet closes with it. Telling one outcome from another is left to
    // the receiver.
    m_busy = false;
    if (m_close)
        m_close(result);
}

// The builder holds the container by reference, so it must live as long as the sheet can build.
// The other arguments are captured by value. The done callback may be empty; otherwise it gets the
// result, or nothing when the sheet closed without one.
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
        // The close callback lives on inside VoidSheet, so it watches the adaptive sheet and does
        // nothing once that is gone.
        QPointer<ui::AdaptiveSheet> open(&sheet);
        // The result crosses as an integer in a QVariant, and no result as an invalid one. A
        // result whose value is 0 is still a valid variant, so it is not mistaken for none.
        auto close = [open](std::optional<VoidResult> result) {
            if (open)
                open->close(result ? QVariant(static_cast<int>(*result)) : QVariant());
        };
        return new VoidSheet(container, access, approvers, verify, guard, onVoid, std::move(close), &parent);
    };
    ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
        if (!done)
            return;
        // No value at all and an invalid variant both mean that no void was run to a result here.
        if (!value || !value->isValid()) {
            done(std::nullopt);
            return;
        }
        done(static_cast<VoidResult>(value->toInt()));
    });
}

// Does not check that the order is voided, so the caller decides when to show it. Lines whose data
// is missing are left out, except the one naming who voided it, which then shows a dash.
QWidget* voidedBanner(QWidget* parent, const OrderDetailData& data)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), ui::StatusTone::danger);
    const OrderRow& order = data.detail.order;
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("order-voided-banner"));
    // A plain QWidget does not paint its palette's Window colour by itself; without this the
    // banner would have no background.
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
    // The title is put in by hand because its label is not made by the helper below.
    QStringList spoken { texts.ordersVoidedTitle() };
    // Adds a line to the view and to the spoken text together, so a screen reader gets the same
    // lines in the same order. New lines should go through it.
    auto line = [&](const QString& text, const char* key, bool muted = false) {
        QLabel* label = ui::plainTextLabel(text,
            theme.text().bodyMedium.withColor(muted ? theme.palette().mutedForeground : colors.foreground), banner);
        label->setObjectName(QString::fromLatin1(key));
        label->setWordWrap(true);
        column->addWidget(label);
        spoken.append(text);
    };
    // The time is given in the store's time zone, not the device's. Without a stored time the text
    // is empty.
    const QString when = order.voidedAt
        ? formatDayTime(QVariant(*order.voidedAt), ui::moneyLocaleTag(parent), data.env.store.timezone)
        : QString();
    line(texts.ordersVoidedBy(data.voidedByName().value_or(QStringLiteral("—")), when), "order-voided-by");
    // A reason of spaces alone counts as none and gets no line.
    const QString stored = order.voidReason.value_or(QString()).trimmed();
    if (!stored.isEmpty()) {
        // The void left by a merge is recognised from the stored reason together with the order's
        // total. It is shown in translated words in place of the stored text.
        const QString reason = isMergedVoid(order.voidReason, order.totalMinor) ? texts.ordersVoidMerged() : stored;
        line(texts.ordersVoidedReason(reason), "order-voided-reason");
    }
    if (const std::optional<QString> approver = data.approvedByName())
        line(texts.ordersVoidedApproved(*approver), "order-voided-approved");
    line(texts.ordersVoidedEffect(), "order-voided-effect", true);
    // Set last, when all lines are collected. The full stop between them makes a reader pause, as
    // in "Title. Who and when. Reason".
    banner->setAccessibleName(spoken.join(QStringLiteral(". ")));
    return banner;
}

} // namespace tarlex::orders
