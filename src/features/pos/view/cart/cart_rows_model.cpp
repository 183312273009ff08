#include "features/pos/view/cart/cart_rows_model.h"

#include <QSet>

#include <algorithm>

namespace tarlex::pos {

CartRowsModel::CartRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void CartRowsModel::setContext(CartLineContext context, bool canSwitch)
{
    const bool same = m_context && m_canSwitch == canSwitch && context.localeTag == m_context->localeTag
        && context.languageCode == m_context->languageCode && context.currency == m_context->currency
        && context.moneyContext == m_context->moneyContext && context.l.localeName() == m_context->l.localeName();
    m_context = std::move(context);
    m_canSwitch = canSwitch;
    if (same)
        return;
    m_texts.clear();
    m_signatures = signaturesOf(m_rows);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
}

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
    n(l.piecePriceMinor.value_or(-1));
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

std::vector<QString> CartRowsModel::signaturesOf(const std::vector<CartRow>& rows) const
{
    std::vector<QString> out;
    out.reserve(rows.size());
    for (const CartRow& row : rows)
        out.push_back(signatureOf(row));
    return out;
}

const CartLineModel& CartRowsModel::textsAt(int row, quint64* version) const
{
    const CartRow& at = m_rows.at(static_cast<size_t>(row));
    Texts& entry = m_texts[at.line.id];
    const QString& signature = m_signatures[static_cast<size_t>(row)];
    if (entry.signature != signature || entry.signature.isEmpty()) {
        entry.signature = signature;
        entry.model = cartLineModel(*m_context, at.line, !at.ghost && at.expired, !at.ghost && m_canSwitch);
        entry.version = ++m_version;
    }
    if (version)
        *version = entry.version;
    return entry.model;
}

int CartRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

const CartRow* CartRowsModel::rowAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

int CartRowsModel::rowOf(const QString& lineId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].line.id == lineId)
            return static_cast<int>(i);
    }
    return -1;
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

QVariant CartRowsModel::data(const QModelIndex& index, int role) const
{
    const CartRow* row = index.isValid() && index.column() == 0 ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return textsAt(index.row()).name;
    case Qt::AccessibleDescriptionRole: {
        // As the line reads: how many, times the price of one.
        const CartLineModel& texts = textsAt(index.row());
        return cartLineQuantity(texts) + QStringLiteral(" \u00d7 ") + texts.unitPrice;
    }
    default:
        return {};
    }
}

void CartRowsModel::setRows(const std::optional<QString>& cart, std::vector<CartRow> rows)
{
    // Each row's signature is made once here; the texts and the comparisons read it.
    std::vector<QString> signatures = signaturesOf(rows);
    if (!m_started || cart != m_cart) {
        beginResetModel();
        m_started = true;
        m_cart = cart;
        m_rows = std::move(rows);
        m_signatures = std::move(signatures);
        m_texts.clear();
        endResetModel();
        return;
    }
    if (!moveRowsTo(rows, signatures)) {
        // The kept lines changed their order: no row change describes that better than a reset.
        beginResetModel();
        m_rows = std::move(rows);
        m_signatures = std::move(signatures);
        endResetModel();
        return;
    }
    const std::vector<CartRow> before = std::move(m_rows);
    const std::vector<QString> signaturesBefore = std::move(m_signatures);
    m_rows = std::move(rows);
    m_signatures = std::move(signatures);
    announceChangedRows(before, signaturesBefore);
    // Lines no row shows any more lose their texts.
    if (m_texts.size() > static_cast<qsizetype>(2 * m_rows.size() + 16)) {
        QSet<QString> ids;
        for (const CartRow& row : m_rows)
            ids.insert(row.line.id);
        for (auto it = m_texts.begin(); it != m_texts.end();)
            it = ids.contains(it.key()) ? std::next(it) : m_texts.erase(it);
    }
}

bool CartRowsModel::moveRowsTo(const std::vector<CartRow>& next, const std::vector<QString>& signatures)
{
    QSet<QString> nextIds;
    for (const CartRow& row : next)
        nextIds.insert(row.line.id);
    // Removed rows go from the end, a run of neighbours at a time.
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0;) {
        if (nextIds.contains(m_rows[static_cast<size_t>(i)].line.id)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !nextIds.contains(m_rows[static_cast<size_t>(first) - 1].line.id))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        m_signatures.erase(m_signatures.begin() + first, m_signatures.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }
    QHash<QString, size_t> kept;
    for (size_t i = 0; i < m_rows.size(); ++i)
        kept.insert(m_rows[i].line.id, i);
    // The kept rows must stand in the same order in the new rows.
    size_t expect = 0;
    for (const CartRow& row : next) {
        const auto it = kept.find(row.line.id);
        if (it == kept.end())
            continue;
        if (*it != expect)
            return false;
        ++expect;
    }
    // New rows go in where the new rows have them, a run of neighbours at a time.
    for (size_t i = 0; i < next.size();) {
        if (kept.contains(next[i].line.id)) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < next.size() && !kept.contains(next[last + 1].line.id))
            ++last;
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(last));
        const auto from = static_cast<std::ptrdiff_t>(i);
        const auto to = static_cast<std::ptrdiff_t>(last) + 1;
        m_rows.insert(m_rows.begin() + from, next.begin() + from, next.begin() + to);
        m_signatures.insert(m_signatures.begin() + from, signatures.begin() + from, signatures.begin() + to);
        endInsertRows();
        i = last + 1;
    }
    return true;
}

void CartRowsModel::announceChangedRows(
    const std::vector<CartRow>& before, const std::vector<QString>& signaturesBefore)
{
    int first = -1;
    const auto flush = [this, &first](int end) {
        if (first >= 0)
            Q_EMIT dataChanged(index(first), index(end - 1));
        first = -1;
    };
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CartRow& was = before[i];
        const CartRow& now = m_rows[i];
        const bool same = was.ghost == now.ghost && was.expired == now.expired && was.entering == now.entering
            && signaturesBefore[i] == m_signatures[i];
        if (!same && first < 0)
            first = static_cast<int>(i);
        else if (same)
            flush(static_cast<int>(i));
    }
    flush(static_cast<int>(m_rows.size()));
}

} // namespace tarlex::pos
