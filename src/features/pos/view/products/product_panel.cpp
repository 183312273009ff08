/*
 * Lays out a search row above a body that is remade as the mode, the width or the categories
 * change, while one ProductResults widget is carried from body to body. New options pass through
 * rebuild(), which renews the row's buttons, the body and the hint in turn. Provider changes take
 * a shorter way: categories, colours and the filter lead to rebuildCategories(), and loaded pages
 * to updateResultCount(). Picking a category writes the filter provider, and the panel hears of it
 * through its own subscription. Resizes rebuild just the parts whose width limits were crossed,
 * then measure the hint again.
 */
#include "features/pos/view/products/product_panel.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/header/pos_tool_button.h"
#include "features/pos/view/products/category_bar.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

// Tries the texts in order, each first with the key hint and then without it, so a longer text
// without the key hint wins over a shorter one with it. For a field 364 wide the room is 300: on a
// wide screen a text needing 260 gets the key hint, one needing 280 is shown alone, and one
// needing 310 gives way to the next.
SearchHint searchHintFor(const AppLocalizations& t, const QFont& font, int fieldWidth, bool wide)
{
    const QString candidates[] = { t.uiSgSearchHint(), t.posSearchHintShort(), t.commonSearch() };
    const QFontMetricsF metrics(font);
    const double room = fieldWidth - 64;
    for (const QString& candidate : candidates) {
        const double need = metrics.horizontalAdvance(candidate) + 1;
        if (wide && need + 40 <= room)
            return { candidate, true };
        if (need <= room)
            return { candidate, false };
    }
    // Nothing fitted, so the last text is returned although it is wider than the room.
    return { candidates[2], false };
}

