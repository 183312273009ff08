/*
 * Builds the form for one expense, keeps its state and records it through the flow on save. The
 * members of ExpenseForm hold that state; a setter changes them and calls rebuild, which replaces
 * the whole body with one made from them. Typed text lives in controllers owned by the form, so it
 * outlasts each body. The currency picker, tiles, pills and drawer switch put their action off to
 * a later turn of the event loop, since it can remove them. A save that succeeds gives the new
 * expense's id to the sheet, which passes it to the caller's `done`.
 */
#include "features/expenses/face/expense_sheet.h"

#include "core/back_office/expense_period.h"
#include "core/format/datetime.h"
#include "features/expenses/face/expense_widgets.h"
#include "features/expenses/state/expense_bits.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/switch.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_by_name.h"
#include "ui/forms/calendar.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::expenses {

namespace {

constexpr char32_t kSaveExpenseIcon = 0xE13D; // plus

// Reads a day key; one that does not fit the pattern gives an invalid QDate.
QDate sheetDate(const QString& key)
{
    return QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

ExpenseForm::ExpenseForm(ExpenseSheetInputs inputs, ui::SheetSubmit& submit, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("expense-form"));
    ui::declareUnsavedInput(*this, ui::unsaved_input::expense, [this] { return holdsInput(); });
    // The controllers belong to the form, not to the fields, and must exist before the prefill is
    // written and rebuild reads them.
    m_amount = new ui::TextController({}, this);
    m_note = new ui::TextController({}, this);
    m_categoryName = new ui::TextController({}, this);
    // A working list of the form's own: addCategory replaces it, while m_inputs.categories stays
    // as handed in.
    m_custom = m_inputs.categories;
    m_currency = m_inputs.primaryCurrencyCode;
    if (const std::optional<ExpensePrefill>& prefill = m_inputs.prefill) {
        // Written with the decimals of the prefill's currency, so m_currency must become that same
        // one: save reads the text back by it. setCurrency would not do here, as it empties the
        // amount.
        m_amount->setText(ui::amountToInput(prefill->amountMinor, prefill->currencyCode));
        m_note->setText(prefill->note.value_or(QString()));
        m_currency = prefill->currencyCode;
        m_selectedRef = prefill->categoryRef;
        m_focusAmount = false;
    }
    // On by default during an open shift, unless a prefill says otherwise. Without a shift it is
    // off, even if the earlier expense came out of a drawer.
    m_drawer = m_inputs.shiftId.has_value() && (!m_inputs.prefill || m_inputs.prefill->fromDrawer);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    submit.setAction([this] { return save(); });
    rebuild();
    // Only the first build may take the focus to the amount; a later one would pull it away from
    // the control in use.
    m_focusAmount = false;
}

ExpenseForm::~ExpenseForm() = default;

// Spaces alone do not count, nor does a changed category, day or drawer. A prefilled amount counts
// as typed, and so does a category name left behind when its row was closed.
bool ExpenseForm::holdsInput() const
{
    return !m_amount->text().trimmed().isEmpty() || !m_note->text().trimmed().isEmpty()
        || !m_categoryName->text().trimmed().isEmpty();
}

QString ExpenseForm::day() const
{
    const QString today = storeDayKey(m_inputs.now, m_inputs.timezone);
    switch (m_when) {
    case ExpenseWhen::today:
        return today;
    case ExpenseWhen::yesterday:
        // The store day before today: a day of 23 or 25 hours must not give today or two days ago.
        return expense_period::addDays(today, -1);
    case ExpenseWhen::other:
        // Before a day has been picked this falls back to today.
        return m_customDay.value_or(today);
    }
    return today;
}

// Empties the amount, as its digits were typed for the old currency, and builds a field for the
// new one. Picking the current code again returns early and so keeps the amount.
void ExpenseForm::setCurrency(const QString& code)
{
    if (code == m_currency)
        return;
    m_currency = code;
    m_amount->setText({});
    m_amountError.clear();
    rebuild();
}

// Takes a ref as categoryGrid makes it, a prefix and the rest; save cuts it apart again.
void ExpenseForm::select(const QString& ref)
{
    m_selectedRef = ref;
    rebuild();
}

void ExpenseForm::setWhen(ExpenseWhen when, const std::optional<QString>& customDay)
{
    m_when = when;
    // A call without a day keeps the last picked one, so that after a switch to today the picker
    // still opens on it.
    if (customDay)
        m_customDay = customDay;
    rebuild();
}

// Keeps the rule that m_drawer is true only with an open shift; save takes the draft's shift id on
// the strength of it.
void ExpenseForm::setDrawer(bool on)
{
    if (!m_inputs.shiftId)
        return;
    m_drawer = on;
    rebuild();
}

// Makes the body anew from the members. Whatever must survive this has to be in a member first:
// the note and category name fields copy each change into their controllers and start from them
// again.
void ExpenseForm::rebuild()
{
    // A pick made with the keys rebuilds the form under them: they stay on the control of the
    // same name (the tile just picked), not wherever Qt hands them when the old body hides.
    const QString keys = m_body ? ui::keysNameIn(*m_body) : QString();
    if (m_body) {
        ui::retireFromLayout(*m_column, m_body);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_inputs.currencies.size() >= 2) {
        ui::CurrencyPickerOptions picker;
        picker.codes = m_inputs.currencies;
        picker.selected = m_currency;
        picker.labelOf = m_inputs.currencyLabel;
        picker.caption = t.commonCurrency();
        QPointer<ExpenseForm> self(this);
        picker.onSelect = [self](const QString& code) {
            // The picker is part of what the change rebuilds.
            QTimer::singleShot(0, self, [self, code] {
                if (self)
                    self->setCurrency(code);
            });
        };
        column->addWidget(new ui::CurrencyPicker(std::move(picker), m_body));
    }
    ui::AmountFieldOptions amount;
    amount.controller = m_amount;
    amount.currencyCode = m_currency;
    amount.label = t.commonAmount();
    amount.errorText = m_amountError;
    amount.autofocus = m_focusAmount;
    auto* amountField = new ui::AmountField(std::move(amount), m_body);
    QPointer<ui::AmountField> shown(amountField);
    // The field is the context of this connection, so the connection ends with it and rebuilds do
    // not pile up handlers. The first edit after a refused amount clears the message in place; a
    // rebuild here would replace the field being typed in.
    connect(m_amount, &ui::TextController::textChanged, amountField, [this, shown](const QString&) {
        if (!m_amountError.isEmpty() && shown) {
            m_amountError.clear();
            shown->field()->setErrorText({});
        }
    });
    column->addWidget(amountField);

    column->addWidget(ui::plainTextLabel(t.expensesCategory(), theme.text().labelLarge, m_body));
    column->addWidget(categoryGrid(m_body));
    if (m_addingCategory) {
        auto* row = new QWidget(m_body);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        ui::KTextFieldOptions name;
        name.label = t.expensesCategoryName();
        name.initialValue = m_categoryName->text();
        name.maxLength = 60;
        name.autofocus = true;
        name.chain = false;
        name.textInputAction = ui::TextInputAction::done;
        name.onChanged = [this](const QString& text) { m_categoryName->setText(text); };
        name.onSubmitted = [this](const QString&) { runAddCategory(); };
        auto* field = new ui::KTextField(std::move(name), row);
        field->setObjectName(QStringLiteral("cat-new-name"));
        line->addWidget(field, 1);
        ui::AppButtonOptions add;
        add.label = t.expensesCategoryAdd();
        add.variant = ui::AppButtonVariant::secondary;
        add.onPressed = [this] { runAddCategory(); };
        auto* button = new ui::AppButton(std::move(add), row);
        button->setObjectName(QStringLiteral("cat-new-add"));
        line->addWidget(button, 0, Qt::AlignBottom);
        column->addWidget(row);
    }

    ui::KTextFieldOptions note;
    note.label = t.commonNote();
    note.hint = t.expensesNotePlaceholder();
    note.initialValue = m_note->text();
    note.chain = false;
    note.onChanged = [this](const QString& text) { m_note->setText(text); };
    // The last text Return reaches: there it saves the expense, its day and drawer as chosen.
    note.onSubmitted = [this](const QString&) { ui::pressFormSheetSave(this); };
    auto* noteField = new ui::KTextField(std::move(note), m_body);
    noteField->setObjectName(QStringLiteral("expense-note"));
    column->addWidget(noteField);

    column->addWidget(ui::plainTextLabel(t.expensesDate(), theme.text().labelLarge, m_body));
    column->addWidget(dayPills(m_body));
    column->addWidget(drawerRow(m_body));
    m_column->addWidget(m_body);
    // A child made under a parent already on screen starts hidden, so the body is shown before the
    // keys go back to it. On the first build `keys` is empty, as there was no body to read it
    // from.
    m_body->show();
    ui::keysBackByName(*m_body, keys);
}

// Gives each category a ref that tells its source: a built-in key food becomes key:food, a store
// category with id 42 becomes id:42. save removes these prefixes by length, so the two places must
// change together. Built-in tiles come first, then the store's in the order of m_custom.
QWidget* ExpenseForm::categoryGrid(QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    std::vector<CategoryTileContent> tiles;
    for (const QString& key : builtinCategoryKeys()) {
        const QString ref = QStringLiteral("key:") + key;
        tiles.push_back({ ref, expenseCategoryLabel(t, key), categoryIcon(ref) });
    }
    for (const ExpenseCategoryRow& category : m_custom) {
        const QString ref = QStringLiteral("id:") + category.id;
        tiles.push_back({ ref, category.name, categoryIcon(ref) });
    }
    // This ref has no prefix, so it cannot equal a category's, and the handler below can tell it
    // apart.
    if (m_inputs.canManageCategories)
        tiles.push_back({ QStringLiteral("new"), t.expensesNewCategory(), 0xE13D });
    QPointer<ExpenseForm> self(this);
    return new CategoryGrid(
        std::move(tiles), m_selectedRef.value_or(QString()),
        [self](const QString& ref) {
            // The tapped tile is part of the body that the change retires, so the change waits
            // until the tap has been dealt with. The form is the timer's context: if it goes
            // first, the call is dropped.
            QTimer::singleShot(0, self, [self, ref] {
                if (!self)
                    return;
                if (ref == QLatin1String("new")) {
                    // A second tap closes the row again; the typed name and the selected category
                    // stay.
                    self->m_addingCategory = !self->m_addingCategory;
                    self->rebuild();
                } else {
                    self->select(ref);
                }
            });
        },
        parent);
}

QWidget* ExpenseForm::dayPills(QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    auto* row = new QWidget(parent);
    auto* wrap = new ui::WrapLayout(row, 8, 8, Qt::AlignLeading);
    QPointer<ExpenseForm> self(this);
    // Captures by reference, which holds because `pill` is called only within this function. What
    // has to live on, the tap and the form pointer, goes into onTap by value.
    const auto pill = [&](const char* key, const QString& label, bool selected, std::function<void()> tap) {
        ui::KChoicePillOptions options;
        options.label = label;
        options.selected = selected;
        options.exclusive = true;
        options.onTap = [self, tap = std::move(tap)] {
            QTimer::singleShot(0, self, [self, tap] {
                if (self)
                    tap();
            });
        };
        auto* made = new ui::KChoicePill(std::move(options), row);
        made->setObjectName(QString::fromLatin1(key));
        wrap->addWidget(made);
    };
    pill("date-today", t.commonToday(), m_when == ExpenseWhen::today, [self] { self->setWhen(ExpenseWhen::today); });
    pill("date-yesterday", t.commonYesterday(), m_when == ExpenseWhen::yesterday,
        [self] { self->setWhen(ExpenseWhen::yesterday); });
    // Shows the picked day only while it is in force; after a switch to today or yesterday the
    // pill has its general label again, though the day is kept.
    const QString other = m_when == ExpenseWhen::other && m_customDay ? *m_customDay : t.expensesDateOther();
    // Opens the picker without touching m_when, so dismissing it leaves the earlier choice
    // selected.
    pill("date-other", other, m_when == ExpenseWhen::other, [self] { self->pickDay(); });
    return row;
}

QWidget* ExpenseForm::drawerRow(QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* row = new ExpenseTapRow(parent);
    row->setObjectName(QStringLiteral("expense-drawer-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::plainTextLabel(t.expensesFromDrawerSwitch(), theme.text().bodyLarge, row));
    QLabel* hint = ui::plainTextLabel(m_inputs.shiftId ? t.expensesFromDrawerHint() : t.expensesFromDrawerNoShift(),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), row);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    line->addLayout(texts, 1);
    auto* toggle = new ui::KSwitch(row);
    toggle->setObjectName(QStringLiteral("expense-from-drawer"));
    toggle->setAccessibleName(t.expensesFromDrawerSwitch());
    toggle->setChecked(m_drawer);
    toggle->setEnabled(m_inputs.shiftId.has_value());
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    QPointer<ExpenseForm> self(this);
    // Turns m_drawer over when it runs and does not read the switch, so the switch and the row can
    // share it. The rebuild then sets the new switch from m_drawer.
    const auto flip = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->setDrawer(!self->m_drawer);
        });
    };
    connect(toggle, &QAbstractButton::clicked, row, flip);
    // Without a shift the row takes no tap, to match the disabled switch.
    if (m_inputs.shiftId)
        row->onTap = flip;
    return row;
}

