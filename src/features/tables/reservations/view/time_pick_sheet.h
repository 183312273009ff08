#pragma once

// The 24-hour time picker of the reservation form: hours and minutes, in a sheet.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QSpinBox;

namespace tarlex::tables_screens {

class TimePickBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimePickBody)

public:
    TimePickBody(int64_t minutes, std::function<void(int64_t)> onPicked, QWidget* parent);
    QSpinBox* hours() const { return m_hours; }
    QSpinBox* minutes() const { return m_minutes; }
    void pick();

private:
    QSpinBox* m_hours = nullptr;
    QSpinBox* m_minutes = nullptr;
    std::function<void(int64_t)> m_onPicked;
};

// `done` gets hours × 60 + minutes, or none when dismissed.
void showTimePickSheet(QWidget* context, int64_t minutes, std::function<void(std::optional<int64_t>)> done);

} // namespace tarlex::tables_screens
