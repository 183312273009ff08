/*
 * Checks the functions that turn sync data into words, icons and view states, without a window or
 * a database. Issues and statuses are built by hand and passed in with the English texts, and the
 * results are compared with literal sentences or with the localization call that should produce
 * them. The status tests follow one SyncStatus down two paths, to the view kind with its texts and
 * to the small indicator, which are allowed to disagree.
 */
#include "data/sync/generated/sync_kinds.g.h"
#include "features/sync/face/sync_indicator.h"
#include "features/sync/state/sync_providers.h"
#include "features/sync/state/sync_texts.h"
#include "features/sync/state/sync_view.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <QTimeZone>

#include <map>

#include <gtest/gtest.h>

namespace tarlex::sync_screen {
namespace sync_texts_test {
namespace {

// Left-to-right isolate and its end mark. They keep codes and amounts in order inside
// right-to-left text, so the expected strings must contain them.
const QString kL = QStringLiteral("\u2066");
const QString kR = QStringLiteral("\u2069");

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// Fills in only id, kind and reason. Label, amount and the rest keep their defaults, so a test
// sets just the fields its case depends on.
SyncIssue issueOf(const char* kind, const char* reason = "invalid")
{
    SyncIssue issue;
    issue.outboxId = 1;
    issue.kind = QString::fromLatin1(kind);
    issue.reason = QString::fromLatin1(reason);
    return issue;
}

TEST(SyncTexts, TitlesWrapCodesAndFallBackToTheDash)
{
    const AppLocalizations l = english();
    SyncIssue sale = issueOf("orders");
    sale.label = QStringLiteral("17");
    EXPECT_EQ(syncIssueTitle(l, sale, std::nullopt), QStringLiteral("Sale ") + kL + QStringLiteral("17") + kR);
    // Without a number the dash takes its place, still inside the isolates. A product without a
    // usable name below gets a plain dash, as names are not isolated.
    sale.label.reset();
    EXPECT_EQ(syncIssueTitle(l, sale, std::nullopt), QStringLiteral("Sale ") + kL + QStringLiteral("\u2014") + kR);
    SyncIssue product = issueOf("products");
    product.names = LocalizedText { { QStringLiteral("en"), QString() } };
    EXPECT_EQ(syncIssueTitle(l, product, std::nullopt), QStringLiteral("Product \u2014"));
    SyncIssue gone = issueOf("orders");
    // A missing record overrides the kind: the title no longer says "Sale", and there is no detail
    // line.
    gone.found = false;
    EXPECT_EQ(syncIssueTitle(l, gone, std::nullopt), QStringLiteral("A record no longer on this device"));
    EXPECT_FALSE(syncIssueDetail(l, gone));
    // For an unknown kind there is no word to put in front, so the label stands alone.
    SyncIssue unknown = issueOf("widgets");
    unknown.label = QStringLiteral("W");
    EXPECT_EQ(syncIssueTitle(l, unknown, std::nullopt), QStringLiteral("W"));
}

TEST(SyncTexts, DetailsShowMoneyQuantitiesAndRates)
{
    const AppLocalizations l = english();
    // A void shows no amount even when both amount and currency are known.
    SyncIssue voided = issueOf("voids");
    voided.amount = 1000;
    voided.currencyCode = QStringLiteral("IQD");
    EXPECT_FALSE(syncIssueDetail(l, voided));
    SyncIssue sale = issueOf("orders");
    // An amount without its currency cannot be formatted, so no detail appears until the code is
    // set as well.
    sale.amount = 1000;
    EXPECT_FALSE(syncIssueDetail(l, sale));
    sale.currencyCode = QStringLiteral("IQD");
    ASSERT_TRUE(syncIssueDetail(l, sale));
    EXPECT_TRUE(syncIssueDetail(l, sale)->startsWith(kL));

    struct Case {
        int64_t milli;
        const char* shown;
    };
    // Quantities are in thousandths: -2500 becomes -2.5 and 1000 becomes +1, with trailing zeros
    // dropped. A gain gets a plus sign, zero gets no sign.
    for (const Case& c : { Case { -2500, "-2.5" }, Case { 1000, "+1" }, Case { 0, "0" } }) {
        SyncIssue move = issueOf("stockMovements");
        move.qtyDeltaMilli = c.milli;
        EXPECT_EQ(syncIssueDetail(l, move), kL + QString::fromUtf8(c.shown) + kR) << c.milli;
    }
    SyncIssue rate = issueOf("exchangeRates");
    rate.label = QStringLiteral("USD \u2192 IQD");
    // Rates are in millionths: 1,310,000,000 / 1,000,000 = 1,310 IQD for one USD.
    rate.amount = 1'310'000'000;
    EXPECT_EQ(syncIssueDetail(l, rate), kL + QStringLiteral("1 USD = 1,310 IQD") + kR);
    // The arrow separates the two currencies. Without it the pair cannot be read, so there is no
    // detail although the rate is still set.
    rate.label = QStringLiteral("USD IQD");
    EXPECT_FALSE(syncIssueDetail(l, rate));
}

TEST(SyncTexts, ReasonSentencesFollowTheirTable)
{
    const AppLocalizations l = english();
    struct Case {
        const char* reason;
        const char* kind;
        const char* text;
    };
    // The kind can change the sentence for the same reason: "missing_ref" names the sale for a
    // void but speaks of the record in general for an order, and "conflict" means a barcode for a
    // product and a table name for the floor plan.
    const Case cases[] = {
        { "role_not_allowed", "cashierShifts", "The person who made it isn't allowed to do this." },
        { "forbidden", "cashierShifts", "This shift belongs to another till." },
        { "missing_ref", "voids", "The server doesn't know this sale." },
        { "missing_ref", "orders", "Something this record refers to doesn't exist in the shop." },
        { "conflict", "products", "This barcode is already used by another product in the shop." },
        { "conflict", "floorPlan", "There is already a table with this name in this area." },
        { "stale", "store",
            "Someone changed the shop somewhere else in the meantime — the newer version was taken over." },
        { "notRegistered", "orders", "The server couldn't save it." },
        { "disabled", "reservations", "Tables or reservations are switched off for this shop." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncReasonText(l, issueOf(c.kind, c.reason)), QString::fromUtf8(c.text)) << c.reason << c.kind;

    SyncIssue split = issueOf("tableSettlements", "split");
    split.label = QStringLiteral("T4");
    split.itemCount = 3;
    EXPECT_EQ(syncReasonText(l, split),
        QStringLiteral("3 items for table ") + kL + QStringLiteral("T4") + kR
            + QStringLiteral(" arrived after payment — they are on a new bill."));
    // A missing count reads as zero and does not suppress the sentence.
    split.itemCount.reset();
    EXPECT_TRUE(syncReasonText(l, split).startsWith(QStringLiteral("0 items")));

    SyncIssue currency = issueOf("storeCurrencies", "in_use");
    currency.label = QStringLiteral("USD");
    const QString c = kL + QStringLiteral("USD") + kR;
    EXPECT_EQ(syncReasonText(l, currency), l.syncReasonCurrencyInUse(c));
    // With usage known, the text is built from parts: 2 products and 1 balance each add a
    // sentence, and the zero between them adds none. Without usage, only the general sentence
    // above is shown.
    currency.usage = CurrencyUsage { 2, 0, 1 };
    EXPECT_EQ(syncReasonText(l, currency),
        l.syncReasonCurrencyStaysOn(c) + QLatin1Char(' ') + l.settingsCurrenciesInUseProducts(c, 2) + QLatin1Char(' ')
            + l.settingsCurrenciesInUseBalances(c, 1));
}

TEST(SyncTexts, KindCountsAndIcons)
{
    const AppLocalizations l = english();
    EXPECT_EQ(syncKindCount(l, QStringLiteral("orders"), 3), QStringLiteral("3 sales"));
    // Stock lots are counted in the words for stock movements.
    EXPECT_EQ(syncKindCount(l, QStringLiteral("stockLots"), 2), QStringLiteral("2 stock movements"));
    EXPECT_EQ(syncKindCount(l, QStringLiteral("store"), 1), QStringLiteral("Shop settings"));
    // An unknown kind falls back to the bare number, and further down to a general icon.
    EXPECT_EQ(syncKindCount(l, QStringLiteral("widgets"), 7), QStringLiteral("7"));
    EXPECT_EQ(syncKindIcon(QStringLiteral("orders")), char32_t(0xE5AC));
    EXPECT_EQ(syncKindIcon(QStringLiteral("widgets")), char32_t(0xE091));
    // Customers with a count of 0 are dropped, and the sales come before the lots although they
    // were passed in after them.
    const KindCounts rows = pendingRowsInOrder(
        { { QStringLiteral("stockLots"), 2 }, { QStringLiteral("orders"), 3 }, { QStringLiteral("customers"), 0 } });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front().first, QStringLiteral("orders"));
    EXPECT_EQ(rows.back().first, QStringLiteral("stockLots"));
}

TEST(SyncTexts, EveryKindCountsInItsOwnWords)
{
    const AppLocalizations l = english();
    const std::map<QString, QString> words = { { "orders", l.syncKindOrders(3) }, { "voids", l.syncKindVoids(3) },
        { "customerLedgerEntries", l.syncKindLedger(3) }, { "cashierShifts", l.syncKindShifts(3) },
        { "stockMovements", l.syncKindStock(3) }, { "stockLots", l.syncKindStock(3) },
        { "customers", l.syncKindCustomers(3) }, { "products", l.syncKindProducts(3) },
        { "categories", l.syncKindCategories(3) }, { "brands", l.syncKindBrands(3) },
        { "exchangeRates", l.syncKindRates(3) }, { "memberPins", l.syncKindPins(3) },
        { "members", l.syncKindMembers(3) }, { "store", l.syncKindStore() },
        { "storeCurrencies", l.syncKindCurrencies(3) }, { "tableRounds", l.tablesSyncKindRounds(3) },
        { "tableSettlements", l.tablesSyncKindSettlements(3) }, { "kitchenDone", l.tablesSyncKindKitchen(3) },
        { "tableLineChanges", l.tablesSyncKindLineChanges(3) }, { "reservations", l.tablesCalCount(3) },
        { "floorPlan", l.tablesSyncKindFloorPlan(3) } };
    // Walks the generated list of kinds, so a kind that gets its own words later fails here until
    // it is added to the map. A kind missing from the map must show just "3".
    for (const SyncKindInfo& info : syncKinds()) {
        const QString kind = info.wire;
        const auto own = words.find(kind);
        EXPECT_EQ(syncKindCount(l, kind, 3), own == words.end() ? QStringLiteral("3") : own->second)
            << kind.toStdString();
    }
}

TEST(SyncStatusView, KindsTextsAndIndicatorFollowTheirRules)
{
    const AppLocalizations l = english();
    // View and indicator are separate expectations, because the same status can lead to different
    // answers in the two places.
    struct Case {
        SyncStatus status;
        int64_t waiting;
        SyncViewKind view;
        ui::SyncIndicator indicator;
    };
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    const auto status
        = [&](bool online, bool syncing, std::optional<QString> error, int64_t rejected, bool revoked, bool synced) {
              SyncStatus s;
              s.enabled = true;
              s.online = online;
              s.syncing = syncing;
              s.lastError = std::move(error);
              s.rejected = rejected;
              s.deviceRevoked = revoked;
              if (synced)
                  s.lastSyncAt = last;
              return s;
          };
    // Being revoked wins over offline and syncing. A timeout counts as offline for the view even
    // while the status says online, yet the indicator stays synced. Rejected records turn the
    // indicator to attention but leave the view synced. With a rate limit and 3 changes waiting,
    // the view reports a problem while the indicator only shows pending. When offline with changes
    // waiting, the view says pending and the indicator offline.
    const Case cases[] = {
        { status(false, true, std::nullopt, 0, true, true), 0, SyncViewKind::revoked, ui::SyncIndicator::attention },
        { status(true, false, QStringLiteral("timeout"), 0, false, true), 0, SyncViewKind::offline,
            ui::SyncIndicator::synced },
        { status(false, false, QStringLiteral("validation"), 0, false, true), 0, SyncViewKind::offline,
            ui::SyncIndicator::offline },
        { status(true, false, QStringLiteral("validation"), 0, false, true), 0, SyncViewKind::problem,
            ui::SyncIndicator::attention },
        { status(true, false, std::nullopt, 0, false, false), 0, SyncViewKind::never, ui::SyncIndicator::synced },
        { status(true, false, std::nullopt, 2, false, true), 0, SyncViewKind::synced, ui::SyncIndicator::attention },
        { status(true, false, QStringLiteral("rate_limited"), 0, false, true), 3, SyncViewKind::problem,
            ui::SyncIndicator::pending },
        { status(false, false, std::nullopt, 2, false, true), 1, SyncViewKind::pending, ui::SyncIndicator::offline },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(syncViewKindOf(c.status, c.waiting), c.view);
        EXPECT_EQ(syncIndicatorOf(c.status, c.waiting), c.indicator);
    }
    // The problem text depends on the error: a validation error points to the list below, while
    // this other one promises a retry.
    EXPECT_EQ(syncViewText(l, SyncViewKind::problem, QStringLiteral("validation"), 0).text,
        QStringLiteral("The server did not accept part of the data — see below."));
    EXPECT_EQ(syncViewText(l, SyncViewKind::problem, QStringLiteral("notRegistered"), 0).text,
        QStringLiteral("It will try again by itself. Nothing on this device is lost."));
    const SyncViewText never = syncViewText(l, SyncViewKind::never, std::nullopt, 0);
    EXPECT_EQ(never.badge, QStringLiteral("Waiting"));
    EXPECT_EQ(never.title, QStringLiteral("Not synced yet"));
    // While syncing, the text depends on the waiting count: none gives the all-is-well text, 2
    // gives the pending text.
    EXPECT_EQ(syncViewText(l, SyncViewKind::syncing, std::nullopt, 0).text, l.syncOkText());
    EXPECT_EQ(syncViewText(l, SyncViewKind::syncing, std::nullopt, 2).text, l.commonSyncPending(2));
    // A default status, with nothing set, shows as offline but does not ask for attention.
    SyncStatus stopped;
    EXPECT_EQ(syncIndicatorOf(stopped), ui::SyncIndicator::offline);
    EXPECT_FALSE(syncNeedsAttention(stopped));
    // Two rejected records need attention even while offline, although the indicator shows offline
    // for such a status in the last case above.
    SyncStatus offlineRejected = status(false, false, std::nullopt, 2, false, true);
    EXPECT_TRUE(syncNeedsAttention(offlineRejected));
    // A rate limit is not counted as a failing server, even though the view above calls it a
    // problem.
    EXPECT_FALSE(syncServerFailing(status(true, false, QStringLiteral("rate_limited"), 0, false, true)));
}

} // namespace
} // namespace sync_texts_test
} // namespace tarlex::sync_screen
