#pragma once

// What to do with a line of the open cart, or with a line of a table's bill that was already
// sent; the till's actions carry out the choice.

#include "features/pos/actions/pos_dialogs.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::pos {

// The actions on a cart line, titled with its name in the interface language; the switch
// tile only with a switch label.
void showLineActionsSheet(
    QWidget* context, const PosCartLine& line, std::optional<QString> switchLabel, PosDone<LineAction> done);

// The actions on a line of a table's bill: change the quantity (only when it may change) or
// remove it.
void showBillLineSheet(QWidget* context, bool quantityAllowed, QString title, PosDone<LineAction> done);

} // namespace tarlex::pos
