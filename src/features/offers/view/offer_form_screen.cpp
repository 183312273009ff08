/*
 * Edits one offer or creates a new one: the kind of discount, its time window, the coupon settings
 * and the products it covers. The entries live in m_form, and the page is a view of it that is
 * thrown away and built again whenever the set of controls has to change. Typing writes straight
 * into the form and goes through refreshLight(), which keeps the page; choices and selections go
 * through rebuildLater(). Products are chosen by tapping a row, by scanning or by category, and
 * these paths meet in afterSelection(). Nothing can be saved until the catalogue context has
 * loaded and the form has been applied once.
 */
#include "features/offers/view/offer_form_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/catalog/list_logic.h"
#include "core/i18n_field.h"
#include "core/pos/barcode_digits.h"
#include "core/sale/offer_rules.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/data_providers.h"
#include "features/catalog/face/catalog_bits.h"
#include "features/catalog/face/category_sheets.h"
#include "features/offers/flow/offer_writes.h"
#include "features/offers/state/offer_providers.h"
#include "features/offers/view/offer_pick_list.h"
#include "features/offers/view/offer_pickers.h"
#include "l10n/catalog_texts.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/camera/camera_scan.h"
#include "ui/autofocus.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/app_button.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_return.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::offers {

namespace {

ui::AppButton* formButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, std::optional<char32_t> icon = std::nullopt, bool busy = false)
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

// Without muted it is a section title; with it, a smaller line in the muted colour for help texts.
// Long translations wrap instead of widening the page.
QLabel* caption(const QString& text, QWidget* parent, bool muted = false)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text,
        muted ? theme.text().bodySmall.withColor(theme.palette().mutedForeground) : theme.text().titleSmall, parent);
    label->setWordWrap(true);
    return label;
}

std::vector<StoredPrice> pricesOf(const ProductListItem& item)
{
    return catalog::storedPricesOf(item.prices);
}

} // namespace

