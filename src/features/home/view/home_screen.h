#pragma once

#include "core/reports/report_range.h"
#include "features/home/state/home_session.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::home {

// The page at "/home": a greeting, today's figures and the cards of what needs doing, each
// leading to the screen where it is handled. It writes nothing.
class HomeScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreen)

public:
    struct Options {
        HomeSession session {};
        // Replaces the location, or pushes a page onto it.
        std::function<void(const QString& location)> go {};
        std::function<void(const QString& location)> push {};
        // Whether the member may open a location (the route access rules).
        std::function<bool(const QString& path)> canOpen {};
    };

    HomeScreen(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    void setSession(HomeSession session);
    // The greeting shown as the page title, and the subtitle under it.
    QString greeting() const;
    QString subtitle() const;
    // The reports of today and of the last seven days that the page shows.
    static ReportRequest todayRequest();
    static ReportRequest weekRequest();

private:
    void rebuild();
    void buildPage();
    QWidget* figures(QWidget& parent);
    QWidget* shiftCard(QWidget& parent);
    // The name of a member of the store, empty when unknown.
    QString memberName(const QString& userId) const;
    QWidget* debtsCard(QWidget& parent);
    QWidget* syncNote(QWidget& parent);
    QWidget* reorderCard(QWidget& parent);
    QWidget* weekChart(QWidget& parent);
    void watchSources();
    bool shiftsVisible() const;

    state::ProviderContainer& m_container;
    Options m_options;
    ui::ProviderSubscriber* m_subscriber {};
    QWidget* m_page = nullptr;
};

} // namespace tarlex::home
