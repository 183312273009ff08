/*
 * Lays out two kinds of kitchen slip: one for a table's round, one for a station, which can also
 * carry a pickup, a delivery or a cancellation. Both print item lines that start with the
 * quantity, using the same quantity text and line helper. On the station slip an absent table,
 * customer detail or staff name leaves no line, so the paper gets shorter. Product names are
 * picked by the labels' locale.
 */
#include "platform/printing/ticket_blocks.h"

#include "l10n/labels.h"

#include <cmath>

namespace tarlex::printing {

namespace {

std::shared_ptr<const PrintBlock> thickRule(double marginMm)
{
    return block<PDivider>(false, 0.5, marginMm);
}

std::shared_ptr<const PrintBlock> lineText(const QString& text)
{
    return block<PText>(text, PAlign::start, 4, 700, PrintFont::text, PDir::doc);
}

} // namespace

QString ticketQuantityText(double quantity)
{
    // The bound keeps the cast inside the integer's range; infinities and NaN fail the test too
    // and take the path below.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qlonglong>(quantity));
    // At most three decimals: 1.5 becomes "1.500", then "1.5". The point stops the loop, so 9.9996
    // goes from "10.000" to "10." and then "10", keeping the zero before the point.
    QString text = QString::number(quantity, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

PrintBlocks kitchenTicketBlocks(const KitchenTicketData& data, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    PrintBlocks b;
    b.push_back(block<PText>(printText(data.tableName), PAlign::center, 8, 800, PrintFont::text, PDir::auto_));
    // Tested after conversion, so a name that ends up empty adds no blank line.
    const QString area = printText(pickI18n(data.areaName, labels.locale()));
    if (!area.isEmpty())
        b.push_back(block<PText>(area, PAlign::center, 0, 400, PrintFont::text, PDir::auto_));
    b.push_back(thickRule(2));
    b.push_back(block<PPair>(l.printingKitchenTitle() + QStringLiteral(" · ") + l.tablesRoundTitle(data.roundNo),
        labels.dayTime(data.sentAt, data.timeZone), PValue::time));
    // Without a staff name the value side stays empty; the invoice number still prints.
    b.push_back(
        block<PPair>(printText(data.invoiceNumber), printText(data.staffName.value_or(QString())), PValue::text));
    b.push_back(thickRule(2));
    for (const KitchenLine& line : data.lines) {
        b.push_back(lineText(ticketQuantityText(line.quantity) + QStringLiteral("× ")
            + printText(pickI18n(line.nameI18n, labels.locale()))));
        b.push_back(block<PGap>(2));
    }
    b.push_back(block<PGap>(6));
    return b;
}

PrintBlocks stationTicketBlocks(const StationTicketData& data, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    PrintBlocks b;
    b.push_back(block<PText>(printText(data.stationName), PAlign::center, 6, 800, PrintFont::text, PDir::auto_));
    if (data.cancelled) {
        b.push_back(thickRule(1.5));
        b.push_back(
            block<PText>(l.kitchenTicketCancelled().toUpper(), PAlign::center, 8, 800, PrintFont::text, PDir::doc));
        b.push_back(thickRule(1.5));
    }
    if (data.tableName)
        b.push_back(block<PText>(printText(*data.tableName), PAlign::center, 8, 800, PrintFont::text, PDir::auto_));
    // Independent of the table test above, so a slip can show both. A type other than delivery
    // gets the pickup heading.
    if (const auto& f = data.fulfillment) {
        b.push_back(thickRule(1.5));
        const QString heading = f->type == FulfillmentType::delivery ? l.kitchenDelivery() : l.kitchenPickup();
        b.push_back(block<PText>(heading.toUpper(), PAlign::center, 6, 800, PrintFont::text, PDir::doc));
        if (f->name)
            b.push_back(block<PText>(printText(*f->name), PAlign::center, 2, 700, PrintFont::text, PDir::auto_));
        if (f->phone)
            b.push_back(block<PText>(printText(*f->phone), PAlign::center, 1, 400, PrintFont::text, PDir::ltr));
        if (f->address)
            b.push_back(block<PText>(printText(*f->address), PAlign::center, 0, 400, PrintFont::text, PDir::auto_));
    }
    b.push_back(thickRule(2));
    // Without an invoice number the pair keeps an empty label, so the time still prints.
    const QString number = data.invoiceNumber ? l.printingStationInvoiceNo(printText(*data.invoiceNumber)) : QString();
    b.push_back(block<PPair>(number, labels.dayTime(data.sentAt, data.timeZone), PValue::time));
    if (data.staffName)
        b.push_back(block<PText>(printText(*data.staffName), PAlign::start, -1, 400, PrintFont::text, PDir::auto_));
    b.push_back(block<PDivider>(true, 0.25, 2));
    for (const StationTicketLine& line : data.lines) {
        // Quantities come in thousandths: 1500 prints as "1.5× ". Three decimals are thus enough
        // to show one in full.
        QString text = ticketQuantityText(static_cast<double>(line.quantityMilli) / 1000.0) + QStringLiteral("× ");
        // Below 2 no pack is named. Otherwise its text, built with the pack size, goes between the
        // quantity and the product name.
        if (line.packQty >= 2) {
            const QString pack = packName(l, line.packNameKey.value_or(QString()), line.packLabel);
            text += printText(l.packWithQty(pack, QString::number(static_cast<qlonglong>(line.packQty))))
                + QLatin1Char(' ');
        }
        text += printText(pickI18n(line.nameI18n, labels.locale()));
        b.push_back(lineText(text));
        b.push_back(block<PGap>(2));
    }
    b.push_back(block<PGap>(6));
    return b;
}

} // namespace tarlex::printing
