/*
 * Builds the small pieces an offer form is put together from: named buttons, wrapped captions and
 * the texts of a product row. The row texts are worked out from the product's prices and the
 * current state of the form, without changing either.
 */
#include "features/offers/view/offer_form_parts.h"

#include "core/i18n_field.h"
#include "core/sale/offer_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>

namespace tarlex::offers {

ui::AppButton* offerFormButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, std::optional<char32_t> icon, bool busy)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.onPressed = std::move(onPressed);
    options.icon = icon;
    options.busy = busy;
    auto* b = new ui::AppButton(std::move(options), parent);
    b->setObjectName(key);
    return b;
}

QLabel* offerCaption(const QString& text, QWidget* parent, bool muted)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text,
        muted ? theme.text().bodySmall.withColor(theme.palette().mutedForeground) : theme.text().titleSmall, parent);
    label->setWordWrap(true);
    return label;
}

// Picks one reference price: the one in the given currency, else the first in the list. With
// prices in USD and IQD, IQD picks the second, while EUR falls back to USD. The amount is
// formatted in the reference's own currency.
OfferPickTexts offerPickTextsOf(const QObject* context, const ProductListItem& item,
    const std::vector<StoredPrice>& prices, const OfferForm& form, const QString& currency)
{
    const AppLocalizations t = ui::catalogueOf(context);
    OfferPickTexts texts;
    texts.name = pickI18n(item.product.nameI18n, t.localeName());
    const StoredPrice* reference = nullptr;
    for (const StoredPrice& p : prices) {
        if (p.currencyCode == currency) {
            reference = &p;
            break;
        }
    }
    if (!reference && !prices.empty())
        reference = &prices.front();
    if (!reference) {
        texts.subline = t.promotionsNoPrice();
        return texts;
    }
    const QString regular = ui::defaultMoneyFormat(context, reference->amountMinor, reference->currencyCode);
    texts.subline = regular;
    const auto rule = form.previewRule(currency);
    // A coupon lowers no shelf price, so its products get neither highlight nor preview. A chosen
    // product is highlighted even when no offer price comes out for it; the line then keeps the
    // regular price alone.
    if (form.isSelected(item.product.id) && !form.coupon && rule) {
        texts.highlighted = true;
        if (const auto promo = offerPreviewPrice(*reference, *rule))
            texts.subline
                = t.promotionsPricePreview(regular, ui::defaultMoneyFormat(context, *promo, reference->currencyCode));
    }
    return texts;
}

} // namespace tarlex::offers