namespace {

// An outlined square or labelled button of the search row, h high.
class SearchRowButton final : public QAbstractButton {
public:
    // A width of 0 leaves the width to sizeHint(), as the labelled button needs; the square ones
    // pass a fixed width. The selected state is set once here, so a change of it takes a new
    // button.
    SearchRowButton(char32_t icon, QString label, int height, int width, bool toggle, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_label(std::move(label))
        , m_toggle(toggle)
        , m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, so typing in the search field can go on
        // after a button is pressed.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(height);
        if (width > 0)
            setFixedWidth(width);
        // The search field takes what is left; a button's label is never cut to give it more.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_horizontal = 12;
    }
    // Asks for no new layout, so it is called before the button is added to the row, whose first
    // size request then sees the padding.
    void setHorizontal(int padding) { m_horizontal = padding; }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override
    {
        if (m_label.isEmpty())
            return { height(), height() };
        // Measured with the same font that paintEvent() draws with; another one here would cut the
        // label or leave a gap.
        const QFont font = ui::themeOf(this).text().labelLarge.font();
        const int label = int(std::ceil(QFontMetricsF(font).horizontalAdvance(m_label)));
        // Padding on both sides, the 20 wide icon, a gap of 8 and the label, with 1 to spare. With
        // a padding of 12 and a label of 80 this gives 133, of which paintEvent() leaves 133 - 24
        // - 28 = 81 for the text, so the label is not elided.
        return { m_horizontal * 2 + 20 + 8 + label + 1, height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const ui::TarlexPalette& p = theme.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(p.input, 1));
        painter.setBrush(m_toggle && m_selected ? p.tint(p.primary, 0.16) : QColor(Qt::transparent));
        painter.drawRoundedRect(box, 6, 6);
        if (isDown())
            painter.fillRect(box, ui::withAlpha(p.foreground, 0.08));
        painter.setPen(p.foreground);
        if (m_label.isEmpty()) {
            painter.setFont(ui::iconFont(20));
            painter.drawText(rect(), Qt::AlignCenter, ui::iconText(m_icon));
            return;
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The icon stands at the leading edge: from the left by the padding, or in a right-to-left
        // layout from the right, with the text on its other side.
        const QRect icon(rtl ? width() - m_horizontal - 20 : m_horizontal, (height() - 20) / 2, 20, 20);
        painter.setFont(ui::iconFont(20));
        painter.drawText(icon, Qt::AlignCenter, ui::iconText(m_icon));
        const QFont font = theme.text().labelLarge.font();
        painter.setFont(font);
        const QRect text(rtl ? m_horizontal : icon.right() + 8, 0, width() - m_horizontal * 2 - 28, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
            QFontMetrics(font).elidedText(m_label, Qt::ElideRight, text.width()));
    }

private:
    char32_t m_icon;
    QString m_label;
    bool m_toggle;
    bool m_selected;
    int m_horizontal;
};

} // namespace

ProductPanel::ProductPanel(state::ProviderContainer& container, ProductPanelOptions options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-product-panel"));
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_searchRow = new QWidget(this);
    m_searchRow->setObjectName(QStringLiteral("pos-search-row"));
    m_searchLayout = new QHBoxLayout(m_searchRow);
    m_search
        = new ui::SearchField({ .onTapOutside =
                                      [this](const QPointerEvent& e) {
                                          // The callbacks read m_options when they run, so a later
                                          // setOptions() reaches the field without connecting it
                                          // again.
                                          if (m_options.onTapOutside)
                                              m_options.onTapOutside(e);
                                      },
                                  .onChanged =
                                      [this](const QString& text) {
                                          // The label is made after the field, so it may not exist
                                          // yet when the field first reports a text.
                                          if (m_keyHint)
                                              m_keyHint->setVisible(m_hint.keyHint && text.isEmpty());
                                          if (m_options.onSearchChanged)
                                              m_options.onSearchChanged(text);
                                      },
                                  .onSubmitted =
                                      [this](const QString& text) {
                                          if (m_options.onSubmitted)
                                              m_options.onSubmitted(text);
                                      },
                                  .onCleared =
                                      [this] {
                                          // After a clear the field takes the focus back when the till keeps it there.
                                          if (m_options.autoFocusSearch)
                                              m_search->lineEdit()->setFocus();
                                      },
                                  .autofocus = false,
                                  .size = m_options.compact ? ui::SearchFieldSize::normal : ui::SearchFieldSize::pos,
                                  .refocus = false },
            m_searchRow);
    m_search->setObjectName(QStringLiteral("pos-search"));
    m_search->setAccessibleName(t.posSearchLabel());
    m_search->lineEdit()->setAccessibleName(t.posSearchLabel());
    m_search->installEventFilter(this);
    m_keyHint = ui::plainTextLabel(QStringLiteral("F3"), ui::themeOf(this).data().mono.withSize(12), m_search);
    m_keyHint->setObjectName(QStringLiteral("pos-search-key-hint"));
    // The label lies on top of the field; clicks on it have to pass through to the field below.
    m_keyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_keyHint->hide();
    m_searchLayout->addWidget(m_search, 1);
    new ui::NoticeAnchor(*m_searchRow, false);
    // The box folds the row only while it has a collapse, which it has in hidden-products mode.
    m_searchBox = new HeadCollapseBox(nullptr, QStringLiteral("search"), m_searchRow, this);
    m_column->addWidget(m_searchBox);

    // Made before the first rebuild(), which moves this widget into the body. It is never remade
    // afterwards, which is how its list and scroll position last.
    m_results = new ProductResults(container, resultsInputs(), this);
    m_results->installEventFilter(this);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuildCategories(); }, this);
    m_subscriber->watch(posCategoriesProvider);
    m_subscriber->watch(posCategoryColorsProvider);
    m_subscriber->watch(posFilterProvider);
    // Has its own subscriber because pages come in while the cashier scrolls: a new page needs the
    // count label alone, not a look at the whole body.
    m_countSubscriber = new ui::ProviderSubscriber(
        container, [this] { updateResultCount(); }, this);
    m_countSubscriber->watch(posProductPagesProvider);
    rebuild();
}

ProductPanel::~ProductPanel() = default;

ProductResultsInputs ProductPanel::resultsInputs()
{
    const PosFilter filter = m_container.read(posFilterProvider);
    ProductResultsInputs in;
    in.currency = m_options.currency;
    in.design = m_options.design;
    in.bottomInset = m_options.bottomInset;
    in.onProductTap = m_options.onProductTap;
    in.onCreateProduct = m_options.onCreateProduct;
    in.loadImage = m_options.loadImage;
    in.markedIndex = m_options.markedIndex;
    in.filterEmpty = filter.isEmpty();
    // The clear action is handed over only while something is filtered. ProductResults takes its
    // presence as the sign to say that no product was found, rather than that there are no
    // products.
    if (!filter.isEmpty())
        in.onClearSearch = [this] { clearFilter(); };
    return in;
}

void ProductPanel::setOptions(ProductPanelOptions options)
{
    m_options = std::move(options);
    rebuild();
}

