#pragma once

// "/shifts": this till's running shift with its figures and actions (or why there is none),
// then the paged list of earlier shifts (a cashier's own only).

#include "features/shifts/state/shift_figures.h"
#include "features/shifts/state/shift_history.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
}

namespace tarlex::shifts {

class ShiftsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftsScreen)

public:
    ShiftsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

    int page() const { return m_page; }
    const std::optional<ShiftHistoryPage>& lastPage() const { return m_lastPage; }
    void goTo(int page);
    void rebuild();

private:
    std::optional<ShiftHistoryQuery> query() const;
    void follow();
    // Puts changed figures into the shown running card; rebuilds when the card is not there.
    void refreshFigures();
    QWidget* content(QWidget& parent, bool compact);
    QWidget* topCard(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    int m_page = 1;
    std::optional<ShiftHistoryPage> m_lastPage;
    std::optional<ShiftHistoryQuery> m_followed;
    std::optional<QString> m_followedShift;
    ui::KSliverPage* m_sliverPage = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::ProviderSubscriber* m_dynamic = nullptr;
    ui::ProviderSubscriber* m_figuresWatch = nullptr;
    // The figures the running card shows; its close action reads them from here.
    std::shared_ptr<ShiftFigures> m_cardFigures;
};

} // namespace tarlex::shifts
