/*
 * Builds the form for a new or an existing customer and turns its fields into a draft for the
 * caller to store. The sheet's submit action runs save(), which has draft() validate the name and
 * phone and then hands the draft to the request's own save function. Whether the request holds an
 * existing customer decides the opening texts, the titles and whether the draft carries an id. The
 * limit field and the status pills are replaced inside fixed host widgets whenever a choice
 * changes, while what they show lives in the form: the limit's text in a controller, the currency
 * and the status in members.
 */
#include "features/customers/view/customer_form_sheet.h"

#include "core/format/phone.h"
#include "features/customers/face/status_views.h"
#include "features/customers/view/give_sheet.h"
#include "features/customers/view/sheet_support.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/sheet_hint.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::customers {

namespace {

constexpr char32_t kFormCreateIcon = 0xE1A2; // user-plus
constexpr char32_t kFormAddressIcon = 0xE3E4; // store

// isSpace() covers every Unicode separator, so a number pasted with no-break spaces in it passes
// too.
bool phoneCharAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9) || u == u'+'
        || c.isSpace() || u == u'(' || u == u')' || u == u'-';
}

} // namespace

// An empty text passes, because all_of is true for an empty range; the field could not be cleared
// otherwise.
bool PhoneInputFilter::allowed(const QString& text)
{
    return text.size() <= kCustomerPhoneMax && std::all_of(text.begin(), text.end(), phoneCharAllowed);
}

// There is no Intermediate answer: a line edit refuses an edit judged Invalid, so a paste with one
// letter in it is dropped whole. A number that is still too short is Acceptable here and left to
// validateCustomerPhone().
QValidator::State PhoneInputFilter::validate(QString& input, int&) const
{
    return allowed(input) ? Acceptable : Invalid;
}

// Both checks look at the trimmed text, the same form draft() stores: blanks alone count as empty,
// and outer blanks don't use up the length. A name of exactly kCustomerNameMax passes.
std::optional<QString> validateCustomerName(const QWidget* context, const QString& text)
{
    const AppLocalizations t = ui::catalogueOf(context);
    const QString name = text.trimmed();
    if (name.isEmpty())
        return t.commonValidationRequired();
    if (name.size() > kCustomerNameMax)
        return t.commonValidationTooLong(kCustomerNameMax);
    return std::nullopt;
}

// Counts the digits of the normalized number, not of the typed text. A text with no stored form
// counts as 0 digits and passes, since the phone is optional; 6 digits fail and 7 pass.
std::optional<QString> validateCustomerPhone(const QWidget* context, const QString& text)
{
    const std::optional<QString> stored = normalizePhone(text);
    const int digits = stored ? phoneDigitCount(*stored) : 0;
    if (digits >= 1 && digits <= 6)
        return ui::catalogueOf(context).customersPhoneInvalid();
    return std::nullopt;
}

