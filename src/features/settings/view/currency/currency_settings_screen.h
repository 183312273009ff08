#pragma once

// The currencies at "/settings/currencies": which currencies the store takes, a rate card
// per secondary currency that is on (anybody who can open the screen sets a new rate there),
// and, for a member who may change the store settings, switching currencies on and off and
// adding one from the catalog. A currency still in use cannot be switched off; the screen
// says why with the counts.

#include "data/repositories/currency_models.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::store_settings {

class CurrencySettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurrencySettingsScreen)

public:
    explicit CurrencySettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    const QHash<QString, CurrencyUsage>& usageNotes() const { return m_usageNotes; }
    const QSet<QString>& busyCodes() const { return m_busy; }

    void switchOff(const QString& code);
    void switchOn(const QString& code);
    void newRate(const QString& code);
    void add();

private:
    void rebuild();
    void queueRebuild();
    QString primaryCode() const;
    std::vector<StoreCurrencyInfo> currencies() const;

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<QWidget> m_page;
    QHash<QString, CurrencyUsage> m_usageNotes;
    QSet<QString> m_busy;
    bool m_rebuildQueued = false;
};

} // namespace tarlex::store_settings
