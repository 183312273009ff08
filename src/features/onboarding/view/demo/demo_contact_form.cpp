/*
 * Turns what a demo visitor types into a contact draft, and draws the form for it. Edits go
 * straight into the DemoContactFields the caller owns, so the form keeps no values of its own and
 * its details part can be torn down and built again from them. The free check functions judge one
 * text each; the fields use them as validators, and validate() runs them together. Send, Return
 * and skip only call the caller's callbacks: none of them checks the form or builds a draft, so
 * both steps are left to the caller.
 */
#include "features/onboarding/view/demo/demo_contact_form.h"

#include "core/format/phone.h"
#include "core/onboarding/referral_code.h"
#include "core/state/provider_container.h"
#include "features/onboarding/state/external_actions.h"
#include "features/onboarding/state/signup_checks.h"
#include "features/onboarding/view/cloud/form_keys.h"
#include "features/onboarding/view/demo/demo_links.h"
#include "platform/store_rules.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/forms/field_validation.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

constexpr int kNameMaxLength = 120;
// The longest number that passes validDemoPhone has 16 characters, a plus and 15 digits; the rest
// is room for spaces, as in the field's hint.
constexpr int kPhoneMaxLength = 40;
constexpr int kSourceNoteMaxLength = 120;

QLabel* mutedText(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    // Without wrapping, a label asks for the width of its whole text on one line, and a long hint
    // would widen the form.
    label->setWordWrap(true);
    return label;
}

// The key becomes the object name, by which the widget can be found, and the text is also the
// accessible name. A caller that passes an empty text has to set the accessible name itself, as
// the row of the details part does.
QPushButton* flatButton(const QString& text, const QString& key, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    return button;
}

// The source button and the pills of the picker both get their store from here, so the two word
// the same source alike.
SignupSourceStore sourceStore(state::ProviderContainer& container)
{
    // The desktop names both stores; only under app-store rules is it the one it came from.
    return container.read(platform::appStoreRulesProvider) ? SignupSourceStore::apple : SignupSourceStore::both;
}

} // namespace

// Replaces every field, so text typed before is lost even where the draft has no value. The form
// reads the fields while it is built, so a fill has to come before that for its name, phone and
// e-mail to show.
void DemoContactFields::fill(const DemoContactDraft& draft)
{
    name = draft.contact.name.value_or(QString());
    phone = draft.contact.phone.value_or(QString());
    email = draft.contact.email.value_or(QString());
    referralCode = draft.referralCode.value_or(QString());
    sourceNote = draft.sourceNote.value_or(QString());
    // Cleared first, as otherwise a draft with no source, or with one not offered, would leave the
    // source of an earlier fill standing.
    sourceKey.reset();
    if (draft.sourceKey && signupSourceKeys().contains(*draft.sourceKey))
        sourceKey = draft.sourceKey;
    // A note alone does not open the part: its field is shown only for the source "other", and
    // that source opens the part already. A draft with a source not offered and no code leaves it
    // closed.
    moreOpen = !referralCode.isEmpty() || sourceKey.has_value();
}

// Checks nothing: a text that its field's check would refuse still lands in the draft.
DemoContactDraft DemoContactFields::draft() const
{
    const auto trimmedOrNone = [](const QString& text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    };
    DemoContactDraft result;
    result.contact.name = trimmedOrNone(name);
    result.contact.email = trimmedOrNone(email);
    if (const std::optional<QString> typed = trimmedOrNone(phone)) {
        // When normalizePhone gives nothing, the trimmed text is kept as typed instead of being
        // lost.
        result.contact.phone = normalizePhone(typed).value_or(*typed);
        // Set only next to a phone, so that no country is added where no number was typed.
        result.contact.phoneCountry = QStringLiteral("IQ");
    }
    result.sourceKey = sourceKey;
    // The fields keep a typed note when another source is picked, so it is back if the user
    // returns to "other". Leaving it out here stops it from going along with a source it does not
    // belong to. With no source chosen the comparison is simply false.
    if (sourceKey == u"other")
        result.sourceNote = trimmedOrNone(sourceNote);
    // A text that normalizeReferralCode turns down is still passed on, trimmed and in upper case:
    // " ab1 " would become "AB1".
    if (const std::optional<QString> code = trimmedOrNone(referralCode))
        result.referralCode = normalizeReferralCode(code).value_or(code->toUpper());
    return result;
}

