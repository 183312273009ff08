#pragma once

// How a label print went, as one notice with the right text, kind and actions: the label
// screens and every other screen that prints labels (coupon codes) tell it the same way.
// Opening label printing with products chosen in advance is the router's
// (app_state::Routes::labels(), with features/labels/state/label_choice.h).

#include "app_state/router/routes.h"
#include "platform/printing/printer_failure.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::app_state {
class Router;
}

namespace tarlex::labels {

struct LabelOutcomeOptions {
    // Whether a failed print may lead to the label settings (the settings screen says no).
    bool offerSettings = true;
    bool test = false;
    // Printed entries whose label lost its barcode.
    int unprintable = 0;
    // Where "Choose another printer" goes; none offers no way to the settings.
    app_state::Router* router = nullptr;
    // The file the print dialog wrote the labels into, told with the outcome; empty for a printer.
    QString file {};
};

// `count` labels were printed (the sum of copies; 1 for a test). A failed print or a missing
// printer offers the retry, and the label settings to a member who may manage the device.
void showLabelOutcome(const QWidget* context, std::optional<printing::PrinterFailureKind> failure,
    std::function<void()> retry, PrintOutcome outcome, int count, const LabelOutcomeOptions& options = {});

} // namespace tarlex::labels
