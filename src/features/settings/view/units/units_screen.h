#pragma once

// The units at "/settings/units": the store's units that are on, the others behind a header
// that opens them, a switch per unit, and the sheet for a new unit or a new name. Only a
// member who may write products sees it; the lists follow the database.

#include "features/settings/state/units/units_view.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::store_settings {

class UnitsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitsScreen)

public:
    explicit UnitsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    UnitSections sections() const;
    bool othersOpen() const { return m_othersOpen; }
    void setOthersOpen(bool open);
    // Switches a unit by its intent: nothing when locked, a question first when products use it.
    void toggle(const QString& key, bool switchOn);
    void newUnit();
    void rename(const QString& key);

private:
    void rebuild();
    void queueRebuild();
    void write(const QString& key, bool switchOn);
    QString labelOf(const QString& key) const;

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<QWidget> m_page;
    bool m_othersOpen = false;
    QSet<QString> m_writing;
    bool m_rebuildQueued = false;
};

} // namespace tarlex::store_settings
