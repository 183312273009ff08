/*
 * Shows a form for booking a table or changing a booking, and the sheet that holds it. The form
 * keeps table, day, time, party and duration as plain members, while name, phone and note stay in
 * their text fields until they are read. Day, time and duration setters store a value and then
 * rebuild the picker row, so those widgets are never edited in place. Saving checks the input,
 * turns the store's wall-clock time into an instant and hands a draft to the reservation changes;
 * the success callback then closes the sheet. A subscription to the floor plan keeps the table
 * list current, and it builds the fields late if the plan had no tables at first.
 */
#include "features/tables/reservations/view/reservation_form.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/restaurant/reservation_calendar.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/tables/reservations/view/time_pick_sheet.h"
#include "features/tables/state/table_labels.h"
#include "features/tables/state/table_providers.h"
#include "features/tables/view/plan_sheets.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/notices.h"
#include "ui/controls/reveal.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/forms/calendar.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/unsaved_input.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <set>

namespace tarlex::tables_screens {

namespace {

// Takes minutes after midnight and pads both parts to two digits: 1230 gives "20:30", 65 gives
// "01:05". Saving passes this same text to the zone conversion, so the format is more than
// display.
QString clockText(int64_t minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A caption above an outlined button holding an icon and the value.
QWidget* pickField(QWidget& parent, const QString& label, const QString& value, char32_t icon,
    std::function<void()> onTap, const QString& error, const QString& key)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::plainTextLabel(label, theme.text().labelLarge.withWeight(600), box));
    // An error changes the button's variant as well as adding the text below it; an empty error
    // means the field is fine.
    auto* button = new ui::AppButton(
        { .label = value,
            .onPressed = std::move(onTap),
            .variant = error.isEmpty() ? ui::AppButtonVariant::secondary : ui::AppButtonVariant::danger,
            .icon = icon },
        box);
    button->setObjectName(key);
    button->setMinimumSize(160, 48);
    column->addWidget(button);
    if (!error.isEmpty()) {
        QLabel* text = ui::plainTextLabel(error, theme.text().bodySmall.withColor(theme.palette().destructive), box);
        text->setObjectName(key + QStringLiteral("-error"));
        column->addWidget(text);
    }
    return box;
}

} // namespace

// The order of the steps matters: the zone must be known before today() or storeLocalParts() is
// called, the table list before build() decides what to show, and the fields must exist before the
// opening choices are captured.
ReservationForm::ReservationForm(
    state::ProviderContainer& container, ReservationFormInput input, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_changes(tablesPorts(container))
    , m_input(std::move(input))
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("reservation-form"));
    // While the current store has no value the zone stays unset, and every later day and time
    // conversion is called without one.
    const auto store = container.read(app_state::currentStoreProvider);
    if (store.hasValue() && store.value())
        m_zone = store.value()->timezone;
    // When a booking is being changed, its own table wins over a table id passed in beside it.
    m_tableId = m_input.reservation ? std::optional<QString>(m_input.reservation->tableId) : m_input.tableId;
    if (m_input.reservation) {
        const ReservationRow& r = *m_input.reservation;
        m_party = r.partySize;
        m_duration = r.durationMin;
        // Read back by the wall clock of the store, as it was booked.
        const auto [day, time] = storeLocalParts(r.startsAt, m_zone);
        m_day = day;
        // A wall-clock text such as "20:30" splits into 20 and 30 and becomes 20 * 60 + 30 = 1230
        // minutes. Any other number of parts leaves the time unset, so saving would ask for it.
        const QStringList hm = time.split(QLatin1Char(':'));
        if (hm.size() == 2)
            m_time = hm[0].toLongLong() * 60 + hm[1].toLongLong();
    } else if (reservation_calendar::isDayKey(m_input.day) && QString::compare(*m_input.day, today()) >= 0) {
        // Reached only for a new booking with a well-formed day that is today or later. Day keys
        // are ordered year, month, day with fixed widths, so text order is date order. A past or
        // malformed day is dropped and m_day stays empty, which counts as today.
        m_day = m_input.day;
    }
    m_tables = tableEntries(ui::catalogueOf(parent));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    build();
    // The snapshot is taken after build() because choices() reads the text fields. Input counts as
    // unsaved only while it differs from this snapshot, so typing something and undoing it leaves
    // nothing to warn about.
    const Choices opened = choices();
    ui::declareUnsavedInput(*this, ui::unsaved_input::reservation, [this, opened] { return choices() != opened; });
    // The tables follow the plan while the form is open; what was typed stays.
    auto* plan = new ui::ProviderSubscriber(
        container, [this] { refreshTables(); }, this);
    plan->watch(floorPlanProvider);
}

