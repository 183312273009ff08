#pragma once

// The sheet in which a cashier counts the opening float of a new shift, one amount per
// currency (empty means 0), with offers to count the store's other currencies too. It
// returns the floats and writes nothing.

#include "features/shifts/face/cash_count_entry.h"
#include "features/shifts/flow/open_shift_gate.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {
class AdaptiveSheet;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::shifts {

class OpenShiftSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenShiftSheet)

public:
    OpenShiftSheet(std::vector<QString> currencies, std::vector<QString> extra,
        std::function<void(OpeningFloats)> onSubmit, std::function<void()> onCancel, QWidget* parent = nullptr);

    CashCountEntry* entry() const { return m_entry; }
    std::vector<QString> shown() const;
    // One float per shown currency, in their order, read from the typed texts.
    OpeningFloats floats() const;
    void addCurrency(const QString& code);
    void submit();

private:
    void rebuildOffers();
    CashCountEntryOptions entryOptions();

    std::vector<QString> m_currencies;
    std::vector<QString> m_extra;
    std::vector<QString> m_added;
    CashTexts m_texts;
    std::function<void(OpeningFloats)> m_onSubmit;
    CashCountEntry* m_entry = nullptr;
    QWidget* m_offers = nullptr;
};

// Shows the sheet titled "Open shift"; `done` with the floats, or none when dismissed or
// cancelled.
void showOpenShiftSheet(QWidget* context, std::vector<QString> currencies, std::vector<QString> extra,
    std::function<void(std::optional<OpeningFloats>)> done);

// The gate for a screen: the sheet above `context`, messages through `notify` or else the
// notice layer of `context`.
void ensureOpenShift(QWidget* context, state::ProviderContainer& container,
    std::function<void(const QString&, ui::NoticeKind)> notify, std::function<void(bool)> done);

} // namespace tarlex::shifts
