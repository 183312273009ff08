/*
 * Turns what happens at the till (typed text, scanned codes, taps, dialog answers) into changes of
 * the cart, and answers through notices, focus moves and changed(). Codes go through handleCode(),
 * which adds the product, asks for a weight, applies a coupon, or falls back to a catalog search
 * and the unknown-code card; taps go through tapProduct(). Setup, cart and permissions are read
 * from the container at each use and not kept here. initActions() restores the saved cart and
 * counts the till as live, and disposeActions() undoes that count and releases the busy flag a
 * step later. `done` callbacks tell the caller that an action has ended, also when it changed
 * nothing.
 */
#include "features/pos/actions/pos_actions.h"

#include "core/ids.h"
#include "core/time/app_clock.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_unit_providers.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/coupon_repository.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/cart_autosave.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"
#include "features/pos/state/scan_resolver.h"
#include "l10n/app_locale.h"
#include "l10n/labels.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"
#include "ui/catalogue.h"
#include "ui/forms/text_controller.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

namespace tarlex::pos {

namespace {

// Till screens between initActions() and disposeActions(). It can be 2 for a moment while one
// screen replaces another, and the delayed release of the busy flag depends on it. It is a plain
// int, so it must be touched from one thread only.
int g_liveTillScreens = 0;

constexpr int kSearchDebounceMs = 150;

// A code worth a scan-not-found card: more than three characters, no white space, a digit.
bool looksLikeScanCode(const QString& code)
{
    // "A12" ends here. Of longer texts, "12345" passes, "milk" fails for want of a digit and "milk
    // 2" for its space.
    if (code.size() <= 3)
        return false;
    bool digit = false;
    for (const QChar c : code) {
        if (c.isSpace())
            return false;
        if (c.isDigit())
            digit = true;
    }
    return digit;
}

// Decided by the platform the program is built for, not by the window: a narrow window on a
// desktop system still counts as desktop here, though Impl::channel() then says mobile.
bool tillOnDesktop()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

} // namespace

int liveTillScreens()
{
    return g_liveTillScreens;
}

// ---- Readers ----

std::optional<PosSetup> PosActions::Impl::setup(const PosActions& a)
{
    // Empty both while the setup is loading or has failed and when it loaded as absent. Callers
    // can't tell these apart; they drop the action and call `done`.
    const state::AsyncValue<std::optional<PosSetup>> value = a.m_container.read(posSetupProvider);
    if (!value.hasValue())
        return std::nullopt;
    return value.value();
}

PosCartPtr PosActions::Impl::cart(const PosActions& a)
{
    return a.m_container.read(posCartProvider);
}

PosCartController& PosActions::Impl::controller(PosActions& a)
{
    return a.m_container.notifier(posCartProvider);
}

std::optional<app_state::SessionUser> PosActions::Impl::user(const PosActions& a)
{
    return a.m_container.read(app_state::currentUserProvider);
}

bool PosActions::Impl::can(const PosActions& a, const QString& permission)
{
    return a.m_container.read(app_state::canProvider(permission));
}

bool PosActions::Impl::cloud(const PosActions& a)
{
    return a.m_container.read(app_state::sessionProvider).appMode == QStringLiteral("cloud");
}

AppLocalizations PosActions::Impl::texts(const PosActions& a)
{
    return ui::catalogueOf(a.m_screen.data());
}

QString PosActions::Impl::language(const PosActions& a)
{
    return texts(a).localeName();
}

AppClock& PosActions::Impl::clock(const PosActions& a)
{
    return *a.m_container.read(appClockProvider);
}

int64_t PosActions::Impl::nowMillis(const PosActions& a)
{
    return clock(a).nowMillis();
}

QString PosActions::Impl::timeZone(const PosActions& a)
{
    // Never returns a blank name: no setup, an empty zone or one of spaces alone gives the
    // fallback. The trim serves the test only, and a zone that passes is returned as stored.
    const std::optional<PosSetup> s = setup(a);
    if (!s || s->store.timezone.trimmed().isEmpty())
        return QStringLiteral("Asia/Baghdad");
    return s->store.timezone;
}

QString PosActions::Impl::newIdNow(const PosActions& a)
{
    return newId(clock(a));
}

std::vector<StoreUnitRef> PosActions::Impl::storeUnits(const PosActions& a)
{
    // While the units are loading or have failed, the list is empty, so products and codes are
    // handled without them in the meantime.
    const auto rows = a.m_container.read(storeUnitsProvider);
    if (!rows.hasValue())
        return {};
    return storeUnitRefsOf(rows.value());
}

PosChannel PosActions::Impl::channel(const PosActions& a)
{
    return a.m_narrowLayout ? PosChannel::mobile : PosChannel::desktop;
}

void PosActions::Impl::nudgeSync(PosActions& a)
{
    // The neighbours are optional functions, so each one is tested before its call; only `confirm`
    // is given a default by the constructor.
    if (a.m_neighbours.nudgeSync)
        a.m_neighbours.nudgeSync();
}

// ---- Construction and lifecycle ----

PosActions::PosActions(
    QWidget& screen, state::ProviderContainer& container, PosDialogs dialogs, PosNeighbours neighbours)
    : m_screen(&screen)
    , m_container(container)
    , m_dialogs(std::move(dialogs))
    , m_neighbours(std::move(neighbours))
    , m_alive(std::make_shared<bool>(true))
    , m_desktop(tillOnDesktop())
{
    // The controller and the focus widget are children of the screen and are destroyed with it,
    // not with this object.
    m_search = new ui::TextController({}, &screen);
    m_search->setObjectName(QStringLiteral("pos-search-text"));
    // The till's own key focus: holding it closes the on-screen keyboard; focus traversal
    // skips it.
    m_tillFocus = new QWidget(&screen);
    m_tillFocus->setObjectName(QStringLiteral("pos-till"));
    m_tillFocus->setFocusPolicy(Qt::ClickFocus);
    // Without any size it takes no room and catches no clicks; its focus is given by code.
    m_tillFocus->resize(0, 0);
    if (!m_neighbours.confirm)
        m_neighbours.confirm = [](QWidget* context, ui::ConfirmDialogOptions options, std::function<void(bool)> done) {
            ui::showConfirmDialog(context, std::move(options), std::move(done));
        };
}

PosActions::~PosActions()
{
    // Covers an owner that did not call disposeActions() itself; after such a call m_started is
    // false and nothing is done twice.
    if (m_started)
        disposeActions();
    m_alive.reset();
}

bool PosActions::mounted() const
{
    return !m_screen.isNull();
}

void PosActions::changed()
{
    if (m_onChanged)
        m_onChanged();
}

void PosActions::initActions()
{
    // A second call does nothing, but after disposeActions() the till can be started again.
    if (m_started)
        return;
    m_started = true;
    ++g_liveTillScreens;
    m_busyTaken = true;
    m_autosave = m_container.read(cartAutosaveProvider);
    // False during restore(), so that callers of whenRestored() in that time are queued rather
    // than run against a cart that is only half there.
    m_restored = false;
    const CartRestore outcome = m_autosave ? m_autosave->restore() : CartRestore::none;
    m_restored = true;
    if (mounted()) {
        const AppLocalizations l = Impl::texts(*this);
        // Both outcomes are told to the user with different texts; with any other outcome the till
        // starts without a notice.
        if (outcome == CartRestore::restored)
            snack(l.posCartRestored());
        else if (outcome == CartRestore::parked)
            snack(l.posCartRestoredParked());
    }
    // The list is moved out before the loop, so a callback that calls into this object can't
    // change the vector being walked. m_restored is already true, so a whenRestored() made from
    // such a callback runs at once.
    std::vector<Done> waiting = std::exchange(m_whenRestored, {});
    for (Done& then : waiting)
        if (then)
            then();
}

// Runs `then` immediately once the restore is over, otherwise keeps it for the end of
// initActions(), where the waiting ones run in the order they came. An empty function is accepted
// and skipped.
void PosActions::whenRestored(Done then)
{
    if (m_restored) {
        if (then)
            then();
        return;
    }
    m_whenRestored.push_back(std::move(then));
}

void PosActions::disposeActions()
{
    if (!m_started)
        return;
    m_started = false;
    // A search still waiting for its delay would otherwise change the filter after the till has
    // closed.
    if (m_searchDebounce)
        m_searchDebounce->stop();
    // Lowered before the release step is queued, so that step counts only other tills, or this one
    // started anew.
    --g_liveTillScreens;
    if (m_autosave)
        m_autosave->flush();
    if (!m_busyTaken)
        return;
    m_busyTaken = false;
    // After the current frame, so that a till screen that starts meanwhile keeps the flag.
    // The autosave lives as long as the container that holds it, so it tells whether the
    // container is still there when the step runs.
    state::ProviderContainer* container = &m_container;
    // Held weakly on purpose: a strong pointer would keep the autosave alive by itself, and the
    // test for a vanished container could never succeed. Without an autosave the pointer counts as
    // expired, and the flag is left as it is.
    std::weak_ptr<CartAutosave> containerGuard = m_autosave;
    auto release = [container, containerGuard] {
        // When one till replaces another, the count goes from 1 to 0 and back to 1 before this
        // runs, and the flag stays with the new screen.
        if (containerGuard.expired() || g_liveTillScreens >= 1)
            return;
        try {
            container->notifier(app_state::posBusyProvider).set(false);
        } catch (const std::exception&) {
            // The container may be going away with the screen; the flag goes with it.
        }
    };
    // The application is the timer's context because the screen may be destroyed before the step
    // runs, which would cancel it. With no application object there is no event loop to wait for,
    // and the step is left out.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), release);
}

void PosActions::attachSearchField(QWidget* field)
{
    m_searchField = field;
}

void PosActions::attachNoticeArea(QWidget* area)
{
    // Null detaches the area, after which snack() shows nothing.
    m_noticeArea = area;
    if (area)
        area->setObjectName(QStringLiteral("pos-notices"));
}

// ---- Notices and focus ----

void PosActions::syncBusy()
{
    if (!mounted())
        return;
    // A payment under way keeps the till busy even when the cart has no lines. The flag is written
    // only when it differs, which spares its listeners a change that is none.
    const bool busy = m_paying || !Impl::cart(*this)->lines.empty();
    if (m_container.read(app_state::posBusyProvider) != busy)
        m_container.notifier(app_state::posBusyProvider).set(busy);
}

void PosActions::snack(const QString& text, std::optional<ui::NoticeAction> action, ui::NoticeKind kind)
{
    // A notice that finds no visible area is dropped, not kept for later, so nothing may depend on
    // its having been seen.
    if (!mounted() || m_noticeArea.isNull() || !m_noticeArea->isVisible())
        return;
    std::vector<ui::NoticeAction> actions {};
    if (action)
        actions.push_back(std::move(*action));
    ui::showNotice(m_noticeArea.data(), text, kind, std::move(actions));
}

void PosActions::dropKeyboard()
{
    // Does nothing on desktop, where no on-screen keyboard has to be closed. Elsewhere the focus
    // moves to the till's own widget unless it is already there.
    if (m_desktop || m_tillFocus.isNull())
        return;
    const bool searchHasFocus = m_searchField && m_searchField->hasFocus();
    if (searchHasFocus || !m_tillFocus->hasFocus())
        m_tillFocus->setFocus(Qt::OtherFocusReason);
}

void PosActions::focusSearch()
{
    if (m_searchField.isNull())
        return;
    m_searchField->setFocus(Qt::OtherFocusReason);
    // The attached field may be the line edit itself or a widget around it, so both are tried.
    // Selecting all lets the next scan or typed text replace the old one instead of being added to
    // it.
    auto* edit = qobject_cast<QLineEdit*>(m_searchField.data());
    if (!edit)
        edit = m_searchField->findChild<QLineEdit*>();
    if (edit)
        edit->selectAll();
}

void PosActions::tapOutsideSearch()
{
    // Focus is taken only from the search field, so a tap while another control holds the keys
    // does not disturb that control.
    if (m_searchField && m_searchField->hasFocus() && m_tillFocus)
        m_tillFocus->setFocus(Qt::OtherFocusReason);
}

// ---- Search ----

void PosActions::onSearchChanged(const QString& text)
{
    // Made at the first change and then reused; as a child of the focus widget it ends with the
    // screen.
    if (!m_searchDebounce) {
        m_searchDebounce = new QTimer(m_tillFocus.data());
        m_searchDebounce->setSingleShot(true);
        m_searchDebounce->setInterval(kSearchDebounceMs);
    }
    m_searchDebounce->stop();
    // Removes the connection that carries the previous text. Without it each change would add a
    // handler, and one timeout would run them all. With "mil" and then "milk" inside 150 ms, only
    // "milk" reaches the filter.
    m_searchDebounce->disconnect();
    auto apply = Impl::live(*this, [this, text] { m_container.notifier(posFilterProvider).setText(text); });
    QObject::connect(
        m_searchDebounce.data(), &QTimer::timeout, m_searchDebounce.data(), [apply]() mutable { apply(); });
    m_searchDebounce->start();
}

void PosActions::clearSearch()
{
    // Stopped first, or a pending timeout would put the old text back into the filter after it was
    // cleared. The filter is emptied directly, without the typing delay.
    if (m_searchDebounce)
        m_searchDebounce->stop();
    m_search->setText({});
    m_container.notifier(posFilterProvider).setText({});
}

void PosActions::onSearchSubmitted(const QString& text, Done done)
{
    const QString trimmed = text.trimmed();
    // Used twice, at once and again when the code has been dealt with, because a dialog in between
    // may have moved the focus. On desktop the search field is ready for the next scan; elsewhere
    // the till takes the keys unless the field has them.
    auto afterSubmit = [this] {
        if (m_desktop) {
            focusSearch();
        } else if (m_tillFocus && !(m_searchField && m_searchField->hasFocus())) {
            m_tillFocus->setFocus(Qt::OtherFocusReason);
        }
    };
    afterSubmit();
    if (trimmed.isEmpty()) {
        if (done)
            done();
        return;
    }
    handleCode(trimmed, true, false, 1, Impl::live(*this, [afterSubmit, done] {
        afterSubmit();
        if (done)
            done();
    }));
}

// ---- Codes ----

ScanResolver PosActions::Impl::resolver(PosActions& a, const PosSetup& setup)
{
    // Until the promotion rules have loaded, codes are resolved with none instead of being held
    // back.
    QHash<QString, std::vector<PromotionRule>> rules {};
    const auto loaded = a.m_container.read(promotionRulesProvider);
    if (loaded.hasValue())
        rules = loaded.value();
    const std::shared_ptr<CouponRepository> coupons = a.m_container.read(couponRepositoryProvider);
    return ScanResolver(storeUnits(a), *a.m_container.read(catalogRepositoryProvider), coupons.get(), setup.currency,
        setup.rateContext(), std::move(rules));
}

// `fromField` allows the catalog search for text that is no code, `silent` holds back the
// feedback, and `times` multiplies the quantity of a direct add only. `done` runs at the end of
// each path, after the dialog where one opens, except when the screen is found gone.
void PosActions::handleCode(const QString& code, bool fromField, bool silent, int64_t times, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup) {
        finish();
        return;
    }
    const ScanResult result = Impl::resolver(*this, *setup).resolve(code);
    if (!mounted())
        return;
    if (const auto* add = std::get_if<ScanAdd>(&result)) {
        closeUnknown();
        // When a new sale is blocked, the search text is left in place, so the code can be
        // submitted again; `done` still runs.
        if (!blockNewSale()) {
            rxHint(add->product);
            // The resolved quantity is multiplied: `times` 3 with a quantityMilli of 1000 adds
            // 3000.
            Impl::controller(*this).add(
                add->product, times * add->quantityMilli, add->unit, add->unitPriceMinor, !silent);
            clearSearch();
        }
        finish();
        return;
    }
    if (const auto* weight = std::get_if<ScanNeedsWeight>(&result)) {
        closeUnknown();
        clearSearch();
        weigh(weight->product, nullptr, std::move(finish));
        return;
    }
    if (std::holds_alternative<ScanNoPrice>(result)) {
        // The search text and an open unknown-code card are left as they are, since nothing was
        // found that could be sold.
        snack(Impl::texts(*this).posNoPrice(), std::nullopt, ui::NoticeKind::warning);
        finish();
        return;
    }
    if (const auto* coupon = std::get_if<ScanCoupon>(&result)) {
        closeUnknown();
        clearSearch();
        applyCoupon(coupon->hit);
        finish();
        return;
    }
    // The four other results have returned above, so this get can't fail. A new kind of ScanResult
    // needs its own branch before this line, or std::get throws.
    const QString cleaned = std::get<ScanUnknown>(result).code;
    if (fromField) {
        // Typed text that is no code: the catalog is searched for it, and a single match is
        // taken as if tapped.
        if (m_searchDebounce)
            m_searchDebounce->stop();
        // Set directly, so the product list follows the submitted text without waiting for the
        // typing delay.
        m_container.notifier(posFilterProvider).setText(code);
        ProductListQuery query {};
        query.query = code;
        // Two hits are enough to tell a single match from several.
        query.limit = 2;
        const std::vector<ProductListItem> hits = m_container.read(catalogRepositoryProvider)->products(query);
        const auto loaded = m_container.read(promotionRulesProvider);
        std::vector<PosProduct> products {};
        for (const ProductListItem& item : hits) {
            std::vector<PromotionRule> rules {};
            if (loaded.hasValue()) {
                const auto found = loaded.value().constFind(item.product.id);
                if (found != loaded.value().constEnd())
                    rules = *found;
            }
            // A hit that gives no PosProduct is left out, and the counts below are of what
            // remains.
            if (std::optional<PosProduct> product
                = posProductFrom(item, setup->currency, setup->rateContext(), rules, Impl::storeUnits(*this)))
                products.push_back(std::move(*product));
        }
        if (!mounted())
            return;
        if (products.size() == 1) {
            // Takes the same way as a tap, so a measured product still asks for its weight before
            // it enters the cart.
            tapProduct(products.front(), finish);
            clearSearch();
            return;
        }
        // With several matches the filter set above leaves the choice in the product list, and no
        // unknown-code card appears, even if the text looks like a code.
        if (products.size() >= 2) {
            finish();
            return;
        }
    }
    // The resolver's cleaned code may be empty; the text as entered, trimmed, then stands in for
    // it. A typed "milk" without matches fails the test below and leaves only the filtered list,
    // while "12345" opens the card.
    const QString shown = cleaned.isEmpty() ? code.trimmed() : cleaned;
    if (looksLikeScanCode(shown)) {
        // Also takes back the filter that the search above set to this code.
        clearSearch();
        if (!silent && m_neighbours.unknownFeedback)
            m_neighbours.unknownFeedback();
        if (m_noticeArea)
            ui::hideNotice(m_noticeArea.data());
        m_unknownCode = shown;
        changed();
    }
    finish();
}