// A plan without a value gives an empty list, the same result as a plan without tables. The caller
// then shows the empty state until the subscription reports a plan that has some.
std::vector<std::pair<QString, QString>> ReservationForm::tableEntries(const AppLocalizations& l) const
{
    std::vector<std::pair<QString, QString>> entries;
    const auto plan = m_container.read(floorPlanProvider);
    if (!plan.hasValue())
        return entries;
    const QString locale = l.localeName();
    for (const PlanArea& area : plan.value()) {
        for (const RestaurantTableRow& table : area.tables)
            entries.emplace_back(
                table.id, l.tablesTableName(table.name) + QStringLiteral(" · ") + pickI18n(area.area.nameI18n, locale));
    }
    return entries;
}

// Runs on each report of the plan and does nothing unless an id or label really differs. m_tableId
// is left alone throughout: if the chosen table disappears and later returns, it is selected
// again.
void ReservationForm::refreshTables()
{
    std::vector<std::pair<QString, QString>> entries = tableEntries(ui::catalogueOf(this));
    if (entries == m_tables)
        return;
    m_tables = std::move(entries);
    if (!m_table) {
        // The plan had no tables when the form opened: the form takes the empty state's place.
        if (m_tables.empty())
            return;
        if (m_emptyState) {
            ui::retireFromLayout(*m_column, m_emptyState);
            m_emptyState = nullptr;
        }
        build();
        return;
    }
    // Clearing and refilling the box moves its current index, so its signals are held back until
    // the list and the selection agree again.
    const QSignalBlocker quiet(m_table);
    m_table->clear();
    int index = -1;
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        m_table->addItem(m_tables[i].second, m_tables[i].first);
        if (m_tableId && m_tables[i].first == *m_tableId)
            index = static_cast<int>(i);
    }
    // A chosen table that is gone leaves the choice empty.
    m_table->setCurrentIndex(index);
}

ReservationForm::Choices ReservationForm::choices() const
{
    // The fields are null while only the empty state is shown, so they read as empty text. An
    // unset time becomes -1, which keeps it apart from midnight at 0.
    const auto text = [](const ui::KTextField* field) { return field ? field->text() : QString(); };
    return { { text(m_name), text(m_phone), text(m_note), m_tableId.value_or(QString()), m_day.value_or(QString()) },
        m_time.value_or(-1), m_party, m_duration };
}

QString ReservationForm::today() const
{
    // The date comes from the app's clock in the store's zone, so a device in another zone still
    // gets the store's day.
    return storeDayKey(m_container.read(appClockProvider)->now(), m_zone);
}

QString ReservationForm::errorText() const
{
    // isVisible() is also false while a parent is hidden, so the text is reported only when the
    // label is really on screen.
    return m_error && m_error->isVisible() ? m_error->text() : QString();
}

