/*
 * Draws the filter chips from one set of page counts and one filter, and turns taps into changes
 * of productFilterProvider. The selected state is passed in at construction, so a changed filter
 * shows through newly built chips. ProductFilterChips follows the list that visibleProductChips
 * returns and leaves the category entry to CategoryChip, which stands as a painted chip with a
 * clear button or as a plain pill. Both forms open the same sheet, and its answer goes back into
 * the filter.
 */
#include "features/products/list/view/product_filter_chips.h"

#include "app_state/session/app_session.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "features/catalog/face/category_sheets.h"
#include "features/products/list/state/products_screen_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace tarlex::product_list {

namespace {

QString chipLabel(const AppLocalizations& t, ProductChip chip, const ProductPage& page)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators can point at
    // a newly added chip. The category case carries no count and falls out to the return below.
    switch (chip) {
    case ProductChip::expired:
        return t.expiryFilterExpired(page.expiredCount);
    case ProductChip::expiring:
        return t.expiryFilterSoon(page.expiringCount);
    case ProductChip::low:
        return t.catalogChipLow(page.lowCount);
    case ProductChip::hidden:
        return t.catalogFilterInactive(page.inactiveCount);
    case ProductChip::ownTax:
        return t.taxFilterOwn(page.ownTaxCount);
    case ProductChip::category:
        break;
    }
    return t.catalogChipCategory();
}

// The chosen category as a selected chip: its dot, its name and the clear button. The chip
// opens the choice; the clear button empties it.
class ChosenCategory final : public QWidget {
public:
    // The two callbacks live in different places: onTap stays a member for mouseReleaseEvent,
    // while onClear moves into the clear button's connection.
    ChosenCategory(const CategoryRow& category, const QString& language, std::function<void()> onTap,
        std::function<void()> onClear, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const AppLocalizations t = ui::catalogueOf(parent);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(36);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 6, 4);
        row->setSpacing(6);
        row->addWidget(new ui::CategoryDot(category.colorCode, 10, this), 0, Qt::AlignVCenter);
        QLabel* name = ui::plainTextLabel(pickI18n(category.nameI18n, language),
            theme.text().labelLarge.withWeight(700).withColor(theme.palette().primaryForeground), this);
        name->setObjectName(QStringLiteral("category-chip-name"));
        name->setMaximumWidth(200);
        // The text is cut once, with the label's own font, to the same 200 pixels that cap its
        // width: a name 260 pixels wide ends in an ellipsis, one of 150 stays whole.
        name->setText(name->fontMetrics().elidedText(name->text(), Qt::ElideRight, 200));
        row->addWidget(name);
        auto* clear = new QToolButton(this);
        clear->setObjectName(QStringLiteral("category-clear"));
        clear->setAutoRaise(true);
        clear->setFont(ui::iconFont(16));
        clear->setText(ui::iconText(ui::icons::close.codePoint));
        clear->setToolTip(t.catalogCategoryClear());
        clear->setAccessibleName(t.catalogCategoryClear());
        clear->setCursor(Qt::PointingHandCursor);
        // The icon is a glyph of the icon font, so it is coloured as button text; changing a copy
        // of the palette leaves its other roles as they were.
        QPalette colours = clear->palette();
        colours.setColor(QPalette::ButtonText, theme.palette().primaryForeground);
        clear->setPalette(colours);
        // The button consumes its own left clicks, so clearing does not also reach the chip's
        // release handler and open the sheet.
        QObject::connect(clear, &QToolButton::clicked, this, [onClear = std::move(onClear)] { onClear(); });
        row->addWidget(clear);
        setAccessibleName(name->text());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::themeOf(this).palette().primary);
        // Half the height as radius gives fully round ends at whatever height the layout grants:
        // 18 at the minimum of 36.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the chip and let go outside does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

ProductFilterChips::ProductFilterChips(state::ProviderContainer& container, const CatalogContext& context,
    const ProductPage& page, const ProductFilter& filter, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("product-filter-chips"));
    auto* flow = new ui::WrapLayout(this, 8, 8, Qt::AlignLeading);
    flow->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations t = ui::catalogueOf(parent);
    for (const ProductChip chip :
        visibleProductChips(page, filter.status, !context.categories.empty(), context.store.taxEnabled)) {
        if (chip == ProductChip::category) {
            auto* category = new CategoryChip(container, context, filter.categoryId, this);
            flow->addWidget(category);
            continue;
        }
        // The dereference relies on the category chip having been taken out by the continue above;
        // another chip without a status would have to be handled before this line too.
        const ProductStatusFilter status = *statusOfChip(chip);
        // The handler outlives the constructor's filter argument, so it copies the status and the
        // current one; the container is held by reference and has to outlive the pill.
        auto* pill = new ui::KChoicePill(
            { .selected = filter.status == status,
                .onTap =
                    [&container, status, current = filter.status] {
                        container.notifier(productFilterProvider).setStatus(statusAfterChipTap(current, status));
                    },
                .label = chipLabel(t, chip, page),
                .exclusive = true },
            this);
        pill->setObjectName(chipKey(chip));
        flow->addWidget(pill);
    }
}

// The categories and the id are copied because openChoice runs long after the constructor, when
// the context passed in may be gone.
CategoryChip::CategoryChip(state::ProviderContainer& container, const CatalogContext& context,
    const std::optional<QString>& categoryId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_categories(context.categories)
    , m_categoryId(categoryId)
{
    setObjectName(QStringLiteral("filter-category"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // An id the context does not know counts as nothing chosen here: the plain pill appears and
    // showsCategory is false, yet m_categoryId keeps the id and openChoice still hands it to the
    // sheet.
    const std::optional<CategoryRow> known = categoryId ? context.category(categoryId) : std::nullopt;
    m_known = known.has_value();
    if (known) {
        row->addWidget(new ChosenCategory(
            *known, ui::catalogueOf(parent).localeName(), [this] { openChoice(); },
            [&container] { container.notifier(productFilterProvider).setCategory(std::nullopt); }, this));
        return;
    }
    auto* pill = new ui::KChoicePill({ .onTap = [this] { openChoice(); },
                                         .label = ui::catalogueOf(parent).catalogChipCategory(),
                                         .trailing = QString(QChar(0x25BE)) },
        this);
    pill->setObjectName(QStringLiteral("category-chip-choose"));
    row->addWidget(pill);
}

void CategoryChip::openChoice()
{
    catalog::CategoryCounts counts;
    // The usage is read once, at the moment of opening. Until it has a value the sheet gets empty
    // counts instead of being held back.
    const state::AsyncValue<CatalogUsage> usage = m_container.read(catalogUsageProvider);
    if (usage.hasValue())
        counts = usage.value().categories;
    // The answer handler captures the container and not this, so it does not need the chip to
    // exist still when the choice arrives.
    state::ProviderContainer* container = &m_container;
    catalog::showCategoryFilterSheet(this, m_categories, counts, m_categoryId.value_or(QString()),
        [container](std::optional<catalog::CategoryChoice> choice) {
            // No choice and an empty choice differ: without a choice the filter stays as it is, a
            // choice with an empty id removes the category, and any other id becomes the filter's
            // category.
            if (!choice)
                return;
            container->notifier(productFilterProvider)
                .setCategory(choice->id.isEmpty() ? std::nullopt : std::optional<QString>(choice->id));
        });
}

} // namespace tarlex::product_list
