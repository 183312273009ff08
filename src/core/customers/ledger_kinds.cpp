/*
 * Holds the table of known ledger entry kinds and finds a record by its stored key. The table has
 * static storage, so the span and the record pointers handed out stay valid.
 */
#include "core/customers/ledger_kinds.h"

namespace tarlex {

namespace {

// The last two columns have the same type, so swapping them would still compile. ADJUSTMENT shares
// its icon and tone with unknown kinds; changing those constants changes both.
constexpr LedgerKind kKinds[] = {
    { u"OPENING", KindIcon::bookOpen, KindTone::pending, u"commonLedgerOpening", u"printingLedgerOpening" },
    { u"CHARGE", KindIcon::shoppingCart, KindTone::danger, u"commonLedgerCharge", u"printingLedgerCharge" },
    { u"PAYMENT", KindIcon::handCoins, KindTone::ok, u"commonLedgerPayment", u"printingLedgerPayment" },
    { u"ADJUSTMENT", kOtherLedgerIcon, kOtherLedgerTone, u"commonLedgerAdjustment", u"printingLedgerAdjustment" },
    { u"WRITE_OFF", KindIcon::trash, KindTone::pending, u"commonLedgerWriteOff", u"printingLedgerWriteOff" },
    { u"MANUAL_CHARGE", KindIcon::wallet, KindTone::warn, u"commonLedgerManualCharge", u"printingLedgerManualCharge" },
    { u"CASH_OUT", KindIcon::banknote, KindTone::warn, u"commonLedgerCashOut", u"printingLedgerCashOut" },
};

} // namespace

std::span<const LedgerKind> ledgerKinds()
{
    return kKinds;
}

const LedgerKind* ledgerKindOf(QStringView key)
{
    for (const LedgerKind& kind : kKinds) {
        if (QStringView(kind.key) == key)
            return &kind;
    }
    return nullptr;
}

} // namespace tarlex