void ProductPanel::clearFilter()
{
    // Read before the field and the providers change, since what follows may move the focus.
    const bool hadFocus = m_search->lineEdit()->hasFocus();
    m_search->lineEdit()->clear();
    // Called here as well because clearing a field that is already empty changes no text. The text
    // part of the filter is left to this callback; the panel itself resets just the category.
    if (m_options.onSearchChanged)
        m_options.onSearchChanged(QString());
    m_container.notifier(posFilterProvider).setCategory(std::nullopt);
    if (m_options.autoFocusSearch || hadFocus)
        m_search->lineEdit()->setFocus();
}

// The hint comes last because it is fitted to the field beside the new buttons. If the layout
// gives the field another width later, eventFilter() measures again.
void ProductPanel::rebuild()
{
    m_searchBox->setCollapse(m_options.hidden ? m_options.headCollapse : nullptr);
    // With the products hidden the field is all the till shows of them: a strong idle border.
    m_search->setIdleBorder(m_options.hidden
            ? std::optional<ui::SearchFieldBorder>(ui::SearchFieldBorder { ui::paletteOf(this).primary, 2 })
            : std::nullopt);
    const bool compact = m_options.compact;
    m_searchLayout->setContentsMargins(12, compact ? 8 : 12, 12, compact ? 4 : 8);
    rebuildSearchButtons();
    rebuildCategories();
    refreshHint();
}

void ProductPanel::rebuildSearchButtons()
{
    for (QWidget* button : m_searchButtons)
        delete button;
    m_searchButtons.clear();
    const AppLocalizations t = ui::catalogueOf(this);
    const int h = m_options.compact ? 48 : 56;
    const bool isNarrow = narrow();
    // Below 360 the square buttons give up width but not height: at 340 wide and not compact they
    // are 44 by 56, which leaves more of the row to the search field.
    const int square = isNarrow ? 44 : h;
    m_searchLayout->setSpacing(isNarrow ? 4 : 8);
    // Buttons stand in the row in the order they are added. Each keeps its own copy of the action,
    // so new options take effect through new buttons. The action may be empty, as the toggle is
    // added whether or not it has one.
    auto add = [&](SearchRowButton* button, const char* key, const QString& accessible, std::function<void()> action) {
        button->setObjectName(QString::fromLatin1(key));
        button->setAccessibleName(accessible);
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        m_searchLayout->addWidget(button);
        m_searchButtons.push_back(button);
    };
    if (m_options.onCamera) {
        auto* camera
            = new SearchRowButton(pos_icons::camera.codePoint, QString(), h, square, false, false, m_searchRow);
        camera->setToolTip(t.posCameraTitle());
        add(camera, "pos-camera", t.posCameraTitle(), m_options.onCamera);
    }
    if (m_options.onCustomAmount) {
        // The short label saves width in the row; the accessible name given below stays the full
        // one.
        const QString label = width() < 480 ? t.posCustomAmountShort() : t.posCustomAmount();
        auto* custom = new SearchRowButton(pos_icons::customAmount.codePoint, label, h, 0, false, false, m_searchRow);
        custom->setHorizontal(isNarrow ? 8 : 12);
        add(custom, "pos-custom-amount", t.posCustomAmount(), m_options.onCustomAmount);
    }
    const bool hidden = m_options.hidden;
    auto* toggle = new SearchRowButton(hidden ? pos_icons::itemsHidden.codePoint : pos_icons::itemsShown.codePoint,
        QString(), h, square, true, hidden, m_searchRow);
    if (m_options.wide)
        toggle->setToolTip(hidden ? t.posHideItemsShowHint() : t.posHideItemsHideHint());
    add(toggle, "pos-hide-items", hidden ? t.posHideItemsShow() : t.posHideItemsHide(), m_options.onToggleHidden);
    // The class is 0 below 360, 1 from 360 to 479 and 3 from 480 on, matching the limits of
    // narrow() and of the short label. resizeEvent() computes the same sum, and the two have to
    // change together.
    m_builtWidthClass = (width() < 360 ? 0 : 1) + (width() < 480 ? 0 : 2);
}

