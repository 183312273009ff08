#pragma once

// The discovered printers by connection group: each with its hint, its printers, an empty or
// failure note, the Bluetooth LE devices that do not look like printers folded away, the tile
// for a typed network address, and a button to search again. Rebuilt whenever the discovery
// controller changes.

#include "platform/printing/printer_transport.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tarlex::printer_settings {

class PrinterDiscoveryController;

class DiscoveryList final : public QWidget {
    // No meta-object: moc cannot read the printing headers (their `linux` member), and these
    // widgets declare no signals.
    Q_DISABLE_COPY_MOVE(DiscoveryList)

public:
    DiscoveryList(PrinterDiscoveryController& controller, printing::PrinterPlatform platform,
        std::function<void(printing::TransportPtr)> onPick, std::function<void()> onManual, QWidget* parent = nullptr);
    ~DiscoveryList() override;

private:
    void rebuild();
    QWidget* buildGroup(printing::PrinterGroup group);
    void addTiles(QVBoxLayout* column, QWidget* parent, const printing::TransportList& transports);
    void addAndroidButton(QVBoxLayout* column, QWidget* parent);

    PrinterDiscoveryController& m_controller;
    printing::PrinterPlatform m_platform;
    std::function<void(printing::TransportPtr)> m_onPick;
    std::function<void()> m_onManual;
    QWidget* m_body = nullptr;
    int m_listener = 0;
    bool m_othersUnfolded = false;
    bool m_rebuildQueued = false;
};

} // namespace tarlex::printer_settings
