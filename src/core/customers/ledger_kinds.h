#pragma once

// The kinds of entry in a customer's debt ledger, one record each: its icon and tone on the
// account's journal, the catalogue message of its name and what a printed statement calls it.
// The journal, the labels and the printed statement read this one table.

#include "core/kind_icon.h"

#include <QStringView>

#include <span>

namespace tarlex {

struct LedgerKind {
    const char16_t* key; // the entry's type key as stored
    KindIcon icon;
    KindTone tone; // what the entry does to the debt: red for a charge, green for money paid
    const char16_t* labelKey; // the catalogue message of its name on screens
    const char16_t* receiptKey; // the catalogue message a printed statement shows
};

std::span<const LedgerKind> ledgerKinds();

// The record of a stored type key (compared exactly), or null for a key the table does not
// hold.
const LedgerKind* ledgerKindOf(QStringView key);

// How an entry of any kind the table does not hold looks on the journal.
inline constexpr KindIcon kOtherLedgerIcon = KindIcon::receipt;
inline constexpr KindTone kOtherLedgerTone = KindTone::info;

} // namespace tarlex
