/*
 * Turns a page of orders into table columns and cells, in a wide form of six columns or a compact
 * one of two. Cells carry no column name and are matched by position, so orderColumns and
 * orderRows must be called with the same compact flag and changed together. The status badge, the
 * total and the payment glyphs come from helpers shared by both forms. Nothing is kept between
 * calls: the rows hold finished text, so a new language, day or zone needs new rows.
 */
#include "features/orders/view/order_rows.h"

#include "features/shifts/face/order_badges.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/kind_look.h"

namespace tarlex::orders {

namespace {

using ui::CellFont;
using ui::CellPiece;

// Keeps the order and any repeats of the item's methods. An unpaid order gives an empty list,
// which orderRows tests to leave the glyphs out.
std::vector<shifts::MethodPaid> paidOf(const OrderListItem& item)
{
    std::vector<shifts::MethodPaid> paid;
    for (const MethodPair& pair : item.methods)
        paid.push_back({ pair.currency, pair.method });
    return paid;
}

// One glyph for each pair, chosen by method alone: the same method paid in two currencies gives
// the same glyph twice.
std::vector<char32_t> glyphsOf(const OrderListItem& item)
{
    std::vector<char32_t> glyphs;
    for (const MethodPair& pair : item.methods)
        glyphs.push_back(ui::paymentMethodGlyph(pair.method));
    return glyphs;
}

// A look without an icon of its own takes the one that belongs to its tone, so the badge does not
// rest on colour alone.
CellPiece statusPiece(const AppLocalizations& texts, const OrderListItem& item)
{
    const shifts::OrderBadgeLook look = shifts::orderBadgeLook(texts, item.order, item.tableName);
    return CellPiece::badge(look.tone, look.text, look.icon.value_or(ui::statusToneIcon(look.tone)));
}

// A voided order keeps its amount, muted and struck through. The amount is formatted in the
// order's own currency.
CellPiece totalPiece(const QWidget& context, const OrderListItem& item)
{
    CellPiece total = CellPiece::plain(
        ui::defaultMoneyFormat(&context, item.order.totalMinor, item.order.currencyCode), CellFont::amount, 600);
    total.muted = item.isVoided();
    total.strikeOut = item.isVoided();
    return total;
}

} // namespace

std::vector<ui::TableColumn> orderColumns(const AppLocalizations& texts, bool compact)
{
    if (compact)
        return { { texts.ordersColReceipt(), 2, false }, { texts.ordersColTotal(), 2, true } };
    // The status is as wide as the longest one needs in every language ("voided" in Kurdish).
    return { { texts.ordersColReceipt(), 3, false }, { texts.commonTime(), 2, false },
        { texts.commonCustomer(), 3, false }, { texts.ordersPayment(), 3, false }, { texts.commonStatus(), 3, false },
        { texts.ordersColTotal(), 2, true } };
}

std::vector<ui::ColumnRow> orderRows(const QWidget& context, const std::vector<OrderListItem>& items, bool compact,
    const QDateTime& now, const ZoneSetting& zone)
{
    const AppLocalizations texts = ui::catalogueOf(&context);
    const QString tag = ui::moneyLocaleTag(&context);
    std::vector<ui::ColumnRow> rows;
    rows.reserve(items.size());
    for (const OrderListItem& item : items) {
        // The caller passes one `now` for the whole page, so all its times are told from the same
        // moment.
        const QString time = shifts::listTime(item.order.createdAt, now, tag, zone);
        const std::vector<shifts::MethodPaid> paid = paidOf(item);
        const CellPiece number = CellPiece::plain(item.order.invoiceNumber, CellFont::body, 600);
        ui::ColumnRow row;
        // The id, not the invoice number, because an opened row is looked up by this key.
        row.key = item.order.id;
        // The glyphs say nothing by themselves: the screen reader names every method paid.
        row.spoken = shifts::methodPairLabels(texts, paid, item.order.currencyCode).join(QStringLiteral(", "));
        if (compact) {
            // The compact form has no customer column, so the name joins the time after a dot.
            // Without a customer the line is the time alone, not a dash as in the wide form.
            QString second = time;
            if (item.customerName)
                second += QStringLiteral(" · ") + *item.customerName;
            ui::ListCell total { { totalPiece(context, item) } };
            if (!paid.empty())
                total.push_back({ CellPiece::glyphRun(glyphsOf(item), QString()) });
            row.cells
                = { { { number, statusPiece(texts, item) }, { CellPiece::plain(second, CellFont::small, 0, true) } },
                      std::move(total) };
        } else {
            // Stays empty for an unpaid order but is still placed below, since leaving it out
            // would shift the status and total one column over.
            ui::ListCell payment;
            if (!paid.empty())
                payment.push_back({ CellPiece::glyphRun(
                    glyphsOf(item), shifts::methodIconsText(texts, paid, item.order.currencyCode)) });
            row.cells = { { { number },
                              { CellPiece::plain(
                                  texts.ordersLines(static_cast<int>(item.itemCount)), CellFont::small, 0, true) } },
                { { CellPiece::plain(time, CellFont::body, 0, true) } },
                { { CellPiece::plain(item.customerName.value_or(QStringLiteral("—"))) } }, std::move(payment),
                { { statusPiece(texts, item) } }, { { totalPiece(context, item) } } };
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tarlex::orders
