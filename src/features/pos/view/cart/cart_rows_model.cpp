/*
 * Feeds the cart's rows to the list model and caches each line's texts by line id. Rows are signed
 * on their way in, by setRows or setContext, with a string of what their texts depend on. The list
 * model compares signatures to find changed rows, and textsOf compares them to see whether cached
 * texts still hold. A context must be set before any text is asked for, because textsOf
 * dereferences it.
 */
#include "features/pos/view/cart/cart_rows_model.h"

#include <QSet>

#include <algorithm>

namespace tarlex::pos {

// m_items is declared last, so the cache and context its data callback reads are constructed
// before it and destroyed after it.
CartRowsModel::CartRowsModel()
    : m_items([this](const CartRow& row, int role) { return data(row, role); },
        [](const CartRow& row) { return row.line.id; })
{
    m_items.setSame([](const CartRow& was, const CartRow& now) {
        return was.ghost == now.ghost && was.expired == now.expired && was.entering == now.entering
            && was.signature == now.signature;
    });
    // The list animates lines coming and going; kept lines in another order start anew.
    m_items.setResetsOnReorder(true);
}

void CartRowsModel::setContext(CartLineContext context, bool canSwitch)
{
    // Compared before the move below overwrites the old context. The first call has no old context
    // and so counts as a change.
    const bool same = m_context && m_canSwitch == canSwitch && context.localeTag == m_context->localeTag
        && context.languageCode == m_context->languageCode && context.currency == m_context->currency
        && context.moneyContext == m_context->moneyContext && context.l.localeName() == m_context->l.localeName();
    m_context = std::move(context);
    m_canSwitch = canSwitch;
    if (same)
        return;
    // Signatures hold no language, format or currency, so old entries would still match after a
    // change of language. Clearing them forces new texts.
    m_texts.clear();
    std::vector<CartRow> rows = m_items.rows();
    sign(rows);
    m_items.setRows(std::move(rows));
    // After a change of language alone the signatures are equal and setRows finds no difference,
    // so the rows are announced explicitly.
    m_items.announceAll();
}

void CartRowsModel::sign(std::vector<CartRow>& rows) const
{
    for (CartRow& row : rows)
        row.signature = signatureOf(row);
}

// A line field missing here does not count as a change: neither the row nor its cached texts would
// be renewed. Any field newly used in the texts must be added.
QString CartRowsModel::signatureOf(const CartRow& row) const
{
    const PosCartLine& l = row.line;
    QString s;
    s.reserve(160);
    for (auto it = l.nameI18n.begin(); it != l.nameI18n.end(); ++it)
        s += it->first + u'=' + it->second + u'|';
    const auto n = [&s](int64_t v) {
        s += QString::number(static_cast<qlonglong>(v));
        s += u',';
    };
    const bool canSwitch = !row.ghost && m_canSwitch;
    n(l.unitPriceMinor);
    n(l.quantityMilli);
    n(l.discountMinor);
    n(l.packQty);
    n(l.promoUnitMinor);
    n(l.stockMilli);
    // A missing price is written as -1, to differ from a price of 0.
    n(l.piecePriceMinor.value_or(-1));
    // Each flag has its own bit. A live line with tracked stock and a decimal unit that can switch
    // gives 1 + 4 + 16 = 21.
    n((l.stockTracked ? 1 : 0) | (l.priceFromLabel ? 2 : 0) | (l.unitDecimal ? 4 : 0) | (row.expired ? 8 : 0)
        | (canSwitch ? 16 : 0) | (l.pack ? 32 : 0) | (l.mid ? 64 : 0) | (l.pharmacy ? 128 : 0) | (row.ghost ? 256 : 0));
    s += l.unitKey + u'|' + l.packNameKey.value_or(QString()) + u'|' + l.packLabel.value_or(QString()) + u'|'
        + l.unitName.value_or(QString());
    if (l.pharmacy) {
        const PharmacyAttrs& p = *l.pharmacy;
        s += u'|' + p.activeIngredient.value_or(QString()) + u'|' + p.strength.value_or(QString()) + u'|'
            + p.dosageForm.value_or(QString()) + u'|' + p.location.value_or(QString()) + (p.prescription ? u'R' : u'-')
            + (p.fridge ? u'F' : u'-');
    }
    return s;
}

const CartLineModel& CartRowsModel::textsAt(int row, quint64* version) const
{
    return textsOf(m_items.rows().at(static_cast<size_t>(row)), version);
}

// The reference points into m_texts, where inserting another line may move entries, so finish with
// it before asking for another line's texts.
const CartLineModel& CartRowsModel::textsOf(const CartRow& at, quint64* version) const
{
    Texts& entry = m_texts[at.line.id];
    // A new entry has an empty signature, as does a row that was not signed. Without the isEmpty
    // test the two would match and a blank model would be returned.
    if (entry.signature != at.signature || entry.signature.isEmpty()) {
        entry.signature = at.signature;
        entry.model = cartLineModel(*m_context, at.line, !at.ghost && at.expired, !at.ghost && m_canSwitch);
        // One counter serves all lines, so a line dropped from the cache and made again does not
        // get an old version back.
        entry.version = ++m_version;
    }
    if (version)
        *version = entry.version;
    return entry.model;
}

QString cartLineQuantity(const CartLineModel& model)
{
    switch (model.control) {
    case CartLineModel::Control::stepper:
        return model.unitWritten ? model.quantityText + u' ' + model.shortUnit : model.quantityText;
    case CartLineModel::Control::decimal:
    case CartLineModel::Control::weigh:
        return model.controlText + u' ' + model.controlUnit;
    }
    return model.quantityText;
}

QVariant CartRowsModel::data(const CartRow& row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return textsOf(row).name;
    case Qt::AccessibleDescriptionRole: {
        // As the line reads: how many, times the price of one.
        const CartLineModel& texts = textsOf(row);
        return cartLineQuantity(texts) + QStringLiteral(" \u00d7 ") + texts.unitPrice;
    }
    default:
        return {};
    }
}

void CartRowsModel::setRows(const std::optional<QString>& cart, std::vector<CartRow> rows)
{
    // Each row's signature is made once here; the texts and the comparisons read it.
    sign(rows);
    // m_cart starts as none, which also means the walk-in cart. m_started makes the first rows of
    // that cart a reset too.
    if (!m_started || cart != m_cart) {
        m_started = true;
        m_cart = cart;
        m_texts.clear();
        m_items.resetRows(std::move(rows));
        return;
    }
    m_items.setRows(std::move(rows));
    // Lines no row shows any more lose their texts.
    if (m_texts.size() > static_cast<qsizetype>(2 * m_items.rows().size() + 16)) {
        QSet<QString> ids;
        for (const CartRow& row : m_items.rows())
            ids.insert(row.line.id);
        for (auto it = m_texts.begin(); it != m_texts.end();)
            it = ids.contains(it.key()) ? std::next(it) : m_texts.erase(it);
    }
}

} // namespace tarlex::pos