CustomerForm::CustomerForm(CustomerFormRequest request, ui::SheetSubmit& submit, QWidget* parent)
    : QWidget(parent)
    , m_request(std::move(request))
    , m_limitText(new ui::TextController({}, this))
    , m_phoneFilter(new PhoneInputFilter(this))
{
    setObjectName(QStringLiteral("customer-form"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const std::optional<CustomerRow>& existing = m_request.existing;
    const bool creating = !existing;

    // A new customer, or one without a limit currency, starts on the primary currency.
    const QString limitCurrency = existing ? existing->creditLimitCurrency.value_or(QString()) : QString();
    m_limitCurrency = std::find(m_request.currencies.begin(), m_request.currencies.end(), limitCurrency)
            != m_request.currencies.end()
        ? limitCurrency
        : m_request.primaryCurrency;
    // Needs m_limitCurrency settled first, since the minor units are written out by that currency.
    // A limit of 0 leaves the field blank, and draft() turns an amount below 1 back into 0.
    if (existing && existing->creditLimitMinor >= 1)
        m_limitText->setText(ui::amountToInput(existing->creditLimitMinor, m_limitCurrency));
    if (existing) {
        m_statusId = existing->statusId;
    } else {
        // A new customer opens on the first default status that isn't archived, or on none. This
        // preselection leaves m_statusChanged false, so draft() doesn't write it unless a pill is
        // tapped.
        for (const CustomerStatusRow& status : m_request.statuses) {
            if (status.isDefault && !status.archivedAt) {
                m_statusId = status.id;
                break;
            }
        }
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (creating)
        column->addWidget(new ui::SheetHint(t.customersFormHint(), std::nullopt, this));

    ui::KTextFieldOptions name;
    name.label = t.commonName();
    name.hint = t.customersNameHint();
    name.initialValue = existing ? existing->name : m_request.initialName.value_or(QString());
    name.validator = [this](const QString& text) { return validateCustomerName(this, text); };
    name.textInputAction = ui::TextInputAction::next;
    name.maxLength = kCustomerNameMax;
    name.autofillHints = { QStringLiteral("name") };
    name.autofocus = creating;
    m_name = new ui::KTextField(std::move(name), this);
    m_name->setObjectName(QStringLiteral("form-name"));
    column->addWidget(m_name);

    ui::KTextFieldOptions phone;
    phone.label = t.commonPhone();
    phone.hint = QStringLiteral("+964 770 123 4567");
    // The country prefix is part of the opening text, so a form whose prefix is left alone has no
    // unsaved input.
    phone.initialValue = existing && existing->phone ? formatPhone(*existing->phone) : QStringLiteral("+964 ");
    phone.validator = [this](const QString& text) { return validateCustomerPhone(this, text); };
    phone.keyboardType = ui::KeyboardType::phone;
    phone.textInputAction = ui::TextInputAction::next;
    phone.autofillHints = { QStringLiteral("telephoneNumber") };
    phone.optional = true;
    phone.ltr = true;
    phone.inputFilter = m_phoneFilter;
    phone.maxLength = kCustomerPhoneMax;
    phone.prefixIcon = ui::icons::phone.codePoint;
    m_phone = new ui::KTextField(std::move(phone), this);
    m_phone->setObjectName(QStringLiteral("form-phone"));
    // Lets eventFilter() see the focus leave the line edit, which is when the number is tidied.
    // The destructor takes the filter off again.
    m_phone->input()->installEventFilter(this);
    column->addWidget(m_phone);

    ui::KTextFieldOptions address;
    address.label = t.customersAddress();
    address.initialValue = existing ? existing->address.value_or(QString()) : QString();
    address.textInputAction = ui::TextInputAction::next;
    address.maxLength = kCustomerAddressMax;
    address.optional = true;
    address.prefixIcon = kFormAddressIcon;
    m_address = new ui::KTextField(std::move(address), this);
    m_address->setObjectName(QStringLiteral("form-address"));
    column->addWidget(m_address);

    // The host keeps the limit's place above the currency picker while rebuildLimit() swaps the
    // field inside it.
    m_limitHost = new QWidget(this);
    auto* limitColumn = new QVBoxLayout(m_limitHost);
    limitColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_limitHost);
    column->addWidget(new ui::CurrencyPicker({ .codes = m_request.currencies,
                                                 .selected = m_limitCurrency,
                                                 .onSelect = [this](const QString& code) { chooseLimitCurrency(code); },
                                                 .labelOf = m_request.labelOf,
                                                 .caption = t.commonCurrency() },
        this));

    // Stays in the column even when no status is on offer; rebuildStatuses() then leaves it empty.
    m_statusHost = new QWidget(this);
    auto* statusColumn = new QVBoxLayout(m_statusHost);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(8);
    column->addWidget(m_statusHost);

    ui::KTextFieldOptions note;
    note.label = t.commonNote();
    note.initialValue = existing ? existing->note.value_or(QString()) : QString();
    note.maxLength = kCustomerNoteMax;
    note.optional = true;
    note.maxLines = 2;
    m_note = new ui::KTextField(std::move(note), this);
    m_note->setObjectName(QStringLiteral("form-note"));
    column->addWidget(m_note);

    m_failure = new SheetFailure(this);
    column->addWidget(m_failure);

    rebuildLimit();
    rebuildStatuses();
    // Taken once every field exists and holds its opening text, because typedTexts() reads them
    // all. The later comparison is by text, so typing a letter and deleting it again leaves
    // nothing unsaved, while a tap on a status counts from then on.
    const QStringList opened = typedTexts();
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::customer, [this, opened] { return m_statusChanged || typedTexts() != opened; });
    // Answers with the id once the save went through, and with nothing when a field is invalid or
    // the save failed.
    submit.setAction([this]() -> std::optional<QVariant> {
        const std::optional<QString> id = save();
        if (!id)
            return std::nullopt;
        return QVariant(*id);
    });
}

// The fields are children, deleted by the base destructor after this body has run. With the filter
// removed here, no event of the dying line edit is sent to a form that is already half gone.
CustomerForm::~CustomerForm()
{
    if (m_phone && m_phone->input())
        m_phone->input()->removeEventFilter(this);
}

// The limit is read from its controller and not from the field, which rebuildLimit() replaces.
QStringList CustomerForm::typedTexts() const
{
    return { m_name->text(), m_phone->text(), m_address->text(), m_limitText->text(), m_note->text() };
}

// The field is a new object after each change of currency, so the pointer should not be kept
// across chooseLimitCurrency().
ui::KTextField* CustomerForm::limitField() const
{
    return m_limit ? m_limit->field() : nullptr;
}

// Only watches: the base call returns false, so the line edit still handles its own loss of focus.
bool CustomerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_phone && watched == m_phone->input() && event->type() == QEvent::FocusOut)
        tidyPhone();
    return QWidget::eventFilter(watched, event);
}

