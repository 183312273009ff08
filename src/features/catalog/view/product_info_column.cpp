/*
 * Builds the column once, in the constructor, from an input passed by value; the code watches no
 * provider itself, so new data needs a new column. Sections are added top to bottom, and a section
 * without data is left out. Rows go through infoRow(), which puts a caption beside a value widget
 * and becomes tappable when it is given a callback. The callbacks end in openEditor() or
 * openHistory(), which need only the stored product id and the guarded router pointer. The right
 * to edit decides whether rows get callbacks and whether the end of the column shows bookings or a
 * note.
 */
#include "features/catalog/view/product_info_column.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/catalog/catalog_input.h"
#include "core/catalog/pharmacy.h"
#include "core/format/datetime.h"
#include "data/repositories/catalog_models.h"
#include "features/catalog/state/product_alternatives_rule.h"
#include "features/catalog/state/product_overview_rules.h"
#include "features/catalog/view/overview_frame.h"
#include "features/catalog/view/product_alternatives.h"
#include "features/pos/face/pos_marks.h"
#include "features/stock/face/movement_texts.h"
#include "l10n/catalog_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace tarlex::catalog {

namespace {

// One fixed caption width lines up the values of all rows. With infoRow()'s margin of 8 and
// spacing of 8, a value starts 8 + 88 + 8 = 104 pixels into the row's layout.
constexpr int kLabelColumn = 88;

} // namespace

// Wraps the stored zone name in a ZoneSetting and leaves the choice of wording to the stock
// feature, so a booking's day is worded by the same code there and here.
QString movementDayText(const QWidget* context, const QDateTime& at, const QString& timeZone, const QString& storeDay)
{
    return stock::movementDayLabel(context, at, ZoneSetting(timeZone), storeDay);
}

// The argument order differs from stock::signedMovement(), which takes the unit key and amount
// before the unit texts.
QString signedMovementText(const QWidget* context, const UnitText& units, const QString& unitKey, int64_t deltaMilli)
{
    return stock::signedMovement(context, unitKey, deltaMilli, units);
}