bool validDemoPhone(const QString& text)
{
    // The anchors make the whole text count; without them the first 15 digits of a 16-digit number
    // would be enough for a match. "+9647701234567" passes with 13 digits, while "+12345" is too
    // short and "+07701234567" starts with 0. Being static, the pattern is set up only once.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\+[1-9][0-9]{6,14}")));
    const std::optional<QString> phone = normalizePhone(text);
    return phone && pattern.match(*phone).hasMatch();
}

std::optional<QString> demoNameError(const QString& text, bool required, const QWidget* context)
{
    // The length is taken after trimming: " A " counts as 1 and is refused, "Al" counts as 2 and
    // passes.
    const QString trimmed = text.trimmed();
    // One letter is never a name, also where the name may be left out.
    if (trimmed.size() == 1 || (trimmed.isEmpty() && required))
        return ui::catalogueOf(context).demoStartNameInvalid();
    return std::nullopt;
}

std::optional<QString> demoPhoneError(const QString& text, bool required, const QWidget* context)
{
    const std::optional<QString> phone = normalizePhone(text);
    // A text that yields no digits counts as left out, not as wrong: it passes where the phone is
    // optional, and where it is required it gets the message for a missing number instead of the
    // one for an invalid number.
    if (phone && phoneDigitCount(*phone) > 0) {
        if (validDemoPhone(text))
            return std::nullopt;
        return ui::catalogueOf(context).onboardingPhoneInvalid();
    }
    if (required)
        return ui::catalogueOf(context).demoStartPhoneRequired();
    return std::nullopt;
}

std::optional<QString> demoEmailError(const QString& text, bool required, const QWidget* context)
{
    const QString trimmed = text.trimmed();
    // An empty text is wrong only when the field is required; any other text is wrong when it does
    // not look like an address, required or not. Both cases share one message.
    if (trimmed.isEmpty() ? required : !looksLikeEmail(trimmed))
        return ui::catalogueOf(context).onboardingEmailInvalid();
    return std::nullopt;
}

