/*
 * Draws the next free invoice number by counting up from a stored sequence and testing each
 * candidate against the orders table. Reading the counter, the search and writing it back share
 * one transaction, so a rollback also takes back the counter.
 */
#include "data/db/table_rules/invoice_number.h"

#include "core/money/checked_math.h"
#include "core/sale/invoice_number.h"
#include "data/db/generated/local_tables.g.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"

#include <charconv>

namespace tarlex {

namespace {

const QString kSeqKey = QStringLiteral("invoiceSeq");
const QString kDeviceKey = QStringLiteral("deviceCode");

std::optional<QString> kvText(Database& db, const QString& key)
{
    const auto rows = selectRows(db, KvEntriesTable(), QStringLiteral("WHERE \"key\" = ?"), { key });
    if (rows.empty())
        return std::nullopt;
    return rows.front().value;
}

// Parsing stops at the first character that is no digit, so the end check is what rejects "12a".
// Negative, empty and too large texts give 0 as well.
int64_t storedSequence(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    const std::string digits = text->trimmed().toStdString();
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || value < 0)
        return 0;
    return value;
}

} // namespace

QString drawInvoiceNumber(Database& db, const QString& invoicePrefix)
{
    return db.transaction([&] {
        const std::optional<QString> device = kvText(db, kDeviceKey);
        // A device code of blanks counts as none.
        const std::optional<QString> deviceCode
            = device && !device->trimmed().isEmpty() ? std::optional<QString>(device->trimmed()) : std::nullopt;
        int64_t running = storedSequence(kvText(db, kSeqKey));
        QString number;
        // With 41 stored and 42 already used by an order, the loop tries 42, then settles on 43
        // and stores that.
        do {
            running = checkedAdd(running, 1);
            number = formatInvoiceNumber(invoicePrefix, deviceCode, running);
        } while (!db.select(QStringLiteral("SELECT 1 FROM \"orders\" WHERE \"invoice_number\" = ? LIMIT 1"), { number })
                      .empty());
        writeKvEntry(db, kSeqKey, QString::number(running));
        return number;
    });
}

} // namespace tarlex
