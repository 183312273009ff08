#pragma once

// "/shifts": this till's running shift with its figures and actions (or why there is none),
// then the paged list of earlier shifts (a cashier's own only). A refresh changes the rows and
// the card in place: the current row, the focus and the page's scroll stay where the user left
// them, and the page is laid out again only when what it shows (loading, error, content) does.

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
class ColumnList;
class KSliverPage;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::shifts {

class ShiftsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftsScreen)

public:
    ShiftsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~ShiftsScreen() override;

    int page() const { return m_page; }
    const std::optional<ShiftHistoryPage>& lastPage() const { return m_lastPage; }
    void goTo(int page);

private:
    enum class Shape { loading, error, content };
    // What the top card is made from; figures of the same shift go into it in place.
    struct CardKey;

    std::optional<ShiftHistoryQuery> query() const;
    void follow();
    void refresh();
    Shape shape() const;
    void forgetParts();
    void rebuildPage();
    // Puts changed figures into the shown running card; makes the card again when they do not fit.
    void refreshFigures();
    std::unique_ptr<CardKey> cardKey() const;
    void fillCard();
    void fillHistory();
    QWidget* content(QWidget& parent, bool compact);
    QWidget* topCard(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    int m_page = 1;
    std::optional<ShiftHistoryPage> m_lastPage;
    std::optional<ShiftHistoryQuery> m_followed;
    std::optional<QString> m_followedShift;
    ui::KSliverPage* m_sliverPage = nullptr;
    std::optional<Shape> m_shape;
    bool m_compact = false;
    QPointer<QWidget> m_cardHost;
    QPointer<QWidget> m_card;
    std::unique_ptr<CardKey> m_cardKey;
    QPointer<QWidget> m_historyHost;
    QPointer<ui::ColumnList> m_list;
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_pager;
    std::pair<int, int> m_pagerAt { 0, 0 };
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::ProviderSubscriber* m_dynamic = nullptr;
    ui::ProviderSubscriber* m_figuresWatch = nullptr;
    // The figures the running card shows; its close action reads them from here.
    std::shared_ptr<ShiftFigures> m_cardFigures;
};

} // namespace tarlex::shifts