// Builds the form once from the current fields. Later only the details part is built again, by
// buildMore, and setBusy changes the buttons.
DemoContactForm::DemoContactForm(
    state::ProviderContainer& container, DemoContactFields& fields, DemoContactFormOptions options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_fields(fields)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("demo-contact-form"));
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const bool required = m_options.required;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* name = new ui::KTextField({ .label = l.onboardingOwnerName(),
                                        .initialValue = m_fields.name,
                                        .validator = [this, required](const QString& text) -> std::optional<QString> {
                                            // The check looks up the catalogue through the form
                                            // each time it runs, so no message text is stored
                                            // here.
                                            return demoNameError(text, required, this);
                                        },
                                        .onChanged = [this](const QString& text) { m_fields.name = text; },
                                        .textInputAction = ui::TextInputAction::next,
                                        .keyboardType = ui::KeyboardType::name,
                                        .autofillHints = { QStringLiteral("name") },
                                        .optional = !required,
                                        // The page comes after a choice made on the page before:
                                        // the keys go on into the form.
                                        .autofocus = true,
                                        .maxLength = kNameMaxLength },
        this);
    name->setObjectName(QStringLiteral("demo-start-name"));
    column->addWidget(name);

    auto* phone = new ui::KTextField({ .label = l.onboardingPhone(),
                                         .initialValue = m_fields.phone,
                                         .hint = QStringLiteral("+964 770 123 4567"),
                                         .validator = [this, required](const QString& text) -> std::optional<QString> {
                                             return demoPhoneError(text, required, this);
                                         },
                                         .onChanged = [this](const QString& text) { m_fields.phone = text; },
                                         .textInputAction = ui::TextInputAction::next,
                                         .keyboardType = ui::KeyboardType::phone,
                                         .autofillHints = { QStringLiteral("telephoneNumber") },
                                         .optional = !required,
                                         .ltr = true,
                                         .maxLength = kPhoneMaxLength },
        this);
    phone->setObjectName(QStringLiteral("demo-start-phone"));
    column->addWidget(phone);

    auto* email = new ui::KTextField({ .label = l.onboardingEmail(),
                                         .initialValue = m_fields.email,
                                         .validator = [this, required](const QString& text) -> std::optional<QString> {
                                             return demoEmailError(text, required, this);
                                         },
                                         .onChanged = [this](const QString& text) { m_fields.email = text; },
                                         // Return on the last field sends the form, as its button does.
                                         .onSubmitted =
                                             [this](const QString&) {
                                                 // The options may come without onSubmit, and calling
                                                 // an empty std::function throws.
                                                 if (m_options.onSubmit)
                                                     m_options.onSubmit();
                                             },
                                         .textInputAction = ui::TextInputAction::done,
                                         .keyboardType = ui::KeyboardType::emailAddress,
                                         .autofillHints = { QStringLiteral("email") },
                                         .optional = !required,
                                         .ltr = true },
        this);
    email->setObjectName(QStringLiteral("demo-start-email"));
    column->addWidget(email);

    // Made without a text of its own because the label and the chevron are child widgets in its
    // layout. That leaves the accessible name empty too, so it is set again below.
    auto* moreRow = flatButton(QString(), QStringLiteral("demo-start-more"), this);
    moreRow->setAccessibleName(l.demoStartMore());
    moreRow->setCheckable(true);
    // A checkable button flips its own state at each click, and the handler flips moreOpen.
    // Starting both from the same value keeps them in step.
    moreRow->setChecked(m_fields.moreOpen);
    auto* moreLayout = new QHBoxLayout(moreRow);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->setSpacing(6);
    moreLayout->addWidget(ui::plainTextLabel(
        l.demoStartMore(), theme.text().labelLarge.withWeight(600).withColor(theme.palette().primary), moreRow));
    m_chevron = ui::plainTextLabel(QString(), theme.text().bodyMedium.withColor(theme.palette().primary), moreRow);
    m_chevron->setFont(ui::iconFont(18));
    moreLayout->addWidget(m_chevron);
    moreLayout->addStretch(1);
    // A QPushButton works out its size from its own text and icon, not from a layout placed in it,
    // so the room for the two labels is set by hand.
    moreRow->setMinimumHeight(40);
    // The new state has to be stored before buildMore runs, which reads it to pick the chevron and
    // to decide whether to add any fields.
    connect(moreRow, &QPushButton::clicked, this, [this] {
        m_fields.moreOpen = !m_fields.moreOpen;
        buildMore();
    });
    column->addWidget(moreRow);

    m_more = new QWidget(this);
    m_more->setObjectName(QStringLiteral("demo-start-more-part"));
    // buildMore fetches this layout and uses it unchecked, so it must be there before the first
    // call, as must the chevron.
    new QVBoxLayout(m_more);
    column->addWidget(m_more);
    // Run here with the state held in the fields, so a part that fill() opened is open from the
    // start.
    buildMore();

    auto* privacy = new QWidget(this);
    auto* privacyColumn = new QVBoxLayout(privacy);
    privacyColumn->setContentsMargins(0, 0, 0, 0);
    privacyColumn->setSpacing(2);
    privacyColumn->addWidget(mutedText(l.demoStartContactHint(), privacy));
    QPushButton* link = flatButton(l.demoStartPrivacy(), QStringLiteral("demo-start-privacy"), privacy);
    QFont linkFont = theme.text().bodySmall.withWeight(600).font();
    linkFont.setUnderline(true);
    link->setFont(linkFont);
    connect(link, &QPushButton::clicked, this, [this] { openPrivacy(); });
    privacyColumn->addWidget(link, 0, Qt::AlignLeading);
    column->addWidget(privacy);

    m_submit = new ui::AppButton({ .label = m_options.submitLabel,
                                     .onPressed = m_options.onSubmit,
                                     .icon = m_options.submitIcon,
                                     .busy = m_options.busy,
                                     .expand = true },
        this);
    m_submit->setObjectName(QStringLiteral("demo-start-submit"));
    column->addWidget(m_submit);
    // Without a callback there is no button and m_skip stays null, which setBusy checks for.
    if (m_options.onSkip) {
        m_skip = flatButton(l.demoStartSkip(), QStringLiteral("demo-start-skip"), this);
        m_skip->setEnabled(!m_options.busy);
        connect(m_skip, &QPushButton::clicked, this, [this] {
            // Checked again although a busy form disables the button, so that skipping cannot run
            // while the form is busy.
            if (m_options.onSkip && !m_options.busy)
                m_options.onSkip();
        });
        column->addWidget(m_skip, 0, Qt::AlignHCenter);
    }
}