// The pick rows and the offer being edited have to be in place before refresh() at the end, which
// applies the form and sets the first filter on the rows.
OfferFormScreen::OfferFormScreen(state::ProviderContainer& container, app_state::Router* router,
    std::optional<QString> offerId, std::vector<QString> productIds, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_form(std::move(offerId), std::move(productIds))
{
    setObjectName(QStringLiteral("offer-form-screen"));
    // An offer comes back where it was left; every new form is a page of its own and starts at
    // the top, not where the last form was scrolled to.
    static int newForms = 0;
    // The offer "42" gets "offer-form-42", while the second new form of a run gets
    // "offer-form-new-2", so two new forms never share a scroll position.
    m_scrollKey = m_form.editing() ? QStringLiteral("offer-form-") + *m_form.offerId()
                                   : QStringLiteral("offer-form-new-") + QString::number(++newForms);
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pick = std::make_unique<OfferPickRows>(
        [this](const QString& query, const std::optional<QString>& category, const std::optional<ProductPageKey>& after,
            int64_t limit) { return readPage(query, category, after, limit); });
    // The first callback turns a product into its row texts, the second tells whether it is
    // chosen. Both read the form when they are called, so refreshRows() is enough to bring the
    // rows up to date.
    m_pick->setPresenter(
        [this](const ProductListItem& item) {
            const AppLocalizations t = ui::catalogueOf(this);
            // Each row shown hands its prices to the form, so the form knows them before the
            // product is chosen.
            m_form.rememberPrices(item.product.id, pricesOf(item));
            OfferPickTexts texts;
            texts.name = pickI18n(item.product.nameI18n, t.localeName());
            const std::vector<StoredPrice> prices = pricesOf(item);
            const QString currency = store().currency;
            const StoredPrice* reference = nullptr;
            // The price in the store's currency is preferred, and the first price stands in when
            // there is none. With USD first and IQD second, a store in IQD shows the second.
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
            const QString regular = ui::defaultMoneyFormat(this, reference->amountMinor, reference->currencyCode);
            texts.subline = regular;
            const auto rule = m_form.previewRule(currency);
            // The preview needs a chosen product, an offer that is not a coupon and entries that
            // yield a rule. While the discount field is still empty or unusable the row keeps its
            // regular price.
            if (m_form.isSelected(item.product.id) && !m_form.coupon && rule) {
                texts.highlighted = true;
                if (const auto promo = offerPreviewPrice(*reference, *rule))
                    texts.subline = t.promotionsPricePreview(
                        regular, ui::defaultMoneyFormat(this, *promo, reference->currencyCode));
            }
            return texts;
        },
        [this](const QString& id) { return m_form.isSelected(id); });

    if (m_form.editing()) {
        try {
            // The offer is read once, here, and not watched. A read that throws and an offer that
            // does not exist both end as m_missing, and the page then shows only the missing
            // notice.
            m_view = offerPorts(m_container).offer(*m_form.offerId());
        } catch (const std::exception&) {
            m_view.reset();
        }
        m_missing = !m_view.has_value();
    }
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(catalogContextProvider);
    // The category sheet counts each category's products; read only when it opens, the counts
    // would not have arrived yet.
    m_subscriber->keep(catalogUsageProvider);
    // A keyboard-wedge scanner selects or unselects a product from anywhere on the page, with
    // the scan sound when the scanner settings ask for it. In the search field its keys are
    // typed there, and the field's submit hands the code over instead.
    scanner::BarcodeWedgeListener::Options scanning;
    scanning.onScan = [this](const QString& code) { scan(code); };
    new scanner::BarcodeWedgeListener(this, m_container, std::move(scanning), true);
    refresh();
}

OfferFormScreen::~OfferFormScreen() = default;

// The code arrives after the camera closes, so the screen may be gone or hidden by then; in those
// cases, and without a code, nothing is selected.
void OfferFormScreen::scanWithCamera()
{
    QPointer<OfferFormScreen> self(this);
    scanner::scanWithCamera(this, m_container.read(scanner::cameraScanServicesProvider),
        catalog::catalogCameraStrings(ui::catalogueOf(this)), [self](std::optional<QString> code) {
            if (self && code && self->isVisible())
                self->scan(*code);
        });
}

// The gate for the form, its subtitle and the save bar. A missing offer never becomes ready, even
// with the context loaded.
bool OfferFormScreen::ready() const
{
    return !m_missing && m_container.read(catalogContextProvider).hasValue();
}

// Until the context has loaded this answers with IQD and no time zone, so it is callable at any
// time; the form itself is applied only when ready() holds, hence with the store's real values.
OfferStore OfferFormScreen::store() const
{
    const auto context = m_container.read(catalogContextProvider);
    if (!context.hasValue())
        return { QStringLiteral("IQD"), std::nullopt };
    return { context.value().store.primaryCurrencyCode, ZoneSetting(context.value().store.timezone) };
}

int64_t OfferFormScreen::nowMs() const
{
    return m_container.read(appClockProvider)->nowMillis();
}

// The day is the store's, not the device's: for a store in Baghdad, three hours ahead of UTC,
// 22:30 UTC already belongs to the next day.
QString OfferFormScreen::todayKey() const
{
    return storeDayKey(nowMs(), store().zone);
}

// Serves one page of rows to the pick list. The digits are latinized first, so a number typed in
// Arabic digits searches like the Latin one. A blank text leaves the query unset, which means no
// text filter at all.
std::vector<ProductListItem> OfferFormScreen::readPage(const QString& query, const std::optional<QString>& categoryId,
    const std::optional<ProductPageKey>& after, int64_t limit)
{
    ProductListQuery request;
    const QString folded = latinizeBarcodeDigits(query).trimmed();
    if (!folded.isEmpty())
        request.query = folded;
    request.categoryId = categoryId;
    request.limit = limit;
    request.after = after;
    return offerPorts(m_container).products(request);
}

// The form is applied once only. Later changes of the context just rebuild the page, so they do
// not overwrite what the user has entered meanwhile.
void OfferFormScreen::refresh()
{
    if (ready() && !m_form.applied()) {
        m_form.apply(m_view, store());
        m_pick->setFilter(QString(), m_categoryFilter);
    }
    rebuild();
}

// Several requests before the event loop runs again lead to one rebuild. That is enough, since
// rebuild() reads the form as it stands when it runs. The flag is cleared first, so a request made
// during the rebuild is queued anew.
void OfferFormScreen::rebuildLater()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QPointer<OfferFormScreen> self(this);
    // The control that asked is part of the page being replaced: rebuild after its press.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_rebuildQueued = false;
        self->rebuild();
    });
}

