#pragma once

// The scanner settings at "/settings/scanner": anyone can test a scanner here, and the owner
// and managers tune how keyboard scanners are recognised on this device. Whatever is scanned
// while the screen is open shows in the test card; each change is saved at once.

#include "features/scanner_settings/flow/scan_test_flow.h"
#include "platform/scanner/scanner_settings.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
class ScreenRegistry;
} // namespace tarlex::app_state

namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::scanner {
class BarcodeWedgeListener;
}

namespace tarlex::scanner_settings {

class ScannerSettingsScreen final : public QWidget {
public:
    // Without a router nothing leads to the product form.
    ScannerSettingsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~ScannerSettingsScreen() override;

    // The settings on display: the stored ones, the defaults until they arrive.
    scanner::ScannerSettings shown() const;
    const ScanTestFlow& test() const { return *m_test; }
    scanner::BarcodeWedgeListener* listener() const { return m_listener; }

private:
    void rebuild();
    void save(const scanner::ScannerSettings& next);
    void testWithCamera();
    void createProduct(const QString& code);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::unique_ptr<ScanTestFlow> m_test;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    scanner::BarcodeWedgeListener* m_listener = nullptr;
    QPointer<ui::SettingsPage> m_page;
    bool m_rebuildQueued = false;
};

void registerScannerSettingsScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::scanner_settings
