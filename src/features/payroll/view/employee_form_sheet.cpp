/*
 * Shows an employee's data as a column of controls and turns it into a draft for the payroll flow.
 * Typed text lives in text controllers and choices live in members, so the controls themselves are
 * disposable: a changed choice updates its member and rebuilds the whole body from that state.
 * Choices made by a press reach their setter through a zero timer. Saving validates the name,
 * gathers the draft from the same state and yields the employee's id, or none after a refusal.
 */
#include "features/payroll/view/employee_form_sheet.h"

#include "data/repositories/employee_models.h"
#include "features/expenses/face/expense_sheet.h"
#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/switch.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::payroll {

namespace {

constexpr char32_t kCreateIcon = 0xE1A2; // user-plus
constexpr char32_t kPhoneIcon = 0xE133; // phone
constexpr char32_t kCalendarIcon = 0xE063; // calendar
constexpr char32_t kClearIcon = 0xE1B2; // x

// Writes the day in the same form that parseDay() reads, so a date can go to the picker as text
// and come back unchanged.
QString formDayKey(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

std::optional<QDate> parseDay(const std::optional<QString>& text)
{
    // Anchored at both ends, so a day followed by a time, or "2024-3-5" without the leading zeros,
    // gives none instead of a partial match.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    if (!text)
        return std::nullopt;
    const QRegularExpressionMatch match = form.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    // Month and day as they are: the calendar rolls values over.
    const QDate first(match.captured(1).toInt(), 1, 1);
    // Counting on from 1 January makes the values roll over: "2024-02-30" goes one month on to 1
    // February, then 29 days on to 2024-03-01. Passing the three numbers straight to QDate would
    // give an invalid date there.
    return first.addMonths(match.captured(2).toInt() - 1).addDays(match.captured(3).toInt() - 1);
}

// The order matters: the members are filled first because rebuild() draws from them, and the state
// for the unsaved check is recorded last, once the row's values are in place.
EmployeeForm::EmployeeForm(EmployeeFormInputs inputs, ui::SheetSubmit& submit, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("employee-form"));
    m_name = new ui::TextController({}, this);
    m_phone = new ui::TextController({}, this);
    m_salary = new ui::TextController({}, this);
    m_currency = m_inputs.defaultCurrency;
    if (const std::optional<EmployeeRow>& row = m_inputs.existing) {
        m_name->setText(row->name);
        m_phone->setText(row->phone.value_or(QString()));
        m_job = row->jobTitle;
        m_salaryType = row->salaryTypeKey;
        m_currency = row->salaryCurrency;
        // The currency is set just before, as the amount is written out in it. A base salary of
        // zero leaves the field empty instead of showing a number.
        if (row->baseSalaryMinor >= 1)
            m_salary->setText(ui::amountToInput(row->baseSalaryMinor, m_currency));
        m_hireDate = row->hireDate;
        m_active = row->isActive;
    } else {
        // Only a new employee's form opens with the focus in the name.
        m_focusName = true;
    }
    m_currencies = m_inputs.currencies;
    // A salary currency the store has switched off since stays choosable for its employee.
    if (std::find(m_currencies.begin(), m_currencies.end(), m_currency) == m_currencies.end())
        m_currencies.push_back(m_currency);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    submit.setAction([this] { return save(); });
    rebuild();
    // Cleared after the first build, else each later choice would rebuild the form and pull the
    // focus back to the name.
    m_focusName = false;
    // Everything the user can change, as one list of strings. A missing hire date counts as an
    // empty string.
    const auto values = [this] {
        return QStringList { m_name->text(), m_phone->text(), m_salary->text(), m_job, m_salaryType, m_currency,
            m_hireDate.value_or(QString()), m_active ? QStringLiteral("active") : QString() };
    };
    // `opened` is evaluated here, once, and compared with the state at the time of asking. A
    // change that is taken back, such as switching active off and on again, therefore doesn't
    // count as unsaved.
    ui::declareUnsavedInput(
        *this, ui::unsaved_input::employee, [values, opened = values()] { return values() != opened; });
}

// Choosing the current currency again returns early, leaving the typed amount alone and skipping
// the rebuild. Otherwise the amount text is fitted to the new currency's minor units before the
// rebuild creates a field for that currency.
void EmployeeForm::setCurrency(const QString& code)
{
    if (code == m_currency)
        return;
    m_currency = code;
    m_salary->setText(ui::fitAmountText(m_salary->text(), ui::minorUnitsOf(code)));
    rebuild();
}

void EmployeeForm::setJob(const QString& job)
{
    m_job = job;
    rebuild();
}

void EmployeeForm::setSalaryType(const QString& type)
{
    m_salaryType = type;
    rebuild();
}

// None clears the date; the rebuild then shows the button's placeholder text and drops the clear
// button.
void EmployeeForm::setHireDate(const std::optional<QString>& day)
{
    m_hireDate = day;
    rebuild();
}

void EmployeeForm::setActive(bool active)
{
    m_active = active;
    rebuild();
}

// Replaces the whole body with one drawn from the members and controllers. State kept only inside
// a control is lost here, so a new input has to write its value back to the form on change, as the
// ones below do.
void EmployeeForm::rebuild()
{
    // There is no body yet on the first call, from the constructor.
    if (m_body) {
        ui::retireFromLayout(*m_column, m_body);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // Becomes null when the form is destroyed, so callbacks that outlive it can tell.
    QPointer<EmployeeForm> self(this);
    // Every choice rebuilds the form: it runs once the press is over.
    const auto later = [self](std::function<void(EmployeeForm&)> step) {
        // The step waits for the event loop. Run directly, it would retire the very control whose
        // click is still being handled. The form is also the timer's context, so a pending step is
        // dropped if the form goes first.
        QTimer::singleShot(0, self, [self, step] {
            if (self)
                step(*self);
        });
    };
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    ui::KTextFieldOptions name;
    name.label = t.commonName();
    name.initialValue = m_name->text();
    name.maxLength = 200;
    name.autofocus = m_focusName;
    name.autofillHints = { QStringLiteral("name") };
    name.textInputAction = ui::TextInputAction::next;
    // Surrounding spaces don't count: " A " is refused, "Al" is accepted.
    name.validator = [t](const QString& value) -> std::optional<QString> {
        if (value.trimmed().size() < 2)
            return t.payrollErrNameRequired();
        return std::nullopt;
    };
    name.onChanged = [self](const QString& text) {
        if (!self)
            return;
        self->m_name->setText(text);
        // While a new name is typed for the first time no error is raised; after the first attempt
        // to save, each edit checks again, so the error follows the text.
        if (self->m_nameChecked && self->m_nameField)
            self->m_nameField->validate();
    };
    m_nameField = new ui::KTextField(std::move(name), m_body);
    m_nameField->setObjectName(QStringLiteral("employee-name"));
    column->addWidget(m_nameField);

    ui::KTextFieldOptions phone;
    phone.label = t.accountPhone() + QLatin1Char(' ') + t.commonOptional();
    phone.initialValue = m_phone->text();
    phone.keyboardType = ui::KeyboardType::phone;
    phone.ltr = true;
    phone.maxLength = 60;
    phone.prefixIcon = kPhoneIcon;
    // Accepts Western, Arabic-Indic and Persian digits, plus, whitespace, brackets and hyphens.
    // The star also accepts empty text, so the field can be cleared. The body owns the filter,
    // which goes away with it on a rebuild.
    auto* phoneFilter = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}+\\s()\\-]*")), m_body);
    phone.inputFilter = phoneFilter;
    phone.onChanged = [self](const QString& text) {
        if (self)
            self->m_phone->setText(text);
    };
    auto* phoneField = new ui::KTextField(std::move(phone), m_body);
    phoneField->setObjectName(QStringLiteral("employee-phone"));
    column->addWidget(phoneField);

