/*
 * Shows the codes of one coupon and runs the actions on them: adding, deleting and printing. Two
 * providers, the offers and this offer's codes, drive the page: when they change, refresh() works
 * out which kind of page is due, builds it again only if that kind changed, and then fills the
 * cards. The card model belongs to the screen, so it outlives each page built over it. Writes go
 * through guarded(), which turns an exception into a notice and a false result; they leave the
 * model alone, since its rows come from the providers. Printing holds m_printing from start to
 * result, and that flag takes part in the rebuild decision.
 */
#include "features/offers/view/coupon_codes_screen.h"

#include "app_state/router/router.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/money/input.h"
#include "core/state/provider_container.h"
#include "features/labels/face/label_outcome.h"
#include "features/offers/flow/offer_form.h"
#include "features/offers/flow/offer_writes.h"
#include "features/offers/state/offer_providers.h"
#include "features/offers/view/coupon_codes_list.h"
#include "l10n/catalog_texts.h"
#include "l10n/labels.h"
#include "platform/printing/labels/label_settings_store.h"
#include "services/label_print/coupon_labels.h"
#include "services/label_print/label_print_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/provider_subscriber.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::offers {

namespace {

ui::AppButton* codesButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent, std::optional<char32_t> icon = std::nullopt)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.onPressed = std::move(onPressed);
    options.icon = icon;
    auto* b = new ui::AppButton(std::move(options), parent);
    b->setObjectName(key);
    return b;
}

// The pointer leads into the caller's vector, so it is valid only while that vector lives; the
// callers keep the read value in a local for as long as they use the offer. An unknown id gives
// nullptr.
const PromotionView* offerIn(const std::vector<PromotionView>& views, const QString& id)
{
    for (const PromotionView& view : views) {
        if (view.promotion.id == id)
            return &view;
    }
    return nullptr;
}

} // namespace