// Rewrites the text only when the stored form starts with "+". Any other number stays as it was
// typed, and so does a text without a stored form.
void CustomerForm::tidyPhone()
{
    const std::optional<QString> stored = normalizePhone(m_phone->text());
    if (stored && stored->startsWith(QLatin1Char('+')))
        m_phone->setText(formatPhone(*stored));
}

// The currency is given to the field when it is built, so another currency means another field.
// The new one is bound to the same m_limitText and therefore shows the amount already typed.
void CustomerForm::rebuildLimit()
{
    clearHost(m_limitHost);
    m_limit = new ui::AmountField({ .controller = m_limitText,
                                      .currencyCode = m_limitCurrency,
                                      .label = ui::catalogueOf(this).customersCreditLimit(),
                                      .optional = true,
                                      // The last field Return walks to: there it sends the form.
                                      .onSubmit = [this] { pressFormSave(this); } },
        m_limitHost);
    m_limitHost->layout()->addWidget(m_limit);
}

// No exchange rate enters here: the typed text is only fitted to the new currency's minor units.
// The currency and the text must both be set before rebuildLimit(), which reads them. Choosing the
// current currency again leaves the field standing.
void CustomerForm::chooseLimitCurrency(const QString& code)
{
    if (code == m_limitCurrency)
        return;
    m_limitCurrency = code;
    m_limitText->setText(ui::fitAmountText(m_limitText->text(), ui::minorUnitsOf(code)));
    rebuildLimit();
}

std::vector<CustomerStatusRow> CustomerForm::statusChoices() const
{
    std::vector<CustomerStatusRow> choices;
    // This is the status the customer was opened with, not the one now selected, so an archived
    // status stays on offer after another pill was tapped and can be chosen again.
    const std::optional<QString> own = m_request.existing ? m_request.existing->statusId : std::nullopt;
    for (const CustomerStatusRow& status : m_request.statuses) {
        if (!status.archivedAt || (own && status.id == *own))
            choices.push_back(status);
    }
    return choices;
}

