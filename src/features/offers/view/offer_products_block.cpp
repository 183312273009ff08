/*
 * Builds the product part of the offer form from two sources: the pick rows, which hold the search
 * text and the rows read so far, and a small struct with the selection and category state. User
 * actions leave as signals and change neither source here, so the owner applies them. What is
 * shown or hidden is settled during construction; afterwards only the count's text can be changed
 * through this class.
 */
#include "features/offers/view/offer_products_block.h"

#include "core/catalog/list_logic.h"
#include "core/pos/barcode_digits.h"
#include "features/catalog/face/catalog_bits.h"
#include "features/offers/view/offer_form_parts.h"
#include "features/offers/view/offer_pick_list.h"
#include "ui/autofocus.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::offers {

OfferProductsBlock::OfferProductsBlock(OfferPickRows& pick, const OfferProductsShown& shown, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    setObjectName(QStringLiteral("offer-products"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->addWidget(offerCaption(t.promotionsItemsTitle(), this));
    // Decides both the badge's colour and whether the clear button exists. A selection that goes
    // from none to some, or back, therefore needs a new block to show either one correctly.
    const bool none = shown.selected == 0;
    m_badge = ui::plainTextLabel(t.promotionsSelectedCount(QString::number(shown.selected)),
        theme.text().labelMedium.withColor(none ? theme.palette().warningForeground : theme.palette().infoForeground),
        this);
    m_badge->setObjectName(QStringLiteral("offer-count"));
    head->addWidget(m_badge);
    head->addStretch(1);
    column->addLayout(head);

    ui::SearchFieldOptions searchOptions;
    // The query lives in `pick`, so the typed text survives when the block is made again.
    searchOptions.initialText = pick.query();
    searchOptions.hint = t.promotionsSearchPlaceholder();
    searchOptions.onChanged = [this](const QString& text) { Q_EMIT searchChanged(text); };
    searchOptions.onSubmitted = [this](const QString& text) {
        // Digits are made Latin for the test alone; the signal carries the text as it was typed.
        // Text that does not look like a barcode is not sent on, since typing has already been
        // reported through searchChanged.
        if (looksLikeBarcode(latinizeBarcodeDigits(text)))
            Q_EMIT codeSubmitted(text);
    };
    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(8);
    auto* search = new ui::SearchField(std::move(searchOptions), this);
    search->setObjectName(QStringLiteral("offer-search"));
    if (shown.searchTakesKeys)
        ui::autofocusSoon(*search->lineEdit());
    searchRow->addWidget(search, 1);
    QToolButton* camera = catalog::catalogSquareButton(
        QStringLiteral("offer-camera"), ui::icons::scanBarcode.codePoint, t.catalogScanCamera(), this);
    connect(camera, &QToolButton::clicked, this, &OfferProductsBlock::cameraPressed);
    searchRow->addWidget(camera);
    column->addLayout(searchRow);

    auto* buttons = new QWidget(this);
    auto* wrap = new QHBoxLayout(buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(8);
    if (shown.categoryLabel)
        wrap->addWidget(offerFormButton(
            QStringLiteral("offer-category"), *shown.categoryLabel, ui::AppButtonVariant::secondary,
            [this] { Q_EMIT categoryPressed(); }, buttons));
    if (shown.categoryFiltered)
        wrap->addWidget(offerFormButton(
            QStringLiteral("offer-category-all"), t.promotionsAddWholeCategory(), ui::AppButtonVariant::secondary,
            [this] { Q_EMIT wholeCategoryPressed(); }, buttons));
    if (!none)
        wrap->addWidget(offerFormButton(
            QStringLiteral("offer-clear"), t.promotionsClearSelection(), ui::AppButtonVariant::tertiary,
            [this] { Q_EMIT clearPressed(); }, buttons));
    wrap->addStretch(1);
    column->addWidget(buttons);

    if (pick.rowCount() == 0) {
        // A query of spaces counts as no search. With no category either, an empty list means
        // there are no products at all; with "tea" typed or a category chosen it means nothing
        // matched.
        QLabel* empty
            = offerCaption(pick.query().trimmed().isEmpty() && !shown.categoryFiltered ? t.promotionsNoProductsAtAll()
                                                                                       : t.promotionsNoMatch(),
                this, true);
        empty->setObjectName(QStringLiteral("offer-no-rows"));
        column->addWidget(empty);
    }
    // Made even when there are no rows and then hidden, so list() has a widget to return in both
    // cases.
    m_list = offerPickList(
        pick, [this](const QString& id) { Q_EMIT toggled(id); }, this);
    m_list->setObjectName(QStringLiteral("offer-pick-list"));
    m_list->setVisible(pick.rowCount() > 0);
    column->addWidget(m_list);
}

// Changes the text in place, which leaves the search field and its cursor alone while the user
// types.
void OfferProductsBlock::setSelectedCount(int count)
{
    m_badge->setText(ui::catalogueOf(this).promotionsSelectedCount(QString::number(count)));
}

} // namespace tarlex::offers