ProductInfoColumn::ProductInfoColumn(
    state::ProviderContainer& container, app_state::Router* router, InfoColumnInput input, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_productId(input.detail.product.id)
{
    setObjectName(QStringLiteral("overview-info"));
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    const QString language = ui::moneyLocaleTag(this);
    const ProductRow& product = input.detail.product;
    const bool edit = input.mayEdit;
    // Empty when there is no price to show in the store's primary currency; the pack row below
    // then keeps its dash.
    const std::optional<ProductPriceRow> price = shownPriceOf(input.detail, input.context.store.primaryCurrencyCode);
    const Levels levels = levelsOfProduct(product);
    const PharmacyAttrs pharmacy = readPharmacyAttrs(product.attributes);
    // The loaded store row takes precedence, and the catalog context stands in until it arrives,
    // so booking times always have a zone to be formatted with.
    const QString timeZone = input.store ? input.store->timezone : input.context.store.timezone;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Pack.
    if (levels.pack) {
        // The dash stays in two cases: no price is shown at all, or packPriceOf() yields nothing
        // for this price and pack size. The row itself appears either way, because the pack's name
        // and quantity are still worth reading.
        QString money = QStringLiteral("—");
        if (price) {
            if (const std::optional<int64_t> packPrice = packPriceOf(*price, levels.pack->qty))
                money = ui::defaultMoneyFormat(this, *packPrice, price->currencyCode);
        }
        const QString line = t.catalogOverviewPackLine(
            packName(t, levels.pack->nameKey, levels.pack->label), QString::number(levels.pack->qty), money);
        // Without the right to edit, the callback is an empty std::function, which infoRow() reads
        // as a row without an action. The explicit std::function type is needed because a lambda
        // and nullptr have no common type in a conditional expression.
        column->addWidget(infoRow(QStringLiteral("row-carton"), t.catalogOverviewPackRow(), valueText(line),
            edit ? std::function<void()>([this] { openEditor(QStringLiteral("karton")); }) : nullptr));
    } else if (edit && offersPackSetup(product.unitKey)) {
        // A product without a pack gets this invitation in the primary colour, but only for an
        // editor and only when its unit can have a pack. Anyone else sees no pack row.
        column->addWidget(infoRow(QStringLiteral("row-carton"), t.catalogOverviewPackRow(),
            valueText(t.catalogItemCartonSetup(), palette.primary), [this] { openEditor(QStringLiteral("karton")); }));
    }

    // Medicine.
    const bool badges = pharmacy.prescription || pharmacy.fridge || pharmacy.location;
    // One filled field is enough for the row. A product with only a storage location still gets
    // it, because the location counts among the badges.
    if (pharmacy.activeIngredient || pharmacy.strength || pharmacy.dosageForm || badges) {
        auto* value = new QWidget(this);
        auto* lines = new QVBoxLayout(value);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        lines->addWidget(new pos::PharmacyLine(pharmacy, 14, value));
        // The badge line is added only when it has something to show; an empty widget would still
        // cost the layout's spacing of 4.
        if (badges)
            lines->addWidget(new pos::PharmacyBadges(pharmacy, 18, value), 0, Qt::AlignLeading);
        column->addWidget(infoRow(QStringLiteral("row-medicine"), t.catalogMedicineRow(), value,
            edit ? std::function<void()>([this] { openEditor(QStringLiteral("apotheke")); }) : nullptr));
    }

    // Details: the unit and the warning threshold, then the flags in the warning colour.
    {
        auto* value = new QWidget(this);
        auto* line = new QHBoxLayout(value);
        line->setContentsMargins(0, 0, 0, 0);
        // No spacing, because the flags text brings its own separator and has to read as the
        // continuation of the main text.
        line->setSpacing(0);
        QString flags;
        // Each flag puts the separator in front of itself. Two flags give " · first · second",
        // which follows the main text directly, and no flag leaves the string empty so that no
        // second label is built.
        const auto flag = [&flags](const QString& text) { flags += QStringLiteral(" · ") + text; };
        if (!product.isActive)
            flag(t.catalogItemBadgeHidden());
        if (!product.isDiscountAllowed)
            flag(t.catalogOverviewNoDiscount());
        // Tests whether an own rate is set, not its size, so an own rate of 0 is flagged too. The
        // number and its percent sign are isolated left to right to keep their order inside
        // right-to-left text.
        if (product.taxBp)
            flag(t.catalogItemOwnTax(isolateLtr(bpToPercentInput(*product.taxBp) + QStringLiteral(" %"))));
        QString text = input.units.label(t, product.unitKey) + QStringLiteral(" · ")
            + t.catalogItemWarnBelow(stockPhrase(t, language, input.units, product.unitKey, product.minStockMilli));
        QLabel* main = ui::plainTextLabel(text, theme.text().bodyMedium, value);
        main->setObjectName(QStringLiteral("row-details-text"));
        main->setWordWrap(true);
        line->addWidget(main);
        if (!flags.isEmpty()) {
            QLabel* warn = ui::plainTextLabel(flags, theme.text().bodyMedium.withColor(palette.warning), value);
            warn->setObjectName(QStringLiteral("row-details-flags"));
            warn->setWordWrap(true);
            line->addWidget(warn);
        }
        // Takes up the spare width, so the two labels stay together at the start of the row.
        line->addStretch(1);
        column->addWidget(infoRow(QStringLiteral("row-details"), t.catalogItemRowDetails(), value,
            edit ? std::function<void()>([this] { openEditor(QStringLiteral("mehr")); }) : nullptr));
    }

    // Alternatives.
    const bool pharmacyOn = input.store ? input.store->pharmacyFieldsEnabled : false;
    const QString businessType = input.store ? input.store->businessTypeKey : input.context.store.businessTypeKey;
    if (showProductAlternatives(businessType, pharmacyOn, product)) {
        column->addSpacing(8);
        column->addWidget(
            new ProductAlternatives(container, router, product, input.context.store.primaryCurrencyCode, edit, this));
        column->addSpacing(8);
    }

    if (edit) {
        // History: the newest booking, or that there is none yet.
        QString history = t.catalogItemHistoryNone();
        // Relies on the movements being sorted newest first; front() is also valid only behind
        // this check for an empty list.
        if (!input.movements.empty()) {
            const StockMovementRow& newest = input.movements.front();
            history = movementDayText(this, newest.createdAt, timeZone, input.storeDay) + u' '
                + formatTime(QVariant(newest.createdAt), ZoneSetting(timeZone)) + QStringLiteral(" · ")
                + signedMovementText(this, input.units, product.unitKey, newest.qtyDeltaMilli);
        }
        column->addWidget(infoRow(
            QStringLiteral("row-history"), t.catalogItemRowHistory(), valueText(history), [this] { openHistory(); }));

        // The short list needs both a wide layout and at least one booking. On a compact layout
        // the history row above is the only way to the bookings.
        if (input.wide && !input.movements.empty()) {
            auto* recent = new QWidget(this);
            recent->setObjectName(QStringLiteral("recent-moves"));
            auto* rows = new QVBoxLayout(recent);
            rows->setContentsMargins(0, 8, 0, 0);
            rows->setSpacing(0);
            rows->addWidget(ui::plainTextLabel(t.catalogItemHistoryRecent(),
                theme.text().bodySmall.withColor(palette.mutedForeground).withWeight(600), recent));
            // At most three rows: five bookings show three, two show two. The explicit size_t is
            // required because size() and the literal 3 have different types.
            const size_t shown = std::min<size_t>(input.movements.size(), 3);
            for (size_t i = 0; i < shown; ++i) {
                const StockMovementRow& move = input.movements[i];
                auto* row = new QWidget(recent);
                row->setObjectName(QStringLiteral("recent-move-") + move.id);
                row->setMinimumHeight(44);
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                QLabel* what = ui::plainTextLabel(movementDayText(this, move.createdAt, timeZone, input.storeDay)
                        + QStringLiteral(" · ") + stockMovementLabel(t, move.typeKey),
                    theme.text().bodyMedium, row);
                what->setObjectName(QStringLiteral("recent-move-label"));
                what->setMinimumWidth(0);
                // The label's own text width is ignored, and it takes whatever the amount leaves
                // over. A long description therefore cannot widen the column or push the amount
                // out of the row.
                what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                line->addWidget(what, 1);
                QLabel* amount
                    = ui::plainTextLabel(signedMovementText(this, input.units, product.unitKey, move.qtyDeltaMilli),
                        theme.text().bodyMedium.withWeight(600).withColor(
                            move.qtyDeltaMilli < 0 ? palette.danger : palette.success),
                        row);
                amount->setObjectName(QStringLiteral("recent-move-amount"));
                line->addWidget(amount);
                rows->addWidget(row);
            }
            ui::AppButtonOptions all;
            all.label = t.catalogItemHistoryAll();
            all.variant = ui::AppButtonVariant::tertiary;
            all.onPressed = [this] { openHistory(); };
            auto* button = new ui::AppButton(std::move(all), recent);
            button->setObjectName(QStringLiteral("recent-moves-all"));
            rows->addWidget(button, 0, Qt::AlignLeading);
            column->addWidget(recent);
        }
    } else {
        // Stands in place of the history row and the recent bookings, which are not built for a
        // viewer even when the input carries movements.
        QLabel* note = ui::plainTextLabel(
            t.catalogViewOwnerChanges(), theme.text().bodySmall.withColor(palette.mutedForeground), this);
        note->setObjectName(QStringLiteral("owner-note"));
        note->setWordWrap(true);
        column->addSpacing(8);
        column->addWidget(note);
    }
    // Absorbs the leftover height so that the rows keep their natural size at the top.
    column->addStretch(1);
}

// An invalid colour, which is what the default argument gives, means the theme's own text colour.
// The label is created as a child of the column and moves into its row in infoRow().
QWidget* ProductInfoColumn::valueText(const QString& text, const QColor& color)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QLabel* label = ui::plainTextLabel(
        text, color.isValid() ? theme.text().bodyMedium.withColor(color) : theme.text().bodyMedium, this);
    label->setWordWrap(true);
    label->setAlignment(ui::startAlignment(layoutDirection()) | Qt::AlignVCenter);
    return label;
}

