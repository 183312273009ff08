#pragma once

#include "core/i18n_field.h"
#include "core/kitchen/kitchen_ticket.h"
#include "core/pos/fulfillment.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::printing {

// One round of a table bill for the kitchen.
struct KitchenTicketData {
    QString tableName; // empty when the table row is missing
    std::optional<LocalizedText> areaName;
    QString invoiceNumber;
    QDateTime sentAt;
    QString timeZone = QStringLiteral("Asia/Baghdad");
    std::optional<QString> staffName;
    int64_t roundNo = 1;
    std::vector<KitchenLine> lines;
};

struct StationTicketLine {
    LocalizedText nameI18n;
    int64_t quantityMilli = 0;
    int64_t packQty = 1; // units per pack, 1 for single units
    std::optional<QString> packNameKey;
    std::optional<QString> packLabel;
};

// One ticket for one kitchen station: the lines of a sale or round that it prepares, or
// cancels.
struct StationTicketData {
    QString stationName;
    std::vector<StationTicketLine> lines;
    QDateTime sentAt;
    QString timeZone = QStringLiteral("Asia/Baghdad");
    std::optional<QString> tableName;
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> invoiceNumber;
    std::optional<QString> staffName;
    bool cancelled = false;
};

// Both tickets are read from a distance: table, station, quantities and names large and bold.
PrintBlocks kitchenTicketBlocks(const KitchenTicketData& data, const PrintLabels& labels);
PrintBlocks stationTicketBlocks(const StationTicketData& data, const PrintLabels& labels);

// A ticket quantity: an integer when whole, else up to three decimals without trailing zeros.
QString ticketQuantityText(double quantity);

} // namespace tarlex::printing
