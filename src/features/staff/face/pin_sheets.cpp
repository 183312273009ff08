/*
 * Builds the sheets in which a PIN is set, changed or removed, and turns the outcome of each
 * change into a sheet result or a notice. Both PIN sheets end in a PinEntryFlow whose callback
 * comes from savePin; on success it closes the sheet with true, which boolDone hands to the
 * caller. OwnPinBody puts a check of the current PIN in front and swaps its single stage once that
 * succeeds, or at once shows the new-PIN stage when the member has no PIN. Checks, saves and
 * dialogs answer through callbacks, so the lambdas hold QPointers and test them before touching a
 * widget. Permission to change a PIN is decided in StaffActions, not here.
 */
#include "features/staff/face/pin_sheets.h"

#include "app_state/lock/pin_check.h"
#include "core/state/provider_container.h"
#include "features/staff/state/outdated_devices.h"
#include "features/staff/state/staff_members.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/pin_pad.h"
#include "ui/forms/unsaved_input.h"
#include "ui/staff/pin_entry_flow.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::staff {

namespace {

Q_LOGGING_CATEGORY(pinSheetLog, "tarlex.staff.pin")

constexpr double kPinSheetWidth = 440;
constexpr char32_t kRemovePinIcon = 0xE1D7;

// Adapts the sheet's optional QVariant result to a plain bool. A sheet closed with QVariant(true)
// gives true; one closed without a value gives false, because the empty optional ends the test
// before toBool is reached. An empty `done` is allowed.
std::function<void(std::optional<QVariant>)> boolDone(std::function<void(bool)> done)
{
    return [done](std::optional<QVariant> value) {
        if (done) {
            done(value && value->toBool());
        }
    };
}

// Digits typed on a pad inside `root`, or a new PIN waiting for its repeat.
bool pinTyped(const QWidget& root)
{
    // findChildren searches all descendants, so the pad is found however deep the stage nests it.
    for (const ui::PinPad* pad : root.findChildren<ui::PinPad*>()) {
        if (!pad->entry().isEmpty())
            return true;
    }
    // Between the two entries the pad is empty although a first PIN is already held, so an empty
    // pad alone does not prove that nothing would be lost.
    for (const PinEntryFlow* flow : root.findChildren<PinEntryFlow*>()) {
        if (flow->repeating())
            return true;
    }
    return false;
}

// Saves the PIN both entries agreed on; a demo PIN outside demo mode is refused under the pad,
// other refusals and failures with a notice, and the pad is emptied for another try.
PinEntryDone savePin(state::ProviderContainer& container, QString userId, QPointer<ui::AdaptiveSheet> sheet)
{
    // The callback outlives this function. It keeps copies of the id and the sheet pointer but
    // only a reference to the container, which therefore has to live as long as the sheet can
    // submit a PIN.
    return [&container, userId, sheet](const QString& pin, PinEntryAnswer answer) {
        const std::shared_ptr<StaffActions> actions = container.read(staffActionsProvider);
        // The notice host and the texts are fetched before the save starts, while the sheet that
        // leads to them is still there; the result may arrive after it has gone.
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(sheet);
        const AppLocalizations texts = ui::catalogueOf(sheet);
        actions->setPin(userId, pin, [sheet, answer, notices, texts](const StaffResult& result) {
            if (result.ok()) {
                // The pad gets its answer first, since closing the sheet takes the pad with it.
                // The true passed to close is what the caller's `done` finally receives.
                answer(true, std::nullopt);
                if (sheet) {
                    sheet->close(QVariant(true));
                }
                return;
            }
            // This refusal concerns the digits themselves, so its text goes back through `answer`
            // and the member can simply choose another PIN. The other outcomes have nothing to do
            // with the digits and pass no text.
            if (result.refusal == StaffRefusal::demoPin) {
                answer(false, texts.staffPinDemoRefused());
                return;
            }
            if (notices) {
                // A refusal warns and a failure shows as an error, the same split as in
                // showStaffOutcomeNotice.
                notices->show(
                    result.kind == StaffResult::Kind::refused ? texts.staffActionRefused() : texts.staffActionFailed(),
                    result.kind == StaffResult::Kind::refused ? ui::NoticeKind::warning : ui::NoticeKind::error);
            }
            answer(false, std::nullopt);
        });
    };
}

// The own-PIN sheet's body: first the current PIN (unless there is none), then the new one.
class OwnPinBody final : public QWidget {
public:
    // A member without a PIN has nothing to prove, so m_verified starts true and the check stage
    // is skipped. It is computed from m_member because the `member` parameter has already been
    // moved from by then.
    OwnPinBody(state::ProviderContainer& container, MemberRow member, ui::AdaptiveSheet& sheet, QWidget* parent)
        : QWidget(parent)
        , m_container(container)
        , m_member(std::move(member))
        , m_sheet(&sheet)
        , m_verified(!hasPin(m_member))
    {
        setObjectName(QStringLiteral("own-pin-body"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        rebuild();
        // Declared once on the body and not per stage: pinTyped looks at whatever children exist
        // when it is asked, so the declaration stays right after rebuild swaps the stage.
        ui::declareUnsavedInput(*this, ui::unsaved_input::pin, [this] { return pinTyped(*this); });
    }

private:
    // Shows the stage that fits m_verified. Change the flag before calling this; the constructor
    // calls it with no stage yet, and a successful check calls it again to replace the first one.
    void rebuild()
    {
        if (m_stage) {
            ui::retireWidget(m_stage);
        }
        m_stage = m_verified ? newPinStage() : checkStage();
        m_column->addWidget(m_stage);
    }

    QWidget* checkStage()
    {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("own-pin-check"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new ui::KAvatar(m_member.name, 48, false, std::nullopt, box), 0, Qt::AlignHCenter);
        column->addSpacing(16);
        // The pad's callbacks hold a guarded pointer because they can run when the body has
        // already been destroyed.
        QPointer<OwnPinBody> self(this);
        m_checkPad = new ui::PinPad({ .onSubmit =
                                            [self](const QString& pin, std::function<void(bool)> answer) {
                                                if (!self) {
                                                    // The pad is answered even without a body, so that
                                                    // no submit is left without a reply.
                                                    answer(false);
                                                    return;
                                                }
                                                self->check(pin, std::move(answer));
                                            },
                                        .onChanged =
                                            [self](const QString&) {
                                                // The first change after a wrong PIN removes the
                                                // error, so the message does not stand beside a
                                                // fresh attempt. Without an error the pad is left
                                                // alone.
                                                if (self && !self->m_error.isEmpty()) {
                                                    self->m_error.clear();
                                                    self->m_checkPad->setError(QString());
                                                }
                                            },
                                        .title = ui::catalogueOf(this).staffOwnPinCurrent(),
                                        .error = m_error,
                                        .minLength = 4,
                                        .maxLength = 6,
                                        .autofocus = true },
            box);
        m_checkPad->setObjectName(QStringLiteral("own-pin-current"));
        column->addWidget(m_checkPad, 0, Qt::AlignHCenter);
        return box;
    }

    // The check counts in the device's PIN attempts (and is refused during their pause), so
    // the sheet is no way round the lock screen's pauses.
    void check(const QString& pin, std::function<void(bool)> answer)
    {
        QPointer<OwnPinBody> self(this);
        // The outcome comes through a callback, so everything below may run after the sheet was
        // dismissed.
        app_state::checkMemberPin(m_container, m_member, pin, this, [self, answer](app_state::PinCheckOutcome outcome) {
            if (!self) {
                // With the body gone there is no stage to swap and no try to count, but the pad
                // still learns the real outcome.
                answer(outcome == app_state::PinCheckOutcome::correct);
                return;
            }
            if (outcome == app_state::PinCheckOutcome::correct) {
                // The pad is answered before rebuild, which retires the stage that contains it.
                answer(true);
                self->m_verified = true;
                self->m_error.clear();
                self->rebuild();
                return;
            }
            if (outcome == app_state::PinCheckOutcome::wrong) {
                // Only a wrong PIN counts as a try here; a pause closes the sheet without adding
                // to the count.
                ++self->m_failedTries;
            }
            // With kOwnPinTries at 5, wrong tries one to four leave the sheet open with an error,
            // and the fifth makes the count 5 and closes it. The count belongs to this body, so a
            // newly opened sheet starts at 0, while the device's own attempts are kept elsewhere.
            if (outcome == app_state::PinCheckOutcome::paused || self->m_failedTries >= kOwnPinTries) {
                self->closeWithNotice(ui::catalogueOf(self).staffOwnPinTooMany(), ui::NoticeKind::warning);
                answer(false);
                return;
            }
            // The text is kept in m_error as well as on the pad, because onChanged reads m_error
            // to know whether there is something to clear.
            self->m_error = ui::catalogueOf(self).staffOwnPinWrong();
            self->m_checkPad->setError(self->m_error);
            answer(false);
        });
    }

    // Reached only with m_verified set, that is after a correct current PIN or when the member had
    // none.
    QWidget* newPinStage()
    {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("own-pin-new"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(new PinEntryFlow(m_member.name, false, savePin(m_container, m_member.userId, m_sheet), box),
            0, Qt::AlignHCenter);
        // The button is left out for a member who already signs in without a PIN, as there would
        // be nothing to switch.
        if (!signsInWithoutPin(m_member)) {
            QPointer<OwnPinBody> self(this);
            auto* remove = new ui::AppButton({ .label = ui::catalogueOf(this).staffRemovePin(),
                                                 .onPressed =
                                                     [self] {
                                                         if (self) {
                                                             self->withoutPin();
                                                         }
                                                     },
                                                 .variant = ui::AppButtonVariant::tertiary,
                                                 .icon = kRemovePinIcon },
                box);
            remove->setObjectName(QStringLiteral("own-pin-without"));
            column->addWidget(remove, 0, Qt::AlignHCenter);
        }
        return box;
    }

    // Switches the member to sign-in without PIN in a fixed order: check for a block, ask for
    // confirmation, write, then close. Nothing is written before the confirmation.
    void withoutPin()
    {
        const AppLocalizations texts = ui::catalogueOf(this);
        const bool rtl = isRightToLeft();
        const WithoutPinCheck verdict = loadWithoutPinCheck(m_container, m_member.userId);
        // A block text ends the attempt before the question is asked, and the own-PIN sheet stays
        // open beneath the explanation.
        if (const std::optional<QString> block = verdict.blockText(texts, rtl)) {
            showUpdateAppsFirst(this, *block);
            return;
        }
        // An owner is shown a warning of their own in place of the usual question that names the
        // member.
        QString message = m_member.roleKey == QStringLiteral("OWNER") ? texts.staffWithoutPinOwnerWarn()
                                                                      : texts.staffRemovePinConfirm(m_member.name);
        // Unlike a block, a warning does not stop the switch; it becomes a second paragraph of the
        // confirmation.
        if (const std::optional<QString> warning = verdict.warning(texts, rtl)) {
            message += QStringLiteral("\n\n") + *warning;
        }
        QPointer<OwnPinBody> self(this);
        ui::showConfirmDialog(this,
            { .title = texts.staffRemovePinTitle(m_member.name),
                .confirmLabel = texts.staffRemovePin(),
                .message = message },
            [self](bool yes) {
                // The dialog can outlast the sheet. A yes that arrives once the body or the sheet
                // has gone changes nothing.
                if (!yes || !self || !self->m_sheet) {
                    return;
                }
                self->m_container.read(staffActionsProvider)
                    ->setWithoutPin(self->m_member.userId, [self](const StaffResult& result) {
                        if (!self) {
                            return;
                        }
                        if (!result.ok()) {
                            // The sheet stays open after a refusal or failure, so the member can
                            // try again or set a new PIN instead.
                            showStaffOutcomeNotice(self, result);
                            return;
                        }
                        // Closes with false even though the change went through, because true
                        // tells the caller that a PIN was saved.
                        self->closeWithNotice(
                            ui::catalogueOf(self).staffOwnPinRemoved(), ui::NoticeKind::success, false);
                    });
            });
    }

    // The notice host is taken before the sheet closes: the sheet goes with it.
    void closeWithNotice(const QString& message, ui::NoticeKind kind, bool value = false)
    {
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
        if (m_sheet) {
            m_sheet->close(QVariant(value));
        }
        if (notices) {
            notices->show(message, kind);
        }
    }

    state::ProviderContainer& m_container;
    MemberRow m_member;
    // The body does not own the sheet; the pointer turns null when the sheet is destroyed.
    QPointer<ui::AdaptiveSheet> m_sheet;
    // Has to stay declared after m_member: members are initialised in declaration order, and the
    // constructor computes this flag from m_member.
    bool m_verified;
    int m_failedTries = 0;
    QString m_error {};
    QVBoxLayout* m_column = nullptr;
    QWidget* m_stage = nullptr;
    // Belongs to the check stage and is not reset when that stage is retired, so use it only while
    // the check stage is showing.
    ui::PinPad* m_checkPad = nullptr;
};

} // namespace

void showSetPinSheet(
    QWidget* context, state::ProviderContainer& container, const MemberRow& member, std::function<void(bool)> done)
{
    // The id and name are copied so that the builder and the save callback do not depend on the
    // caller's row.
    const QString userId = member.userId;
    const QString name = member.name;
    ui::showAdaptiveSheet(context,
        { .builder = [&container, userId, name](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             auto* flow = new PinEntryFlow(name, false, savePin(container, userId, &sheet), &parent);
             flow->setObjectName(QStringLiteral("set-pin-flow"));
             ui::declareUnsavedInput(*flow, ui::unsaved_input::pin, [flow] { return pinTyped(*flow); });
             return flow;
         },
            .maxWidth = kPinSheetWidth,
            .title = ui::catalogueOf(context).staffPinTitle(name) },
        boolDone(std::move(done)));
}

void showOwnPinSheet(
    QWidget* context, state::ProviderContainer& container, const MemberRow& member, std::function<void(bool)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::showAdaptiveSheet(context,
        { .builder = [&container, member](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             // The body takes its own copy of the row. The title below and the body's first stage
             // both follow from hasPin on that same row, so they agree.
             return new OwnPinBody(container, member, sheet, &parent);
         },
            .maxWidth = kPinSheetWidth,
            .title = hasPin(member) ? texts.staffOwnPinTitle() : texts.staffOwnPinSetTitle() },
        boolDone(std::move(done)));
}

void showUpdateAppsFirst(QWidget* context, const QString& text, std::function<void()> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::showAdaptiveSheet(context,
        { .builder = [text](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
             const ui::TarlexTheme& theme = ui::themeOf(&parent);
             QLabel* label = ui::plainTextLabel(text, theme.text().bodyMedium, &parent);
             label->setObjectName(QStringLiteral("update-apps-first-text"));
             label->setWordWrap(true);
             return label;
         },
            .actions = { [texts](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
                // The button's callback may run late, so it holds the sheet weakly; it closes
                // without a value, since the result is ignored here.
                QPointer<ui::AdaptiveSheet> open(&sheet);
                auto* close = new ui::AppButton({ .label = texts.commonClose(),
                                                    .onPressed =
                                                        [open] {
                                                            if (open) {
                                                                open->close();
                                                            }
                                                        },
                                                    .variant = ui::AppButtonVariant::tertiary },
                    &parent);
                close->setObjectName(QStringLiteral("update-apps-first-ok"));
                return close;
            } },
            .maxWidth = kPinSheetWidth,
            .title = texts.staffUpdateAppsFirstTitle() },
        [done](std::optional<QVariant>) {
            // Runs for every way of closing, by the button or by dismissal, and `done` may be left
            // out.
            if (done) {
                done();
            }
        });
}

void showStaffOutcomeNotice(const QWidget* context, const StaffResult& result)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // here when a new Kind is added.
    switch (result.kind) {
    case StaffResult::Kind::done:
        return;
    case StaffResult::Kind::refused:
        ui::showNotice(context,
            result.refusal == StaffRefusal::demoPin ? texts.staffPinDemoRefused() : texts.staffActionRefused(),
            ui::NoticeKind::warning);
        return;
    case StaffResult::Kind::failed:
        // The raw error goes to the log while the member sees a general text.
        qCWarning(pinSheetLog) << "staff change failed:" << result.error;
        ui::showNotice(context, texts.staffActionFailed(), ui::NoticeKind::error);
        return;
    }
}

} // namespace tarlex::staff
