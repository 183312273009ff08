#pragma once

// The kitchen settings form: kitchen printing on or off, the stations with their order,
// names and automatic printing, which category and which single product prints where, and
// the pickup and delivery order types. Nothing is written before Save.

#include "features/settings/state/kitchen/kitchen_edit.h"
#include "features/settings/view/store/store_settings_frame.h"

#include <QPointer>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class SettingsPage;
}

namespace tarlex::store_settings {

class KitchenForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitchenForm)

public:
    KitchenForm(state::ProviderContainer& container, app_state::Router* router, const StoreRow& row,
        std::vector<CategoryRow> categories, std::vector<ProductRow> exceptions, QWidget* parent = nullptr);

    // New rows from the screen's streams: the shown rows follow, the edits stay.
    void setInputs(const StoreRow& row, std::vector<CategoryRow> categories, std::vector<ProductRow> exceptions);
    KitchenEdit& edit() { return m_edit; }
    bool saving() const { return m_saving; }

    void setOn(bool on);
    void addStation();
    void deleteStation(const QString& stationId);
    void search(const QString& text);
    void pickProduct(const ProductRow& product);
    void save();

private:
    void rebuild();
    void queueRebuild();
    std::vector<QWidget*> sections(QWidget& parent);
    QWidget* stationsSection(QWidget& parent);
    QWidget* assignSection(QWidget& parent);
    QWidget* stationCard(int index, QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    StoreRow m_row;
    KitchenEdit m_edit;
    bool m_saving = false;
    std::optional<std::vector<ProductRow>> m_hits;
    QString m_searchText;
    QPointer<ui::SettingsPage> m_page;
    bool m_rebuildQueued = false;
};

} // namespace tarlex::store_settings
