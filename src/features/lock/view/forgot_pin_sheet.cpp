/*
 * Runs the forgot-PIN sheet as one body that swaps its steps. In cloud mode a form collects
 * identifier and password, ForgotPinFlow checks them, and a found member moves on to the new-PIN
 * step; in other modes a note tells whom to ask. Saving a PIN and going without one both end in
 * finish(), which puts the member into a shared slot and closes the sheet with true; the close
 * callback then hands the slot's content to the caller. Replies can arrive after the body is gone,
 * so callbacks hold it by QPointer and test it before use.
 */
#include "features/lock/view/forgot_pin_sheet.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "features/lock/flow/forgot_pin_flow.h"
#include "features/lock/state/forgot_pin_state.h"
#include "features/lock/state/forgot_pin_support.h"
#include "features/staff/face/pin_sheets.h"
#include "features/staff/flow/staff_actions.h"
#include "features/staff/state/outdated_devices.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/staff/pin_entry_flow.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::lock {

namespace {

constexpr char32_t kErrorIcon = 0xE077;
constexpr char32_t kSignInIcon = 0xE10D;
constexpr char32_t kAskIcon = 0xE46E;
constexpr char32_t kWithoutPinIcon = 0xE1D7;
constexpr char32_t kSupportIcon = 0xE116;

QString forgotError(const AppLocalizations& texts, ForgotFailure failure)
{
    // There is no default label, so a compiler can warn when a new ForgotFailure value has no
    // text. `failed` shares the return below the switch.
    switch (failure) {
    case ForgotFailure::wrong:
        return texts.lockForgotWrong();
    case ForgotFailure::rateLimited:
        return texts.lockForgotRate();
    case ForgotFailure::offline:
        return texts.lockForgotOffline();
    case ForgotFailure::notHere:
        return texts.lockForgotNotHere();
    case ForgotFailure::failed:
        break;
    }
    return texts.lockForgotFailed();
}

// A note with an icon and a text in the given colour.
QWidget* note(QWidget& parent, char32_t icon, const QString& text, const QColor& color, const QString& key)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QFrame(&parent);
    box->setObjectName(key);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    QLabel* glyph = ui::plainTextLabel(ui::iconText(icon), theme.text().bodyMedium.withColor(color), box);
    glyph->setFont(ui::iconFont(18));
    row->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(color), box);
    // The name is derived from the key: "forgot-error" gives "forgot-error-text", which setError()
    // looks up. A different suffix here would make that lookup return null.
    label->setObjectName(key + QStringLiteral("-text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

// The member found by the account check, handed to the lock screen when the sheet closes.
using Found = std::shared_ptr<std::optional<MemberRow>>;

// Holds one step at a time in m_column. The field, note and submit pointers belong to the form,
// m_withoutPin and m_member to the new-PIN step, so a method may use them only while its own step
// is shown. m_busy is shared by both steps and must be false again before the form gives way to
// the next one.
class ForgotPinBody final : public QWidget {
public:
    ForgotPinBody(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, Found found, QWidget* parent)
        : QWidget(parent)
        , m_container(container)
        , m_sheet(&sheet)
        , m_found(std::move(found))
    {
        setObjectName(QStringLiteral("forgot-pin-body"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // The mode is optional. An unset one equals neither string, so it leads to the plain note
        // without the support button, like an unknown mode.
        const std::optional<QString> mode = m_container.read(app_state::sessionProvider).appMode;
        if (mode == QStringLiteral("cloud")) {
            showForm();
        } else {
            replace(askSomeone(mode == QStringLiteral("offline")));
        }
    }

private:
    void replace(QWidget* step)
    {
        // The first call finds no step and only adds one. Later calls retire the old step first,
        // after which bare pointers to its children must not be followed any more.
        if (m_step) {
            ui::retireWidget(m_step);
        }
        m_step = step;
        m_column->addWidget(step);
    }

    void showForm()
    {
        const AppLocalizations texts = ui::catalogueOf(this);
        const ui::TarlexTheme& theme = ui::themeOf(this);
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("forgot-form"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        QLabel* intro = ui::plainTextLabel(
            texts.lockForgotText(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), box);
        intro->setWordWrap(true);
        column->addWidget(intro);
        // Both validators return the text of a refused login, so an entry that is too short reads
        // the same as a wrong one. The string is captured by value because the validators run long
        // after this method has returned.
        const QString wrong = texts.lockForgotWrong();
        m_identifier = new ui::KTextField({ .label = texts.syncEmail(),
                                              .validator = [wrong](const QString& text) -> std::optional<QString> {
                                                  // The length counts after trimming, as submit()
                                                  // sends it: "  ab " has 2 characters left and is
                                                  // refused, "abc" has 3 and passes.
                                                  if (text.trimmed().size() > 2) {
                                                      return std::nullopt;
                                                  }
                                                  return wrong;
                                              },
                                              .textInputAction = ui::TextInputAction::next,
                                              .keyboardType = ui::KeyboardType::emailAddress,
                                              .ltr = true,
                                              .autofocus = true,
                                              .maxLength = 254 },
            box);
        m_identifier->setObjectName(QStringLiteral("forgot-email"));
        column->addWidget(m_identifier);
        QPointer<ForgotPinBody> self(this);
        m_password = new ui::KTextField({ .label = texts.syncPassword(),
                                            .validator = [wrong](const QString& text) -> std::optional<QString> {
                                                // The password is not trimmed, here or in submit(),
                                                // since spaces can be part of it; a single space
                                                // therefore passes.
                                                if (!text.isEmpty()) {
                                                    return std::nullopt;
                                                }
                                                return wrong;
                                            },
                                            .onSubmitted =
                                                [self](const QString&) {
                                                    // Enter in the password field takes the same way as
                                                    // the button, so the busy test has to sit in
                                                    // submit() and not in the button alone.
                                                    if (self) {
                                                        self->submit();
                                                    }
                                                },
                                            .textInputAction = ui::TextInputAction::done,
                                            .obscureText = true,
                                            .ltr = true },
            box);
        m_password->setObjectName(QStringLiteral("forgot-password"));
        column->addWidget(m_password);
        // The note is built empty and hidden, and setError() later fills and shows it. Its key
        // must stay "forgot-error" for the lookup there.
        m_errorNote
            = note(*box, kErrorIcon, QString(), theme.palette().dangerForeground, QStringLiteral("forgot-error"));
        m_errorNote->hide();
        column->addWidget(m_errorNote);
        m_submit = new ui::AppButton({ .label = texts.lockForgotSubmit(),
                                         .onPressed =
                                             [self] {
                                                 if (self) {
                                                     self->submit();
                                                 }
                                             },
                                         .icon = kSignInIcon,
                                         .expand = true },
            box);
        m_submit->setObjectName(QStringLiteral("forgot-submit"));
        column->addWidget(m_submit);
        auto* divider = new QFrame(box);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        column->addWidget(note(*box, kAskIcon, texts.lockForgotNoAccount(), theme.palette().mutedForeground,
            QStringLiteral("forgot-no-account")));
        replace(box);
    }

    void setError(const QString& error)
    {
        m_error = error;
        // showNewPin() sets the pointer to null when the form goes, so a call after that touches
        // no widget.
        if (!m_errorNote) {
            return;
        }
        // The result of findChild is used untested: it relies on note() naming its label after the
        // key.
        m_errorNote->findChild<QLabel*>(QStringLiteral("forgot-error-text"))->setText(error);
        m_errorNote->setAccessibleDescription(error);
        // An empty text hides the note, which makes setError(QString()) the way to clear an old
        // error.
        m_errorNote->setVisible(!error.isEmpty());
    }

    void submit()
    {
        // Stops a second check while one is running, whichever of Enter and the button asks for
        // it.
        if (m_busy) {
            return;
        }
        // Both fields are validated before either result is tested. Joining the calls with &&
        // would skip the password whenever the identifier fails, and its message would appear only
        // at the next try.
        const bool identifierOk = m_identifier->validate();
        const bool passwordOk = m_password->validate();
        if (!identifierOk || !passwordOk) {
            return;
        }
        // The busy state has to be set before check() is called, because the answer can come
        // inside that call: without a password port the flow answers at once. Set afterwards, it
        // would overwrite the reset in the callback and block the form for good.
        m_busy = true;
        m_submit->setBusy(true);
        setError(QString());
        QPointer<ForgotPinBody> self(this);
        const AppLocalizations texts = ui::catalogueOf(this);
        ForgotPinFlow(forgotPinPortsOf(m_container))
            .check(m_identifier->text().trimmed(), m_password->text(), [self, texts](const ForgotCheck& result) {
                if (!self) {
                    return;
                }
                // Reset on success as well as on failure: continueWithoutPin() tests the same flag
                // and would do nothing in the next step if it stayed set.
                self->m_busy = false;
                self->m_submit->setBusy(false);
                // The form is brought up to date before showNewPin() retires it; in the other
                // order, m_submit and the note would be used after their step was replaced.
                self->setError(result.failure ? forgotError(texts, *result.failure) : QString());
                if (!result.failure && result.member) {
                    // The password is no longer needed once the member is known, so the field is
                    // emptied before the form is retired.
                    self->m_password->setText(QString());
                    self->showNewPin(*result.member);
                }
            });
    }

    void showNewPin(const MemberRow& member)
    {
        // Kept for continueWithoutPin() and finish(), which both return early without a member.
        m_member = member;
        // The note belongs to the form that replace() retires below; null tells setError() to
        // leave it alone.
        m_errorNote = nullptr;
        const AppLocalizations texts = ui::catalogueOf(this);
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const bool rtl = isRightToLeft();
        // The verdict is taken once, when the step is built. A block disables the button and
        // replaces the hint, while a warning is only added to the hint.
        const staff::WithoutPinCheck verdict = staff::loadWithoutPinCheck(m_container, member.userId);
        const std::optional<QString> block = verdict.blockText(texts, rtl);
        const std::optional<QString> warning = verdict.warning(texts, rtl);

        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("forgot-new-pin"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        QLabel* title = ui::plainTextLabel(texts.lockForgotNewPinTitle(), theme.text().titleMedium, box);
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title);
        QPointer<ForgotPinBody> self(this);
        // The PIN callback captures its own copy of the id, since `member` is a reference that
        // need not outlive this method.
        const QString userId = member.userId;
        // The entry flow waits for `answer`, so each path through the callback calls it once: true
        // after a save, false with a text to show in the entry, or false without one when the
        // message appears elsewhere or the body is gone.
        column->addWidget(new staff::PinEntryFlow(
                              member.name, true,
                              [self, userId](const QString& pin, staff::PinEntryAnswer answer) {
                                  // Without the body there is no container to reach the staff
                                  // actions through, so the PIN is turned down and nothing is
                                  // saved.
                                  if (!self) {
                                      answer(false, std::nullopt);
                                      return;
                                  }
                                  const AppLocalizations texts = ui::catalogueOf(self);
                                  self->m_container.read(staff::staffActionsProvider)
                                      ->setPinAfterPasswordCheck(
                                          userId, pin, [self, answer, texts](const staff::StaffResult& result) {
                                              // The entry flow gets its answer before finish()
                                              // closes the sheet it sits in. It is answered even
                                              // when the body is gone, and only the closing is
                                              // skipped.
                                              if (result.ok()) {
                                                  answer(true, std::nullopt);
                                                  if (self) {
                                                      self->finish();
                                                  }
                                                  return;
                                              }
                                              // This refusal concerns the typed PIN, so its text
                                              // goes to the entry itself; other refusals appear as
                                              // a notice.
                                              if (result.refusal == staff::StaffRefusal::demoPin) {
                                                  answer(false, texts.staffPinDemoRefused());
                                                  return;
                                              }
                                              if (self) {
                                                  staff::showStaffOutcomeNotice(self, result);
                                              }
                                              // No text is passed, because the notice above has
                                              // already told the reason.
                                              answer(false, std::nullopt);
                                          });
                              },
                              box),
            0, Qt::AlignHCenter);
        m_withoutPin = new ui::AppButton({ .label = texts.lockForgotNoPin(),
                                             .onPressed =
                                                 [self] {
                                                     if (self) {
                                                         self->continueWithoutPin();
                                                     }
                                                 },
                                             .variant = ui::AppButtonVariant::tertiary,
                                             .icon = kWithoutPinIcon,
                                             .expand = true },
            box);
        m_withoutPin->setObjectName(QStringLiteral("forgot-without-pin"));
        // Remembered beyond this method, so that continueWithoutPin() does not enable a blocked
        // button again after a refusal.
        m_blocked = block.has_value();
        m_withoutPin->setEnabled(!m_blocked);
        column->addWidget(m_withoutPin);
        QString hint;
        // A block shows its reason alone, as the choice is not open. Otherwise the hint is the
        // text for the role, with a warning, if there is one, added after a space.
        if (block) {
            hint = *block;
        } else {
            hint = member.roleKey == QStringLiteral("OWNER") ? texts.staffWithoutPinOwnerWarn()
                                                             : texts.lockForgotNoPinHint();
            if (warning) {
                hint += QLatin1Char(' ') + *warning;
            }
        }
        // The muted colour is kept for a hint with neither a block nor a warning; either of them
        // turns the whole text to the warning colour.
        const bool plain = !block && !warning;
        QLabel* hintLabel = ui::plainTextLabel(hint,
            theme.text().bodySmall.withColor(
                plain ? theme.palette().mutedForeground : theme.palette().warningForeground),
            box);
        hintLabel->setObjectName(QStringLiteral("forgot-without-pin-hint"));
        hintLabel->setAlignment(Qt::AlignHCenter);
        hintLabel->setWordWrap(true);
        column->addWidget(hintLabel);
        replace(box);
    }

    void continueWithoutPin()
    {
        // Guards against a second press while the request runs, a blocked choice and a missing
        // member; the last test also makes the access to m_member below valid.
        if (m_busy || m_blocked || !m_member) {
            return;
        }
        // Flag and button are both set before the call, so that a reply arriving inside it finds
        // them set and its reset is the last word.
        m_busy = true;
        m_withoutPin->setEnabled(false);
        QPointer<ForgotPinBody> self(this);
        m_container.read(staff::staffActionsProvider)
            ->setWithoutPinAfterPasswordCheck(m_member->userId, [self](const staff::StaffResult& result) {
                if (!self) {
                    return;
                }
                self->m_busy = false;
                // The button comes back after a refusal so that the member can try again, but
                // stays off if the choice was blocked.
                self->m_withoutPin->setEnabled(!self->m_blocked);
                if (!result.ok()) {
                    staff::showStaffOutcomeNotice(self, result);
                    return;
                }
                self->finish();
            });
    }

    // The member as stored now (the new PIN or the without-PIN right included).
    void finish()
    {
        // Only showNewPin() sets the member, so finish() has nothing to hand over before that
        // step.
        if (!m_member) {
            return;
        }
        *m_found = ForgotPinFlow(forgotPinPortsOf(m_container)).stored(*m_member);
        // The slot is filled before this point because the close callback reads it. The value true
        // marks a finished flow; a sheet that is dismissed does not carry it, and the slot is then
        // ignored.
        if (m_sheet) {
            m_sheet->close(QVariant(true));
        }
    }

    // Builds the step for modes without a cloud account. `offline` adds the line about the owner
    // and the support button; with false only the note is shown.
    QWidget* askSomeone(bool offline)
    {
        const AppLocalizations texts = ui::catalogueOf(this);
        const ui::TarlexTheme& theme = ui::themeOf(this);
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("forgot-ask-view"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(
            note(*box, kAskIcon, texts.lockForgotAsk(), theme.palette().foreground, QStringLiteral("forgot-ask")));
        if (offline) {
            QLabel* owner = ui::plainTextLabel(
                texts.lockForgotOwner(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), box);
            owner->setWordWrap(true);
            column->addWidget(owner);
            // The sheet can close while the button still holds its callback, so the callback tests
            // the body before it writes to support.
            QPointer<ForgotPinBody> self(this);
            auto* support = new ui::AppButton({ .label = texts.lockForgotSupport(),
                                                  .onPressed =
                                                      [self] {
                                                          if (self) {
                                                              self->writeToSupport();
                                                          }
                                                      },
                                                  .variant = ui::AppButtonVariant::secondary,
                                                  .icon = kSupportIcon,
                                                  .expand = true },
                box);
            support->setObjectName(QStringLiteral("forgot-support"));
            column->addWidget(support);
        }
        return box;
    }

    void writeToSupport()
    {
        const AppLocalizations texts = ui::catalogueOf(this);
        // A dash takes the place of a shop name or device id that is not known, so the message can
        // be sent even while these are still loading.
        const QString none = QStringLiteral("\u2014");
        QString shop = none;
        const auto store = m_container.read(app_state::currentStoreProvider);
        // Two tests are needed: the first asks whether the provider has a value at all, the second
        // whether that value holds a store.
        if (store.hasValue() && store.value()) {
            shop = store.value()->name;
        }
        const std::optional<QString> deviceId = m_container.read(forgotPinDeviceIdProvider);
        // formatHwid() is given only an id that is present and not empty; both other cases become
        // the dash.
        const QString device = deviceId && !deviceId->isEmpty() ? formatHwid(*deviceId) : none;
        const SupportChat chat = supportChatFor(m_container, texts.lockForgotSupportText(device, shop));
        const OpenExternalUrl open = m_container.read(openExternalUrlProvider);
        // A missing opener and one that returns false are treated alike: the notice gives the
        // phone number, so support can still be reached by hand.
        if (!open || !open(chat.link)) {
            ui::showNotice(this, texts.licenseWhatsappFailed(chat.phone), ui::NoticeKind::error);
        }
    }

    // Only a reference is held, so the container must outlive the body.
    state::ProviderContainer& m_container;
    // Becomes null when the sheet is destroyed, which is why finish() tests it before closing.
    QPointer<ui::AdaptiveSheet> m_sheet;
    // Shared with the close callback, so the result survives the body that wrote it.
    Found m_found;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_step = nullptr;
    ui::KTextField* m_identifier = nullptr;
    ui::KTextField* m_password = nullptr;
    QWidget* m_errorNote = nullptr;
    ui::AppButton* m_submit = nullptr;
    ui::AppButton* m_withoutPin = nullptr;
    QString m_error {};
    // True while a password check or a without-PIN request is under way.
    bool m_busy = false;
    bool m_blocked = false;
    std::optional<MemberRow> m_member {};
};

} // namespace

void showForgotPinSheet(
    QWidget* context, state::ProviderContainer& container, std::function<void(std::optional<MemberRow>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    // The mode is read here for the title alone; the body reads it again to choose its first step.
    const bool cloud = container.read(app_state::sessionProvider).appMode == QStringLiteral("cloud");
    // The slot is created out here because the builder and the close callback both need it. Shared
    // ownership keeps it alive until the last of them is gone, in whatever order that happens.
    Found found = std::make_shared<std::optional<MemberRow>>();
    ui::showAdaptiveSheet(context,
        { .builder = [&container, found](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             return new ForgotPinBody(container, sheet, found, &parent);
         },
            .maxWidth = 440,
            .title = cloud ? texts.lockForgotTitle() : texts.lockForgot() },
        [found, done](std::optional<QVariant> value) {
            if (!done) {
                return;
            }
            // The slot counts only together with true. A dismissal without a value, or with false,
            // gives none, even if a member was already found by the password check.
            done(value && value->toBool() ? *found : std::nullopt);
        });
}

} // namespace tarlex::lock