void ExpenseForm::pickDay()
{
    const QString today = storeDayKey(m_inputs.now, m_inputs.timezone);
    const QDate todayDate = sheetDate(today);
    // The window opens on 1 January three years back: for any day in 2030 that is 1 January 2027.
    const QString first = QDate(todayDate.year() - 3, 1, 1).toString(QStringLiteral("yyyy-MM-dd"));
    QString initial = m_customDay.value_or(today);
    // Keys of the form yyyy-MM-dd have a fixed width, so comparing them as text compares the days.
    if (QString::compare(initial, today) > 0)
        initial = today;
    QPointer<ExpenseForm> self(this);
    pickStoreDay(this, initial, first, today, [self](std::optional<QString> picked) {
        if (self && picked)
            self->setWhen(ExpenseWhen::other, picked);
    });
}

void ExpenseForm::runAddCategory()
{
    addCategory(m_categoryName->text());
}

// Ends in one of three ways. A problem shows a notice and leaves the row and its text for another
// try; neither problem nor id changes nothing; an id selects the new category at once and closes
// the row.
void ExpenseForm::addCategory(const QString& text)
{
    CategoryAdded added = m_inputs.flow->addCategory(text, m_custom);
    if (added.outcome.problem) {
        ui::showNotice(this, expenseProblemText(ui::catalogueOf(this), *added.outcome.problem), ui::NoticeKind::error);
        return;
    }
    const std::optional<QString>& id = added.outcome.id;
    if (!id)
        return;
    // Moves only the list out of `added`, so `id`, a reference into its outcome, still holds on
    // the next line.
    m_custom = std::move(added.categories);
    m_selectedRef = QStringLiteral("id:") + *id;
    m_addingCategory = false;
    // Emptied so that a name already added no longer counts in holdsInput.
    m_categoryName->setText({});
    rebuild();
}