    column->addWidget(ui::plainTextLabel(t.payrollJobTitle(), theme.text().labelLarge, m_body));
    auto* jobs = new QWidget(m_body);
    auto* wrap = new ui::WrapLayout(jobs, 8, 8, Qt::AlignLeading);
    // The keys are what the draft carries; the labels are only for display. An employee whose
    // stored job is none of these four shows no pill selected, yet keeps that job on saving unless
    // a pill is pressed.
    for (const char* key : { "cashier", "manager", "stock_keeper", "cleaner" }) {
        const QString job = QString::fromLatin1(key);
        ui::KChoicePillOptions pill;
        pill.label = payrollJobLabel(t, job);
        pill.selected = job == m_job;
        pill.exclusive = true;
        pill.onTap = [later, job] { later([job](EmployeeForm& form) { form.setJob(job); }); };
        auto* made = new ui::KChoicePill(std::move(pill), jobs);
        made->setObjectName(QStringLiteral("job-") + job);
        wrap->addWidget(made);
    }
    column->addWidget(jobs);

    column->addWidget(ui::plainTextLabel(t.payrollSalaryType(), theme.text().labelLarge, m_body));
    std::vector<ui::SegmentedChoiceItem> types;
    for (const char* key : { "monthly", "daily", "hourly" }) {
        const QString type = QString::fromLatin1(key);
        types.push_back({ type, payrollSalaryLabel(t, type) });
    }
    auto* salaryType = new ui::SegmentedChoice(
        std::move(types), m_salaryType,
        [later](const QString& key) { later([key](EmployeeForm& form) { form.setSalaryType(key); }); }, m_body);
    salaryType->setObjectName(QStringLiteral("salary-type"));
    column->addWidget(salaryType);

