#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;
class QStackedWidget;

namespace tarlex::ui {

class AppButton;

struct KCalendarOptions {
    std::optional<QString> selected {};
    // A day key of the first of the month shown first.
    QString month {};
    QString today {};
    int minYear = 2000;
    int maxYear = 2100;
    // When given, the first and last day keys that may be picked; the days around them are
    // shown but cannot be chosen, and the months wholly outside them are not offered.
    std::optional<QString> firstDay {};
    std::optional<QString> lastDay {};
    std::function<void(const QString&)> onPicked {};
    // When given, a clear button is shown.
    std::function<void()> onClear {};
};

// The month calendar a date field picks from: weeks from Monday, a grid of months and one of
// years, days only inside a window of years, and the whole of it usable from the keyboard.
// Dates are calendar days: no time zone can move one.
class KCalendar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KCalendar)

public:
    enum class View { days, months, years };

    explicit KCalendar(KCalendarOptions options, QWidget* parent = nullptr);

    int year() const { return m_y; }
    int month() const { return m_m; }
    View view() const { return m_view; }
    const QString& cursor() const { return m_cursor; }
    // The day keys of the grid shown, row by row (five or six weeks).
    QStringList visibleDays() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void buildDays();
    void buildGrid(View view);
    void setView(View view);
    void shiftMonth(int delta);
    void moveCursor(int days);
    QString clampToMonth(const QString& key) const;
    bool inBounds(int year) const { return year >= m_options.minYear && year <= m_options.maxYear; }
    // Whether `key` lies between the first and the last day; whether it may be tapped (inside
    // the years too); and whether some day of the month may be.
    bool withinDays(const QString& key) const;
    bool pickable(const QString& key) const;
    bool monthOffered(int year, int month) const;

    KCalendarOptions m_options;
    int m_y = 2000;
    int m_m = 1;
    View m_view = View::days;
    QString m_cursor;
    QAbstractButton* m_prev = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_pickMonth = nullptr;
    QAbstractButton* m_pickYear = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_content = nullptr;
};

// Opens the calendar in a sheet; `done` gets the picked day key, the empty text for the clear
// button, or none when the sheet was dismissed. The years run from last year to 15 ahead, and
// only the days from `firstDay` to `lastDay` may be picked when they are given.
void showDateCalendar(QWidget* context, bool clearable, const QString& month, const std::optional<QString>& selected,
    const QString& today, std::function<void(std::optional<QString>)> done,
    const std::optional<QString>& firstDay = std::nullopt, const std::optional<QString>& lastDay = std::nullopt);

} // namespace tarlex::ui
