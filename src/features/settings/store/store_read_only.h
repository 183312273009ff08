#pragma once

// The store settings as a summary for a member who may not change them: the banner that
// says so, then the shop, the receipt, and tax and cash, each row a label over its value.

#include "data/db/generated/store_tables.g.h"

#include <QString>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::store_settings {

// The settings page of the summary; the receipt-number example follows this device's facts.
QWidget* makeStoreReadOnly(
    state::ProviderContainer& container, const StoreRow& row, const QString& banner, QWidget& parent);

} // namespace tarlex::store_settings