void CustomerForm::rebuildStatuses()
{
    clearHost(m_statusHost);
    const std::vector<CustomerStatusRow> choices = statusChoices();
    // Without a status to offer, the label and the "none" pill are left out as well.
    if (choices.empty())
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_statusHost->layout()->addWidget(ui::plainTextLabel(
        t.customersStatusLabel(), theme.text().labelLarge.withColor(theme.palette().mutedForeground), m_statusHost));
    auto* pills = new QWidget(m_statusHost);
    auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
    for (const CustomerStatusRow& status : choices) {
        // Copied for the closure, because the pill outlives the local list of choices.
        const QString id = status.id;
        auto* pill = new ui::KChoicePill({ .selected = m_statusId == id,
                                             .onTap = [this, id] { chooseStatus(id); },
                                             .label = status.name,
                                             .leadingDot = ui::statusTextColor(this, status.colorKey),
                                             .exclusive = true },
            pills);
        pill->setObjectName(QStringLiteral("form-status-") + id);
        wrap->addWidget(pill);
    }
    // Selected only when there is no status id. An id that is not among the choices leaves every
    // pill unselected.
    auto* none = new ui::KChoicePill({ .selected = !m_statusId,
                                         .onTap = [this] { chooseStatus(std::nullopt); },
                                         .label = t.customersStatusNone(),
                                         .exclusive = true },
        pills);
    none->setObjectName(QStringLiteral("form-status-none"));
    wrap->addWidget(none);
    m_statusHost->layout()->addWidget(pills);
}

// Any tap counts as a change, even one on the pill already selected, and nothing here sets the
// flag back. The id must be stored before the rebuild, which marks the selected pill by it.
void CustomerForm::chooseStatus(const std::optional<QString>& id)
{
    m_statusId = id;
    m_statusChanged = true;
    rebuildStatuses();
}

std::optional<CustomerDraft> CustomerForm::draft()
{
    // Both fields are validated before either result is tested; joined in one condition, a bad
    // name would keep the phone from being checked.
    const bool nameOk = m_name->validate();
    const bool phoneOk = m_phone->validate();
    if (!nameOk || !phoneOk)
        return std::nullopt;
    const int64_t limit = ui::readAmount(m_limitText->text(), m_limitCurrency);
    CustomerDraft draft;
    // Only an edit carries an id; the draft of a new customer leaves it unset.
    if (m_request.existing)
        draft.id = m_request.existing->id;
    draft.name = m_name->text().trimmed();
    draft.phone = normalizePhone(m_phone->text());
    draft.address = m_address->text().trimmed();
    // An amount below 1 means no limit: it is stored as 0 and the currency stays unset. The
    // smallest limit is 1 minor unit.
    draft.creditLimitMinor = limit >= 1 ? limit : 0;
    if (limit >= 1)
        draft.creditLimitCurrency = m_limitCurrency;
    draft.note = m_note->text().trimmed();
    // An untouched status is not written, so the draft tells "left alone" by keeping its initial
    // value.
    if (m_statusChanged)
        draft.statusId = m_statusId;
    return draft;
}

std::optional<QString> CustomerForm::save()
{
    const std::optional<CustomerDraft> made = draft();
    if (!made)
        return std::nullopt;
    std::optional<QString> id;
    // The callable fills the local id, so it has to run before runBooking() returns. On failure
    // the id is not used.
    if (!runBooking(m_failure, [&] { id = m_request.save(*made); }))
        return std::nullopt;
    return id;
}

ui::AdaptiveSheet* showCustomerFormSheet(
    const QWidget* context, CustomerFormRequest request, std::function<void(std::optional<QString>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    // Read before the request is moved into the builder below; afterwards it would no longer be
    // reliable.
    const bool creating = !request.existing;
    ui::FormSheetOptions options;
    options.title = creating ? t.customersAdd() : t.customersEditTitle();
    options.submitLabel = creating ? t.commonCreate() : t.commonSave();
    if (creating)
        options.submitIcon = kFormCreateIcon;
    // Mutable because it moves the request on into the form, so the builder is good for one call.
    options.builder = [request = std::move(request)](QWidget& parent, ui::SheetSubmit& submit) mutable {
        return new CustomerForm(std::move(request), submit, &parent);
    };
    // The callback is optional, and calling an empty std::function would throw.
    return ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value ? std::optional(value->toString()) : std::nullopt);
    });
}

} // namespace tarlex::customers
