#pragma once

// The parked sales of the till, to take one back into the till or to discard it; the till's
// actions carry out the choice.

#include "features/pos/actions/pos_dialogs.h"
#include "features/pos/state/pos_cart.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

// The list of parked sales, following the held carts while it is shown. `pick` gets the
// held cart's id with take (a tap on the row) or discard (its discard button); `close`
// closes without a choice.
class HeldCartsList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldCartsList)

public:
    HeldCartsList(state::ProviderContainer& container, QString currency, PosTax tax, QString timeZone,
        std::function<void(const HeldPick&)> pick, std::function<void()> close, QWidget* parent = nullptr);
    ~HeldCartsList() override;

private:
    void rebuild();

    state::ProviderContainer& m_container;
    QString m_currency;
    PosTax m_tax;
    QString m_timeZone;
    std::function<void(const HeldPick&)> m_pick;
    std::function<void()> m_close;
    QWidget* m_content = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// The parked sales in the till's container; `done` gets the id with the choice, none when
// dismissed or closed from the empty list.
void showHeldCartsSheet(QWidget* context, state::ProviderContainer& container, QString currency, PosTax tax,
    QString timeZone, PosDone<HeldPick> done);

} // namespace tarlex::pos
