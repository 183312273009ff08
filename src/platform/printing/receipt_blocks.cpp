/*
 * Turns a receipt document into the ordered list of blocks that make up the printed slip, where
 * the order of the pushes is the order on paper. receiptBlocks walks from the store heading to the
 * footer and calls itemTable for the goods and taxLines for the tax, which lands before or after
 * the grand total depending on whether prices include it. Amounts are taken from the document as
 * they stand and only formatted through the labels; no total is added up or checked here. Optional
 * parts leave no block behind when absent.
 */
#include "platform/printing/receipt_blocks.h"

#include "core/format/number.h"
#include "core/i18n_field.h"
#include "l10n/labels.h"

#include <charconv>
#include <cmath>

namespace tarlex::printing {

namespace {

const QString kDemoText = QStringLiteral("DEMO — نموونە");

// Wraps the text in the Unicode left-to-right isolate and its closing mark, so that an amount or
// number inside a right-to-left sentence keeps its own order and does not disturb the words around
// it.
QString ltrIsolate(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString rateText(int64_t rateBp, const PrintLabels& labels)
{
    // The rate counts hundredths of a percent: 1900 becomes 19 and 1950 becomes 19.5. Two fraction
    // digits are therefore enough to show any whole rateBp without loss.
    DecimalFormat format;
    format.grouping = false;
    format.maxFractionDigits = 2;
    return formatDecimal(static_cast<double>(rateBp) / 100.0, labels.locale(), format);
}

std::shared_ptr<const PrintBlock> dashedDivider()
{
    return block<PDivider>(true, 0.25, 1.5);
}

std::shared_ptr<const PrintBlock> demoMark()
{
    return block<PBox>(
        PrintBlocks { block<PText>(kDemoText, PAlign::center, 0, 700, PrintFont::text, PDir::auto_) }, true, 0.25);
}

// A text from the data, cleaned; none when absent.
std::optional<QString> cleaned(const std::optional<QString>& text)
{
    // Only absence is passed on. A text that is present but empty stays present, so the callers'
    // tests ask whether the field was set, not whether it has content.
    if (!text)
        return std::nullopt;
    return printText(*text);
}

std::shared_ptr<const PrintBlock> itemTable(const ReceiptDoc& doc, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    const QString& currency = doc.totals.currencyCode;
    // The layout decides the shape of the whole table: four columns with quantity and unit price
    // in their own cells, or two columns with both in a smaller line under the name. Header,
    // column list and rows each branch on this flag and must keep the same number and order of
    // cells.
    const bool columns = doc.layout == ReceiptItemsLayout::columns;
    auto table = std::make_shared<PTable>();
    table->headerDelta = -1.5;
    table->headerWeight = 400;
    table->rowPadMm = 1;
    auto headerCell = [](QString text) { return PCell { std::move(text), {}, PDir::doc, false, PrintFont::text }; };
    auto amountCell = [](QString text) { return PCell { std::move(text), {}, PDir::ltr, true, PrintFont::numeric }; };
    table->columns.push_back({ true, 0, PAlign::start });
    table->header.push_back(headerCell(l.printingReceiptItem()));
    if (columns) {
        table->columns.push_back({ false, 0, PAlign::center });
        table->columns.push_back({ false, 0, PAlign::end });
        table->header.push_back(headerCell(l.printingReceiptQty()));
        table->header.push_back(headerCell(l.printingReceiptPrice()));
    }
    table->columns.push_back({ false, 0, PAlign::end });
    table->header.push_back(headerCell(l.printingReceiptLineTotal()));

    for (const ReceiptLineItem& line : doc.lines) {
        QString name = printText(pickI18n(line.nameI18n, doc.locale));
        std::optional<QString> prefix;
        // A pack label takes precedence over the unit label. If neither yields a prefix, the name
        // stands alone.
        if (line.pack)
            prefix = packWithQtyLabel(l, line.pack->qty, line.pack->nameKey, line.pack->label);
        else
            prefix = receiptUnitLabel(l, line.unitKey, line.unitName);
        if (prefix)
            name = printText(*prefix) + QLatin1Char(' ') + name;

        PCell nameCell { name, {}, PDir::auto_, false, PrintFont::text };
        const QString quantity = receiptQuantityText(line.quantity);
        // In the two-column layout the "quantity × unit price" line is left out for a single piece
        // without a line discount. With quantity 1 and discountMinor 50 it is printed, so the
        // price before the deduction can be seen; a promotion discount alone does not bring it
        // back.
        if (!columns && !(line.quantity == 1 && line.discountMinor < 1)) {
            nameCell.subs.push_back(
                { quantity + QStringLiteral(" × ") + labels.plainMoney(line.unitPriceMinor, currency), PDir::ltr,
                    PrintFont::numeric });
        }
        // Both discounts are held as positive amounts and get their sign from labels.minus. A line
        // can carry both, the promotion first; zero prints nothing.
        if (line.promoDiscountMinor > 0) {
            nameCell.subs.push_back({ l.printingReceiptPromoDiscount() + QLatin1Char(' ')
                    + isolateSignedMoney(labels.minus(line.promoDiscountMinor, currency)),
                PDir::auto_, PrintFont::text });
        }
        if (line.discountMinor > 0) {
            nameCell.subs.push_back({ l.printingReceiptLineDiscount() + QLatin1Char(' ')
                    + isolateSignedMoney(labels.minus(line.discountMinor, currency)),
                PDir::auto_, PrintFont::text });
        }
        std::vector<PCell> row { nameCell };
        if (columns) {
            row.push_back(amountCell(quantity));
            row.push_back(amountCell(labels.plainMoney(line.unitPriceMinor, currency)));
        }
        // The line total comes from the document and is not worked out from quantity, price and
        // discounts.
        row.push_back(amountCell(labels.plainMoney(line.subtotalMinor, currency)));
        table->rows.push_back(std::move(row));
    }
    return table;
}

} // namespace

QString receiptQuantityText(double quantity)
{
    // Whole quantities print without a fraction, so 3.0 gives "3". The bound keeps the cast within
    // the range of qlonglong, and the finite check comes first because casting infinity or NaN to
    // an integer is undefined.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qlonglong>(quantity));
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // with a point in every locale: 0.75 gives "0.75". Such a text needs at most 24 characters, so
    // the buffer is ample.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, quantity);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Builds one pair for each rate, with the net amount inside the label and the tax as the value.
// The caller picks the size through delta: 0 among the sums, -1.5 for the note under the total.
PrintBlocks taxLines(const ReceiptTax& tax, const QString& currencyCode, const PrintLabels& labels, double delta)
{
    const AppLocalizations& l = labels.l10n();
    PrintBlocks blocks;
    for (const ReceiptTaxRate& rate : tax.rates) {
        const QString base = ltrIsolate(labels.money(rate.netMinor, currencyCode));
        // A rate below 1 gets the tax-free wording without a percentage, but its line and tax
        // amount are still printed.
        const QString label = rate.rateBp < 1 ? l.printingReceiptTaxFreeOn(base)
                                              : l.printingReceiptTaxOn(rateText(rate.rateBp, labels), base);
        blocks.push_back(block<PPair>(label, labels.money(rate.taxMinor, currencyCode), PValue::money, delta));
    }
    return blocks;
}

PrintBlocks receiptBlocks(
    const ReceiptDoc& doc, const PrintLabels& labels, const std::optional<PrintLogo>& logo, double bottomMm)
{
    const AppLocalizations& l = labels.l10n();
    const ReceiptTotals& totals = doc.totals;
    const QString& currency = totals.currencyCode;
    PrintBlocks b;
    auto pair = [&b](QString label, QString value, PValue kind, double delta = 0, int weight = 400) {
        b.push_back(block<PPair>(std::move(label), std::move(value), kind, delta, weight));
    };

    if (logo)
        b.push_back(block<PLogo>(*logo, 1.5));
    const QString storeName = printText(doc.store.name);
    b.push_back(block<PText>(storeName, PAlign::center, 3, 700, PrintFont::text, PDir::auto_));
    // Both names are compared after cleaning, so a Latin name that prints the same as the store
    // name is not shown twice.
    if (const auto latin = cleaned(doc.store.latinName); latin && *latin != storeName)
        b.push_back(block<PText>(*latin, PAlign::center, -1, 400, PrintFont::text, PDir::auto_));
    if (const auto address = cleaned(doc.store.address))
        b.push_back(block<PText>(*address, PAlign::center, -1.5, 400, PrintFont::text, PDir::auto_));
    if (const auto phone = cleaned(doc.store.phone))
        b.push_back(block<PText>(*phone, PAlign::center, -1, 400, PrintFont::numeric, PDir::ltr));
    if (const auto vat = cleaned(doc.store.vatNumber)) {
        b.push_back(block<PText>(l.printingReceiptVat() + QLatin1Char(' ') + ltrIsolate(*vat), PAlign::center, -1.5,
            400, PrintFont::text, PDir::auto_));
    }
    if (doc.meta.demo)
        b.push_back(demoMark());
    if (doc.meta.copy) {
        b.push_back(block<PBox>(
            PrintBlocks { block<PText>(l.printingReceiptCopy(), PAlign::center, -1, 600, PrintFont::text, PDir::doc) },
            true, 0.25));
    }
    // The void reason is looked at only when a void time is set; a reason alone prints nothing.
    if (doc.meta.voidedAtIso) {
        PrintBlocks inside { block<PText>(
            l.printingReceiptVoided(), PAlign::center, 0, 700, PrintFont::text, PDir::doc) };
        const QString reason = printText(doc.meta.voidReason.value_or(QString()));
        // A missing or blank reason leaves the box with its heading alone.
        if (!reason.trimmed().isEmpty()) {
            // The stored word "merged" is swapped for a translated text only when the total is 0.
            // With a total of 500 it is printed as it stands, like any other reason.
            const QString shown = reason == u"merged" && totals.totalMinor == 0 ? l.ordersVoidMerged() : reason;
            inside.push_back(block<PText>(shown, PAlign::center, -2, 400, PrintFont::text, PDir::auto_));
        }
        b.push_back(block<PBox>(std::move(inside), false, 0.5));
    }
    b.push_back(dashedDivider());

    pair(l.printingReceiptDate(), labels.dayTime(doc.meta.createdAtIso, doc.meta.timezone), PValue::time);
    pair(l.printingReceiptInvoiceNo(), printText(doc.meta.invoiceNumber), PValue::code);
    if (const auto cashier = cleaned(doc.meta.cashierName))
        pair(l.printingReceiptCashier(), *cashier, PValue::text);
    if (const auto till = cleaned(doc.meta.terminalName))
        pair(l.printingReceiptTill(), *till, PValue::text);
    if (doc.customer)
        pair(l.printingReceiptCustomer(), printText(doc.customer->name), PValue::text);
    if (const auto& f = doc.fulfillment) {
        pair(l.kitchenOrderType(), f->type == FulfillmentType::delivery ? l.kitchenDelivery() : l.kitchenPickup(),
            PValue::text);
        if (const auto name = cleaned(f->name))
            pair(l.printingFulfillmentName(), *name, PValue::text);
        if (const auto phone = cleaned(f->phone))
            pair(l.printingFulfillmentPhone(), *phone, PValue::code);
        if (const auto address = cleaned(f->address))
            b.push_back(block<PText>(*address, PAlign::start, 0, 400, PrintFont::text, PDir::auto_));
    }
    b.push_back(dashedDivider());
    b.push_back(itemTable(doc, labels));
    b.push_back(dashedDivider());

    // Tax on top of the prices belongs to the sum and is listed before the grand total; included
    // tax is only a note and follows it. A document without tax takes neither path.
    const bool exclusiveTax = doc.tax && !doc.tax->inclusive;
    // The subtotal appears only when something is listed between it and the grand total. Coupon
    // and service count by being present, even with an amount of 0, while the plain discount must
    // be above 0.
    if (totals.discountMinor > 0 || totals.coupon || totals.service || exclusiveTax) {
        pair(l.printingReceiptSubtotal(), labels.money(totals.subtotalMinor, currency), PValue::money);
        if (totals.discountMinor > 0)
            pair(l.printingReceiptDiscount(), labels.minus(totals.discountMinor, currency), PValue::signed_);
        if (const auto& coupon = totals.coupon) {
            pair(l.posCouponLine(printText(coupon->code)), labels.minus(coupon->discountMinor, currency),
                PValue::signed_);
        }
        if (const auto& service = totals.service) {
            // A fee without a rate gets the plain label; a feeBp of 1000 is shown as 10 percent
            // through rateText.
            pair(service->feeBp < 1 ? l.moneyServicePlain() : l.moneyServiceLine(rateText(service->feeBp, labels)),
                labels.money(service->feeMinor, currency), PValue::money);
        }
        if (exclusiveTax) {
            for (auto& line : taxLines(*doc.tax, currency, labels, 0))
                b.push_back(std::move(line));
        }
    }
    pair(l.printingReceiptGrandTotal(), labels.money(totals.totalMinor, currency), PValue::money, 3, 700);
    // The second total carries its own currency code, so it must not be formatted with the
    // receipt's currency.
    if (const auto& secondary = totals.secondary) {
        pair(l.printingReceiptTotalIn(secondary->currencyCode),
            labels.money(secondary->totalMinor, secondary->currencyCode), PValue::money);
    }
    // Rounding leaves the grand total above untouched: the difference and the cash amount follow
    // as separate lines, both as given in the document.
    if (const auto& rounding = totals.rounding) {
        pair(l.printingReceiptRounding(), labels.signedMoney(rounding->deltaMinor, currency), PValue::signed_);
        pair(l.moneyPayableCash(), labels.money(rounding->payableMinor, currency), PValue::money);
    }
    if (doc.tax && doc.tax->inclusive) {
        b.push_back(block<PGap>(1.5));
        b.push_back(block<PText>(l.printingReceiptTaxIncluded(), PAlign::start, -1.5, 400, PrintFont::text, PDir::doc));
        for (auto& line : taxLines(*doc.tax, currency, labels, -1.5))
            b.push_back(std::move(line));
    }
    b.push_back(dashedDivider());

    // Each payment is shown in the currency it was made in, so these lines need not add up to the
    // grand total as printed.
    for (const ReceiptPaymentLine& payment : doc.payments)
        pair(labels.method(payment.methodKey), labels.money(payment.amountMinor, payment.currencyCode), PValue::money);
    if (const auto& change = doc.change)
        pair(l.printingReceiptChange(), labels.money(change->amountMinor, change->currencyCode), PValue::money);
    if (const auto& due = doc.due) {
        // A solid line with less space sets the open amount apart from the payments, unlike the
        // dashed dividers between sections.
        b.push_back(block<PDivider>(false, 0.25, 0.8));
        pair(l.printingReceiptDue(), labels.money(due->amountMinor, due->currencyCode), PValue::money, 1, 700);
    }
    if (!doc.footerLines.empty()) {
        b.push_back(dashedDivider());
        for (const QString& footer : doc.footerLines)
            b.push_back(block<PText>(printText(footer), PAlign::center, 0, 400, PrintFont::text, PDir::auto_));
    }
    // The demo mark is repeated near the end, so it frames the receipt at both top and bottom.
    if (doc.meta.demo) {
        b.push_back(dashedDivider());
        b.push_back(demoMark());
    }
    // The gap comes last so that it adds space below all printed content; zero or a negative value
    // adds no block.
    if (bottomMm > 0)
        b.push_back(block<PGap>(bottomMm));
    return b;
}

} // namespace tarlex::printing