    ui::AmountFieldOptions salary;
    // This field works on the form's controller directly, so it needs no initial value or change
    // callback like the name and phone, and setCurrency() can alter its text.
    salary.controller = m_salary;
    salary.currencyCode = m_currency;
    salary.label = t.payrollBaseSalary();
    auto* salaryField = new ui::AmountField(std::move(salary), m_body);
    salaryField->setObjectName(QStringLiteral("employee-salary"));
    column->addWidget(salaryField);
    // A single currency leaves nothing to choose. With only IQD offered and an employee paid in
    // USD, the list holds both, so the picker appears.
    if (m_currencies.size() >= 2) {
        ui::CurrencyPickerOptions picker;
        picker.codes = m_currencies;
        picker.selected = m_currency;
        picker.labelOf = m_inputs.currencyLabel;
        picker.caption = t.commonCurrency();
        picker.onSelect
            = [later](const QString& code) { later([code](EmployeeForm& form) { form.setCurrency(code); }); };
        column->addWidget(new ui::CurrencyPicker(std::move(picker), m_body));
    }

    column->addWidget(ui::plainTextLabel(t.payrollHireDate(), theme.text().labelLarge, m_body));
    auto* dateRow = new QHBoxLayout;
    auto* dateButton = new QToolButton(m_body);
    dateButton->setObjectName(QStringLiteral("employee-hire-date"));
    dateButton->setMinimumHeight(48);
    dateButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dateButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dateButton->setText(ui::iconText(kCalendarIcon) + QStringLiteral("  ") + m_hireDate.value_or(t.payrollPickDate()));
    // Goes straight to pickDate() without `later`, because the press itself changes nothing in the
    // form; only a picked day does.
    connect(dateButton, &QToolButton::clicked, this, [self] {
        if (self)
            self->pickDate();
    });
    dateRow->addWidget(dateButton, 1);
    if (m_hireDate) {
        auto* clear = new QToolButton(m_body);
        clear->setObjectName(QStringLiteral("employee-hire-clear"));
        clear->setToolTip(t.commonClose());
        clear->setText(ui::iconText(kClearIcon));
        clear->setFont(ui::iconFont(18));
        clear->setAutoRaise(true);
        connect(clear, &QToolButton::clicked, this,
            [later] { later([](EmployeeForm& form) { form.setHireDate(std::nullopt); }); });
        dateRow->addWidget(clear);
    }
    column->addLayout(dateRow);

