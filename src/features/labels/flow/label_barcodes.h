#pragma once

// The label screens' barcode writes: own codes for the products without one (all of them from
// the settings, one product from the print list), drawn on a worker, and the repair of own
// codes the cloud service refused as taken.

#include "features/labels/state/label_ports.h"
#include "features/labels/state/missing_barcodes.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::labels {

class LabelBarcodes final {
public:
    explicit LabelBarcodes(LabelPorts ports);

    // Codes for every product without one, or only for `productIds`; exactly one of the
    // callbacks runs, as generateMissingBarcodesOnWorker says.
    void generate(std::optional<std::vector<QString>> productIds, std::function<void(GenerateOutcome)> done,
        std::function<void(std::exception_ptr)> failed) const;
    // New codes for the refused own codes: product id and new code, in outbox order. A failure
    // propagates, keeping the products repaired before it.
    std::vector<std::pair<QString, QString>> reconcile() const;

private:
    LabelPorts m_ports;
};

} // namespace tarlex::labels
