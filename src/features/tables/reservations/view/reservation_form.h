#pragma once

// The sheet that books a table or changes a booking: who, which table, how many, which day,
// at what time, for how long, a phone number and a note. The start is the store-local day
// and time turned into an instant in the store's zone, so a booking keeps its wall-clock time
// across a change of the clocks. Saving goes through the reservation changes; the repository
// checks the values again and refuses an overlapping booking of the same table.

#include "data/db/generated/restaurant_tables.g.h"
#include "features/tables/reservations/flow/reservation_changes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QLabel;
class QComboBox;
class QVBoxLayout;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class AdaptiveSheet;
class AppButton;
class KTextField;
}

namespace tarlex::tables_screens {

class NumberStepper;

struct ReservationFormInput {
    std::optional<QString> tableId;
    std::optional<QString> day;
    std::optional<ReservationRow> reservation;
};

class ReservationForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationForm)

public:
    ReservationForm(state::ProviderContainer& container, ReservationFormInput input, std::function<void()> onSaved,
        QWidget* parent);

    // The chosen day (none: today) and time in minutes after the day's start.
    const std::optional<QString>& chosenDay() const { return m_day; }
    const std::optional<int64_t>& chosenTime() const { return m_time; }
    const std::optional<QString>& tableId() const { return m_tableId; }
    int64_t party() const { return m_party; }
    int64_t duration() const { return m_duration; }
    bool busy() const { return m_busy; }
    QString errorText() const;
    // The table entries offered: id and label.
    const std::vector<std::pair<QString, QString>>& tables() const { return m_tables; }

    void setDay(const QString& dayKey);
    void setTime(int64_t minutes);
    void setDuration(int64_t minutes);
    void chooseTable(const std::optional<QString>& tableId);
    void save();
    // The save button, made once by the sheet that shows the form, in the sheet's actions.
    ui::AppButton* makeSaveButton(QWidget& parent);

private:
    // What the user typed and picked: the name, phone, note, table and day, the time, the
    // party's size and the duration.
    using Choices = std::tuple<QStringList, int64_t, int64_t, int64_t>;
    Choices choices() const;
    void build();
    std::vector<std::pair<QString, QString>> tableEntries(const AppLocalizations& l) const;
    void refreshTables();
    void refreshPickers();
    QString today() const;
    void pickDay();
    void pickTime();

    state::ProviderContainer& m_container;
    ReservationChanges m_changes;
    ReservationFormInput m_input;
    std::function<void()> m_onSaved;
    std::optional<QString> m_zone;
    std::vector<std::pair<QString, QString>> m_tables;
    std::optional<QString> m_tableId;
    int64_t m_party = 2;
    int64_t m_duration = 90;
    std::optional<QString> m_day;
    std::optional<int64_t> m_time;
    bool m_busy = false;
    bool m_timeMissing = false;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_emptyState = nullptr;
    ui::KTextField* m_name = nullptr;
    ui::KTextField* m_phone = nullptr;
    ui::KTextField* m_note = nullptr;
    QComboBox* m_table = nullptr;
    QLabel* m_tableError = nullptr;
    QWidget* m_dayButton = nullptr;
    QWidget* m_timeButton = nullptr;
    QLabel* m_timeError = nullptr;
    QWidget* m_durations = nullptr;
    QLabel* m_error = nullptr;
    // In the sheet's actions, not in the form: it may go first as the sheet closes.
    QPointer<ui::AppButton> m_save;
};

// `done` gets true when the reservation was saved, false when the sheet closed otherwise.
ui::AdaptiveSheet* showReservationSheet(
    QWidget* context, ReservationFormInput input, std::function<void(bool)> done = {});

} // namespace tarlex::tables_screens
