/*
 * Lets the user choose products and print their labels. The watched providers lead to refresh(),
 * which settles whether the page loads, fails or shows its content, and hands the product list to
 * the picks. Search, filters, scans and row actions change the picks, whose callback runs
 * updateContent(); that compares keys and rebuilds only the header, filters or body whose key
 * changed, then refreshes rows, preview and bottom bar. Answers that come later, from the camera,
 * the category sheet, the barcode worker or the print job, hold a QPointer and do nothing once the
 * page is gone.
 */
#include "features/labels/view/label_print_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/data_providers.h"
#include "features/catalog/face/catalog_bits.h"
#include "features/catalog/face/category_sheets.h"
#include "features/labels/face/label_outcome.h"
#include "features/labels/flow/label_barcodes.h"
#include "features/labels/state/label_ports.h"
#include "features/labels/state/label_providers.h"
#include "features/labels/state/missing_barcodes.h"
#include "features/labels/view/label_preview.h"
#include "features/labels/view/label_rows.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/printer_settings/state/printer_store.h"
#include "platform/printing/labels/label_settings_store.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/camera/camera_scan.h"
#include "services/label_print/label_print_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/notices.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::labels {

namespace {

// Watched in the constructor and read in updateContent(). Both places must use the same name, or a
// changed permission would not reach the page.
const QString kDeviceManage = QStringLiteral("device.manage");
const QString kProductWrite = QStringLiteral("product.write");

// A square icon button that asks for the size it is fixed to: the page header places its
// trailing control by the size hint, which a plain tool button gives by its glyph alone.
class SquareButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override { return { 44, 44 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The icon is a glyph of the icon font set as text, which says nothing to a screen reader, so the
// tip serves as the accessible name too.
QToolButton* iconButton(const QString& key, char32_t icon, const QString& tip, QWidget* parent)
{
    auto* button = new SquareButton(parent);
    button->setObjectName(key);
    button->setFont(ui::iconFont(20));
    button->setText(ui::iconText(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

LabelPrintScreen::LabelPrintScreen(
    state::ProviderContainer& container, app_state::Router* router, std::vector<QString> productIds, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("label-print-screen"));
    ui::attachContainerScope(*this, container);
    state::ProviderContainer* c = &container;
    // The clock is read each time the picks ask for the time. The container is held by pointer and
    // must outlive this page. The change callback may run before there is any content;
    // updateContent() then returns at once.
    m_picks = std::make_unique<LabelPicks>(
        std::move(productIds), [c] { return c->read(appClockProvider)->now(); }, [this] { updateContent(); });
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_wedge = new scanner::BarcodeWedgeListener(
        this, container, { .onScan = [this](const QString& code) { scan(code); } }, true);
    // Whatever refresh() and the parts of the page read in order to draw themselves is watched
    // here. A provider that is read there but not watched would leave the page showing old values.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(labelSettingsProvider);
    m_subscriber->watch(printerStoreProvider);
    // The first page first: its read then takes a worker before the whole catalogue's does.
    m_subscriber->watch(labelFirstProductsProvider);
    m_subscriber->watch(labelProductsProvider);
    m_subscriber->watch(catalogCategoriesProvider);
    m_subscriber->watch(app_state::canProvider(kDeviceManage));
    m_subscriber->watch(app_state::canProvider(kProductWrite));
    // The first reading is made by hand; later ones come through the subscriber.
    refresh();
}

LabelPrintScreen::~LabelPrintScreen()
{
    // A print still under way is cancelled with the page that shows its progress and outcome.
    if (m_job)
        m_job->cancel();
}

void LabelPrintScreen::refresh()
{
    const state::AsyncValue<LabelSettings> settings = m_container.read(labelSettingsProvider);
    const std::optional<PrinterStoreInfo> store = m_container.read(printerStoreProvider);
    // The whole list is preferred as soon as it has a value. The first page is no longer consulted
    // once the picks report a complete list, so a short list does not take the place of the full
    // one.
    const state::AsyncValue<LabelProductList> products = m_container.read(labelProductsProvider);
    // A large catalog is read whole for many seconds: its first page is listed meanwhile.
    const state::AsyncValue<LabelProductList> firstPage
        = products.hasValue() || m_picks->complete() ? products : m_container.read(labelFirstProductsProvider);
    // A printer store that is still missing counts as an error only after the settings have
    // finished loading. A failed first page is not an error by itself: the page goes on waiting
    // for the whole list.
    if (settings.hasError() || products.hasError() || (!settings.isLoading() && !store)) {
        setPhase(Phase::error);
        return;
    }
    const bool listed = products.hasValue() || firstPage.hasValue();
    if (!settings.hasValue() || !listed) {
        setPhase(Phase::loading);
        return;
    }
    // Settings, texts and language are set before the content is built and the products are handed
    // over, because the picks' callback can run updateContent() from inside setProducts(), and
    // that reads all three.
    m_settings = settings.value();
    m_texts = labelTextsFor(*m_settings, store);
    m_language = ui::catalogueOf(this).localeName();
    if (m_phase != Phase::content) {
        // Built before the phase changes, since setPhase() puts m_content on top. The phase must
        // in turn be set before the products below, or updateContent() would ignore their
        // callback.
        buildContent();
        setPhase(Phase::content);
    }
    // Indexing a new list reports back through the picks' change, which updates the page.
    if (products.hasValue())
        m_picks->setProducts(products.value(), m_language);
    else if (firstPage.hasValue())
        m_picks->setProducts(firstPage.value(), m_language, false);
    // Needed even when the list is the same as before: a changed setting, printer or permission is
    // no change of the picks and would not be reported by them.
    updateContent();
}

void LabelPrintScreen::setPhase(Phase phase)
{
    // Loading and error count as set only once their view exists, so the first call builds one
    // even if m_phase already holds that value.
    if (phase == m_phase && (phase == Phase::content || m_stateHolder))
        return;
    m_phase = phase;
    if (m_stateHolder) {
        m_stack->removeWidget(m_stateHolder);
        // Deleted later and not at once, because this can run from a click on the error view's own
        // retry button, which is inside the holder.
        m_stateHolder->deleteLater();
        m_stateHolder = nullptr;
    }
    if (phase == Phase::content) {
        // The content is never removed from the stack, so the search text and the widgets survive
        // a spell of loading or error.
        m_stack->setCurrentWidget(m_content);
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    m_stateHolder = new QWidget(this);
    auto* column = new QVBoxLayout(m_stateHolder);
    // The holder brings its own header, as the content's header is hidden along with the content.
    column->addWidget(new ui::PageHeader({ .title = l.labelsPrintTitle() }, m_stateHolder));
    if (phase == Phase::error)
        column->addWidget(new ui::ErrorView(
                              {}, {}, [this] { retry(); }, m_stateHolder),
            1);
    else
        column->addWidget(new ui::LoadingView(l.commonLoading(), std::chrono::milliseconds(300), m_stateHolder), 1);
    m_stack->addWidget(m_stateHolder);
    m_stack->setCurrentWidget(m_stateHolder);
}

// Drops the four values refresh() decides the phase by, including those that did not fail. The
// subscriber watches all of them and so leads back to refresh().
void LabelPrintScreen::retry()
{
    m_container.invalidate(labelSettingsProvider);
    m_container.invalidate(printerStoreProvider);
    m_container.invalidate(labelProductsProvider);
    m_container.invalidate(labelFirstProductsProvider);
}

// Runs once. The search field, the rows, the total and the print button are made here and kept, so
// typing does not lose the focus. The header, the filters and the body change with the state; they
// get empty places here, which updateContent() fills.
void LabelPrintScreen::buildContent()
{
    if (m_content)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    m_headerSlot = new QVBoxLayout;
    column->addLayout(m_headerSlot);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    ui::SearchFieldOptions search;
    search.hint = l.labelsSearchPlaceholder();
    search.onChanged = [this](const QString& text) { m_picks->setSearch(text); };
    // Enter hands the text to the same path as a scanner, so a typed barcode acts like a scanned
    // one, while mere typing only filters.
    search.onSubmitted = [this](const QString& text) { scan(text); };
    search.onCleared = [this] { m_picks->setSearch({}); };
    m_search = new ui::SearchField(std::move(search), m_content);
    m_search->setObjectName(QStringLiteral("label-search"));
    // Pasted and set text filters as typed text does.
    connect(
        m_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_picks->setSearch(text); });
    searchRow->addWidget(m_search, 1);
    QToolButton* camera = iconButton(
        QStringLiteral("label-scan-camera"), ui::icons::scanBarcode.codePoint, l.catalogScanCamera(), m_content);
    connect(camera, &QToolButton::clicked, this, [this] { scanWithCamera(); });
    searchRow->addWidget(camera);
    column->addLayout(searchRow);

    // The pills run on into a second row on a narrow window.
    auto* filters = new QWidget(m_content);
    filters->setObjectName(QStringLiteral("label-filters"));
    m_filterRow = new ui::WrapLayout(filters, 8, 4, Qt::AlignLeading);
    column->addWidget(filters);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setSpacing(8);
    column->addLayout(m_bodySlot);
    m_previewBody = new QWidget(m_content);
    auto* previewColumn = new QVBoxLayout(m_previewBody);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    m_previewCard = new ui::SectionCard(
        { .title = l.backupImportPreview(), .padding = QMargins(16, 12, 16, 12) }, m_previewBody, m_content);
    m_previewCard->setObjectName(QStringLiteral("label-preview-card"));
    // Stays hidden until updatePreview() finds a first pick whose product is listed.
    m_previewCard->hide();
    column->addWidget(m_previewCard);

    // An empty context to start with. refresh() goes on to updateContent() in the same call, which
    // sets the texts and callbacks before the user can touch a row.
    LabelRowContext context;
    m_rows = new LabelRowsView(*m_picks, context, m_content);
    column->addWidget(m_rows, 1);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(12);
    m_total = ui::plainTextLabel({}, ui::themeOf(this).text().bodyMedium, m_content);
    m_total->setObjectName(QStringLiteral("label-total"));
    m_total->setWordWrap(true);
    bar->addWidget(m_total, 1);
    m_printButton = new ui::AppButton(
        { .label = l.labelsPrintNow(), .onPressed = [this] { print(); }, .icon = ui::icons::printer.codePoint },
        m_content);
    m_printButton->setObjectName(QStringLiteral("label-print-now"));
    bar->addWidget(m_printButton);
    column->addLayout(bar);
    m_stack->addWidget(m_content);
}

bool LabelPrintScreen::noPrinter() const
{
    // PDF output goes without a printer. Without settings the answer is false, so nothing is
    // called missing before it is known.
    return m_settings && m_settings->language != LabelLanguage::pdf && !m_settings->printer;
}

void LabelPrintScreen::updateContent()
{
    // The picks can report a change while the page is loading or has failed, when there are no
    // widgets or settings to work with.
    if (m_phase != Phase::content || !m_content || !m_settings)
        return;
    const bool mayManage = m_container.read(app_state::canProvider(kDeviceManage));
    const bool mayCreate = m_container.read(app_state::canProvider(kProductWrite));
    const bool missingPrinter = noPrinter();
    const int unresolved = m_picks->unresolved(*m_settings);

    rebuildHeader(m_picks->pickCount(), mayManage);
    // Written only when the two differ, or the cursor would jump at each key. Setting the text
    // fires textChanged, which goes through setSearch() and may lead back here; by then the texts
    // agree and it ends.
    if (m_search->lineEdit()->text() != m_picks->query().search)
        m_search->lineEdit()->setText(m_picks->query().search);
    rebuildFilters();
    rebuildBody(missingPrinter, mayManage, mayCreate);

    LabelRowContext context;
    context.language = m_language;
    context.barcodeOn = m_settings->content.barcode;
    // The price function keeps its own copy of the texts, so it does not depend on what m_texts
    // holds when a row is drawn.
    const std::optional<LabelTexts> texts = m_texts;
    context.price = [texts](const LabelProduct& product) {
        // A product without a price or a currency gets an empty text. Only absence is tested, so a
        // price of zero is still printed as money.
        if (!texts || !product.sellMinor || !product.priceCurrency)
            return QString();
        return texts->labels().money(*product.sellMinor, *product.priceCurrency);
    };
    context.creating = [this](const QString& id) { return m_creating.contains(id); };
    context.onToggle = [this](const QString& id) { m_picks->toggle(id); };
    context.onQty = [this](const QString& id, int qty) { m_picks->setQty(id, qty); };
    context.onCarton = [this](const QString& id, bool carton) { m_picks->setCarton(id, carton); };
    context.onCreate = [this](const QString& id) { createBarcode(id); };
    context.onSkip = [this](const QString& id) { m_picks->flipSkip(id); };
    m_rows->refresh(std::move(context));
    updatePreview();
    updateBottomBar(missingPrinter, unresolved);
}

void LabelPrintScreen::updatePreview()
{
    // The label of the first pick, while its product is listed; only that one entry is made,
    // however many products are chosen.
    std::optional<LabelEntry> first;
    if (m_texts && !m_picks->order().empty())
        first = m_picks->entryOf(m_picks->order().front());
    // A null index means that no list has been set, which is not the same as a list without
    // products.
    const bool noProducts = m_picks->index() && m_picks->index()->size() == 0;
    if (!first || noProducts) {
        m_previewCard->hide();
        return;
    }
    const LabelData data = m_texts->dataFor(*first);
    // Made for the first label and then kept, so that a change of the picks which leaves the look
    // alone renders nothing and the last image stays until a new one is ready.
    if (!m_preview) {
        m_preview = new LabelPreview(*m_settings, data, m_previewBody);
        m_previewBody->layout()->addWidget(m_preview);
    } else {
        m_preview->setLabel(*m_settings, data);
    }
    m_previewCard->show();
}

void LabelPrintScreen::rebuildHeader(int pickCount, bool mayManage)
{
    // Three picks with the right to manage give "3m", without it "3". The header is built again
    // only when the count or that right changes, not at every update.
    const QString key = QString::number(pickCount) + (mayManage ? QStringLiteral("m") : QString());
    if (m_header && m_header->property("key").toString() == key)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    if (m_header) {
        ui::retireWidget(m_header);
    }
    QToolButton* settings = nullptr;
    if (mayManage) {
        settings = iconButton(
            QStringLiteral("label-open-settings"), ui::icons::settings.codePoint, l.labelsOpenSettings(), m_content);
        connect(settings, &QToolButton::clicked, this, [this] { openSettings(); });
    }
    m_header = new ui::PageHeader(
        { .title = l.labelsPrintTitle(),
            .subtitle = pickCount > 0 ? l.labelsSelectedCount(QString::number(pickCount)) : QString(),
            .trailing = settings },
        m_content);
    m_header->setObjectName(QStringLiteral("label-header"));
    m_header->setProperty("key", key);
    m_headerSlot->addWidget(m_header);
}

void LabelPrintScreen::rebuildFilters()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const LabelQuery& query = m_picks->query();
    QString categoryName;
    if (query.categoryId) {
        // Until the categories are read, or if the chosen one is not among them, the name stays
        // empty and the pill shows the text for all categories. The name is part of the key below,
        // so the pills are made again when it arrives.
        const state::AsyncValue<std::vector<CategoryRow>> categories = m_container.read(catalogCategoriesProvider);
        if (categories.hasValue()) {
            for (const CategoryRow& category : categories.value()) {
                if (category.id == *query.categoryId)
                    categoryName = pickI18n(category.nameI18n, m_language);
            }
        }
    }
    const QString key = labelFilterName(query.filter) + QLatin1Char('|') + categoryName;
    if (m_filterRow->property("key").toString() == key && m_filterRow->count() > 0)
        return;
    m_filterRow->setProperty("key", key);
    // All pills are replaced together, as each one gets its selected state when it is made.
    ui::clearLayout(*m_filterRow);
    const std::pair<LabelFilter, QString> filters[] = { { LabelFilter::all, l.commonAll() },
        { LabelFilter::noBarcode, l.labelsFilterNoBarcode() }, { LabelFilter::fresh, l.labelsFilterNew() } };
    for (const auto& [filter, label] : filters) {
        auto* pill = new ui::KChoicePill({ .selected = query.filter == filter,
                                             .onTap = [this, f = filter] { m_picks->setFilter(f); },
                                             .label = label,
                                             .exclusive = true },
            m_content);
        pill->setObjectName(QStringLiteral("label-filter-") + labelFilterName(filter));
        m_filterRow->addWidget(pill);
    }
    auto* category
        = new ui::KChoicePill({ .selected = !categoryName.isEmpty(),
                                  .onTap = [this] { pickCategory(); },
                                  .label = categoryName.isEmpty() ? l.catalogFilterAllCategories() : categoryName },
            m_content);
    category->setObjectName(QStringLiteral("label-filter-category"));
    m_filterRow->addWidget(category);
}

void LabelPrintScreen::rebuildBody(bool missingPrinter, bool mayManage, bool mayCreate)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const std::shared_ptr<const LabelProductIndex>& index = m_picks->index();
    const bool noProducts = index && index->size() == 0;
    // An empty list counts as nothing found only when no filtering is under way, so the empty
    // state does not flash up before the result.
    const bool nothingListed = index && !noProducts && m_picks->rows()->empty() && !m_picks->filtering();
    // Seven digits, one for each condition the body depends on: with both rights, a printer, some
    // picks and some rows it is "0110011". Picks and rows enter as none or some, so choosing a
    // second product does not rebuild the buttons.
    const QString key = QStringLiteral("%1%2%3%4%5%6")
                            .arg(int(missingPrinter))
                            .arg(int(mayManage))
                            .arg(int(mayCreate))
                            .arg(int(noProducts))
                            .arg(int(nothingListed))
                            .arg(int(m_picks->pickCount() > 0))
        + QString::number(m_picks->rows()->size() > 0);
    if (m_body && m_body->property("key").toString() == key)
        return;
    if (m_body) {
        ui::retireWidget(m_body);
    }
    // The empty state lies beside m_body in the slot, not inside it, so it must be retired
    // separately. It is set to null because the new body may have none.
    if (m_empty) {
        ui::retireWidget(m_empty);
        m_empty = nullptr;
    }
    m_body = new QWidget(m_content);
    m_body->setProperty("key", key);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_bodySlot->addWidget(m_body);
    // The rows give up their space to whichever empty state is shown in their place.
    m_rows->setVisible(!noProducts && !nothingListed);

    if (noProducts) {
        ui::EmptyState::Options empty { .title = l.labelsEmptyNoProducts() };
        // Without the right to create products, or without a router, the empty state has a title
        // and no button. The router is checked again on the click, as it may be gone by then.
        if (mayCreate && m_router) {
            empty.actionLabel = l.catalogProductsCreate();
            empty.onAction = [this] {
                if (m_router)
                    m_router->push(app_state::Routes::productNew());
            };
        }
        m_empty = new ui::EmptyState(std::move(empty), m_content);
        m_empty->setObjectName(QStringLiteral("label-empty-no-products"));
        m_bodySlot->addWidget(m_empty, 1);
        // With no products at all, neither the printer warning nor the selection buttons would be
        // of use.
        return;
    }
    if (missingPrinter) {
        ui::AppBanner::Options banner { .tone = ui::StatusTone::warn, .message = l.labelsPrintNoPrinter() };
        if (mayManage && m_router) {
            banner.actionLabel = l.labelsOpenSettings();
            banner.onAction = [this] { openSettings(); };
        }
        auto* band = new ui::AppBanner(std::move(banner), m_body);
        band->setObjectName(QStringLiteral("label-no-printer"));
        column->addWidget(band);
    }
    auto* selection = new QHBoxLayout;
    // Gets no action while no row is listed. The last digit of the key sees to it that the button
    // is made again once there are rows.
    auto* all = new ui::AppButton(
        { .label = l.labelsSelectAll(),
            .onPressed = m_picks->rows()->empty() ? std::function<void()>() : [this] { m_picks->selectAllListed(); },
            .variant = ui::AppButtonVariant::tertiary },
        m_body);
    all->setObjectName(QStringLiteral("label-select-all"));
    selection->addWidget(all);
    if (m_picks->pickCount() > 0) {
        auto* clear = new ui::AppButton({ .label = l.labelsClearSelection(),
                                            .onPressed = [this] { m_picks->clear(); },
                                            .variant = ui::AppButtonVariant::tertiary },
            m_body);
        clear->setObjectName(QStringLiteral("label-clear"));
        selection->addWidget(clear);
    }
    selection->addStretch(1);
    column->addLayout(selection);
    if (nothingListed) {
        m_empty = new ui::EmptyState({ .title = l.labelsEmpty(),
                                         .actionLabel = l.catalogFilterReset(),
                                         .onAction =
                                             [this] {
                                                 // The field is cleared first, so that the text it
                                                 // shows and the search in the picks agree when the
                                                 // filters are reset.
                                                 m_search->lineEdit()->clear();
                                                 m_picks->resetFilters();
                                             } },
            m_content);
        m_empty->setObjectName(QStringLiteral("label-empty"));
        m_bodySlot->addWidget(m_empty, 1);
    }
}

// Names the first thing that stands in the way of printing: no picks, then no printer, then chosen
// products whose missing barcode is undecided. With nothing in the way it gives the total of
// copies. The same three conditions decide below whether the button is enabled, so a change to one
// belongs in both places.
void LabelPrintScreen::updateBottomBar(bool missingPrinter, int unresolved)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QString text;
    QColor color = palette.mutedForeground;
    if (m_picks->pickCount() == 0) {
        text = l.labelsPrintNoItems();
    } else if (missingPrinter) {
        text = l.labelsPrintNoPrinter();
        color = palette.warning;
    } else if (unresolved == 0) {
        text = l.labelsQtyTotal(QString::number(m_picks->totalCopies()));
    } else {
        text = l.labelsNoBarcodeResolve();
        color = palette.warning;
    }
    m_total->setText(text);
    QPalette labelPalette = m_total->palette();
    labelPalette.setColor(QPalette::WindowText, color);
    m_total->setPalette(labelPalette);