// The layout has to exist before the first refresh(), because rebuild() adds the page to it. The
// direct call at the end makes the first page without waiting for a provider to change.
CouponCodesScreen::CouponCodesScreen(
    state::ProviderContainer& container, app_state::Router* router, QString offerId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_offerId(std::move(offerId))
    , m_model(couponCodesModel())
{
    setObjectName(QStringLiteral("coupon-codes-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(catalog::offerViewsProvider);
    m_subscriber->watch(catalog::couponCodesProvider(m_offerId));
    refresh();
}

// A print job can outlast the screen, so it is cancelled here; its callback also checks a QPointer
// and does nothing once the screen is gone.
CouponCodesScreen::~CouponCodesScreen()
{
    if (m_job)
        m_job->cancel();
}

// An error in either provider wins over everything else, even when the other one has its value. An
// offer id that is not among the loaded offers counts as loading, so the results empty and list
// guarantee that the offer can be found; rebuild() relies on that when it uses the pointer
// unchecked.
CouponCodesScreen::Content CouponCodesScreen::content() const
{
    const auto views = m_container.read(catalog::offerViewsProvider);
    const auto codes = m_container.read(catalog::couponCodesProvider(m_offerId));
    if (views.hasError() || codes.hasError())
        return Content::error;
    if (!views.hasValue() || !codes.hasValue() || !offerIn(views.value(), m_offerId))
        return Content::loading;
    return codes.value().empty() ? Content::empty : Content::list;
}

void CouponCodesScreen::refresh()
{
    // Packs the content kind and the printing flag into one number: list is 3, so an idle list
    // gives 6 and a printing list 7, and no two combinations share a number. m_shape starts out
    // unset, which makes the first call always build. Changed codes within the same shape keep the
    // page and only replace the rows.
    const int shape = int(content()) * 2 + (m_printing ? 1 : 0);
    if (shape != m_shape) {
        m_shape = shape;
        rebuild();
    }
    // Comes after the rebuild and runs on every refresh, since a change in uses or in the limit
    // alters the cards without altering the shape.
    fillCards();
}

void CouponCodesScreen::fillCards()
{
    const auto views = m_container.read(catalog::offerViewsProvider);
    const auto codes = m_container.read(catalog::couponCodesProvider(m_offerId));
    // With either value absent the rows are cleared, which also makes openPrintChoice() do nothing
    // until codes are back.
    if (!views.hasValue() || !codes.hasValue()) {
        m_model->setRows({});
        return;
    }
    const PromotionView* offer = offerIn(views.value(), m_offerId);
    const std::optional<int64_t> limit = offer ? offer->promotion.usageLimit : std::nullopt;
    const AppLocalizations t = ui::catalogueOf(this);
    std::vector<CouponCodeCard> cards;
    for (const catalog::CouponCodeUses& entry : codes.value()) {
        CouponCodeCard card;
        card.id = entry.code.id;
        card.code = entry.code.code;
        card.kind = entry.code.singleUse ? t.couponsKindSingle() : t.couponsKindShared();
        card.uses = t.couponsUses(int64_t(entry.uses));
        card.spoken = spokenList(t, { card.code, card.kind, card.uses });
        // A single-use code is over-used from its second use. A shared code is measured against
        // the offer's limit and only past it: with a limit of 5, five uses are fine and the sixth
        // sets the badge. Without a limit a shared code never gets the badge.
        const bool over = entry.code.singleUse ? entry.uses > 1 : (limit && entry.uses > *limit);
        if (over)
            card.overused = t.couponsOverused();
        cards.push_back(std::move(card));
    }
    m_model->setRows(std::move(cards));
}

void CouponCodesScreen::rebuild()
{
    // The list is part of the page, so its pointer goes with it. The model stays, and the next
    // list is built on the same one.
    if (m_page) {
        ui::retireWidget(m_page);
        m_page = nullptr;
        m_list = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const Content c = content();
    ui::KSliverPage::Options options;
    options.title = t.couponsCodesTitle();
    // Only these two kinds are sure to have the offer, so only they get a subtitle; the error and
    // loading pages show the title alone.
    if (c == Content::empty || c == Content::list) {
        // The offer points into the list read, which stays here while the offer is read.
        const auto views = m_container.read(catalog::offerViewsProvider);
        const PromotionView* offer = offerIn(views.value(), m_offerId);
        const PromotionRow& p = offer->promotion;
        options.subtitle = offerTitle(t, p.name, p.kindKey, p.percentBp,
            ui::defaultMoneyFormat(this, p.amountMinor.value_or(0), p.currencyCode.value_or(QString())));
    }
    // Printing is offered only when there are codes. The flag is copied into the action here,
    // which is why a change of m_printing has to lead to a rebuild to be seen.
    if (c == Content::list)
        options.primaryAction = ui::KPageAction { t.couponsPrint(), ui::icons::printer.codePoint,
            [this] { openPrintChoice(); }, m_printing };
    if (m_router)
        options.onBack = [this] { m_router->pop(); };
    options.slivers
        = [this](QWidget& parent, const ui::KPageLayout&) { return std::vector<QWidget*> { body(parent) }; };
    options.maxWidth = 1280;
    options.storageKey = QStringLiteral("coupon-codes");
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
}

// Builds the page's single block for the current content. Error and loading return early, so the
// add buttons appear only once the offer and its codes are loaded, above either the empty state or
// the list.
QWidget* CouponCodesScreen::body(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("codes-body"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(10);
    const Content c = content();
    if (c == Content::error) {
        column->addWidget(new ui::ErrorView(
            {}, {},
            [this] {
                // Both providers are invalidated because the error page appears when either
                // failed, and it does not record which one.
                m_container.invalidate(catalog::offerViewsProvider);
                m_container.invalidate(catalog::couponCodesProvider(m_offerId));
            },
            box));
        return box;
    }
    if (c == Content::loading) {
        column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(300), box));
        return box;
    }
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(codesButton(
        QStringLiteral("codes-add-shared"), t.couponsAddShared(), ui::AppButtonVariant::secondary,
        [this] { openAddSheet(true); }, box, ui::icons::plus.codePoint));
    buttons->addWidget(codesButton(
        QStringLiteral("codes-add-single"), t.couponsAddSingle(), ui::AppButtonVariant::secondary,
        [this] { openAddSheet(false); }, box));
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (c == Content::empty) {
        ui::EmptyState::Options empty;
        empty.title = t.couponsCodesEmpty();
        empty.message = t.couponsCodesEmptyHint();
        auto* state = new ui::EmptyState(std::move(empty), box);
        state->setObjectName(QStringLiteral("codes-empty"));
        column->addWidget(state);
    } else {
        ui::AdaptiveListView* list = couponCodesList(
            *m_model, [this](const QString& id) { askDelete(id); }, box);
        list->setObjectName(QStringLiteral("codes-list"));
        m_list = list;
        column->addWidget(list);
    }
    column->addSpacing(24);
    column->addStretch(1);
    return box;
}

// Runs a write and reports whether it went through. The notice is shown only while the screen is
// visible, but the false result is returned either way, so a caller can keep its sheet open. Only
// exceptions derived from std::exception are caught here.
bool CouponCodesScreen::guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        if (isVisible())
            ui::showNotice(this, offerErrorText(ui::catalogueOf(this), failureOf(error).code), ui::NoticeKind::error);
        return false;
    }
}

bool CouponCodesScreen::addShared(const QString& text)
{
    return guarded([&] { OfferWrites(offerPorts(m_container)).addSharedCode(m_offerId, text); });
}

// The count travels as the typed text; this screen does not turn it into a number.
bool CouponCodesScreen::addSingle(const QString& countText)
{
    return guarded([&] { OfferWrites(offerPorts(m_container)).addSingleUseCodes(m_offerId, countText); });
}

bool CouponCodesScreen::deleteCode(const QString& codeId)
{
    return guarded([&] { OfferWrites(offerPorts(m_container)).deleteCode(codeId); });
}

// One sheet serves both ways of adding. For a shared code the field starts empty and is labelled
// optional, so an empty text is passed on as it is; for single-use codes it starts at 10 and takes
// at most three digits.
void CouponCodesScreen::openAddSheet(bool shared)
{
    const AppLocalizations t = ui::catalogueOf(this);
    QPointer<CouponCodesScreen> self(this);
    ui::AdaptiveSheetOptions options;
    options.title = shared ? t.couponsAddShared() : t.couponsAddSingle();
    options.builder = [self, shared](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        const AppLocalizations tt = ui::catalogueOf(&parent);
        auto* box = new QWidget(&parent);
        auto* column = new QVBoxLayout(box);
        ui::KTextFieldOptions field;
        field.label = shared ? tt.couponsCustomCode() + QLatin1Char(' ') + tt.commonOptional() : tt.couponsCount();
        field.initialValue = shared ? QString() : QStringLiteral("10");
        field.hint = shared ? QStringLiteral("RAMADAN10") : QString();
        field.helperText = shared ? tt.couponsCustomCodeHint() : QString();
        field.ltr = true;
        field.autofocus = true;
        field.textInputAction = ui::TextInputAction::done;
        if (!shared) {
            field.keyboardType = ui::KeyboardType::number;
            field.maxLength = 3;
        }
        auto* input = new ui::KTextField(std::move(field), box);
        input->setObjectName(QStringLiteral("codes-add-input"));
        if (!shared) {
            // Accepts Latin digits and the two Arabic-script digit ranges, mixed or not, so 25 can
            // be typed in any of them. The lower bound of 0 lets the user clear the field before
            // typing another number.
            auto* digits = new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]{0,3}")), input);
            input->lineEdit()->setValidator(digits);
        }
        QPointer<ui::KTextField> guard(input);
        // The sheet closes only once the write went through; after a failure it keeps the text.
        auto submit = [self, shared, guard, &sheet] {
            // The return key and the confirm button share this submit. Either pointer can be null
            // by the time it runs, and then nothing is written.
            if (!self || !guard)
                return;
            const QString text = guard->text().trimmed();
            if (shared ? self->addShared(text) : self->addSingle(text))
                sheet.close(QVariant(text));
        };
        QObject::connect(input->lineEdit(), &QLineEdit::returnPressed, box, submit);
        column->addWidget(input);
        ui::AppButtonOptions confirm;
        confirm.label = tt.couponsAddConfirm();
        confirm.icon = ui::icons::check.codePoint;
        confirm.onPressed = submit;
        auto* ok = new ui::AppButton(std::move(confirm), box);
        ok->setObjectName(QStringLiteral("codes-add-confirm"));
        column->addWidget(ok);
        return box;
    };
    ui::showAdaptiveSheet(this, std::move(options));
}