// ---- Products entering the cart ----

void PosActions::tapProduct(const PosProduct& product, Done done)
{
    // One of three ways follows: a measured product is weighed, one that asks for a decimal
    // quantity opens that dialog, and any other is added directly.
    dropKeyboard();
    if (product.isMeasured()) {
        weigh(product, nullptr, std::move(done));
        return;
    }
    // The dialog is for the base unit only; a product whose tap sells another unit level is added
    // directly like the rest.
    if (product.asksDecimal() && product.tapLevel() == kSaleUnitBase) {
        const std::optional<PosSetup> s = Impl::setup(*this);
        if (!s || blockNewSale()) {
            if (done)
                done();
            return;
        }
        const AppLocalizations l = Impl::texts(*this);
        const QString unit
            = unitText(l, product.unitKey, lineUnitCustoms(product.unitKey, product.unitName, true), true);
        m_dialogs.showDecimalQuantityDialog(m_screen.data(), s->currency, pickI18n(product.nameI18n, l.localeName()),
            product.priceMinor, unit, std::nullopt,
            Impl::live(*this, [this, product, done](std::optional<int64_t> milli) {
                // No answer, or a quantity of zero or less, adds nothing, yet `done` below still
                // runs.
                if (milli && *milli > 0) {
                    closeUnknown();
                    rxHint(product);
                    Impl::controller(*this).add(product, *milli, QString(kSaleUnitBase));
                }
                if (done)
                    done();
            }));
        return;
    }
    if (!blockNewSale()) {
        closeUnknown();
        rxHint(product);
        Impl::controller(*this).add(product);
    }
    if (done)
        done();
}

