#pragma once

// The page "Printer" behind "/settings/printer": the printers saved on this device, which one
// prints receipts and kitchen tickets, the edited printer's options, a test page, the station
// printers card and a live preview of a receipt. Every change is written at once; without
// "device.manage" the page is read-only (tests, selection and preview still work).

#include "features/printer_settings/state/printer_page.h"
#include "services/print_service/print_outcome.h"
#include "ui/settings/settings_page.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::printer_settings {

class PrinterSettingsScreen final : public QWidget {
    Q_DISABLE_COPY_MOVE(PrinterSettingsScreen)

public:
    explicit PrinterSettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::SettingsPage* page() const { return m_page; }
    const QString& selectedId() const { return m_selectedId; }
    bool busy() const { return m_busy; }

    // The page's actions, public so that tests can start them as a tap would.
    void printTest();
    void select(const printing::SavedPrinter& printer);
    void remove(const printing::SavedPrinter& printer);
    void add();

private:
    struct Loaded {
        printing::PrinterSettings settings;
        std::optional<PrinterStoreInfo> store;
    };
    std::optional<Loaded> loaded(bool& failed) const;
    void rebuild();
    // The page frame with the error view (and its retry) or the loading view.
    void showFrame(bool failed);
    QWidget* body(QWidget& parent, const Loaded& loaded, const PrinterPagePlan& plan);
    std::vector<QWidget*> sections(QWidget& parent, const Loaded& loaded, const PrinterPagePlan& plan);
    QWidget* savedCard(QWidget& parent, const PrinterPagePlan& plan);
    std::vector<QWidget*> optionCards(QWidget& parent, const Loaded& loaded, const PrinterPagePlan& plan);
    void retry();
    // Runs a write and rebuilds from the stored settings; a failing write changes nothing and
    // says so.
    bool write(const std::function<void()>& change);
    void afterTest(const PrintResult& result);
    void askCameOut(const printing::SavedPrinter& printer);
    void offerA4(const printing::SavedPrinter& printer);
    void setPage(ui::SettingsPage* page);

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    bool m_busy = false;
    bool m_fallbackShown = false;
    QString m_selectedId;
    // The control that had the keys when the page was last built anew, while the new build
    // cannot take them yet (the test button while its page prints); empty when none waits.
    QString m_keysFor;
};

// Registers the page for the route "/settings/printer".
void registerPrinterSettingsScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::printer_settings
