#pragma once

// Where this device prints each kitchen station's tickets: one block per station with its
// target, a picker for it, a printer added for it alone and a test ticket.

#include "core/kitchen/print_stations.h"
#include "platform/printing/printer_settings.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::printer_settings {

struct StationRow;

using AssignStation = std::function<void(const QString& stationId, const QString& target)>;

class StationPrintersCard final : public QWidget {
    Q_DISABLE_COPY_MOVE(StationPrintersCard)

public:
    // `assign` is given only to members who may manage the device's printers.
    StationPrintersCard(state::ProviderContainer& container, std::vector<PrintStation> stations,
        printing::PrinterSettings settings, AssignStation assign, QWidget* parent = nullptr);

    // Opens the choice of a station's target, as its button does.
    void pick(const QString& stationId);
    // Opens the add printer flow for a station, as its add button does: the printer saved there
    // becomes the station's own, and the receipt printer stays what it was.
    void addPrinter(const QString& stationId);
    // Prints a station's test ticket, as its test button does.
    void test(const QString& stationId);
    const std::optional<QString>& testing() const { return m_testing; }

private:
    void build();
    QWidget* stationBlock(const StationRow& row, QWidget& parent);
    const PrintStation* station(const QString& id) const;

    state::ProviderContainer& m_container;
    std::vector<PrintStation> m_stations;
    printing::PrinterSettings m_settings;
    AssignStation m_assign;
    std::optional<QString> m_testing;
    QPointer<QWidget> m_body;
};

} // namespace tarlex::printer_settings