// With `line` null the weight starts a new cart line; otherwise it changes the line given. Only a
// new line is tested against a pending update, so weighing again stays possible in a sale already
// begun.
void PosActions::weigh(const PosProduct& product, const PosCartLine* line, Done done)
{
    const std::optional<PosSetup> s = Impl::setup(*this);
    if (!s || (!line && blockNewSale())) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    // Only the id and the quantity are kept for the dialog's answer, because `line` points into a
    // cart that may have changed by then.
    const std::optional<QString> lineId = line ? std::optional<QString>(line->id) : std::nullopt;
    const std::optional<int64_t> current = line ? std::optional<int64_t>(line->quantityMilli) : std::nullopt;
    m_dialogs.showWeighDialog(m_screen.data(), s->currency, current, product,
        Impl::live(*this, [this, product, lineId, done](std::optional<int64_t> milli) {
            if (milli && *milli > 0) {
                if (lineId) {
                    // The dialog started from the present quantity, so its answer replaces it: 500
                    // changed to 750 is set as 750, not as 1250.
                    Impl::controller(*this).setQuantity(*lineId, *milli);
                } else {
                    rxHint(product);
                    Impl::controller(*this).add(product, *milli);
                }
            }
            if (done)
                done();
        }));
}

void PosActions::rxHint(const PosProduct& product)
{
    // An empty cart means a new sale, so each product may be hinted again. This is why rxHint()
    // must run before the add: afterwards the cart has a line, and the products hinted in the last
    // sale would stay silent.
    if (Impl::cart(*this)->lines.empty())
        m_rxHinted.clear();
    if (!rxToastDue(product, m_rxHinted))
        return;
    m_rxHinted.insert(product.id);
    snack(Impl::texts(*this).posPharmacyRxToast());
}

