/*
 * Builds the account page and keeps it in step with accountProvider. AccountScreen::stateChanged()
 * compares the kind of content needed with the kind on show: a different kind rebuilds the page,
 * the same kind only hands the new account to the cards. The cards send their changes through the
 * account notifier and take the outcome in callbacks. Those callbacks hold guarded pointers,
 * because a card can be replaced while a request or a sheet is still open. The container is held
 * by reference and must outlive the screen and requests that still use it.
 */
#include "features/settings/view/account/account_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "features/settings/view/account/account_parts.h"
#include "features/settings/view/account/account_sheets.h"
#include "features/settings/view/account/delete_account_sheet.h"
#include "features/settings/view/account/partner_card.h"
#include "l10n/gen/app_localizations.h"
#include "services/account/account_state.h"
#include "services/account/account_texts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace tarlex::settings_account {

namespace {

// The left-to-right mark. Placed on both sides of an e-mail address, it keeps the address in its
// own order inside a right-to-left sentence.
constexpr QChar kLrm(0x200E);

AccountNotifier& notifierOf(state::ProviderContainer& container)
{
    return container.notifier(accountProvider);
}

// Returns the widget and hands its layout back through the reference, so the caller adds rows to
// the layout and passes the widget on.
QWidget* column(QWidget* parent, QVBoxLayout*& layout, int spacing = 12)
{
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

// The information-coloured box of a pending address change.
class PendingBox final : public QWidget {
public:
    explicit PendingBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("account-pending"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), ui::StatusTone::info);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, colors.background);
    }
};

} // namespace

// The one form in which this screen shows and compares a phone number. A missing number and an
// empty one both become an empty text, so changed() does not take the difference between them for
// an edit.
QString shownPhone(const AccountInfo& account)
{
    if (!account.phone || account.phone->isEmpty())
        return QString();
    return formatPhone(*account.phone);
}

