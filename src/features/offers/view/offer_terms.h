#pragma once

// The offer form's terms, above its products: coupon or offer, the coupon's target, minimum,
// use and codes, the kind with its percent or amount, when it starts and ends (in the store's
// time), and its name. Each control writes into the form; a choice that changes what is
// shown asks for the page to be made again, typing only for the preview to follow.

#include "features/offers/flow/offer_form.h"

#include <QString>

#include <functional>
#include <vector>

class QObject;
class QVBoxLayout;
class QWidget;

namespace tarlex::ui {
class TextController;
}

namespace tarlex::offers {

struct OfferTermsHooks {
    // Receives the controls' connections and owns their text controllers.
    QObject* context = nullptr;
    std::function<void()> rebuildLater;
    std::function<void()> refreshLight;
    std::function<void(bool end)> openDayPicker;
    std::function<void(bool end)> openTimePicker;
    std::function<int64_t()> nowMs;
    // The text controllers made, for the page to delete when it is made again.
    std::vector<ui::TextController*>* controllers = nullptr;
};

// Adds the terms' controls to `column`, a layout of `box`.
void addOfferTerms(
    QWidget& box, QVBoxLayout& column, OfferForm& form, const OfferStore& store, const OfferTermsHooks& hooks);

} // namespace tarlex::offers
