/*
 * Opens five of the till's dialogs in the dark theme, each in English and in Arabic, and saves a
 * grab of every one. Each case supplies a function that opens its dialog and, where the content
 * appears later, the name of a widget to wait for. Every run gets a new window and store, so a
 * cart parked by one case is not seen by the next. The only checks are that a sheet is open, that
 * its palette is not light and that the awaited widget is there.
 */
#include "data/db/table_rules/held_cart_payload.h"
#include "data/providers/data_providers.h"
#include "data/providers/discount_repository_provider.h"
#include "data/repositories/discount_repository.h"
#include "features/pos/view/dialogs/discount_approval_sheet.h"
#include "features/pos/view/dialogs/discount_dialog.h"
#include "features/pos/view/dialogs/held_carts_sheet.h"
#include "features/pos/view/dialogs/line_action_sheets.h"
#include "features/pos/view/dialogs/quantity_dialogs.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/theme_scope.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace pos_dialogs_dark_test {

namespace {

using namespace tarlex;
using tarlex::test::TillDialogWindow;

// Named in both languages, so each grab shows a name of its own. The quantity is in thousandths:
// 2000 is 2 pieces, which at 1500 make 3000.
pos::PosCartLine teaLine()
{
    pos::PosCartLine line;
    line.id = QStringLiteral("l1");
    line.productId = QStringLiteral("p-tea");
    line.nameI18n
        = { { QStringLiteral("en"), QStringLiteral("Tea") }, { QStringLiteral("ar"), QStringLiteral("شاي") } };
    line.unitPriceMinor = 1500;
    line.quantityMilli = 2000;
    return line;
}

// One dialog of each family whose colours carry meaning (warnings, danger actions, the fresh
// entry's border), opened in the dark theme for review; each checks that it is dark at all.
TEST(PosDialogsDark, OneGrabPerFamily)
{
    struct Case {
        const char* name;
        std::function<void(TillDialogWindow&)> open;
        // Waited for before the grab; empty: the sheet alone.
        QString ready;
    };
    // Taken by every dialog as its result callback. The generic parameter fits whatever type each
    // one reports, and the result is dropped.
    const auto none = [](auto) {};
    for (const Case& c : {
             Case { "pos-quantity-dark",
                 [none](TillDialogWindow& w) {
                     pos::showQuantityDialog(&w.window(), QStringLiteral("IQD"), 2, QStringLiteral("Tea"), 1500,
                         std::nullopt, std::nullopt, none);
                 },
                 {} },
             Case { "pos-line-discount-dark",
                 [none](TillDialogWindow& w) {
                     // Read from the window and not fixed here, so the texts handed to the dialog
                     // are in the language of the current run.
                     const AppLocalizations texts = ui::catalogueOf(&w.window());
                     // Opens with 9000 against the 8000 passed after it, so the warning shows
                     // without any typing.
                     pos::showDiscountDialog(
                         &w.window(), QStringLiteral("IQD"), pos::DiscountValue { 0, 9000 }, 8000,
                         texts.posDiscountNotAllowed(), true, [](const pos::DiscountValue&) { return int64_t(0); },
                         texts.posLineDiscount(), none);
                 },
                 QStringLiteral("pos-discount-too-high") },
             Case { "pos-discount-approval-dark",
                 [none](TillDialogWindow& w) {
                     // The verdict comes from the repository for the seeded cashier, not from a
                     // hand-made value, so the sheet shows a refusal the rules really give. 1230
                     // is 15 percent of 8200.
                     const DiscountVerdict verdict
                         = w.container().read(discountRepositoryProvider)->check(1230, 8200, QStringLiteral("cashier"));
                     pos::showDiscountApprovalSheet(&w.window(), w.container(), verdict, none);
                 },
                 QStringLiteral("pos-discount-denied") },
             Case { "pos-held-carts-dark",
                 [none](TillDialogWindow& w) {
                     // The cart must be in the database before the sheet opens, since the sheet is
                     // given only the container. The row awaited below carries the id "h1" it is
                     // parked under.
                     pos::PosCart cart;
                     cart.lines = { teaLine() };
                     // A fixed instant, 09:30 in UTC and 12:30 in Baghdad, so the parking time
                     // does not depend on when the test runs.
                     parkHeldCart(w.container().read(appDatabaseProvider)->db(), QStringLiteral("h1"),
                         QStringLiteral("Family"), QStringLiteral("cashier"), cart.toJson(),
                         QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc()));
                     pos::showHeldCartsSheet(&w.window(), w.container(), QStringLiteral("IQD"), pos::PosTax::none(),
                         QStringLiteral("Asia/Baghdad"), none);
                 },
                 QStringLiteral("held-row-h1") },
             Case { "pos-line-actions-dark",
                 [none](TillDialogWindow& w) {
                     pos::showLineActionsSheet(&w.window(), teaLine(), QStringLiteral("Carton 12"), none);
                 },
                 {} },
         }) {
        for (const char* language : { "en", "ar" }) {
            // Names the dialog and the language in a failure, as all ten runs share the same
            // checks.
            SCOPED_TRACE(std::string(c.name) + " " + language);
            TillDialogWindow w(QString::fromLatin1(language));
            // Has to come before the dialog is opened, because the constructor has set the light
            // theme.
            w.useDarkTheme();
            c.open(w);
            // The sheet can be open before its content is. Without the wait the grab could show it
            // half filled.
            if (!c.ready.isEmpty())
                tarlex::test::processEventsUntil([&] { return w.find(c.ready) != nullptr; });
            ui::AdaptiveSheet* sheet = w.sheet();
            // Ends the whole test, so the cases after it are not run; the lines below need the
            // pointer.
            ASSERT_NE(sheet, nullptr);
            EXPECT_FALSE(ui::paletteOf(sheet).isLight());
            // Checked again after the wait, so a widget that did not appear is reported by name
            // and the grab is still saved.
            if (!c.ready.isEmpty()) {
                EXPECT_NE(w.find(c.ready), nullptr);
            }
            w.grab(QString::fromLatin1(c.name));
        }
    }
}

} // namespace

} // namespace pos_dialogs_dark_test
