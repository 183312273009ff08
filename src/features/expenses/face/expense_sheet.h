#pragma once

// The sheet that records one expense: amount and currency, category (with a store category
// added on the spot), day, note, and whether the cash came out of the open shift's drawer. It
// reads nothing itself: the screen hands it everything it shows.

#include "data/db/generated/expense_tables.g.h"
#include "features/expenses/flow/expense_flow.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::ui {
class KTextField;
class SheetSubmit;
class TextController;
}

namespace tarlex::ui {
class KSwitch;
}

namespace tarlex::expenses {

// An earlier expense to record once more; its day is not taken over.
struct ExpensePrefill {
    int64_t amountMinor = 0;
    QString categoryRef;
    QString currencyCode;
    bool fromDrawer = false;
    std::optional<QString> note;
};

struct ExpenseSheetInputs {
    std::shared_ptr<ExpenseFlow> flow;
    std::vector<ExpenseCategoryRow> categories; // live store categories, by name then id
    std::vector<QString> currencies; // primary first
    QString primaryCurrencyCode;
    std::function<QString(const QString&)> currencyLabel;
    std::function<std::optional<int64_t>(const QString&)> rateFor;
    QString timezone;
    QDateTime now; // when the sheet opened: "today" stays that day
    std::optional<QString> shiftId; // the open shift here
    bool canManageCategories = false;
    std::optional<ExpensePrefill> prefill;
};

enum class ExpenseWhen { today, yesterday, other };

class ExpenseForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseForm)

public:
    ExpenseForm(ExpenseSheetInputs inputs, ui::SheetSubmit& submit, QWidget* parent = nullptr);
    ~ExpenseForm() override;

    const QString& currency() const { return m_currency; }
    const std::optional<QString>& selectedRef() const { return m_selectedRef; }
    bool drawer() const { return m_drawer; }
    ExpenseWhen when() const { return m_when; }
    // The store day the expense is recorded for.
    QString day() const;
    void setCurrency(const QString& code);
    void select(const QString& ref);
    void setWhen(ExpenseWhen when, const std::optional<QString>& customDay = std::nullopt);
    void setDrawer(bool on);
    void addCategory(const QString& name);
    // Whether an amount, a note or a new category's name is typed and not saved.
    bool holdsInput() const;

private:
    std::optional<QVariant> save();
    void rebuild();
    QWidget* categoryGrid(QWidget* parent);
    QWidget* dayPills(QWidget* parent);
    QWidget* drawerRow(QWidget* parent);
    void pickDay();
    void runAddCategory();

    ExpenseSheetInputs m_inputs;
    ui::TextController* m_amount = nullptr;
    ui::TextController* m_note = nullptr;
    ui::TextController* m_categoryName = nullptr;
    QString m_currency;
    std::optional<QString> m_selectedRef;
    bool m_addingCategory = false;
    ExpenseWhen m_when = ExpenseWhen::today;
    std::optional<QString> m_customDay;
    QString m_amountError;
    bool m_drawer = false;
    bool m_focusAmount = true;
    std::vector<ExpenseCategoryRow> m_custom;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

// Opens the sheet ("New expense", "Save expense"); `done` gets the new expense's id, or none.
void showExpenseSheet(
    const QWidget* context, ExpenseSheetInputs inputs, std::function<void(std::optional<QString>)> done = {});

// The store day the date picker gives, between `first` and `last`; none when dismissed.
void pickStoreDay(QWidget* context, const QString& initial, const QString& first, const QString& last,
    std::function<void(std::optional<QString>)> done);

} // namespace tarlex::expenses