void OfferFormScreen::rebuild()
{
    // A search narrowing the rows to none or back makes the page again while the user types
    // into it: the keys stay in the new search field.
    if (m_page) {
        // Has to be looked up before the old page is retired, while the focused widget can still
        // be traced to its search field. productsBlock() picks the answer up when it makes the new
        // field.
        const auto* search = m_page->findChild<ui::SearchField*>(QStringLiteral("offer-search"));
        const QWidget* focus = QApplication::focusWidget();
        m_searchHadKeys = search && focus && search->isAncestorOf(focus);
    }
    // A switch turned or a choice made with the keys builds the page anew: the keys stay on
    // that control, where Qt would hand them on past the page's end to the sidebar.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    if (m_page) {
        ui::retireWidget(m_page);
        m_page = nullptr;
    }
    // The text controllers are children of the screen, not of the page, so they would pile up with
    // each rebuild if they were not deleted here. deleteLater() keeps them alive until control is
    // back in the event loop.
    for (ui::TextController* c : m_controllers)
        c->deleteLater();
    m_controllers.clear();
    const AppLocalizations t = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    // A missing offer keeps the edit title, as it was opened for editing.
    options.title = (m_form.editing() || m_missing) ? t.promotionsEditTitle() : t.promotionsNewOffer();
    if (ready() && !m_form.selected().empty())
        options.subtitle = t.promotionsSelectedCount(QString::number(m_form.selected().size()));
    options.maxWidth = 900;
    options.storageKey = m_scrollKey;
    options.slivers
        = [this](QWidget& parent, const ui::KPageLayout&) { return std::vector<QWidget*> { body(parent) }; };
    // The save bar exists only on a ready form, so save() cannot be pressed before the form has
    // been applied.
    if (ready())
        options.bottomBar = [this](QWidget& parent) { return saveBar(parent); };
    if (m_router)
        options.onBack = [this] { m_router->pop(); };
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    // The remembered control is matched against the finished page, so this has to follow the
    // page's construction.
    keys.handOn(*m_page);
}

// Updates the count and the rows in place. It is the path for typing, where a rebuild would
// replace the field under the cursor. A whole-bill coupon has no product block, hence the check
// for the badge.
void OfferFormScreen::refreshLight()
{
    const AppLocalizations t = ui::catalogueOf(this);
    if (m_countBadge)
        m_countBadge->setText(t.promotionsSelectedCount(QString::number(m_form.selected().size())));
    m_pick->refreshRows();
}

QWidget* OfferFormScreen::saveBar(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* bar = new QWidget(&parent);
    bar->setObjectName(QStringLiteral("offer-save-bar"));
    bar->setAutoFillBackground(true);
    // autoFillBackground paints with the palette's Window colour, so the card colour is set under
    // that role; without the fill the page would show through the bar.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, theme.palette().card);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 12);
    row->addWidget(formButton(
        QStringLiteral("offer-save"), ui::catalogueOf(&parent).commonSave(), ui::AppButtonVariant::primary,
        [this] { save(); }, bar, std::nullopt, m_form.busy()));
    return bar;
}

// The field writes into value and clears error through the references captured by its handler,
// which runs long after this call. Both must therefore outlive the field; the callers pass members
// of m_form, never locals.
ui::KTextField* OfferFormScreen::numberField(QWidget& parent, const QString& key, const QString& label, QString& value,
    std::optional<OfferFailure>& error, int maxLength, const QString& hint, const QString& help)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    ui::KTextFieldOptions options;
    options.label = label;
    options.initialValue = value;
    options.hint = hint;
    options.helperText = help;
    options.errorText = error ? offerErrorText(t, error->code) : QString();
    options.keyboardType = ui::KeyboardType::number;
    options.ltr = true;
    options.maxLength = maxLength;
    auto* field = new ui::KTextField(std::move(options), &parent);
    field->setObjectName(key);
    QPointer<ui::KTextField> guard(field);
    // textEdited fires for the user's typing only, not for text set by the program. The first edit
    // after a failed save clears the error, and refreshLight() then shows the new discount in the
    // rows.
    connect(field->lineEdit(), &QLineEdit::textEdited, this, [this, guard, &value, &error](const QString& text) {
        value = text;
        if (error) {
            error.reset();
            if (guard)
                guard->setErrorText({});
        }
        refreshLight();
    });
    return field;
}

