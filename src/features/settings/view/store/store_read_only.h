#pragma once

// The store settings as a summary for a member who may not change them: the banner that
// says so, then the shop, the receipt, and tax and cash, each row a label over its value.
// It keeps no state of its own: the store row comes from the screen, and the receipt-number
// example follows this device's facts as they load.

#include "data/db/generated/store_tables.g.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::store_settings {

class StoreReadOnly final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreReadOnly)

public:
    StoreReadOnly(state::ProviderContainer& container, StoreRow row, QString banner, QWidget* parent = nullptr);

private:
    void rebuild();

    state::ProviderContainer& m_container;
    StoreRow m_row;
    QString m_banner;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
};

} // namespace tarlex::store_settings