// Empties the details part and builds it again from the fields: at construction, at each click on
// its row and after a source is picked. Typed text survives because each edit is already in the
// fields. Closing the part removes only its widgets: the code and the source stay in the fields
// and still go into the draft.
void DemoContactForm::buildMore()
{
    m_chevron->setText(
        ui::iconText(m_fields.moreOpen ? ui::icons::chevronUp.codePoint : ui::icons::chevronDown.codePoint));
    QLayout* layout = m_more->layout();
    // Without this, each run would add a second set of fields below the first.
    ui::clearLayout(*layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // A hidden widget is left out of the column, while an empty visible one would still cost its
    // spacing of 16.
    m_more->setVisible(m_fields.moreOpen);
    if (!m_fields.moreOpen)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);

    auto* filter = new ReferralCodeFilter(m_more);
    auto* code = new ui::KTextField({ .label = l.demoStartReferral(),
                                        .initialValue = m_fields.referralCode,
                                        .hint = QStringLiteral("KX7-P4Q"),
                                        .helperText = l.signupExtraReferralHelp(),
                                        .validator = [this](const QString& text) -> std::optional<QString> {
                                            return referralCodeFieldError(ui::catalogueOf(this), text);
                                        },
                                        .onChanged = [this](const QString& text) { m_fields.referralCode = text; },
                                        .textInputAction = ui::TextInputAction::next,
                                        .inputFilter = filter,
                                        .optional = true,
                                        .ltr = true },
        m_more);
    code->setObjectName(QStringLiteral("demo-start-code"));
    layout->addWidget(code);

    auto* source = new QWidget(m_more);
    auto* sourceColumn = new QVBoxLayout(source);
    sourceColumn->setContentsMargins(0, 0, 0, 0);
    sourceColumn->setSpacing(8);
    sourceColumn->addWidget(ui::plainTextLabel(
        l.demoStartSource(), theme.text().labelMedium.withWeight(600).withColor(theme.palette().foreground), source));
    const bool chosen = m_fields.sourceKey.has_value();
    const QString shown
        = chosen ? signupSourceLabel(l, *m_fields.sourceKey, sourceStore(m_container)) : l.signupExtraSourcePick();
    QPushButton* box = flatButton(shown, QStringLiteral("demo-start-source"), source);
    // Brings back the frame that flatButton turned off, so that the source looks like a box to
    // choose from and not like a link.
    box->setFlat(false);
    box->setMinimumHeight(48);
    box->setFont((chosen ? theme.text().bodyLarge.withColor(theme.palette().foreground)
                         : theme.text().bodyLarge.withColor(theme.palette().mutedForeground))
                     .font());
    connect(box, &QPushButton::clicked, this, [this] { pickSource(); });
    sourceColumn->addWidget(box);
    layout->addWidget(source);

    // Whether this field exists depends on the source, which is why a pick has to rebuild the part
    // and not just change the text of the box.
    if (m_fields.sourceKey == u"other") {
        auto* note = new ui::KTextField({ .label = l.demoStartSourceNote(),
                                            .initialValue = m_fields.sourceNote,
                                            .onChanged = [this](const QString& text) { m_fields.sourceNote = text; },
                                            .optional = true,
                                            .maxLength = kSourceNoteMaxLength },
            m_more);
        note->setObjectName(QStringLiteral("demo-start-source-note"));
        layout->addWidget(note);
    }
}