// The deletion happens only after a confirmed answer, and only if the screen still exists and is
// visible then. The id is captured by value because the answer comes later than the tap. The
// result of deleteCode() can be dropped, as guarded() has already shown a failure.
void CouponCodesScreen::askDelete(const QString& codeId)
{
    const AppLocalizations t = ui::catalogueOf(this);
    ui::ConfirmDialogOptions options;
    options.title = t.couponsDeleteTitle();
    options.message = t.couponsDeleteText();
    options.confirmLabel = t.commonDelete();
    options.cancelLabel = t.promotionsKeep();
    options.destructive = true;
    options.challenge = true;
    QPointer<CouponCodesScreen> self(this);
    ui::showConfirmDialog(this, std::move(options), [self, codeId](bool confirmed) {
        if (confirmed && self && self->isVisible())
            self->deleteCode(codeId);
    });
}

// Asks for the paper first: the sheet closes with false for the roll and true for A4. A sheet that
// ends without a choice prints nothing.
void CouponCodesScreen::openPrintChoice()
{
    if (m_printing || m_model->rowCount() == 0)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    QPointer<CouponCodesScreen> self(this);
    ui::AdaptiveSheetOptions options;
    options.title = t.couponsPrint();
    options.builder = [](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        const AppLocalizations tt = ui::catalogueOf(&parent);
        auto* box = new QWidget(&parent);
        auto* column = new QVBoxLayout(box);
        column->addWidget(codesButton(
            QStringLiteral("codes-print-roll"), tt.couponsPrintRoll(), ui::AppButtonVariant::primary,
            [&sheet] { sheet.close(QVariant(false)); }, box, ui::icons::printer.codePoint));
        column->addWidget(codesButton(
            QStringLiteral("codes-print-a4"), tt.couponsPrintA4(), ui::AppButtonVariant::secondary,
            [&sheet] { sheet.close(QVariant(true)); }, box));
        return box;
    };
    ui::showAdaptiveSheet(this, std::move(options), [self](std::optional<QVariant> choice) {
        if (!self || !choice)
            return;
        const bool a4 = choice->toBool();
        // The sheet's button is still pressed: print once it has let go.
        QTimer::singleShot(0, self.data(), [self, a4] {
            if (self)
                self->print(a4);
        });
    });
}

