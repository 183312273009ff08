#pragma once

// "/products/<id>": one product at a glance (prices at each level, the cost where allowed,
// stock with its level, pack split, expired and dated stock, offers, details, medicine data,
// bookings, alternatives) and the hub for changing it: each block opens the editor at its
// field or the stock sheet, and a menu hides, shows or deletes the product.

#include "ui/responsive.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::catalog {

class ProductOverviewScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductOverviewScreen)

public:
    ProductOverviewScreen(
        state::ProviderContainer& container, app_state::Router* router, QString productId, QWidget* parent = nullptr);

    const QString& productId() const { return m_productId; }
    // The flows of the menu and the banner, also for tests.
    void setActive(bool active);
    void startDelete();
    // How many times the page was built; for the bench.
    int builds() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Phase { failed, loading, missing, shown };
    void refresh();
    void build();
    QWidget* frame(Phase phase, QWidget& parent);
    QWidget* overview(QWidget& parent);
    void openStock(std::optional<bool> count);
    void retry();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_productId;
    ui::FormFactor m_formFactor = ui::FormFactor::expanded;
    QWidget* m_page = nullptr;
    QPointer<QScrollArea> m_scroll;
    int m_builds = 0;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::catalog