// Shows the sources as pills in a sheet and takes the answer in a callback. The builder captures
// copies of the catalogue, the current key and the store, so it does not reach back into the form.
void DemoContactForm::pickSource()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const std::optional<QString> current = m_fields.sourceKey;
    const SignupSourceStore store = sourceStore(m_container);
    // The answer may come after the form is destroyed; the QPointer is null by then and the
    // callback does nothing.
    QPointer<DemoContactForm> self(this);
    ui::showAdaptiveSheet(this,
        { .builder = [l, current, store](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
             auto* pills = new QWidget(&parent);
             auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
             // Guards the pills in the same way, so a tap that comes after the sheet has gone
             // closes nothing.
             QPointer<ui::AdaptiveSheet> open(&sheet);
             for (const QString& key : signupSourceKeys()) {
                 // With no source chosen yet, the comparison is false for each key and no pill
                 // starts selected.
                 auto* pill = new ui::KChoicePill({ .selected = current == key,
                                                      .onTap =
                                                          [open, key] {
                                                              if (open)
                                                                  open->close(QVariant(key));
                                                          },
                                                      .label = signupSourceLabel(l, key, store),
                                                      .exclusive = true },
                     pills);
                 pill->setObjectName(QStringLiteral("demo-source-") + key);
                 wrap->addWidget(pill);
             }
             return pills;
         },
            .title = l.demoStartSource() },
        [self](std::optional<QVariant> picked) {
            // No value means that the sheet was closed without a pick, and the earlier source
            // stays.
            if (!self || !picked)
                return;
            // Stored before the rebuild, which reads it for the text of the box and for the note
            // field. The key comes from signupSourceKeys(), so it needs no check like the one in
            // fill().
            self->m_fields.sourceKey = picked->toString();
            self->buildMore();
        });
}

// Asks for the server address at the click and not when the form is built, so an address changed
// in between is followed. Without a server callback the click does nothing.
void DemoContactForm::openPrivacy()
{
    if (!m_options.server)
        return;
    const QUrl url = demoPrivacyUrl(m_options.server(), ui::catalogueOf(this).localeName());
    m_container.read(externalActionsProvider)->openUrl(url);
}

bool DemoContactForm::validate()
{
    const bool valid = ui::validateForm(*this);
    // The screen took the keys off the form to check it: the next try is typed into the
    // first field the check found wrong.
    if (!valid) {
        // Collected anew on each failed check, because buildMore replaces the fields of the
        // details part and a stored list would go stale. The search goes down into that part as
        // well, so an open referral field is included.
        const QList<ui::KTextField*> fields = findChildren<ui::KTextField*>();
        // The span only points into the list, so the list has to live until the call is over.
        FormKeys().toFirstError(std::span<ui::KTextField* const>(fields.constData(), size_t(fields.size())));
    }
    return valid;
}

// Keeps three things in step: the flag that the skip handler reads, the send button and the skip
// button. The text fields are not touched.
void DemoContactForm::setBusy(bool busy)
{
    m_options.busy = busy;
    m_submit->setBusy(busy);
    if (m_skip)
        m_skip->setEnabled(!busy);
}

} // namespace tarlex::onboarding