// Reads everything anew instead of using the cards, so a retry prints the codes as they are at
// that moment. A missing offer or an empty code list ends it silently.
void CouponCodesScreen::print(bool a4)
{
    if (m_printing)
        return;
    const auto views = m_container.read(catalog::offerViewsProvider);
    const auto codes = m_container.read(catalog::couponCodesProvider(m_offerId));
    const auto store = m_container.read(app_state::currentStoreProvider);
    const AppLocalizations t = ui::catalogueOf(this);
    const PromotionView* offer = views.hasValue() ? offerIn(views.value(), m_offerId) : nullptr;
    if (!offer || !codes.hasValue() || codes.value().empty())
        return;
    if (!store.hasValue() || !store.value()) {
        // Without the store's data no label can be made: say so rather than stay silent.
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    const PromotionRow& p = offer->promotion;
    const ZoneSetting zone(store.value()->timezone);
    labels::CouponLabelTexts texts;
    texts.storeName = store.value()->name;
    // percentBp holds hundredths of a percent, so 1500 prints as 15. An amount without a currency
    // of its own is shown in the store's primary currency.
    if (p.kindKey == QStringLiteral("percent"))
        texts.headline = t.promotionsDefaultNamePercent(QString::number(p.percentBp.value_or(0) / 100));
    else
        texts.headline = t.promotionsDefaultNameAmount(ui::defaultMoneyFormat(
            this, p.amountMinor.value_or(0), p.currencyCode.value_or(store.value()->primaryCurrencyCode)));
    // The label shows the earlier of the planned end and the actual one. An offer planned to the
    // 30th but ended on the 12th prints the 12th; with neither set, the line is left out. The day
    // is worked out in the store's time zone.
    std::optional<QDateTime> last = p.endsAt;
    if (p.endedAt && (!last || *p.endedAt < *last))
        last = p.endedAt;
    if (last)
        texts.validUntil = t.couponsLabelValidUntil(formatDay(QVariant(*last), ui::moneyLocaleTag(this), zone));
    if (const QString name = p.name.value_or(QString()).trimmed(); !name.isEmpty())
        texts.title = name;
    std::vector<QString> list;
    for (const catalog::CouponCodeUses& entry : codes.value())
        list.push_back(entry.code.code);

    // Set before the refresh, so that the page is rebuilt with its print action marked as
    // printing, and before the job starts, so that a second call returns at the top.
    m_printing = true;
    refresh();
    QPointer<CouponCodesScreen> self(this);
    const int count = int(list.size());
    try {
        const labels::LabelSettings settings = offerPorts(m_container).labelSettings();
        std::shared_ptr<labels::LabelPrintService> service = m_container.read(labels::labelPrintServiceProvider);
        m_job = labels::printCoupons(
            *service, list, settings, texts, a4, [self, a4, count](labels::LabelPrintResult result) {
                if (!self)
                    return;
                // The flag and the job are cleared even when the screen is hidden, otherwise no
                // further print could start. This also comes before the outcome is shown, because
                // its retry calls print(), which refuses to run while m_printing is set.
                self->m_printing = false;
                self->m_job.reset();
                self->refresh();
                if (!self->isVisible())
                    return;
                labels::showLabelOutcome(self, result.failure,
                    [self, a4] {
                        if (self)
                            self->print(a4);
                    },
                    result.outcome, count,
                    { .unprintable = int(result.unprintableIds.size()),
                        .router = self->m_router.data(),
                        .file = result.file });
            });
    } catch (const std::exception&) {
        // Settings, service or job creation threw, so the callback cannot be relied on to undo the
        // printing state; it is undone here.
        m_printing = false;
        m_job.reset();
        refresh();
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
    }
}

} // namespace tarlex::offers