DetailsCard::DetailsCard(state::ProviderContainer& container, const AccountInfo& account, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_account(account)
{
    setObjectName(QStringLiteral("details-") + account.userId);
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* fields = nullptr;
    QWidget* body = column(this, fields);
    m_name = new ui::KTextField({ .label = l.commonName(),
                                    .initialValue = account.name,
                                    .validator = [this](const QString& text) -> std::optional<QString> {
                                        // Spaces alone do not count as a name. The catalogue is
                                        // fetched when the check runs, so the message is in the
                                        // language of that moment.
                                        if (text.trimmed().isEmpty())
                                            return ui::catalogueOf(this).accountNameRequired();
                                        return std::nullopt;
                                    },
                                    .onChanged = [this](const QString&) { refresh(); },
                                    .textInputAction = ui::TextInputAction::next,
                                    .keyboardType = ui::KeyboardType::name,
                                    .maxLength = 120 },
        body);
    m_name->setObjectName(QStringLiteral("account-name"));
    fields->addWidget(m_name);
    m_phone = new ui::KTextField({ .label = l.accountPhone(),
                                     .initialValue = shownPhone(account),
                                     .hint = l.accountPhoneHint(),
                                     .onChanged = [this](const QString&) { refresh(); },
                                     .onSubmitted = [this](const QString&) { save(); },
                                     .textInputAction = ui::TextInputAction::done,
                                     .keyboardType = ui::KeyboardType::phone,
                                     .optional = true,
                                     .ltr = true,
                                     .maxLength = 40 },
        body);
    m_phone->setObjectName(QStringLiteral("account-phone"));
    fields->addWidget(m_phone);
    m_error = new AccountNote(ui::StatusTone::danger, QString(), body);
    m_error->setObjectName(QStringLiteral("account-details-error"));
    fields->addWidget(m_error);
    m_save = new ui::AppButton({ .label = l.commonSave() }, body);
    m_save->setObjectName(QStringLiteral("account-save"));
    fields->addWidget(m_save, 0, Qt::AlignTrailing);
    outer->addWidget(new ui::SectionCard({ .title = l.accountDetailsTitle() }, body, this));
    // Comes last because refresh() reads both fields, the error note and the save button, which
    // must all exist by then.
    refresh();
}

// Compares what the fields show with what the stored account would show. Outer spaces do not
// count: "Ana " against a stored "Ana" is no change. The phone is compared in its formatted form,
// the same one that was put in the field.
bool DetailsCard::changed() const
{
    return m_name->text().trimmed() != m_account.name.trimmed() || m_phone->text().trimmed() != shownPhone(m_account);
}

// Brings the save button in line with the fields and flags. It also runs on each edit, and an edit
// by the user ends the "saved" label. The card's own changes set m_filling around the call, which
// keeps m_saved as it was.
void DetailsCard::refresh()
{
    if (!m_filling)
        m_saved = false;
    const AppLocalizations l = ui::catalogueOf(this);
    m_save->setLabel(m_saved ? l.commonSaved() : l.commonSave());
    m_save->setBusy(m_saving);
    // A remaining error keeps the button usable even if the fields equal the stored account again,
    // so a failed save can be repeated.
    const bool enabled = changed() || !m_error->text().isEmpty();
    m_save->setOnPressed(enabled ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

// Takes over a newer account without losing what the user is typing. A field is refilled only if
// it still shows the old value: with "Ana" stored and "Ana B" typed, a new "Anna" leaves "Ana B"
// in place, and changed() now compares it with "Anna".
void DetailsCard::setProfile(const AccountInfo& account)
{
    // The copy is needed because m_account is replaced before the fields are compared. Replacing
    // it first means that a refresh() set off by setText() already compares with the new account.
    const AccountInfo old = m_account;
    m_account = account;
    m_filling = true;
    if (m_name->text() == old.name)
        m_name->setText(account.name);
    if (m_phone->text() == shownPhone(old))
        m_phone->setText(shownPhone(account));
    refresh();
    m_filling = false;
}

// Sends both fields in one request. m_saving stops a second save until the callback has run, and
// an invalid name ends here before any flag changes. The previous error is cleared at once, so its
// note disappears while the request runs.
void DetailsCard::save()
{
    if (m_saving || !m_name->validate())
        return;
    m_saving = true;
    m_saved = false;
    m_error->setText(QString());
    m_filling = true;
    refresh();
    m_filling = false;
    // The card may be gone when the answer comes, so the callback holds a guarded pointer and does
    // nothing once that is null.
    QPointer<DetailsCard> self(this);
    notifierOf(m_container).saveProfile(m_name->text(), m_phone->text(), [self](std::exception_ptr error) {
        if (!self)
            return;
        self->m_saving = false;
        self->m_filling = true;
        if (error) {
            self->m_error->setText(accountErrorText(ui::catalogueOf(self), error));
        } else {
            // The fields are filled from the account in the provider, not from the text that was
            // sent, so they show the values as they are now stored. If the provider holds no
            // account, the card keeps the one it has.
            const AccountState state = self->m_container.read(accountProvider);
            if (state.account)
                self->m_account = *state.account;
            self->m_name->setText(self->m_account.name);
            self->m_phone->setText(shownPhone(self->m_account));
            self->m_saved = true;
        }
        // Runs while m_filling is still set; otherwise refresh() would clear m_saved and the
        // button would never say that the save succeeded.
        self->refresh();
        self->m_filling = false;
    });
}

EmailCard::EmailCard(state::ProviderContainer& container, const AccountInfo& account, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_account(account)
{
    setObjectName(QStringLiteral("account-email-card"));
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* body = column(this, m_column);
    outer->addWidget(new ui::SectionCard({ .title = l.accountEmailTitle() }, body, this));
    rebuild();
}

// An equal account is ignored, which spares the card a rebuild at each change of state that does
// not concern it. A rebuild that does happen keeps the message and the busy state, since both live
// in members and not in the rows.
void EmailCard::setProfile(const AccountInfo& account)
{
    if (account == m_account)
        return;
    m_account = account;
    rebuild();
}

// The common frame for the card's requests: one at a time, with the old message removed and the
// buttons rebuilt as busy before the action starts. The action must call its callback on each
// path, because only the callback clears m_busy. If it did not, later requests would be turned
// away at the first line.
void EmailCard::run(Action action)
{
    if (m_busy)
        return;
    m_busy = true;
    m_message.reset();
    rebuild();
    QPointer<EmailCard> self(this);
    action([self](const std::variant<std::optional<QString>, std::exception_ptr>& result) {
        if (!self)
            return;
        self->m_busy = false;
        // Three outcomes: an error becomes a red message, a text becomes an information message,
        // and an empty result shows nothing, since the message was already cleared at the start.
        if (const auto* error = std::get_if<std::exception_ptr>(&result))
            self->m_message = Message { true, accountErrorText(ui::catalogueOf(self), *error) };
        else if (const std::optional<QString>& text = std::get<std::optional<QString>>(result))
            self->m_message = Message { false, *text };
        self->rebuild();
    });
}

// Fetches the account again and says whether the address is confirmed now. A verified address with
// a change still pending counts as unconfirmed, because the new address is the one being waited
// for.
void EmailCard::check()
{
    // The container is captured by pointer and the card by guarded pointer, so the answer can
    // arrive after the card has gone without reaching through a dead this.
    state::ProviderContainer* container = &m_container;
    QPointer<EmailCard> self(this);
    run([container, self](auto done) {
        notifierOf(*container).refresh([container, self, done] {
            if (!self) {
                // The callback is completed even without the card. The receiver in run() makes its
                // own check and then does nothing.
                done(std::optional<QString>());
                return;
            }
            const AppLocalizations l = ui::catalogueOf(self);
            const AccountState state = container->read(accountProvider);
            // With no account left there is nothing to say about an address, so the result carries
            // no text.
            if (!state.account)
                done(std::optional<QString>());
            else if (state.account->emailVerified && !state.account->pendingEmail)
                done(std::optional<QString>(l.accountNowVerified()));
            else
                done(std::optional<QString>(l.accountStillUnverified()));
        });
    });
}

// Builds the rows anew from m_account, m_busy and m_message, so callers set these first and then
// call it. Three layouts follow from the account: a pending change shows its box, an unverified
// address shows the hint and the send button, and a verified one shows neither. The pending change
// is tested first and wins over the unverified state.
void EmailCard::rebuild()
{
    // The request buttons lead here through run(), so the old content can hold the very button
    // whose click is being handled.
    if (m_content) {
        ui::retireWidget(m_content);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QVBoxLayout* rows = nullptr;
    QWidget* content = column(this, rows);
    m_content = content;
    m_column->addWidget(content);
    state::ProviderContainer* container = &m_container;
    QPointer<EmailCard> self(this);

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel* address = ui::plainTextLabel(m_account.email, theme.text().bodyMedium.withWeight(QFont::Medium), content);
    address->setObjectName(QStringLiteral("account-email"));
    // An address reads from left to right in each interface language.
    address->setLayoutDirection(Qt::LeftToRight);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(address);
    auto* badge = new ui::StatusBadge(m_account.emailVerified ? ui::StatusTone::ok : ui::StatusTone::warn,
        m_account.emailVerified ? l.accountEmailVerified() : l.accountEmailUnverified(), std::nullopt, content);
    badge->setObjectName(QStringLiteral("account-email-badge"));
    line->addWidget(badge);
    line->addStretch(1);
    rows->addLayout(line);

    // Used in two places, the pending box and the unverified rows, but only one of them is built
    // at a time. It keeps its handler while busy, and run() turns a further press away.
    const auto checkButton = [&](QWidget* parent) {
        auto* button = new ui::AppButton({ .label = l.accountCheck(),
                                             .onPressed =
                                                 [self] {
                                                     if (self)
                                                         self->check();
                                                 },
                                             .variant = ui::AppButtonVariant::secondary,
                                             .busy = m_busy },
            parent);
        button->setObjectName(QStringLiteral("account-check"));
        return button;
    };
    // While a request runs, the button is built with an empty handler. The rebuild at the end of
    // run() gives it a working one again.
    const auto actionButton = [&](QWidget* parent, const QString& key, const QString& label,
                                  ui::AppButtonVariant variant, std::function<void()> pressed) {
        auto* button = new ui::AppButton(
            { .label = label, .onPressed = m_busy ? std::function<void()>() : pressed, .variant = variant }, parent);
        button->setObjectName(key);
        return button;
    };

    // A request of the e-mail card: the card says what it did, or why it failed.
    const auto emailRequest = [self, container](void (AccountNotifier::*request)(AccountDone),
                                  QString (AppLocalizations::*doneText)() const) -> std::function<void()> {
        // Turns a notifier method and a text method into a button handler. For example, resend
        // with accountResent sends the mail again and then shows that text. The text is fetched
        // only when the answer arrives, so it is in the language of that moment; an error goes on
        // unchanged and run() words it.
        return [self, container, request, doneText] {
            if (!self)
                return;
            self->run([container, self, request, doneText](auto done) {
                (notifierOf(*container).*request)([self, done, doneText](std::exception_ptr error) {
                    if (error)
                        done(error);
                    else
                        done(self ? std::optional<QString>((ui::catalogueOf(self).*doneText)())
                                  : std::optional<QString>());
                });
            });
        };
    };

    if (m_account.pendingEmail) {
        auto* box = new PendingBox(content);
        const ui::StatusColors colors = ui::statusColors(theme.palette(), ui::StatusTone::info);
        auto* boxRows = new QVBoxLayout(box);
        boxRows->setContentsMargins(14, 12, 14, 12);
        boxRows->setSpacing(8);
        boxRows->addWidget(
            ui::plainTextLabel(l.accountPendingTitle(), theme.text().titleSmall.withColor(colors.foreground), box));
        // The marks around the address keep it intact within the translated sentence.
        QLabel* text = ui::plainTextLabel(l.accountPendingText(kLrm + *m_account.pendingEmail + kLrm),
            theme.text().bodySmall.withColor(colors.foreground), box);
        text->setObjectName(QStringLiteral("account-pending-text"));
        text->setWordWrap(true);
        boxRows->addWidget(text);
        boxRows->addWidget(mutedLabel(l.accountNothingArrives(), box));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addWidget(checkButton(box));
        buttons->addWidget(actionButton(box, QStringLiteral("account-resend"), l.accountResend(),
            ui::AppButtonVariant::tertiary, emailRequest(&AccountNotifier::resend, &AppLocalizations::accountResent)));
        buttons->addWidget(actionButton(box, QStringLiteral("account-cancel-change"), l.accountCancelChange(),
            ui::AppButtonVariant::tertiary,
            emailRequest(&AccountNotifier::cancelChange, &AppLocalizations::accountChangeCancelled)));
        buttons->addStretch(1);
        boxRows->addLayout(buttons);
        rows->addWidget(box);
    } else if (!m_account.emailVerified) {
        rows->addWidget(mutedLabel(l.accountVerifyHint(), content));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addWidget(actionButton(content, QStringLiteral("account-send-verification"),
            l.accountSendVerification(), ui::AppButtonVariant::secondary,
            emailRequest(&AccountNotifier::resend, &AppLocalizations::accountResent)));
        buttons->addWidget(checkButton(content));
        buttons->addStretch(1);
        rows->addLayout(buttons);
    }

    // Built as a new note at each rebuild, with the tone taken from whether the message is an
    // error.
    if (m_message) {
        auto* note = new AccountNote(
            m_message->error ? ui::StatusTone::danger : ui::StatusTone::info, m_message->text, content);
        note->setObjectName(QStringLiteral("account-email-message"));
        rows->addWidget(note);
    }

    // Hidden while a change is pending, so from this card a new change can start only after the
    // pending one is confirmed or cancelled.
    if (!m_account.pendingEmail) {
        rows->addWidget(actionButton(content, QStringLiteral("account-change-email"), l.accountEmailChange(),
                            ui::AppButtonVariant::secondary,
                            [self] {
                                if (!self)
                                    return;
                                // The sheet's answer may be empty, which counts as nothing sent.
                                // Only a true answer replaces the message and rebuilds, and only
                                // if the card still exists.
                                showChangeEmailSheet(self, [self](std::optional<bool> sent) {
                                    if (self && sent.value_or(false)) {
                                        self->m_message = Message { false, ui::catalogueOf(self).accountResent() };
                                        self->rebuild();
                                    }
                                });
                            }),
            0, Qt::AlignLeading);
    }
}

PasswordCard::PasswordCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("account-password-card"));
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    QWidget* body = column(this, rows);
    // Starts without a text and so stays hidden. It takes up its place above the button once the
    // sheet reports a changed password.
    m_changed = new AccountNote(ui::StatusTone::ok, QString(), body);
    m_changed->setObjectName(QStringLiteral("account-password-changed"));
    rows->addWidget(m_changed);
    QPointer<PasswordCard> self(this);
    auto* change = new ui::AppButton({ .label = l.accountPasswordChange(),
                                         .onPressed =
                                             [self] {
                                                 if (!self)
                                                     return;
                                                 showChangePasswordSheet(self, [self](std::optional<bool> changed) {
                                                     // An empty or false answer leaves the note as it is.
                                                     if (self && changed.value_or(false))
                                                         self->m_changed->setText(
                                                             ui::catalogueOf(self).accountPasswordChanged());
                                                 });
                                             },
                                         .variant = ui::AppButtonVariant::secondary },
        body);
    change->setObjectName(QStringLiteral("account-change-password"));
    rows->addWidget(change, 0, Qt::AlignLeading);
    outer->addWidget(new ui::SectionCard({ .title = l.accountPasswordTitle() }, body, this));
}

DeleteAccountCard::DeleteAccountCard(app_state::Router* router, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("account-delete"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    // Compact windows put the button below the texts, others beside them. Both layouts are handled
    // as their common base class, so the rows are added by the same code.
    QBoxLayout* layout
        = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(body)) : static_cast<QBoxLayout*>(new QHBoxLayout(body));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QVBoxLayout* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        ui::plainTextLabel(l.accountDeleteTitle(), theme.text().titleSmall.withColor(theme.palette().danger), body));
    texts->addWidget(mutedLabel(l.accountDeleteHint(), body));
    // The stretch gives the texts the spare room, so on a wide window the button stays at its own
    // width at the trailing end.
    layout->addLayout(texts, 1);
    QPointer<DeleteAccountCard> self(this);
    auto* open = new ui::AppButton({ .label = l.accountDeleteTitle(),
                                       .onPressed =
                                           [self] {
                                               if (!self)
                                                   return;
                                               // The page is rebuilt under the sheet once the device is
                                               // wiped: only the router is kept.
                                               QPointer<app_state::Router> router = self->m_router;
                                               showDeleteAccountSheet(self, [router](bool deleted) {
                                                   // The welcome page is opened only after a deletion
                                                   // that succeeded, and only if the router still
                                                   // exists. The card itself is not needed any more by
                                                   // then.
                                                   if (deleted && router)
                                                       router->go(app_state::Routes::welcome());
                                               });
                                           },
                                       .variant = ui::AppButtonVariant::danger,
                                       .expand = compact },
        body);
    open->setObjectName(QStringLiteral("account-delete-open"));
    layout->addWidget(open, 0, compact ? Qt::Alignment() : Qt::AlignVCenter);
    outer->addWidget(new ui::SectionCard({}, body, this));
}

AccountScreen::AccountScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("account-screen"));
    // Done before the first rebuild(), so that the scope is in place when the page and its cards
    // are created.
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { stateChanged(); }, this);
    m_subscriber->watch(accountProvider);
    rebuild();
    // Every visit shows the server's current profile.
    QTimer::singleShot(0, this, [this] { notifierOf(m_container).refresh(); });
}

