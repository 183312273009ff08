// The payment split card draws each method with the glyph the till and the orders draw it with.
#include "features/reports/view/report_cards.h"
#include "features/shifts/shifts_fixture.h"
#include "ui/fonts.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace payment_split_card_test {

namespace {

using namespace tarlex;

TEST(PaymentSplitCard, EachMethodWearsItsOneGlyph)
{
    // Cash, debt, card, bank and transfer have their own; the wallets and any other key share the
    // payments glyph, which is also the card's title icon.
    const std::pair<const char*, char32_t> cases[] = {
        { "cash", 0xE052 }, // banknote
        { "debt", 0xE05F }, // book-open, as the credit badge of an order
        { "card", 0xE0AA }, // credit-card
        { "bank", 0xE23A }, // landmark
        { "transfer", 0xE24A }, // arrow-left-right
        { "fib", 0xE204 }, // wallet
        { "zaincash", 0xE204 },
        { "qi", 0xE204 },
        { "fastpay", 0xE204 },
    };
    std::vector<reports::PaymentShare> shares;
    for (const auto& [key, glyph] : cases)
        shares.push_back({ QString::fromLatin1(key), QStringLiteral("IQD"), 1000, 1000, 10 });
    shifts_test::ShiftWindow w("en", QSize(480, 900));
    auto* layout = new QVBoxLayout(&w.window);
    layout->addWidget(new reports::PaymentSplitCard({ shares, QStringLiteral("IQD") }, &w.window));
    w.window.show();
    test::drainEvents();
    EXPECT_EQ(reports::paymentsIcon(), char32_t(0xE204));
    for (const auto& [key, glyph] : cases) {
        SCOPED_TRACE(key);
        auto* row = w.window.findChild<QWidget*>(QStringLiteral("report-payment-%1-IQD").arg(QLatin1String(key)));
        ASSERT_NE(row, nullptr);
        const QList<QLabel*> labels = row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.front()->text(), ui::iconText(glyph));
    }
}

} // namespace

} // namespace payment_split_card_test
