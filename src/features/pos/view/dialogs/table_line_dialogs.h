#pragma once

// The two questions the till asks before a cart changes table: lines of a direct sale when a
// table is opened (move them along, park them, or go back), and lines not yet on the bill
// of the cart's table when another table is chosen (send them first, remove them, or go
// back). The till's table actions carry out the answer.

#include "features/pos/actions/pos_dialogs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::pos {

// `done` gets the choice, none when dismissed.
void showCarryLinesDialog(QWidget* context, int64_t lineCount, QString tableLabel, PosDone<CarryChoice> done);

// The send button only when the member may send to the table.
void showUnsentLinesDialog(
    QWidget* context, bool maySend, int64_t lineCount, QString tableLabel, PosDone<UnsentChoice> done);

} // namespace tarlex::pos
