/*
 * Opens the exchange rate dialog in a test till window, drives it with keys, clicks and a plain
 * close, and compares what it shows with what the currency repository then holds. RateWindow is
 * the shared harness: open() puts the dialog up and stores its answer in answers, seed() writes a
 * rate beforehand, and currencies() reads back what a save left. Rates are whole numbers of
 * millionths, so 1310.50 IQD for one USD is stored as 1310500000. A test signs a user in before
 * seeding or saving, since a rate is recorded under a user's id.
 */
#include "data/db/table_access.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/store_repository.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "features/pos/view/dialogs/rate_dialog.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pos_rate_dialog_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::test::TillDialogWindow;

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

struct RateWindow {
    TillDialogWindow w;
    // One entry for each time the dialog reports back; empty while it is still open, which is how
    // a refused save is told from a finished one.
    std::vector<bool> answers;

    explicit RateWindow(const QString& language = QStringLiteral("en"))
        : w(language)
    {
    }
    CurrencyRepository& currencies() { return *w.container().read(currencyRepositoryProvider); }
    ExchangeRateRow seed(int64_t micros, const QString& by)
    {
        return currencies().setRate(QStringLiteral("USD"), QStringLiteral("IQD"), micros, by);
    }
    void open(std::optional<ExchangeRateRow> current)
    {
        // The callback captures this, so the RateWindow has to outlive the dialog. A dialog closed
        // without an answer reports nullopt, which is recorded as false, the same as an explicit
        // no.
        showRateDialogIn(&w.window(), w.container(), std::move(current), QStringLiteral("IQD"), QStringLiteral("USD"),
            QStringLiteral("Asia/Baghdad"),
            [this](std::optional<bool> saved) { answers.push_back(saved.value_or(false)); });
    }
    // Null once the sheet has gone, so a test asserts it before reading the body's texts.
    RateBody* body() { return w.sheet() ? w.sheet()->findChild<RateBody*>() : nullptr; }
};

TEST(RateDialog, WithoutARateTheEntryStartsEmptyAndSavesANewRate)
{
    RateWindow r;
    r.w.signIn(QStringLiteral("cashier"));
    r.open(std::nullopt);
    ASSERT_NE(r.body(), nullptr);
    EXPECT_EQ(r.w.entry()->text(), QString());
    EXPECT_EQ(r.w.figure(), QStringLiteral("0 IQD"));
    EXPECT_EQ(r.body()->setByText(), QString());
    EXPECT_FALSE(r.w.entry()->submitButton()->isEnabled());
    r.w.press({ "1", "3", "1", "0", ".", "5", "0", "1" });
    // A third decimal is refused.
    EXPECT_EQ(r.w.entry()->text(), QStringLiteral("1310.50"));
    r.w.key(Qt::Key_Return);
    EXPECT_EQ(r.answers, std::vector<bool> { true });
    EXPECT_EQ(r.w.sheet(), nullptr);
    const std::optional<ExchangeRateRow> stored
        = r.currencies().currentRate(QStringLiteral("USD"), QStringLiteral("IQD"));
    ASSERT_TRUE(stored.has_value());
    // 1310.50 times 1000000; the refused third decimal left no trace in the stored value.
    EXPECT_EQ(stored->rateMicros, 1310500000);
    EXPECT_EQ(stored->setByUserId, QStringLiteral("cashier"));
}