// Ends in one of two states: just the empty state, with m_name and the other fields still null, or
// the full form. Other methods test those pointers to tell which one applies. It runs a second
// time only from refreshTables(), when tables arrive after the empty state.
void ReservationForm::build()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QVBoxLayout* column = m_column;
    if (m_tables.empty()) {
        m_emptyState = new ui::EmptyState({ .icon = table_icons::tables,
                                              .title = l.tablesPlanEmpty(),
                                              .message = l.tablesNoTablesForReservation(),
                                              .compact = true },
            this);
        column->addWidget(m_emptyState);
        return;
    }
    const ReservationRow* r = m_input.reservation ? &*m_input.reservation : nullptr;
    // The validator trims before testing, so a name of only spaces is refused. A new booking
    // starts with the cursor here; a change to an existing one does not take the focus.
    m_name = new ui::KTextField(
        { .label = l.tablesGuestName(),
            .initialValue = r ? r->guestName : QString(),
            .validator = [message = l.tablesGuestRequired()](const QString& text) -> std::optional<QString> {
                if (text.trimmed().isEmpty())
                    return message;
                return std::nullopt;
            },
            .textInputAction = ui::TextInputAction::next,
            .keyboardType = ui::KeyboardType::name,
            .autofocus = !r,
            .maxLength = 120 },
        this);
    m_name->setObjectName(QStringLiteral("reservation-name"));
    column->addWidget(m_name);

    const ui::TarlexTextStyle caption = theme.text().labelLarge.withWeight(600);
    column->addWidget(ui::plainTextLabel(l.tablesReservationTable(), caption, this));
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("reservation-table"));
    m_table->setMinimumHeight(44);
    for (const auto& [id, label] : m_tables)
        m_table->addItem(label, id);
    int index = -1;
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        if (m_tableId && m_tables[i].first == *m_tableId)
            index = static_cast<int>(i);
    }
    // Adding the first item to an empty combo box selects it. Setting -1 here undoes that, so a
    // table nobody chose is not shown as chosen.
    m_table->setCurrentIndex(index);
    // activated fires on a user's choice and not on index changes made in code. The index is valid
    // for m_tables because the box is always filled in that same order.
    connect(m_table, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < m_tables.size())
            chooseTable(m_tables[static_cast<std::size_t>(i)].first);
    });
    column->addWidget(m_table);
    m_tableError = ui::plainTextLabel(
        l.tablesReservationTable(), theme.text().bodySmall.withColor(theme.palette().destructive), this);
    m_tableError->setObjectName(QStringLiteral("reservation-table-error"));
    m_tableError->hide();
    column->addWidget(m_tableError);

    column->addWidget(ui::plainTextLabel(l.tablesPartySize(), caption, this));
    // The stepper reports into m_party directly; a new booking starts from the member's default of
    // 2, within the range 1 to 99.
    column->addWidget(new NumberStepper(
        m_party, 1, 99, [this](int64_t v) { m_party = v; }, this));

    auto* pickers = new QWidget(this);
    // refreshPickers() finds this holder by its name, so the two strings must stay equal. The
    // holder stays empty until that call at the end of build().
    pickers->setObjectName(QStringLiteral("reservation-pickers"));
    new ui::WrapLayout(pickers, 12, 12, Qt::AlignLeading);
    column->addWidget(pickers);

    column->addWidget(ui::plainTextLabel(l.tablesDuration(), caption, this));
    m_durations = new QWidget(this);
    new ui::WrapLayout(m_durations, 8, 8, Qt::AlignLeading);
    column->addWidget(m_durations);

    m_phone = new ui::KTextField({ .label = l.tablesPhone(),
                                     .initialValue = r ? r->phone.value_or(QString()) : QString(),
                                     .keyboardType = ui::KeyboardType::phone,
                                     .optional = true,
                                     .ltr = true,
                                     .maxLength = 40 },
        this);
    m_phone->setObjectName(QStringLiteral("reservation-phone"));
    column->addWidget(m_phone);
    m_note = new ui::KTextField({ .label = l.commonNote(),
                                    .initialValue = r ? r->note.value_or(QString()) : QString(),
                                    .keyboardType = ui::KeyboardType::multiline,
                                    .optional = true,
                                    .maxLines = 2,
                                    .maxLength = 500 },
        this);
    m_note->setObjectName(QStringLiteral("reservation-note"));
    column->addWidget(m_note);

    m_error = ui::plainTextLabel(QString(), theme.text().bodyMedium.withColor(theme.palette().destructive), this);
    m_error->setObjectName(QStringLiteral("reservation-error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    // On the first build the button does not exist yet. On a late build it was created hidden and
    // is shown now that there is something to save.
    if (m_save)
        m_save->show();
    refreshPickers();
}

// Must be called after the form is built, since m_name decides whether the button starts visible.
// The button belongs to the given parent, not to the form, which is why m_save is a guarded
// pointer that gets tested before use.
ui::AppButton* ReservationForm::makeSaveButton(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    m_save = new ui::AppButton(
        { .label = l.commonSave(), .onPressed = [this] { save(); }, .icon = table_icons::check }, &parent);
    m_save->setObjectName(QStringLiteral("reservation-save"));
    // Without a table there is nothing to book: the button shows once the form does.
    m_save->setVisible(m_name != nullptr);
    return m_save;
}

// Replaces the day button, the time button and the duration pills with new ones made from the
// current members. It does nothing while the form shows only the empty state.
void ReservationForm::refreshPickers()
{
    if (!m_durations)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    auto* pickers = findChild<QWidget*>(QStringLiteral("reservation-pickers"));
    for (QWidget* holder : { pickers, m_durations }) {
        // Only direct children are retired; captions and labels inside them go along with their
        // box. The pill just tapped can be among them, because its handler leads here.
        for (QWidget* child : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            ui::retireFromLayout(*holder->layout(), child);
        }
    }
    const QString now = today();
    const QString day = m_day.value_or(now);
    const QString dayText
        = day == now ? l.commonToday() : formatDay(startOfStoreDay(day, m_zone), l.localeName(), m_zone);
    pickers->layout()->addWidget(pickField(
        *pickers, tablesDayText(l), dayText, table_icons::calendar, [this] { pickDay(); }, QString(),
        QStringLiteral("reservation-day")));
    pickers->layout()->addWidget(pickField(
        *pickers, l.tablesStartsAt(), m_time ? clockText(*m_time) : l.tablesPickTime(), table_icons::clock,
        [this] { pickTime(); }, m_timeMissing ? l.tablesTimeRequired() : QString(),
        QStringLiteral("reservation-time")));
    // The set sorts and drops duplicates. A duration of 90 gives 60, 90, 120, 180; a booking of 75
    // minutes gives 60, 75, 90, 120, 180, so an unusual length still has a selected pill.
    std::set<int64_t> values { 60, 90, 120, 180, m_duration };
    for (const int64_t minutes : values) {
        auto* pill = new ui::KChoicePill({ .selected = minutes == m_duration,
                                             .onTap = [this, minutes] { setDuration(minutes); },
                                             .label = l.tablesMinutes(minutes),
                                             .exclusive = true },
            m_durations);
        pill->setObjectName(QStringLiteral("reservation-duration-%1").arg(minutes));
        m_durations->layout()->addWidget(pill);
    }
}

void ReservationForm::setDay(const QString& dayKey)
{
    m_day = dayKey;
    refreshPickers();
}

void ReservationForm::setTime(int64_t minutes)
{
    m_time = minutes;
    // Cleared before the rebuild, so the new time button is drawn without its error.
    m_timeMissing = false;
    refreshPickers();
}

void ReservationForm::setDuration(int64_t minutes)
{
    m_duration = minutes;
    refreshPickers();
}

// Stores the id and clears the error but does not move the combo box, which already shows the
// choice when it is the caller.
void ReservationForm::chooseTable(const std::optional<QString>& tableId)
{
    m_tableId = tableId;
    if (m_tableError)
        m_tableError->hide();
}

// The calendar opens on the month of the initial day: "2025-03-17" cut to eight characters plus
// "01" gives "2025-03-01". For a booking whose day has passed it opens on today instead.
void ReservationForm::pickDay()
{
    const QString now = today();
    QString initial = m_day.value_or(now);
    if (QString::compare(initial, now) < 0)
        initial = now;
    const QString last = reservation_calendar::addMonths(now, 12);
    // The answer arrives through a callback, by which time the form may be gone; the guarded
    // pointer is tested first.
    QPointer<ReservationForm> alive(this);
    // Only today up to the same day a year on can be booked.
    ui::showDateCalendar(
        this, false, initial.left(8) + QStringLiteral("01"), initial, now,
        [alive, now, last](std::optional<QString> picked) {
            // The bounds are checked again on the returned day, and a cancelled or empty pick
            // leaves the earlier day in place.
            if (!alive || !picked || picked->isEmpty() || QString::compare(*picked, now) < 0
                || QString::compare(*picked, last) > 0)
                return;
            alive->setDay(*picked);
        },
        now, last);
}

void ReservationForm::pickTime()
{
    QPointer<ReservationForm> alive(this);
    // With no time set the sheet starts at 20 * 60 = 1200, which is 20:00. That is only a
    // suggestion: m_time stays empty until a time is picked.
    showTimePickSheet(this, m_time.value_or(20 * 60), [alive](std::optional<int64_t> picked) {
        if (alive && picked)
            alive->setTime(*picked);
    });
}

// Validates, builds the draft, saves it and reports the outcome. It returns at once when there are
// no fields or a save is already running.
void ReservationForm::save()
{
    if (!m_name || m_busy)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    // Name, table and time are each checked before the return below, so one press shows all the
    // errors together.
    const bool nameOk = m_name->validate();
    bool tableOk = false;
    // The id is looked up in the current list, since a table can leave the plan while m_tableId
    // still holds it.
    for (const auto& entry : m_tables)
        tableOk = tableOk || (m_tableId && entry.first == *m_tableId);
    m_tableError->setVisible(!tableOk);
    // The time button gets its error text only through a rebuild, so the flag has to be set before
    // refreshPickers().
    m_timeMissing = !m_time;
    refreshPickers();
    if (!nameOk || !tableOk || !m_time)
        return;
    // The store-local day and wall-clock time as one instant: a booking at 20:00 stays at
    // 20:00 also on a day when the clocks change.
    const QString day = m_day.value_or(today());
    // If no day was picked, the day is the store's today at the moment of saving, not when the
    // form opened.
    const QDateTime start = storeLocalToInstant(day, clockText(*m_time), m_zone);
    m_busy = true;
    if (m_save)
        m_save->setBusy(true);
    m_error->hide();
    ReservationDraft draft;
    // Only a change to an existing booking carries an id; for a new one the draft's id is left as
    // it is.
    if (m_input.reservation)
        draft.id = m_input.reservation->id;
    draft.tableId = *m_tableId;
    draft.guestName = m_name->text();
    draft.partySize = m_party;
    draft.startsAt = start;
    draft.durationMin = m_duration;
    draft.phone = m_phone->text();
    draft.note = m_note->text();
    // The result is the text to show on failure, or nothing on success. The busy state ends in
    // both cases, so a refused booking can be corrected and saved again.
    const std::optional<QString> failure = m_changes.save(draft, l);
    m_busy = false;
    if (m_save)
        m_save->setBusy(false);
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        // Written at the foot of the form, below what the sheet shows of a tall one: brought
        // into view, else Save seems to do nothing.
        ui::revealInScroll(m_error);
        return;
    }
    // Looked up before the callback, which closes the sheet holding this form. After the callback
    // only local values are used, no members.
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    if (m_onSaved)
        m_onSaved();
    if (notices)
        notices->show(l.tablesReservationSaved(), ui::NoticeKind::success);
}

