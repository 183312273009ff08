#pragma once

// The offer form's small parts: a named button, a caption, and the texts of a product's row.

#include "features/offers/flow/offer_form.h"
#include "features/offers/view/offer_pick_list.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QObject;
class QWidget;

namespace tarlex::ui {
class AppButton;
enum class AppButtonVariant;
}

namespace tarlex::offers {

// A button named by its key, for the tests and the keys that find it.
ui::AppButton* offerFormButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, std::optional<char32_t> icon = std::nullopt, bool busy = false);
// A section's title, or a muted line of help under a control.
QLabel* offerCaption(const QString& text, QWidget* parent, bool muted = false);
// A product's row in the pick list: its name, and its price in the store's currency (else
// its first), with the offer's price beside it while the product is chosen for an offer.
OfferPickTexts offerPickTextsOf(const QObject* context, const ProductListItem& item,
    const std::vector<StoredPrice>& prices, const OfferForm& form, const QString& currency);

} // namespace tarlex::offers