// Checks the amount, then the category, and tells only the first thing wrong; the flow is not
// called until both pass. A refused amount is told in its field, the other refusals in a notice,
// and each returns no value.
std::optional<QVariant> ExpenseForm::save()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const int64_t amount = ui::readAmount(m_amount->text(), m_currency);
    if (amount <= 0) {
        m_amountError = t.expensesErrorAmount();
        rebuild();
        return std::nullopt;
    }
    if (!m_selectedRef) {
        ui::showNotice(this, t.expensesErrorCategory(), ui::NoticeKind::error);
        return std::nullopt;
    }
    ExpenseDraft draft;
    // The prefixes are four and three characters long: key:food gives the built-in key food, id:42
    // the category id 42. Only one of the two draft fields is filled.
    if (m_selectedRef->startsWith(QLatin1String("key:")))
        draft.categoryKey = m_selectedRef->mid(4);
    else
        draft.categoryId = m_selectedRef->mid(3);
    draft.currencyCode = m_currency;
    draft.amountMinor = amount;
    draft.spentOn = day();
    draft.note = m_note->text().trimmed();
    draft.fromDrawer = m_drawer;
    // An expense not paid from the drawer carries no shift id, even while a shift is open.
    draft.shiftId = m_drawer ? m_inputs.shiftId : std::nullopt;
    // A rate is asked for only when the currency is not the primary one and the screen gave a
    // rateFor, which may itself give none.
    if (m_currency != m_inputs.primaryCurrencyCode && m_inputs.rateFor)
        draft.rateMicros = m_inputs.rateFor(m_currency);
    const ExpenseOutcome outcome = m_inputs.flow->record(draft);
    if (outcome.problem) {
        ui::showNotice(this, expenseProblemText(t, *outcome.problem), ui::NoticeKind::error);
        return std::nullopt;
    }
    // The id becomes the sheet's value; showExpenseSheet turns it back into a string for `done`.
    return QVariant(*outcome.id);
}

