#pragma once

// The overview cards of one customer's account: the balance with its standing and credit
// limit, the two big actions, the age of the debt, the contact lines, and the preview of
// the balance after a save that the give and payment forms show.

#include "data/customers/customers_env.h"
#include "ui/controls/state_views.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

// "Owes", "Credit with you" or "Account settled" for the sign of the amount.
QString balanceLabel(const QWidget* context, int64_t amountMinor);
// "Account settled", "Owes <amount>" or "Credit with you <amount without sign>".
QString balanceText(const QWidget* context, int64_t amountMinor, const QString& currencyCode);

// The share of the limit used, held between 0 and 1, and its tone: danger when over, warn
// from 0.8 on, ok below.
double limitFill(const CreditCheck& credit);
StatusTone limitTone(const CreditCheck& credit);

// `before`: the balances this card showed until now (a rebuild after a booking); the amounts
// cross-fade from them.
QWidget* balanceCard(
    const CustomerDetailData& detail, QWidget* parent, const std::optional<OrderedBalances>& before = std::nullopt);
// None when neither action is given.
QWidget* detailActions(std::function<void()> onPay, std::function<void()> onGive, QWidget* parent);
QWidget* agingCard(const CustomerDetailData& detail, QWidget* parent);
// None without phone, address and note.
QWidget* contactCard(
    const CustomerDetailData& detail, std::function<void()> onCall, std::function<void()> onWhatsApp, QWidget* parent);

struct OverviewActions {
    std::function<void()> onCall {};
    std::function<void()> onGive {}; // none: the member may not give
    std::function<void()> onPay {}; // none: the member may not take payments
    std::function<void()> onWhatsApp {}; // none: the phone has no WhatsApp number
};

// Balance card; the actions when one is given; the age of the debt while the customer owes
// in the primary currency; the contact card when there is something to show.
std::vector<QWidget*> overviewCards(const CustomerDetailData& detail, const OverviewActions& actions, QWidget* parent,
    const std::optional<OrderedBalances>& balancesBefore = std::nullopt);

// A balance as the after-save preview showed it, so that the next preview fades from it.
struct ShownBalance {
    int64_t amountMinor = 0;
    QString currencyCode {};
    friend bool operator==(const ShownBalance&, const ShownBalance&) = default;
};

// "After saving:" and the balance after, with the balance before struck through when it
// differs ("after-save"). The balance after cross-fades from `shownAfter` (the preview this
// one replaces) when the amount or the currency changed.
QWidget* afterSavePreview(int64_t before, int64_t after, const QString& currencyCode, QWidget* parent,
    const std::optional<ShownBalance>& shownAfter = std::nullopt);

// How far the preview's balance after has faded in: 1 when it does not fade.
double afterSaveFadeProgress(const QWidget* preview);

} // namespace tarlex::ui
