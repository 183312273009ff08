/*
 * Asks the catalog port anew on each call and hands its repository on: generate() to a worker run
 * that reports through callbacks, reconcile() to a repair that runs here and returns its result.
 */
#include "features/labels/flow/label_barcodes.h"

#include "data/repositories/catalog_repository.h"

namespace tarlex::labels {

LabelBarcodes::LabelBarcodes(LabelPorts ports)
    : m_ports(std::move(ports))
{
}

void LabelBarcodes::generate(std::optional<std::vector<QString>> productIds, std::function<void(GenerateOutcome)> done,
    std::function<void(std::exception_ptr)> failed) const
{
    generateMissingBarcodesOnWorker(*m_ports.catalog(), std::move(productIds), std::move(done), std::move(failed));
}

std::vector<std::pair<QString, QString>> LabelBarcodes::reconcile() const
{
    LabelBarcodeReconciler reconciler(*m_ports.catalog());
    return reconciler.run();
}

} // namespace tarlex::labels