void showExpenseSheet(
    const QWidget* context, ExpenseSheetInputs inputs, std::function<void(std::optional<QString>)> done)
{
    const AppLocalizations t = ui::catalogueOf(context);
    ui::FormSheetOptions options;
    options.title = t.expensesAdd();
    options.submitLabel = t.expensesSave();
    options.submitIcon = kSaveExpenseIcon;
    // The builder outlives this call, so it shares ownership of the inputs. Each run of it gives
    // the new form a copy of its own.
    auto held = std::make_shared<ExpenseSheetInputs>(std::move(inputs));
    options.builder = [held](QWidget& parent, ui::SheetSubmit& submit) -> QWidget* {
        return new ExpenseForm(*held, submit, &parent);
    };
    ui::showFormSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> result) {
        if (done)
            done(result ? std::optional<QString>(result->toString()) : std::nullopt);
    });
}

void pickStoreDay(QWidget* context, const QString& initial, const QString& first, const QString& last,
    std::function<void(std::optional<QString>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).dateFieldChoose();
    options.maxWidth = 420;
    options.builder = [=](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        ui::KCalendarOptions calendar;
        calendar.selected = initial;
        // Swaps the day for 01: the first eight characters are the year and month with their
        // dashes, so 2030-05-17 opens on 2030-05-01.
        calendar.month = initial.left(8) + QStringLiteral("01");
        // `last` doubles as the calendar's today; pickDay passes the store's today for it.
        calendar.today = last;
        calendar.minYear = sheetDate(first).year();
        calendar.maxYear = sheetDate(last).year();
        // Days outside the window are not taken.
        calendar.onPicked = [&sheet, first, last](const QString& key) {
            // Both ends are included. The calendar is given whole years only, so the exact days
            // are checked here; a refused day leaves the sheet open.
            if (QString::compare(key, first) >= 0 && QString::compare(key, last) <= 0)
                sheet.close(QVariant(key));
        };
        return new ui::KCalendar(std::move(calendar), &parent);
    };
    // Two places may need `done`, the closing callback and the case below where no sheet came up,
    // so they share it. Moving it into the callback alone would leave nothing for the second.
    auto finish = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [finish](std::optional<QVariant> value) {
              if (*finish)
                  (*finish)(value ? std::optional<QString>(value->toString()) : std::nullopt);
          });
    // The caller gets its answer, none, even when no sheet could be shown.
    if (!sheet && *finish)
        (*finish)(std::nullopt);
}

} // namespace tarlex::expenses
