#pragma once

// The three steps of closing a shift: count the drawer per currency, check the counts
// against the expected cash with a note, and the closed shift with the printed report.

#include "core/back_office/shift.h"
#include "data/db/table_rules/shift_close.h"
#include "features/shifts/face/cash_count_entry.h"
#include "services/print_service/print_outcome.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::shifts {

struct SalesEnv;
struct ShiftFigures;

// What the sheet runs: the close (counted amounts, the note and the lines they were counted
// against; throws on failure) and the report print.
struct CloseSheetActions {
    std::function<std::vector<ShiftCloseCount>(
        const std::map<QString, int64_t>& counted, const QString& note, const std::vector<CashExpectation>& shown)>
        close;
    std::function<void(std::function<void(PrintResult)> done)> print;
    // The outcome line of a print.
    std::function<QString(const PrintResult&)> outcomeText;
    // The currency whose cash the till rounds, if any (SalesEnv::roundedCashCurrency).
    std::optional<QString> roundedCurrency;
};

class CloseShiftSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloseShiftSheet)

public:
    enum class Step { count, review, done };

    CloseShiftSheet(std::vector<CashExpectation> expectations, CloseSheetActions actions,
        std::function<void(bool)> finish, QWidget* parent = nullptr);

    Step step() const { return m_step; }
    bool allCounted() const;
    std::map<QString, int64_t> counted() const;
    std::vector<CashCount> preview() const;
    const std::vector<ShiftCloseCount>& storedCounts() const { return m_stored; }
    bool closeFailed() const { return m_closeFailed; }
    bool drawerChanged() const { return m_drawerChanged; }
    CashCountEntry* entry() const { return m_entry; }
    QPlainTextEdit* noteField() const { return m_note; }

    void setTexts(CashTexts texts);
    void next();
    void back();
    void closeNow();
    void printNow();

private:
    void show(Step step);
    QWidget* countStep();
    QWidget* reviewStep();
    QWidget* doneStep();
    CashCountEntryOptions entryOptions();
    std::vector<QString> codes() const;

    std::vector<CashExpectation> m_expectations;
    CloseSheetActions m_actions;
    std::function<void(bool)> m_finish;
    CashTexts m_texts;
    QString m_noteText;
    Step m_step = Step::count;
    bool m_closing = false;
    bool m_closeFailed = false;
    bool m_drawerChanged = false;
    bool m_printing = false;
    std::optional<PrintResult> m_printed;
    std::vector<ShiftCloseCount> m_stored;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    CashCountEntry* m_entry = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

// The sheet titled "Close shift"; `done` true only when left through the done step's button.
void showCloseShiftSheet(QWidget* context, std::vector<CashExpectation> expectations, CloseSheetActions actions,
    std::function<void(bool)> done);

// Closing the shift of `figures` from a screen: the sheet with the figures' drawer, the close
// through closeShiftWith for this device's till and the signed-in member, the report print.
void closeShiftFlow(QWidget* context, state::ProviderContainer& container, const SalesEnv& env,
    const ShiftFigures& figures, std::function<void(bool)> done = {});

} // namespace tarlex::shifts