AccountScreen::~AccountScreen() = default;

// Texts are fetched from the catalogue while the page is being built, so a change of language
// needs a new page. The base class handles the event first.
void AccountScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

// Names the kind of page a state needs, and equal names mean that the page on show can stay. The
// order matters: a known account is tested before loading, so a refresh of user 42 remains
// "profile:42" and does not replace the cards with a loading view. The user id is part of the
// name, so another account gets new cards.
QString AccountScreen::shape(const AccountState& state) const
{
    if (state.noAccount)
        return QStringLiteral("none");
    if (state.account)
        return QStringLiteral("profile:") + state.account->userId;
    if (!state.loaded || state.refreshing)
        return QStringLiteral("loading");
    return state.offline ? QStringLiteral("offline") : QStringLiteral("failed");
}

// Avoids a rebuild where it can, because a rebuild would make new fields and lose what the user
// has typed. Being offline is not part of the shape once an account is known, so the offline note
// is switched here.
void AccountScreen::stateChanged()
{
    const AccountState state = m_container.read(accountProvider);
    if (shape(state) != m_shape) {
        rebuild();
        return;
    }
    // The same shape without an account, such as loading twice in a row, leaves nothing to update.
    if (!state.account)
        return;
    if (m_offline)
        m_offline->setText(state.offline ? ui::catalogueOf(this).accountOffline() : QString());
    if (m_details)
        m_details->setProfile(*state.account);
    if (m_email)
        m_email->setProfile(*state.account);
}