TEST(RateDialog, APresentRateIsReplacedByTheFirstKeyAndShowsWhoSetIt)
{
    RateWindow r;
    r.w.signIn(QStringLiteral("owner"));
    // The row is written straight to the repository, past the dialog, and the same row is handed
    // to open() as the present rate.
    const ExchangeRateRow present = r.seed(1480000000, QStringLiteral("owner"));
    r.open(present);
    EXPECT_EQ(r.w.figure(), QStringLiteral("1480 IQD"));
    EXPECT_TRUE(r.w.entry()->fresh());
    EXPECT_TRUE(r.body()->setByText().startsWith(QStringLiteral("Set by Nour · ")));
    r.w.grab(QStringLiteral("pos_rate_dialog"));
    // While the entry is fresh the first key replaces the whole figure: 1480 becomes 1, not 14801.
    // The keys after it append, giving 1490.
    r.w.press({ "1" });
    EXPECT_EQ(r.w.figure(), QStringLiteral("1 IQD"));
    r.w.press({ "4", "9", "0" });
    QTest::mouseClick(r.w.entry()->submitButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(r.answers, std::vector<bool> { true });
    EXPECT_EQ(r.currencies().currentRate(QStringLiteral("USD"), QStringLiteral("IQD"))->rateMicros, 1490000000);
}

// Save stays under the pointer as the refusal's word comes above it and goes with the next key.
TEST(RateDialog, ZeroIsRefusedUntilTheTextChanges)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        RateWindow r(QString::fromLatin1(language));
        r.w.signIn(QStringLiteral("cashier"));
        r.open(std::nullopt);
        // Position in window coordinates together with the size, so a shift or a resize of the
        // button both show up as a difference.
        const auto saveAt = [&] {
            QWidget* save = r.w.entry()->submitButton();
            return QRect(save->mapTo(&r.w.window(), QPoint(0, 0)), save->size());
        };
        // The entry holds text, yet its value is zero, so the refusal comes from the value and not
        // from an empty entry.
        r.w.press({ "0", ".", "0", "0" });
        tarlex::test::drainEvents();
        const QRect before = saveAt();
        r.w.key(Qt::Key_Return);
        tarlex::test::drainEvents();
        EXPECT_EQ(r.body()->error(),
            lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language))).posRateInvalid());
        const QRect shown = saveAt();
        EXPECT_EQ(shown, before) << "the word came";
        EXPECT_NE(r.w.sheet(), nullptr);
        EXPECT_TRUE(r.answers.empty());
        EXPECT_FALSE(r.currencies().currentRate(QStringLiteral("USD"), QStringLiteral("IQD")).has_value());
        // Taking one character off leaves 0.0, still zero: the error goes because the text
        // changed, not because the rate became valid.
        r.w.press({ "back" });
        tarlex::test::drainEvents();
        EXPECT_EQ(r.body()->error(), QString());
        EXPECT_EQ(saveAt(), shown) << "the word went";
    }
}

TEST(RateDialog, AFailedSaveKeepsTheTextAndTheSheet)
{
    RateWindow r;
    // Nobody is signed in: the store refuses to record a rate for nobody.
    r.open(std::nullopt);
    r.w.press({ "1", "5", "0", "0" });
    r.w.key(Qt::Key_Return);
    EXPECT_EQ(r.body()->error(), english().commonErrorGeneric());
    EXPECT_FALSE(r.body()->saving());
    EXPECT_EQ(r.w.entry()->text(), QStringLiteral("1500"));
    EXPECT_TRUE(r.w.entry()->submitButton()->isEnabled());
    EXPECT_FALSE(r.currencies().currentRate(QStringLiteral("USD"), QStringLiteral("IQD")).has_value());
    // Signed in, the same text saves.
    r.w.signIn(QStringLiteral("cashier"));
    r.w.key(Qt::Key_Return);
    EXPECT_EQ(r.answers, std::vector<bool> { true });
}

TEST(RateDialog, AnUnknownSetterLeavesTheLineOutAndDismissingAnswersFalse)
{
    RateWindow r;
    r.w.signIn(QStringLiteral("owner"));
    ExchangeRateRow present = r.seed(1450000000, QStringLiteral("owner"));
    // Only the copy given to the dialog names the unknown user; the stored row still belongs to
    // the owner.
    present.setByUserId = QStringLiteral("somebody-else");
    r.open(present);
    EXPECT_EQ(r.body()->setByText(), QString());
    r.w.sheet()->close();
    tarlex::test::drainEvents();
    EXPECT_EQ(r.answers, std::vector<bool> { false });
}

TEST(RateDialog, Texts)
{
    // Trailing zeros and a bare decimal point are left out: 1480000000 gives 1480 and 1310500000
    // gives 1310.5.
    EXPECT_EQ(rateInputOf(1480000000), QStringLiteral("1480"));
    EXPECT_EQ(rateInputOf(1310500000), QStringLiteral("1310.5"));
    EXPECT_EQ(rateMicrosOf(QStringLiteral("1310.5")), 1310500000);
    // Arabic-Indic digits count like ASCII ones, and a comma serves as the decimal sign, so 0,75
    // is 750000. Text that is no number gives 0, the value the dialog refuses.
    EXPECT_EQ(rateMicrosOf(QStringLiteral("\u0661\u0664\u0668\u0660")), 1480000000);
    EXPECT_EQ(rateMicrosOf(QStringLiteral("0,75")), 750000);
    EXPECT_EQ(rateMicrosOf(QStringLiteral("abc")), 0);
}

TEST(RateDialog, ArabicGrab)
{
    RateWindow r(QStringLiteral("ar"));
    r.w.signIn(QStringLiteral("owner"));
    r.open(r.seed(1480000000, QStringLiteral("owner")));
    r.w.grab(QStringLiteral("pos_rate_dialog"));
}

} // namespace

} // namespace pos_rate_dialog_test