    // A new employee has no switch and is saved as active, the member's initial value.
    if (m_inputs.existing) {
        auto* activeRow = new QHBoxLayout;
        activeRow->addWidget(ui::plainTextLabel(t.payrollActive(), theme.text().bodyLarge, m_body), 1);
        auto* toggle = new ui::KSwitch(m_body);
        toggle->setObjectName(QStringLiteral("employee-active"));
        toggle->setAccessibleName(t.payrollActive());
        toggle->setChecked(m_active);
        // Flips the member instead of reading the switch, which the rebuild then sets from it.
        // `clicked` fires for presses only, not for setChecked(), so drawing the state can't
        // trigger another flip.
        connect(toggle, &QAbstractButton::clicked, this,
            [later] { later([](EmployeeForm& form) { form.setActive(!form.m_active); }); });
        activeRow->addWidget(toggle);
        column->addLayout(activeRow);
    }
    m_column->addWidget(m_body);
    // A widget made under a parent that is already on screen starts hidden; this shows the new
    // body at once.
    m_body->show();
}

// Opens at the hire date, else at today, else at 2000-01-01 when today is invalid. A stored
// "2024-02-30" opens at 2024-03-01, as parseDay() rolls it over.
void EmployeeForm::pickDate()
{
    const QDate initial = parseDay(m_hireDate).value_or(m_inputs.today.isValid() ? m_inputs.today : QDate(2000, 1, 1));
    QPointer<EmployeeForm> self(this);
    expenses::pickStoreDay(this, formDayKey(initial), QStringLiteral("2000-01-01"), QStringLiteral("2100-01-01"),
        [self](std::optional<QString> picked) {
            // Closing the picker without a day keeps the present hire date; removing it is the
            // clear button's job.
            if (self && picked)
                self->setHireDate(picked);
        });
}

// Returns the saved employee's id, or none when the name is refused or the flow reports an error.
// Neither failure touches the members, so what was entered is still there for another try.
std::optional<QVariant> EmployeeForm::save()
{
    // Set before validating, so that edits after a refused save check the name again.
    m_nameChecked = true;
    if (m_nameField && !m_nameField->validate())
        return std::nullopt;
    EmployeeDraft draft;
    // The id is what marks the draft as an edit; a new employee's draft leaves it unset.
    if (m_inputs.existing)
        draft.id = m_inputs.existing->id;
    draft.name = m_name->text().trimmed();
    draft.phone = m_phone->text().trimmed();
    draft.jobTitle = m_job;
    draft.salaryTypeKey = m_salaryType;
    draft.salaryCurrency = m_currency;
    // The text is read in the selected currency, so amount and currency in the draft belong
    // together.
    draft.baseSalaryMinor = ui::readAmount(m_salary->text(), m_currency);
    draft.hireDate = m_hireDate.value_or(QString());
    draft.isActive = m_active;
    const PayrollWrite<QString> saved = m_inputs.flow->saveEmployee(draft);
    if (!saved.ok()) {
        ui::showNotice(this, payrollMessageFor(ui::catalogueOf(this), saved.error), ui::NoticeKind::error);
        return std::nullopt;
    }
    return QVariant(*saved.value);
}

void showEmployeeFormSheet(
    const QWidget* context, EmployeeFormInputs inputs, std::function<void(std::optional<QString>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    // Read before `inputs` is moved away below.
    const bool editing = inputs.existing.has_value();
    options.title = editing ? t.payrollEditTitle() : t.payrollNew();
    options.submitLabel = editing ? t.commonSave() : t.commonCreate();
    if (!editing)
        options.submitIcon = kCreateIcon;
    // The builder can be copied along with the options, so the inputs sit in one shared object;
    // the form takes its own copy when it is built.
    auto held = std::make_shared<EmployeeFormInputs>(std::move(inputs));
    options.builder = [held](QWidget& parent, ui::SheetSubmit& submit) -> QWidget* {
        return new EmployeeForm(*held, submit, &parent);
    };
    ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> result) {
        if (done)
            done(result ? std::optional<QString>(result->toString()) : std::nullopt);
    });
}

} // namespace tarlex::payroll