// Takes over a finished value widget by reparenting it into the row. An empty onTap gives a plain
// row without a chevron.
QWidget* ProductInfoColumn::infoRow(
    const QString& key, const QString& label, QWidget* value, std::function<void()> onTap)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // Has to be read before the next line moves onTap into the frame, since a moved-from
    // std::function can no longer be relied on to tell whether it held a callback.
    const bool action = bool(onTap);
    auto* row = new OverviewFrame(OverviewFrame::Look::row, std::move(onTap), this);
    row->setObjectName(key);
    row->setMinimumHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(8);
    QLabel* caption
        = ui::plainTextLabel(label, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row);
    caption->setFixedWidth(kLabelColumn);
    caption->setWordWrap(true);
    line->addWidget(caption, 0, Qt::AlignTop);
    value->setParent(row);
    line->addWidget(value, 1);
    if (action)
        line->addWidget(readingEndChevron(row), 0, Qt::AlignVCenter);
    return row;
}

// The focus string names the part of the editor to open at. The router is held by QPointer, so a
// tap does nothing when none was given or it has been destroyed.
void ProductInfoColumn::openEditor(const QString& focus)
{
    if (m_router)
        m_router->push(app_state::Routes::productEdit(m_productId, focus));
}

void ProductInfoColumn::openHistory()
{
    if (m_router)
        m_router->push(app_state::Routes::productHistory(m_productId));
}

} // namespace tarlex::catalog