void AccountScreen::rebuild()
{
    const AccountState state = m_container.read(accountProvider);
    // Recorded from the state just read, so that the next stateChanged() compares with what this
    // page was built for.
    m_shape = shape(state);
    const AppLocalizations l = ui::catalogueOf(this);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.accountTitle(),
            .subtitle = l.accountSubtitle(),
            .children =
                [this](QWidget& parent, const ui::KPageLayout& layout) {
                    const AppLocalizations texts = ui::catalogueOf(&parent);
                    // Read again when the page asks for its children, so they are built from the
                    // state of that moment and not from a captured copy.
                    const AccountState now = m_container.read(accountProvider);
                    std::vector<QWidget*> children;
                    if (now.noAccount) {
                        auto* note = new AccountNote(ui::StatusTone::info, texts.accountNoAccount(), &parent);
                        note->setObjectName(QStringLiteral("account-no-account"));
                        children.push_back(note);
                        return children;
                    }
                    if (!now.account) {
                        // Follows the same order as shape(): no account on the device, then
                        // loading, then offline or failed. A case added in one of the two must be
                        // added in the other, or the page would not be rebuilt for it.
                        if (!now.loaded || now.refreshing) {
                            auto* loading = new ui::LoadingView(QString(), std::chrono::milliseconds(300), &parent);
                            loading->setObjectName(QStringLiteral("account-loading"));
                            children.push_back(new ui::SettingsPageState(loading, &parent));
                        } else {
                            QPointer<AccountScreen> self(this);
                            auto* error = new ui::ErrorView(
                                now.offline ? texts.accountOffline() : texts.accountFailed(), QString(),
                                [self] {
                                    // A retry makes the state refreshing, and without an account
                                    // that gives the loading shape until the answer is in.
                                    if (self)
                                        notifierOf(self->m_container).refresh();
                                },
                                &parent);
                            error->setObjectName(QStringLiteral("account-error"));
                            children.push_back(new ui::SettingsPageState(error, &parent));
                        }
                        return children;
                    }
                    // Created while online too, with an empty text that keeps it hidden, so that
                    // stateChanged() can show it later without a rebuild.
                    auto* offline = new AccountNote(
                        ui::StatusTone::warn, now.offline ? texts.accountOffline() : QString(), &parent);
                    offline->setObjectName(QStringLiteral("account-offline"));
                    m_offline = offline;
                    children.push_back(offline);
                    // The details and e-mail cards are kept in members because stateChanged()
                    // passes later profiles to them. The cards after them get none from there.
                    m_details = new DetailsCard(m_container, *now.account, &parent);
                    children.push_back(m_details);
                    m_email = new EmailCard(m_container, *now.account, &parent);
                    children.push_back(m_email);
                    children.push_back(new PasswordCard(&parent));
                    children.push_back(new PartnerCard(m_container, &parent));
                    // The deletion stands a little apart from the rest.
                    auto* apart = new QWidget(&parent);
                    auto* apartLayout = new QVBoxLayout(apart);
                    apartLayout->setContentsMargins(0, 16, 0, 0);
                    apartLayout->addWidget(new DeleteAccountCard(m_router, layout.compact(), apart));
                    children.push_back(apart);
                    return children;
                },
            .storageKey = QStringLiteral("account-screen") },
        this);
    this->layout()->addWidget(m_page);
}

} // namespace tarlex::settings_account