// Not a plain test, as it shows a warning when it answers true; ask it once for each attempt.
bool PosActions::blockNewSale()
{
    const std::optional<UpdateState> update = m_container.read(updateStateProvider);
    if (!update)
        return false;
    const bool installing = update->phase == UpdatePhase::backingUp || update->phase == UpdatePhase::installing
        || update->phase == UpdatePhase::handedOver;
    // Only a sale that has not begun is held back: with a line in the cart the cashier can finish
    // it even while an update is being installed.
    if (!installing || !Impl::cart(*this)->lines.empty())
        return false;
    snack(Impl::texts(*this).posUpdateRequired(), std::nullopt, ui::NoticeKind::warning);
    return true;
}

void PosActions::closeUnknown()
{
    // With no card open this returns early, so callers may use it freely without causing a
    // needless changed().
    if (!m_unknownCode || !mounted())
        return;
    m_unknownCode.reset();
    changed();
}

void PosActions::searchUnknown()
{
    // Copied first, because closeUnknown() clears the member.
    const std::optional<QString> code = m_unknownCode;
    closeUnknown();
    if (!code)
        return;
    m_search->setText(*code);
    onSearchChanged(*code);
    // A focus request hook, when set, takes the place of moving the focus directly.
    if (m_focusSearchRequest)
        m_focusSearchRequest();
    else
        focusSearch();
}