// Builds the whole form top to bottom from m_form. The order of the checks matters: a missing
// offer comes first, then a failed context, which offers a retry, and only then the loading view,
// because ready() is false in all three cases.
QWidget* OfferFormScreen::body(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("offer-form-body"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(10);
    if (m_missing) {
        ui::EmptyState::Options empty;
        empty.title = t.promotionsErrorPromoMissing();
        auto* state = new ui::EmptyState(std::move(empty), box);
        state->setObjectName(QStringLiteral("offer-missing"));
        column->addWidget(state);
        return box;
    }
    const auto context = m_container.read(catalogContextProvider);
    if (context.hasError()) {
        column->addWidget(new ui::ErrorView(
            {}, {}, [this] { m_container.invalidate(catalogContextProvider); }, box));
        return box;
    }
    if (!ready()) {
        column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(300), box));
        return box;
    }
    const OfferStore s = store();
    QPointer<OfferFormScreen> self(this);

    // Whether an offer is a coupon is decided at creation: when editing, the switch is disabled
    // and a line of help explains it.
    auto* couponSwitch = new ui::SwitchRow(
        t.couponsToggle(), m_form.editing() ? std::optional<QString>(t.couponsToggleLocked()) : std::nullopt,
        m_form.coupon,
        [this](bool on) {
            m_form.setCoupon(on);
            rebuildLater();
        },
        box);
    couponSwitch->setObjectName(QStringLiteral("offer-coupon"));
    couponSwitch->setEnabled(!m_form.editing());
    column->addWidget(couponSwitch);

    if (m_form.coupon) {
        column->addWidget(caption(t.couponsTargetLabel(), box));
        auto* target = new ui::SegmentedChoice(
            { { QStringLiteral("invoice"), t.couponsTargetInvoice() },
                { QStringLiteral("items"), t.couponsTargetItems() } },
            m_form.target,
            [this](const QString& key) {
                m_form.target = key;
                rebuildLater();
            },
            box);
        target->setObjectName(QStringLiteral("offer-target"));
        column->addWidget(target);
        // The amount field takes its text from this controller. Registering it in m_controllers is
        // what gets it deleted at the next rebuild.
        auto* minController = new ui::TextController(m_form.minTotal, this);
        m_controllers.push_back(minController);
        connect(minController, &ui::TextController::textChanged, this,
            [this](const QString& text) { m_form.minTotal = text; });
        ui::AmountFieldOptions minOptions;
        minOptions.controller = minController;
        minOptions.currencyCode = s.currency;
        minOptions.label = t.couponsMinTotal();
        minOptions.optional = true;
        auto* minField = new ui::AmountField(std::move(minOptions), box);
        minField->setObjectName(QStringLiteral("offer-min-total"));
        column->addWidget(minField);
        // How codes are used can be chosen for a new coupon only; when editing, the choice is not
        // shown.
        if (!m_form.editing()) {
            column->addWidget(caption(t.couponsUsageLabel(), box));
            auto* usage = new ui::SegmentedChoice(
                { { QStringLiteral("shared"), t.couponsUsageShared() },
                    { QStringLiteral("single"), t.couponsUsageSingle() } },
                m_form.singleUse ? QStringLiteral("single") : QStringLiteral("shared"),
                [this](const QString& key) {
                    m_form.singleUse = key == QStringLiteral("single");
                    rebuildLater();
                },
                box);
            usage->setObjectName(QStringLiteral("offer-usage"));
            column->addWidget(usage);
        }
        // A new single-use coupon asks for a number of codes, up to three digits. A new shared one
        // asks for its code and a usage limit, and an existing coupon shows the limit without a
        // code field.
        if (!m_form.editing() && m_form.singleUse) {
            column->addWidget(numberField(
                *box, QStringLiteral("offer-coupon-count"), t.couponsCount(), m_form.count, m_form.countError, 3));
        } else {
            if (!m_form.editing()) {
                ui::KTextFieldOptions codeOptions;
                codeOptions.label = t.couponsCustomCode();
                codeOptions.initialValue = m_form.code;
                codeOptions.hint = QStringLiteral("RAMADAN10");
                codeOptions.helperText = t.couponsCustomCodeHint();
                codeOptions.errorText = m_form.codeError ? offerErrorText(t, m_form.codeError->code) : QString();
                codeOptions.ltr = true;
                auto* codeField = new ui::KTextField(std::move(codeOptions), box);
                codeField->setObjectName(QStringLiteral("offer-code"));
                QPointer<ui::KTextField> guard(codeField);
                // The error is cleared with the first change of the text. The rows need no
                // refresh, as the code has no part in their prices.
                connect(codeField->lineEdit(), &QLineEdit::textChanged, this, [this, guard](const QString& text) {
                    m_form.code = text;
                    if (m_form.codeError && guard) {
                        m_form.codeError.reset();
                        guard->setErrorText({});
                    }
                });
                column->addWidget(codeField);
            }
            column->addWidget(numberField(*box, QStringLiteral("offer-limit"), t.couponsUsageLimit(), m_form.limit,
                m_form.limitError, 9, {}, t.couponsUsageLimitHint()));
        }
    }

    // An amount needs one currency to be stated in. When the form finds none, the hint below the
    // choice says so, and an amount field that is still shown falls back to the store's currency.
    const std::optional<QString> amountCurrency = m_form.amountCurrency(s.currency);
    column->addWidget(caption(t.promotionsKindLabel(), box));
    auto* kind = new ui::SegmentedChoice(
        { { QStringLiteral("percent"), t.promotionsKindPercent() },
            { QStringLiteral("amount"), t.promotionsKindAmount() } },
        m_form.kind,
        [this, s](const QString& key) {
            m_form.setKind(key, s.currency);
            rebuildLater();
        },
        box);
    kind->setObjectName(QStringLiteral("offer-kind"));
    column->addWidget(kind);
    if (!amountCurrency)
        column->addWidget(caption(t.promotionsAmountNeedsOneCurrency(), box, true));
    // Only one of the two fields exists at a time, chosen by the kind; switching the kind rebuilds
    // the page, and the text of each field is kept in its own member of the form.
    if (m_form.kind == QStringLiteral("percent")) {
        column->addWidget(numberField(*box, QStringLiteral("offer-percent"), t.promotionsPercentLabel(), m_form.percent,
            m_form.percentError, 3, QStringLiteral("10")));
    } else {
        auto* amountController = new ui::TextController(m_form.amount, this);
        m_controllers.push_back(amountController);
        ui::AmountFieldOptions amountOptions;
        amountOptions.controller = amountController;
        amountOptions.currencyCode = amountCurrency.value_or(s.currency);
        amountOptions.label = t.commonAmount();
        amountOptions.errorText = m_form.amountError ? offerErrorText(t, m_form.amountError->code) : QString();
        auto* amountField = new ui::AmountField(std::move(amountOptions), box);
        amountField->setObjectName(QStringLiteral("offer-amount"));
        QPointer<ui::AmountField> guard(amountField);
        connect(amountController, &ui::TextController::textChanged, this, [this, guard](const QString& text) {
            m_form.amount = text;
            if (m_form.amountError && guard) {
                m_form.amountError.reset();
                guard->field()->setErrorText({});
            }
            refreshLight();
        });
        column->addWidget(amountField);
        column->addWidget(caption(m_form.coupon ? t.couponsAmountPerBill() : t.promotionsAmountPerUnit(), box, true));
    }

    column->addWidget(caption(t.promotionsStartsLabel(), box));
    auto* startKind = new ui::SegmentedChoice(
        { { QStringLiteral("now"), t.promotionsStartNow() }, { QStringLiteral("at"), t.promotionsStartAt() } },
        m_form.startNow ? QStringLiteral("now") : QStringLiteral("at"),
        [this, s](const QString& key) {
            // Choosing a set start hands the form the current time and the store's zone, and the
            // day and time buttons then appear with the rebuild.
            if (key == QStringLiteral("now"))
                m_form.chooseStartNow();
            else
                m_form.chooseStartAt(nowMs(), s.zone);
            rebuildLater();
        },
        box);
    startKind->setObjectName(QStringLiteral("offer-start-kind"));
    column->addWidget(startKind);
    if (!m_form.startNow)
        column->addWidget(windowRow(*box, false));
    auto* noEnd = new ui::SwitchRow(
        t.promotionsNoEnd(), std::nullopt, m_form.noEnd,
        [this, s](bool on) {
            m_form.setNoEnd(on, nowMs(), s.zone);
            rebuildLater();
        },
        box);
    noEnd->setObjectName(QStringLiteral("offer-no-end"));
    column->addWidget(caption(t.promotionsEndsLabel(), box));
    column->addWidget(noEnd);
    // The end's buttons and its error exist only while an end is wanted. The error sits under the
    // buttons because they have no error line of their own.
    if (!m_form.noEnd) {
        column->addWidget(windowRow(*box, true));
        if (m_form.endError) {
            const ui::TarlexTheme& theme = ui::themeOf(box);
            QLabel* error = ui::plainTextLabel(offerErrorText(t, m_form.endError->code),
                theme.text().bodySmall.withColor(theme.palette().destructive), box);
            error->setObjectName(QStringLiteral("offer-end-error"));
            column->addWidget(error);
        }
    }
    column->addWidget(caption(t.promotionsStoreTimeHint(s.zone.value_or(QStringLiteral("Asia/Baghdad"))), box, true));

    ui::KTextFieldOptions nameOptions;
    nameOptions.label = t.promotionsNameLabel();
    nameOptions.initialValue = m_form.name;
    nameOptions.hint = t.promotionsNamePlaceholder();
    nameOptions.textInputAction = ui::TextInputAction::done;
    auto* nameField = new ui::KTextField(std::move(nameOptions), box);
    nameField->setObjectName(QStringLiteral("offer-name"));
    connect(nameField->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_form.name = text; });
    column->addWidget(nameField);

    // A coupon on the whole invoice covers no particular products, so the selection block is left
    // out; the chosen ids are not touched here.
    if (!m_form.wholeBill())
        column->addWidget(productsBlock(*box));
    return box;
}

