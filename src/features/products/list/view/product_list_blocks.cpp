/*
 * Builds the search row and the "more" menu of the product list and reports what the user does
 * through callbacks given at construction; neither widget changes the filter itself. The camera
 * and reset buttons exist only when the options ask for them, so their pointers can be null. The
 * reset button is made hidden, and follow decides on showing it after showEvent has found the
 * notifier of the surrounding page. The menu stores its entry values in its actions, which is
 * where entries reads them back from.
 */
#include "features/products/list/view/product_list_blocks.h"

#include "features/catalog/face/catalog_bits.h"
#include "ui/catalogue.h"
#include "ui/controls/bool_notifier.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/menu_place.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace tarlex::catalog {

namespace {

constexpr char32_t kFilterOffIcon = 0xE3B5; // funnel-x
constexpr char32_t kMoreIcon = 0xE0B7; // ellipsis-vertical
constexpr char32_t kMenuCategoriesIcon = 0xE35C; // tags
constexpr char32_t kImportIcon = 0xE22F; // import

} // namespace

ProductSearchRow::ProductSearchRow(ProductSearchRowOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("products-search-row"));
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    ui::SearchFieldOptions search;
    search.initialText = m_options.initialText;
    search.hint = t.catalogProductsSearchHint();
    search.onChanged = m_options.onQuery;
    search.onSubmitted = m_options.onSubmit;
    // Clearing the field is reported as an empty query through the same callback as typing. The
    // check is needed because calling an empty std::function throws.
    search.onCleared = [this] {
        if (m_options.onQuery)
            m_options.onQuery({});
    };
    m_field = new ui::SearchField(std::move(search), this);
    m_field->setObjectName(QStringLiteral("products-search"));
    row->addWidget(m_field, 1);
    // Without a camera callback no button is made, which is why the click handler can call
    // onCamera unchecked.
    if (m_options.onCamera) {
        m_camera = catalogSquareButton(
            QStringLiteral("products-camera"), ui::icons::scanBarcode.codePoint, t.catalogScanCamera(), this);
        connect(m_camera, &QToolButton::clicked, this, [this] { m_options.onCamera(); });
        row->addWidget(m_camera);
    }
    if (m_options.narrowed) {
        m_reset = catalogSquareButton(
            QStringLiteral("products-filter-reset"), kFilterOffIcon, t.catalogFilterReset(), this);
        m_reset->setAccessibleDescription(t.uiFiltersActive());
        const ui::TarlexPalette& palette = ui::themeOf(parent ? parent : this).palette();
        m_reset->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 10px; }")
                                   .arg(palette.primary.name(), palette.primaryForeground.name()));
        connect(m_reset, &QToolButton::clicked, this, [this] {
            if (m_options.onClearNarrowing)
                m_options.onClearNarrowing();
        });
        // It starts hidden because the page is not known yet; without a notifier to follow it
        // stays that way.
        m_reset->setVisible(false);
        row->addWidget(m_reset);
    }
}

bool ProductSearchRow::resetShown() const
{
    // isHidden looks at the button's own flag and not at its ancestors, so the answer holds even
    // while the page around it is not on screen.
    return m_reset && !m_reset->isHidden();
}

void ProductSearchRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A row can be shown many times, and this keeps it to one connection. If the notifier is
    // destroyed, the QPointer turns null and the next show looks for one again.
    if (m_hidden || !m_reset)
        return;
    // The page that hides its filter row is found once the row stands inside it.
    m_hidden = ui::KSliverPage::filtersHiddenOf(this);
    if (m_hidden)
        connect(m_hidden.data(), &ui::BoolNotifier::changed, this, [this](bool) { follow(); });
    follow();
}

void ProductSearchRow::follow()
{
    // The row must be narrowed, and the page must report its filters as hidden; while they are in
    // view the button would only repeat them.
    if (m_reset)
        m_reset->setVisible(m_options.narrowed && m_hidden && m_hidden->value());
}

ProductsMoreMenu::ProductsMoreMenu(bool mayImport, std::function<void(ProductsMenuEntry)> onChoose, QWidget* parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("products-more"));
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    setToolTip(t.uiMoreActions());
    setAccessibleName(t.uiMoreActions());
    setFont(ui::iconFont(20));
    setText(ui::iconText(kMoreIcon));
    setAutoRaise(true);
    setMinimumSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    m_menu->setObjectName(QStringLiteral("products-more-menu"));
    const QColor glyph = ui::themeOf(parent ? parent : this).palette().foreground;
    // The lambda borrows glyph by reference, which works because it is called only inside this
    // constructor; the triggered handler, which lives on, copies its entry.
    const auto add = [this, &glyph](ProductsMenuEntry entry, char32_t icon, const QString& label) {
        auto* action = new QAction(ui::glyphIcon(icon, glyph, 18), label, m_menu);
        action->setData(int(entry));
        action->setObjectName(QStringLiteral("products-menu-") + QString::number(int(entry)));
        connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
        m_menu->addAction(action);
    };
    add(ProductsMenuEntry::categories, kMenuCategoriesIcon, t.catalogCategoriesTitle());
    add(ProductsMenuEntry::printLabels, ui::icons::printer.codePoint, t.labelsPrintSelected());
    if (mayImport)
        add(ProductsMenuEntry::import, kImportIcon, t.backupImportButton());
    ui::styleMenuRows(*m_menu);
    connect(this, &QToolButton::clicked, this, [this] { ui::popupInside(*m_menu, *this); });
}

std::vector<ProductsMenuEntry> ProductsMoreMenu::entries() const
{
    // The list follows the order of the menu and not the numeric values: with import allowed it is
    // 0, 2, 1, without it 0, 2.
    std::vector<ProductsMenuEntry> out;
    for (QAction* action : m_menu->actions())
        out.push_back(ProductsMenuEntry(action->data().toInt()));
    return out;
}

void ProductsMoreMenu::choose(ProductsMenuEntry entry)
{
    if (m_onChoose)
        m_onChoose(entry);
}

} // namespace tarlex::catalog
