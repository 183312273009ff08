#pragma once

// "/shifts/<id>": one shift as an on-screen report (who, which till, when, what was sold, the
// drawer per currency) with its printed report.

#include <QString>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::shifts {

class ShiftDetailScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftDetailScreen)

public:
    ShiftDetailScreen(
        state::ProviderContainer& container, app_state::Router* router, QString id, QWidget* parent = nullptr);

    bool printing() const { return m_printing; }
    void print();
    void rebuild();

private:
    QWidget* body(QWidget& parent, double contentWidth);

    state::ProviderContainer& m_container;
    app_state::Router* m_router;
    QString m_id;
    bool m_printing = false;
    QWidget* m_page = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::shifts
