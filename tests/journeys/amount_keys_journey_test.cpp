// A letter typed into an amount is met the same way in every form that takes money: the
// expense's amount dropped it without a word, while the product form's price took it and
// said "Invalid amount." only at the save.

#include "journey.h"

#include "support/event_loop.h"
#include "ui/controls/text_field.h"

#include <QLabel>
#include <QLineEdit>

namespace amount_keys_journey_test {

using namespace tarlex;

// What the field with the keys holds and the word it shows under it.
struct Seen {
    QString text;
    QString message;
};

Seen seenAt(QWidget* focused)
{
    auto* line = qobject_cast<QLineEdit*>(focused);
    if (!line)
        return { QStringLiteral("<no line edit has the keys>"), {} };
    auto* field = qobject_cast<ui::KTextField*>(line->parentWidget());
    if (!field)
        return { line->text(), QStringLiteral("<not a form field>") };
    auto* error = field->findChild<QLabel*>(QStringLiteral("field-error"));
    const QString message = error && error->isVisible() ? error->text() : QString();
    return { line->text(), message };
}

class AmountKeys : public journey::Journey { };

TEST_F(AmountKeys, ALetterInAnAmountIsMetAlikeInTheExpenseAndThePrice)
{
    startTheDemoPharmacy(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(openANewExpense());
    type(QStringLiteral("12a"));
    const Seen expense = seenAt(focused());
    key(Qt::Key_Escape);

    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    click(QStringLiteral("sell"));
    ASSERT_TRUE(keysWithin(QStringLiteral("sell"))) << "the keys are on " << where();
    type(QStringLiteral("12a"));
    const Seen price = seenAt(focused());

    EXPECT_EQ(expense.text, QStringLiteral("12")) << "the expense keeps the amount, not the letter";
    EXPECT_EQ(expense.message, QStringLiteral("Invalid amount.")) << "the refused letter is told";
    EXPECT_EQ(price.text, expense.text) << "the price meets the letter as the expense does";
    EXPECT_EQ(price.message, expense.message);

    // The next key that fits the amount takes the word away again.
    type(QStringLiteral("5"));
    const Seen fixed = seenAt(focused());
    EXPECT_EQ(fixed.text, QStringLiteral("125"));
    EXPECT_EQ(fixed.message, QString());
}

} // namespace amount_keys_journey_test