// Start and end share this row, told apart by the flag. The button names follow from it:
// "start-day" and "start-time", or "end-day" and "end-time". An unset day or time shows the
// button's general label instead of a value.
QWidget* OfferFormScreen::windowRow(QWidget& parent, bool end)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* row = new QWidget(&parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QString prefix = end ? QStringLiteral("end") : QStringLiteral("start");
    const std::optional<QString>& day = end ? m_form.endDay : m_form.startDay;
    const std::optional<QString>& time = end ? m_form.endTime : m_form.startTime;
    line->addWidget(formButton(
        prefix + QStringLiteral("-day"), day ? formatDayKey(*day, t.localeName()) : t.promotionsDateLabel(),
        ui::AppButtonVariant::secondary, [this, end] { openDayPicker(end); }, row, ui::icons::calendar.codePoint));
    line->addWidget(formButton(
        prefix + QStringLiteral("-time"), time.value_or(t.promotionsTimeLabel()), ui::AppButtonVariant::secondary,
        [this, end] { openTimePicker(end); }, row));
    line->addStretch(1);
    return row;
}

// Built anew with each page, so whatever has to survive lives outside it: the search text in
// m_pick, the category in m_categoryFilter and the selection in the form.
QWidget* OfferFormScreen::productsBlock(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const auto context = m_container.read(catalogContextProvider);
    auto* block = new QWidget(&parent);
    block->setObjectName(QStringLiteral("offer-products"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->addWidget(caption(t.promotionsItemsTitle(), block));
    const bool none = m_form.selected().empty();
    QLabel* badge = ui::plainTextLabel(t.promotionsSelectedCount(QString::number(m_form.selected().size())),
        theme.text().labelMedium.withColor(none ? theme.palette().warningForeground : theme.palette().infoForeground),
        block);
    badge->setObjectName(QStringLiteral("offer-count"));
    // Kept so that refreshLight() can change the count without building the block again.
    m_countBadge = badge;
    head->addWidget(badge);
    head->addStretch(1);
    column->addLayout(head);

    ui::SearchFieldOptions searchOptions;
    searchOptions.initialText = m_pick->query();
    searchOptions.hint = t.promotionsSearchPlaceholder();
    searchOptions.onChanged = [this](const QString& text) { setSearch(text); };
    // Submitting an ordinary word does nothing more, as the rows were already filtered while
    // typing. Only text that looks like a barcode is treated as a scan and changes the selection.
    searchOptions.onSubmitted = [this](const QString& text) {
        if (looksLikeBarcode(latinizeBarcodeDigits(text)))
            scan(text);
    };
    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(8);
    auto* search = new ui::SearchField(std::move(searchOptions), block);
    search->setObjectName(QStringLiteral("offer-search"));
    // The exchange takes the flag and resets it in one step, so the focus moves to the search
    // field once and a later rebuild does not pull it there again.
    if (std::exchange(m_searchHadKeys, false))
        ui::autofocusSoon(*search->lineEdit());
    searchRow->addWidget(search, 1);
    QToolButton* camera = catalog::catalogSquareButton(
        QStringLiteral("offer-camera"), ui::icons::scanBarcode.codePoint, t.catalogScanCamera(), block);
    connect(camera, &QToolButton::clicked, this, [this] { scanWithCamera(); });
    searchRow->addWidget(camera);
    column->addLayout(searchRow);

    auto* buttons = new QWidget(block);
    auto* wrap = new QHBoxLayout(buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(8);
    if (context.hasValue() && !context.value().categories.empty()) {
        const auto filter = context.value().category(m_categoryFilter);
        wrap->addWidget(formButton(
            QStringLiteral("offer-category"),
            filter ? pickI18n(filter->nameI18n, t.localeName()) : t.promotionsCategoryPick(),
            ui::AppButtonVariant::secondary, [this] { pickCategory(); }, buttons));
    }
    // Depends on the filter, so adding everything is offered only after a category has been
    // picked.
    if (m_categoryFilter)
        wrap->addWidget(formButton(
            QStringLiteral("offer-category-all"), t.promotionsAddWholeCategory(), ui::AppButtonVariant::secondary,
            [this] { addWholeCategory(); }, buttons));
    if (!none)
        wrap->addWidget(formButton(
            QStringLiteral("offer-clear"), t.promotionsClearSelection(), ui::AppButtonVariant::tertiary,
            [this] {
                m_form.clearSelection();
                afterSelection();
            },
            buttons));
    wrap->addStretch(1);
    column->addWidget(buttons);

    // With no search text and no category, zero rows mean there are no products at all; otherwise
    // the filter excluded them, and the text says so.
    if (m_pick->rowCount() == 0) {
        QLabel* empty = caption(m_pick->query().trimmed().isEmpty() && !m_categoryFilter ? t.promotionsNoProductsAtAll()
                                                                                         : t.promotionsNoMatch(),
            block, true);
        empty->setObjectName(QStringLiteral("offer-no-rows"));
        column->addWidget(empty);
    }
    // The list is created even without rows and merely hidden, so that setSearch() can show it at
    // once when a search finds something again.
    ui::AdaptiveListView* list = offerPickList(
        *m_pick, [this](const QString& id) { toggle(id); }, block);
    list->setObjectName(QStringLiteral("offer-pick-list"));
    list->setVisible(m_pick->rowCount() > 0);
    m_pickView = list;
    column->addWidget(list);
    return block;
}

void OfferFormScreen::toggle(const QString& productId)
{
    // rowOf() gives a negative number for a product that is not among the rows, and itemAt() must
    // not be asked for it. The product is toggled all the same, only without prices being handed
    // over.
    if (const int row = m_pick->rowOf(productId); row >= 0)
        m_form.rememberPrices(productId, pricesOf(*m_pick->itemAt(row)));
    m_form.toggle(productId);
    afterSelection();
}

// Every change of the selection has to end here. The form first adapts to the new selection, then
// the count and rows change at once, and the rest of the page follows in the queued rebuild.
void OfferFormScreen::afterSelection()
{
    const QString before = m_form.kind;
    const bool wasEmpty = m_form.selected().empty();
    m_form.selectionChanged(store().currency);
    refreshLight();
    // The subtitle, the clear button and the kind's hint follow the selection.
    Q_UNUSED(wasEmpty);
    Q_UNUSED(before);
    rebuildLater();
}

// Runs on each change of the search text, so it avoids rebuilding. Narrowing from 12 rows to 3
// only changes the list; going from 3 to 0, or back, also changes the line about missing products,
// and that needs a rebuild.
void OfferFormScreen::setSearch(const QString& text)
{
    const bool hadRows = m_pick->rowCount() > 0;
    m_pick->setFilter(text, m_categoryFilter);
    if (m_pickView)
        m_pickView->setVisible(m_pick->rowCount() > 0);
    if (hadRows != (m_pick->rowCount() > 0))
        rebuildLater();
}

// Common end of the wedge scanner, the camera and a barcode submitted in the search field.
// Scanning a chosen product again can remove it; the form decides, and the notice names which of
// the two happened.
void OfferFormScreen::scan(const QString& raw)
{
    const QString code = latinizeBarcodeDigits(raw).trimmed();
    if (code.isEmpty())
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    std::optional<ProductLookup> hit;
    try {
        // A failed lookup is handled like an unknown barcode: a warning appears and the selection
        // stays as it is.
        hit = offerPorts(m_container).productByBarcode(code);
    } catch (const std::exception&) {
        hit.reset();
    }
    if (!hit) {
        ui::showNotice(this, t.promotionsBarcodeUnknown(), ui::NoticeKind::warning);
        return;
    }
    const QString id = hit->product.product.id;
    m_form.rememberPrices(id, pricesOf(hit->product));
    const QString name = pickI18n(hit->product.product.nameI18n, t.localeName());
    const ScanResult result = m_form.scanned(id);
    ui::showNotice(this,
        result == ScanResult::removed ? t.promotionsBarcodeRemoved(name) : t.promotionsBarcodeAdded(name),
        ui::NoticeKind::success);
    // The search text is dropped after a hit, while the category stays. The rebuild that follows
    // takes the field's text from m_pick, so the field is emptied too.
    m_pick->setFilter(QString(), m_categoryFilter);
    afterSelection();
}

// The form judges the day against today in the store's zone; when it returns false, the page is
// left as it is.
void OfferFormScreen::pickDay(bool end, const QString& dayKey)
{
    if (m_form.pickDay(end, dayKey, todayKey()))
        rebuildLater();
}

void OfferFormScreen::pickTime(bool end, int hour, int minute)
{
    m_form.pickTime(end, hour, minute);
    rebuildLater();
}

// The picker opens on the chosen day, or on today when none is set. Its answer comes later, and is
// ignored if the screen has been destroyed or hidden meanwhile.
void OfferFormScreen::openDayPicker(bool end)
{
    const QString today = todayKey();
    const std::optional<QString>& day = end ? m_form.endDay : m_form.startDay;
    QPointer<OfferFormScreen> self(this);
    showOfferDayPicker(this, day.value_or(today), today, [self, end](const QString& picked) {
        if (self && self->isVisible())
            self->pickDay(end, picked);
    });
}

void OfferFormScreen::openTimePicker(bool end)
{
    const auto [hour, minute] = timeParts(end ? m_form.endTime : m_form.startTime);
    QPointer<OfferFormScreen> self(this);
    showOfferTimePicker(this, hour, minute, [self, end](int h, int m) {
        if (self && self->isVisible())
            self->pickTime(end, h, m);
    });
}

// Needs the loaded context for the categories but not the usage: if the counts are not there yet,
// the sheet opens with empty counts.
void OfferFormScreen::pickCategory()
{
    const auto context = m_container.read(catalogContextProvider);
    if (!context.hasValue())
        return;
    const auto usage = m_container.read(catalogUsageProvider);
    catalog::CategoryCounts counts;
    if (usage.hasValue())
        counts = usage.value().categories;
    QPointer<OfferFormScreen> self(this);
    catalog::showCategoryFilterSheet(this, context.value().categories, counts, m_categoryFilter.value_or(QString()),
        [self](std::optional<catalog::CategoryChoice> choice) {
            if (!self || !choice)
                return;
            // An empty id is the choice of all categories and removes the filter; a missing choice
            // returned above and leaves the filter unchanged. The search text is kept, so both
            // filters apply together.
            self->m_categoryFilter = choice->id.isEmpty() ? std::nullopt : std::optional<QString>(choice->id);
            self->m_pick->setFilter(self->m_pick->query(), self->m_categoryFilter);
            self->rebuildLater();
        });
}

// Reads the category's products directly rather than from the rows, so products not yet loaded
// into the list are included. The query carries no text, which means that a search in progress
// does not narrow what is added.
void OfferFormScreen::addWholeCategory()
{
    if (!m_categoryFilter)
        return;
    ProductListQuery query;
    query.categoryId = m_categoryFilter;
    std::vector<QString> ids;
    for (const ProductListItem& item : offerPorts(m_container).products(query)) {
        // Prices are handed over for each product before addAll(), so they are all known when
        // afterSelection() lets the form adapt to the selection.
        m_form.rememberPrices(item.product.id, pricesOf(item));
        ids.push_back(item.product.id);
    }
    m_form.addAll(ids);
    ui::showNotice(
        this, ui::catalogueOf(this).promotionsAddedCategory(QString::number(ids.size())), ui::NoticeKind::success);
    afterSelection();
}

// Hands the form to OfferWrites and acts on the kind of result. An ignored save changes nothing on
// the page; an inline error needs a rebuild, because the fields take their error texts from the
// form when they are built.
void OfferFormScreen::save()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const OfferSaveResult result = OfferWrites(offerPorts(m_container)).save(m_form, store());
    switch (result.kind) {
    case OfferSaveResult::Kind::ignored:
        return;
    case OfferSaveResult::Kind::inlineError:
        rebuildLater();
        return;
    case OfferSaveResult::Kind::noticeError:
        ui::showNotice(this, offerErrorText(t, result.failure->code), ui::NoticeKind::error);
        return;
    case OfferSaveResult::Kind::saved:
        // A saved result may still carry a failure. It is shown as an error, but the form closes
        // all the same, since the offer has been saved and has its id.
        if (result.failure)
            ui::showNotice(this, offerErrorText(t, result.failure->code), ui::NoticeKind::error);
        else
            ui::showNotice(this, t.commonSaved(), ui::NoticeKind::success);
        close(*result.offerId);
        return;
    }
}

// The listener hears the offer's id before any navigation. If the router has no page to go back
// to, for instance when the form was opened directly, it goes to the list of offers instead;
// without a router only the listener is told.
void OfferFormScreen::close(const QString& offerId)
{
    if (onClosed)
        onClosed(offerId);
    if (!m_router)
        return;
    if (!m_router->pop())
        m_router->go(app_state::Routes::productOffers());
}

} // namespace tarlex::offers
