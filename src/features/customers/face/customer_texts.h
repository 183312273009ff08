#pragma once

// The texts the store sends a customer: the plain-text account statement, the WhatsApp
// payment reminder and the label of a ledger line. Numbers, amounts and dates inside the
// sentences are wrapped in left-to-right isolates, so that they keep their order in
// right-to-left languages.

#include "data/customers/customer_queries.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

namespace tarlex::ui {

// The text between U+2066 and U+2069.
QString isolated(const QString& text);

// "Sale voided" for the void of a sale, else the label of the entry type (the stored key
// when it has none).
QString ledgerRowLabel(const AppLocalizations& t, const LedgerEntryRow& entry);

// An amount in the locale's money format; a currency the table does not know shows its
// minor-unit count and code. `signed` puts "+" or "−" before every amount but 0.
QString statementMoney(
    int64_t amountMinor, const QString& currencyCode, const QString& localeTag, bool withSign = false);

// What a statement is written from; named fields, so that the store's and the customer's
// texts cannot trade places.
struct StatementInput {
    OrderedBalances balances; // the customer's, in display order
    CustomerRow customer;
    std::map<QString, QString> orderNumbers; // order id -> invoice number
    QString localeTag;
    QDateTime now;
    QString primaryCurrency;
    QString storeName;
    QString storeTimeZone;
    std::vector<TimelineEntry> entries; // newest first; the newest 10 are listed
    int64_t total = 0; // all entries of the customer
};

inline constexpr int kStatementEntries = 10;

QString buildStatementText(const AppLocalizations& t, const StatementInput& input);
// "Hello {name}", the balances joined with " + ", thanks.
QString buildReminderText(
    const AppLocalizations& t, const OrderedBalances& balances, const QString& localeTag, const QString& customerName);

} // namespace tarlex::ui