    // While a job runs the button shows the progress and stays disabled, however the picks change
    // meanwhile. The return keeps the test for readiness below from enabling it again.
    if (m_printing) {
        m_printButton->setLabel(l.labelsPrinting(QString::number(m_printedCount), QString::number(m_printTotal)));
        m_printButton->setBusy(true);
        m_printButton->setEnabled(false);
        return;
    }
    m_printButton->setLabel(l.labelsPrintNow());
    m_printButton->setBusy(false);
    const bool ready = m_picks->pickCount() > 0 && !missingPrinter && unresolved == 0;
    m_printButton->setEnabled(ready);
}

void LabelPrintScreen::scan(const QString& text)
{
    // The scanner, the camera and Enter in the search field all end here, so a code has the same
    // effect from each.
    m_picks->scan(text);
}

void LabelPrintScreen::scanWithCamera()
{
    QPointer<LabelPrintScreen> self(this);
    const AppLocalizations l = ui::catalogueOf(this);
    const scanner::CameraScanStrings strings = catalog::catalogCameraStrings(l);
    scanner::scanWithCamera(
        this, m_container.read(scanner::cameraScanServicesProvider), strings, [self](std::optional<QString> code) {
            // The camera may answer after the page has been closed, and may answer without a code;
            // both leave the picks as they are.
            if (self && code)
                self->scan(*code);
        });
}

void LabelPrintScreen::pickCategory()
{
    const std::shared_ptr<const LabelProductIndex>& index = m_picks->index();
    // The sheet shows a count for each category, which comes from the index, so it does not open
    // before there is a list.
    if (!index)
        return;
    const state::AsyncValue<std::vector<CategoryRow>> categories = m_container.read(catalogCategoriesProvider);
    std::vector<CategoryRow> rows;
    if (categories.hasValue())
        rows = categories.value();
    QPointer<LabelPrintScreen> self(this);
    catalog::showCategoryFilterSheet(this, std::move(rows), index->categoryCounts(),
        m_picks->query().categoryId.value_or(QString()), [self](std::optional<catalog::CategoryChoice> choice) {
            if (!self || !choice)
                return;
            // Two kinds of empty answer are kept apart: no choice at all, handled above, leaves
            // the category as it is, while a choice with an empty id removes the category filter.
            self->m_picks->setCategory(choice->id.isEmpty() ? std::nullopt : std::optional<QString>(choice->id));
        });
}

void LabelPrintScreen::createBarcode(const QString& productId)
{
    // A second tap while the code is being made is ignored. The id stays in the set until either
    // callback runs, and the rows read the same set through `creating`.
    if (m_creating.contains(productId))
        return;
    m_creating.insert(productId);
    updateContent();
    QPointer<LabelPrintScreen> self(this);
    // On a worker, as the code is checked against every product's inside its transaction.
    LabelBarcodes(labelPorts(m_container))
        .generate(
            std::vector<QString> { productId },
            [self, productId](GenerateOutcome) {
                if (!self)
                    return;
                // Has the list read again, as the picks still hold the product without its new
                // code.
                self->m_container.invalidate(labelProductsProvider);
                self->m_creating.remove(productId);
                self->updateContent();
            },
            [self, productId](std::exception_ptr) {
                if (!self)
                    return;
                ui::showNotice(self, ui::catalogueOf(self).labelsGenerateFailed(), ui::NoticeKind::error);
                // Taking the id out lets the user try again. The list is not read anew, since a
                // failed single product has written nothing.
                self->m_creating.remove(productId);
                self->updateContent();
            });
}

// Turns the picks into print entries and starts one job. The label data is made here, before the
// job starts, so changing the picks while it runs does not alter what is printed.
void LabelPrintScreen::print()
{
    if (m_printing || !m_texts)
        return;
    const std::vector<LabelEntry> entries = m_picks->entries();
    int total = 0;
    std::vector<LabelPrintEntry> prints;
    prints.reserve(entries.size());
    for (const LabelEntry& entry : entries) {
        // Counts copies, not products: two entries with 3 and 2 copies give a total of 5, which is
        // what the progress is shown against.
        total += entry.copies;
        prints.push_back({ entry.copies, m_texts->dataFor(entry), entry.product.id });
    }
    // There can be picks and still no entries, so the button having been enabled is not enough to
    // go by.
    if (prints.empty())
        return;
    // Set before the service is called, so the button is already disabled and the counters are
    // reset when the first progress arrives.
    m_printing = true;
    m_printedCount = 0;
    m_printTotal = total;
    updateContent();
    QPointer<LabelPrintScreen> self(this);
    LabelPrintOptions options;
    options.onProgress = [self](const LabelProgress& progress) {
        // Only the sending phase moves the number on the button; progress reported for other
        // phases is passed over.
        if (!self || progress.phase != LabelPrintPhase::sending)
            return;
        self->m_printedCount = progress.done;
        self->updateContent();
    };
    std::shared_ptr<LabelPrintService> service = m_container.read(labelPrintServiceProvider);
    m_job = service->printData(std::move(prints), std::move(options), [self, total](LabelPrintResult result) {
        if (!self)
            return;
        // Cleared before the outcome is shown, because the retry offered there calls print(),
        // which returns at once while this is set.
        self->m_printing = false;
        self->m_job.reset();
        self->updateContent();
        // A retry starts afresh from the picks as they are at that moment and makes new label
        // data; it does not resend the old entries.
        showLabelOutcome(self, result.failure,
            [self] {
                if (self)
                    self->print();
            },
            result.outcome, total,
            { .unprintable = int(result.unprintableIds.size()), .router = self->m_router.data(), .file = result.file });
    });
}

void LabelPrintScreen::openSettings()
{
    if (m_router)
        m_router->push(app_state::Routes::settingsLabels());
}

} // namespace tarlex::labels
