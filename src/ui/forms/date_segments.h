#pragma once

#include <QString>

#include <optional>

// The model behind the segmented date input: a date being typed as three text segments
// (day, month, year) and the segment that keys act on. Pure: where "today" matters the
// caller passes it as a day key (YYYY-MM-DD).
namespace tarlex::ui::date_segments {

struct DateSegState {
    QString d {};
    QString m {};
    QString y {};
    int active = 0; // 0 day, 1 month, 2 year
    // The digits typed into the active segment since it was entered.
    QString buf {};
    // Present only while free typing: the characters typed so far, digits in ASCII.
    std::optional<QString> free {};

    struct Changes {
        std::optional<QString> d, m, y;
        std::optional<int> active;
        std::optional<QString> buf;
    };
    // Keeps `free` as it is.
    DateSegState copyWith(const Changes& changes) const;
    bool freeMode() const { return free.has_value(); }
    QString toString() const;

    bool operator==(const DateSegState&) const = default;
};

size_t qHash(const DateSegState& state, size_t seed = 0);

enum class DateKey { up, down, left, right, pageUp, pageDown, home, end, enter, backspace, deleteKey };

enum class KeyEffect { none, accept };

struct KeyResult {
    DateSegState state;
    bool handled = true;
    KeyEffect effect = KeyEffect::none;
};

// 31 for an absent or unknown month; February has 29 when the year is absent.
int daysIn(std::optional<int> month = std::nullopt, std::optional<int> year = std::nullopt);
// One character: "0"-"9", or an Arabic-Indic or Extended Arabic-Indic digit, as ASCII.
std::optional<QChar> latinDigit(const QString& character);
QString toLatinDigits(const QString& text);
bool isSeparator(QChar c);

DateSegState fromValue(const QString& text);
QString toValue(const DateSegState& state);
std::optional<QString> toDayKey(const DateSegState& state);
DateSegState fromDayKey(const QString& key, int active);
QString calendarMonth(const DateSegState& state, const QString& today);

KeyResult onDateKey(const DateSegState& state, DateKey key, bool rtl, const QString& today);
KeyResult onDateChar(const DateSegState& state, const QString& character);

DateSegState commit(const DateSegState& state);
DateSegState normalize(const DateSegState& state);
DateSegState move(const DateSegState& state, int delta);
DateSegState focusSeg(const DateSegState& state, int index);
DateSegState step(const DateSegState& state, int delta, const QString& today);
DateSegState stepMonth(const DateSegState& state, int delta, const QString& today);
DateSegState interpretFree(const QString& text);

} // namespace tarlex::ui::date_segments