void ProductPanel::rebuildCategories()
{
    // While the categories have no value the list counts as empty, so the body is built without a
    // bar and built again when they arrive.
    const auto categories = m_container.read(posCategoriesProvider);
    m_categories = categories.hasValue() ? categories.value() : std::vector<CategoryRow>();
    m_filter = m_container.read(posFilterProvider);
    const QHash<QString, QColor> colors = m_container.read(posCategoryColorsProvider);
    // Typing changes the filter's text on every key; the area is made again only when what
    // it shows changes.
    const QString shape = QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(int(m_options.hidden))
                              .arg(int(m_options.typing))
                              .arg(m_filter.categoryId.value_or(QStringLiteral("-")))
                              .arg(int(width() >= 560))
                              .arg(qulonglong(quintptr(m_options.cartView)))
                              .arg(qulonglong(quintptr(m_options.scanNotFoundCard)));
    // The shape holds the mode, the category, the 560 limit and the addresses of the two handed-in
    // widgets; "0|0|-|1|0|0" is a wide panel with products shown, no category and neither widget.
    // If all of it matches, the bar and the layout stay, and the results still get new inputs,
    // because typing may have made the filter empty or not.
    if (m_body && shape == m_bodyShape && m_categories == m_builtCategories && colors == m_builtColors
        && m_options.design == m_builtDesign) {
        m_results->setInputs(resultsInputs());
        return;
    }
    m_bodyShape = shape;
    m_builtCategories = m_categories;
    m_builtColors = colors;
    m_builtDesign = m_options.design;

    // The results stay; the area around them is laid out again.
    m_results->setParent(this);
    // Deleting the body deletes its children too, so the cart view, like the results, is moved out
    // to the panel first. Changing a parent also hides a widget in Qt, which is why the build
    // functions show them again.
    if (m_options.cartView)
        m_options.cartView->setParent(this);
    delete m_body;
    m_body = new QWidget(this);
    // Both pointers named widgets inside the deleted body. They stay null unless the new body
    // makes its own, and updateResultCount() and resizeEvent() rely on that.
    m_categoryArea = nullptr;
    m_resultCount = nullptr;
    m_column->addWidget(m_body, 1);

    m_results->setInputs(resultsInputs());
    if (m_options.hidden) {
        buildHiddenBody();
    } else {
        buildCategoryBody(colors);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_body->show();
}

// While the items are hidden: the results only while a search is typed, under their count;
// otherwise the cart, where the panel is given one.
void ProductPanel::buildHiddenBody()
{
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With no search typed the results stay a hidden child of the panel, outside the body's
    // layout, so they keep their list for the next search.
    if (!m_options.typing) {
        m_results->hide();
        if (m_options.cartView) {
            m_options.cartView->setParent(m_body);
            column->addWidget(m_options.cartView, 1);
            m_options.cartView->show();
        } else {
            column->addStretch(1);
        }
        return;
    }
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_resultCount
        = ui::plainTextLabel(QString(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), m_body);
    m_resultCount->setObjectName(QStringLiteral("pos-hidden-results"));
    m_resultCount->setContentsMargins(12, 0, 12, 4);
    column->addWidget(m_resultCount);
    // Filled at once, since the subscription speaks up only when the pages change next.
    updateResultCount();
    m_results->setParent(m_body);
    column->addWidget(m_results, 1);
    m_results->show();
}

// The number of products loaded so far, as pages come (those parked far from view count
// too); nothing while the list has no value.
void ProductPanel::updateResultCount()
{
    // The label exists only while products are hidden and a search is typed; in the other modes
    // page changes end here.
    if (!m_resultCount)
        return;
    const auto pages = m_container.read(posProductPagesProvider);
    if (!pages.hasValue()) {
        m_resultCount->hide();
        return;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    QString text = t.posHideItemsResults(pages.value().resultCount());
    if (m_options.wide)
        text += QStringLiteral(" \u00B7 ") + t.posHideItemsEscCloses();
    m_resultCount->setText(text);
    m_resultCount->show();
}

// The categories at the side of the results on a wide panel that asks for it, else above
// them; the card of a code not found stays over the results.
void ProductPanel::buildCategoryBody(const QHash<QString, QColor>& colors)
{
    if (m_options.cartView)
        m_options.cartView->hide();
    const PosDesign* design = m_options.design ? &*m_options.design : nullptr;
    // The bars take their look from the design, so without one no categories are shown, even when
    // some are loaded.
    const bool hasCategories = !m_categories.empty() && design;
    // At 560 the side placement applies; at 559 the same design puts the categories above the
    // results.
    const bool side = hasCategories && design->catPlacement == PosCatPlacement::side && width() >= 560;
    // Just writes the filter. The subscription then runs rebuildCategories(), where the new
    // category id changes the shape and the bar is made again with the new selection.
    CategorySelect select
        = [this](const std::optional<QString>& id) { m_container.notifier(posFilterProvider).setCategory(id); };
    if (side) {
        auto* row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_categoryArea = new CategorySideBar(
            categoryBarOptions(m_categories, m_filter.categoryId, select, *design, colors), m_body);
        row->addWidget(m_categoryArea);
        m_results->setParent(m_body);
        row->addWidget(m_results, 1);
    } else {
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (hasCategories) {
            m_categoryArea = new CategoryBar(
                categoryBarOptions(m_categories, m_filter.categoryId, select, *design, colors), m_body);
            column->addWidget(m_categoryArea);
            column->addSpacing(4);
        }
        m_results->setParent(m_body);
        column->addWidget(m_results, 1);
    }
    m_results->show();
    if (m_options.scanNotFoundCard) {
        // A child of the results in no layout, so it floats over the tiles and takes no room from
        // them; placeScanCard() has to give it its geometry.
        m_options.scanNotFoundCard->setParent(m_results);
        placeScanCard();
        m_options.scanNotFoundCard->show();
        m_options.scanNotFoundCard->raise();
    }
}

void ProductPanel::placeScanCard()
{
    QWidget* card = m_options.scanNotFoundCard;
    // A card that has not been put over the results, as when it is handed in while products are
    // hidden, is left where it is.
    if (!card || card->parent() != m_results)
        return;
    // Over the results' top edge at the start side, as wide as the results allow up to 560 and
    // as tall as its wrapped body and buttons need at that width.
    const int w = std::max(0, std::min(560, m_results->width() - 24));
    // For results 800 wide the card is 560 wide, at x 12 or, right to left, at 228. For results
    // 400 wide it is 376, with 12 free on both sides. Below 24 the width stops at 0 instead of
    // going negative.
    const int h = card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height();
    const int x = layoutDirection() == Qt::RightToLeft ? m_results->width() - 12 - w : 12;
    card->setGeometry(x, 8, w, std::max(h, card->minimumSizeHint().height()));
}

void ProductPanel::refreshHint()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QFont font = theme.text().bodyLarge.withSize(m_options.compact ? 16 : 18).font();
    m_hint = searchHintFor(ui::catalogueOf(this), font, m_search->width(), m_options.wide);
    m_search->lineEdit()->setPlaceholderText(m_hint.text);
    const QSize hintSize = m_keyHint->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The label is in no layout, so it is placed by hand at the trailing end, centred in height.
    // In a field 600 wide a label 20 wide goes to x 564.
    m_keyHint->setGeometry(rtl ? 16 : m_search->width() - 16 - hintSize.width(),
        (m_search->height() - hintSize.height()) / 2, hintSize.width(), hintSize.height());
    // The same condition as in the field's onChanged: typed text would run under the label.
    m_keyHint->setVisible(m_hint.keyHint && m_search->lineEdit()->text().isEmpty());
    placeScanCard();
}

void ProductPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int widthClass = (width() < 360 ? 0 : 1) + (width() < 480 ? 0 : 2);
    // Buttons are made again only when a limit is crossed: going from 500 to 700 keeps them, going
    // from 490 to 470 brings the short label.
    if (widthClass != m_builtWidthClass)
        rebuildSearchButtons();
    // Has to agree with the choice of side in buildCategoryBody(); otherwise the comparison below
    // would never settle and each resize would ask for a rebuild.
    const bool wantSide = !m_categories.empty() && m_options.design
        && m_options.design->catPlacement == PosCatPlacement::side && width() >= 560;
    // A bar above the results or no category area at all both count as not at the side. Hidden
    // mode has no category area, so it is left out of the comparison.
    if (!m_options.hidden && wantSide != (qobject_cast<CategorySideBar*>(m_categoryArea) != nullptr))
        rebuildCategories();
    refreshHint();
}

bool ProductPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The layout can resize the field or the results without the panel changing size, for instance
    // when buttons come and go, so resizeEvent() alone would miss it. The event is only observed
    // and still reaches its widget.
    if (watched == m_search && event->type() == QEvent::Resize)
        refreshHint();
    else if (watched == m_results && event->type() == QEvent::Resize)
        placeScanCard();
    return QWidget::eventFilter(watched, event);
}

} // namespace tarlex::pos