ui::AdaptiveSheet* showReservationSheet(QWidget* context, ReservationFormInput input, std::function<void(bool)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = input.reservation ? l.tablesEditReservation() : l.tablesNewReservation();
    options.maxWidth = 520;
    // The form is made before the sheet's actions, which hold its save button: under the
    // scrolled body, in reach however tall the form is beside the window.
    auto form = std::make_shared<QPointer<ReservationForm>>();
    // The shared guarded pointer carries the form from this builder to the action below; it turns
    // null if the form is destroyed.
    options.builder = ui::scopedBuilder(
        context, [input, form](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) {
            QPointer<ui::AdaptiveSheet> alive(&sheet);
            *form = new ReservationForm(
                container, input,
                [alive] {
                    if (alive)
                        alive->close(QVariant(true));
                },
                &parent);
            return form->data();
        });
    options.actions.push_back([form](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        return *form ? (*form)->makeSaveButton(parent) : nullptr;
    });
    // Only the form's save closes the sheet with a value here, so having one means the booking was
    // saved.
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> v) {
        if (done)
            done(v.has_value());
    });
    // If no sheet was opened there is no close to wait for, so the caller gets its answer here.
    if (!sheet && done)
        done(false);
    return sheet;
}

} // namespace tarlex::tables_screens
