#pragma once

// What a receipt's row shows in the orders list, in the columns of a wide list (receipt, time,
// customer, payment, status, total) or of a compact one (the receipt with its status, time
// and customer; the total with the payment glyphs).

#include "core/format/datetime.h"
#include "features/orders/state/order_list.h"
#include "ui/lists/column_rows.h"

#include <QDateTime>

#include <vector>

class QWidget;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::orders {

std::vector<ui::TableColumn> orderColumns(const AppLocalizations& texts, bool compact);

// The rows of the receipts, each named by its order; `context` gives the language and the money
// format, `now` and `zone` the times.
std::vector<ui::ColumnRow> orderRows(const QWidget& context, const std::vector<OrderListItem>& items, bool compact,
    const QDateTime& now, const ZoneSetting& zone);

} // namespace tarlex::orders