void PosActions::customAmount(Done done)
{
    const std::optional<PosSetup> s = Impl::setup(*this);
    if (!s || blockNewSale()) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    const PosKeyClock clock = m_container.read(posKeyClockProvider);
    m_dialogs.showCustomAmountDialog(
        m_screen.data(), s->currency, clock, Impl::live(*this, [this, done](std::optional<CustomAmount> amount) {
            if (amount) {
                closeUnknown();
                LocalizedText names {};
                // The line gets its standard name in all five languages at once, so it does not
                // depend on the language in use when the amount was entered.
                for (const char* code : { "ar", "ckb", "de", "en", "kmr" }) {
                    const QString language = QString::fromLatin1(code);
                    names.emplace_back(language, lookupAppLocalizations(AppLocale(language)).posCustomAmount());
                }
                Impl::controller(*this).addCustom(names, Impl::language(*this), amount->name, amount->amountMinor);
            }
            if (done)
                done();
        }));
}

void PosActions::createProduct(const std::optional<QString>& barcode, Done done)
{
    // Without a neighbour that can open pages there is no product form to go to, and the action
    // ends at once.
    if (!m_neighbours.push) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    QString location = QStringLiteral("/products/new");
    if (barcode) {
        // Encoded because a barcode may hold characters with a meaning in a query: "A&B" becomes
        // "A%26B" and does not end the parameter early.
        location += QStringLiteral("?barcode=%1&from=pos").arg(QString::fromLatin1(QUrl::toPercentEncoding(*barcode)));
    }
    m_neighbours.push(location, Impl::live(*this, [this, barcode, done](std::optional<QString> productId) {
        // No id means no product came back from the form. Without a barcode the product was not
        // made for a scan, so it is not put into the cart.
        if (!productId || !barcode) {
            if (done)
                done();
            return;
        }
        const std::optional<ProductDetail> product
            = m_container.read(catalogRepositoryProvider)->productById(*productId);
        if (!product) {
            if (done)
                done();
            return;
        }
        // The success notice depends on the number of lines having grown. It therefore stays away
        // when the weight dialog is dismissed, or when the sale is blocked.
        const size_t before = Impl::cart(*this)->lines.size();
        // The barcode saved with the product goes before the scanned one, as it may have been
        // changed in the form; a blank one falls back to the scan.
        const QString code = product->product.barcode && !product->product.barcode->trimmed().isEmpty()
            ? *product->product.barcode
            : *barcode;
        const QString name = pickI18n(product->product.nameI18n, Impl::language(*this));
        // Goes through the normal code path, but with `fromField` false, so a code that still
        // isn't recognised leads to the card and not to a catalog search.
        handleCode(code, false, false, 1, Impl::live(*this, [this, before, name, done] {
            if (Impl::cart(*this)->lines.size() > before)
                snack(Impl::texts(*this).catalogFormCreatedInBasket(name), std::nullopt, ui::NoticeKind::success);
            if (done)
                done();
        }));
    }));
}

} // namespace tarlex::pos
