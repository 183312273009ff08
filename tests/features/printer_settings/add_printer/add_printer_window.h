#pragma once

// The add printer flow as a new user meets it: the seeded store in a window of its own, the
// program's providers over its scratch database, and printer sources that only ever reach loopback (a
// network scan over the interfaces the test gives, the spooler tools against a scratch or a
// missing spooler, the system's print choices).

#include "core/state/provider_container.h"
#include "platform/printing/lan_scan.h"
#include "platform/printing/printer_registry.h"
#include "platform/printing/printer_settings.h"
#include "support/seeded_store.h"

#include <QProcessEnvironment>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::ui {
class AdaptiveSheet;
}

namespace tarlex::test {

struct AddPrinterWindowOptions {
    const char* locale = "en";
    bool dark = false;
    // Where lpstat and lp find their spooler; a closed loopback port when none.
    std::optional<QString> cupsServer {};
    // What the A4 list's scan on port 631 probes; no interfaces by default.
    printing::LanScanEnvironment a4Scan { [] { return QStringList {}; }, printing::tcpProbeConnector() };
    QSize size { 900, 860 };
    // The printer settings page fills the window, with this member signed in, and opens this
    // flow for its "Add printer".
    std::optional<const char*> pageFor {};
};

class AddPrinterWindow {
public:
    explicit AddPrinterWindow(AddPrinterWindowOptions options = {});
    ~AddPrinterWindow();

    state::ProviderContainer& container() { return *m_store->container; }
    QWidget& window() { return m_window; }
    // The page when the window shows one.
    QWidget* page() const { return m_page; }
    std::shared_ptr<printing::PrinterRegistry> registry() const { return m_registry; }

    // Opens the flow as the printer settings page does; the result lands in `result`.
    void open();
    ui::AdaptiveSheet* sheet();
    bool closed() const { return m_closed; }
    const std::optional<printing::SavedPrinter>& result() const { return m_result; }

    // The visible widget named `key` inside the open sheet; null when there is none.
    QWidget* find(const QString& key);
    // Clicks it; false when it is missing or disabled.
    bool click(const QString& key);
    void type(const QString& key, const QString& text);
    QString bannerText(const QString& key);
    bool grab(const QString& name);

private:
    std::shared_ptr<printing::PrinterRegistry> m_registry;
    std::unique_ptr<testing::SeededStore> m_store;
    QWidget m_window;
    QWidget* m_page = nullptr;
    bool m_closed = false;
    std::optional<printing::SavedPrinter> m_result;
};

} // namespace tarlex::test
