#pragma once

// The till's single-key shortcuts: which action a key stands for, given the search field,
// the results on show and the cart, and the small movement and quantity-step rules the
// till screen applies for them. A key that a scanner typed as part of a fast burst is
// never a shortcut.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tarlex::pos {

enum class TillKeyKind {
    resultMove,
    resultPick,
    searchEnter,
    clearSearch,
    cartMove,
    cartStep,
    cartRemove,
    toSearch,
    help
};

// "TillKeyKind." followed by the value's name.
QString toString(TillKeyKind kind);

struct TillKeyAction {
    int step = 0; // +1 or −1 for the moving and stepping kinds, else 0
    TillKeyKind kind = TillKeyKind::resultMove;
    friend bool operator==(const TillKeyAction&, const TillKeyAction&) = default;
};

// One key-down (or key-repeat) event and what the till shows at that moment.
struct TillKeyInput {
    bool alt = false;
    int cartLines = 0;
    QString character {}; // the event's text
    bool ctrlOrMeta = false;
    bool searchFocused = false;
    int key = 0; // the logical key, a Qt::Key value
    QString searchText {};
    int resultCount = 0;
    bool hasMark = false; // a result is marked and lies within the results
    int burstRun = 0; // the burst's fast run when this key produced a scanner character, else 0
};

// The action of a key, or none when the key is ordinary input (or not the till's).
std::optional<TillKeyAction> tillKeyAction(const TillKeyInput& input);

// The new result mark: −1 without results; from no mark (or one outside the results) Up
// marks the last result and Down the first; else the mark moves by `step`, kept within the
// results.
int moveMark(int current, int step, int count);

// The cart line to select: none without lines; from no selection (or one no longer in the
// cart) Up selects the last line and Down the first; else the selection moves by `step`,
// kept within the lines.
std::optional<QString> moveCartMark(const QStringList& lineIds, const std::optional<QString>& currentId, int step);

// The step of one "+" or "−" in thousandths: measured units step by their input step
// ("kg" 50, "g" 10000, "liter" 100, "ml" 10000, "meter" 1000), a decimal piece line by 100,
// every other line by 1000. `decimalPiece`: the line's unit allows decimals and its pack
// quantity is 1.
int64_t quantityStepMilli(const QString& unitKey, bool decimalPiece);

// The quantity after `step` steps. Measured and decimal piece lines never drop below one
// step (the old quantity stays); counted lines stop at 0, which means "remove the line".
int64_t steppedQuantityMilli(const QString& unitKey, int64_t quantityMilli, int step, bool decimalPiece);

} // namespace tarlex::pos
