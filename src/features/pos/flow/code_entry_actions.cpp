/*
 * Turns typed text, scans and taps into cart changes. handleCode resolves a code and branches on
 * the result: add, weigh, apply a coupon or warn about a missing price; typed text that is no code
 * falls back to a catalog search, and what is still unknown to the not-found card. The search text
 * drives a delayed filter, so code that sets the filter directly must stop the pending timer
 * first. Changes to the card's code are followed by m_till.changed().
 */
#include "features/pos/flow/code_entry_actions.h"

#include "features/pos/flow/discount_actions.h"
#include "features/pos/flow/line_actions.h"
#include "features/pos/flow/new_line_gate.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/scan_resolver.h"
#include "l10n/labels.h"
#include "ui/forms/text_controller.h"

#include <QTimer>

namespace tarlex::pos {

namespace {

// Counted from the last change of the text, because each change restarts the timer.
constexpr int kSearchDebounceMs = 150;

// A code worth a scan-not-found card: more than three characters, no white space, a digit.
bool looksLikeScanCode(const QString& code)
{
    // For example, A123 passes, while 123 is too short, cola has no digit and "12 34" contains a
    // space.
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

} // namespace

CodeEntryActions::CodeEntryActions(TillContext& till, NewLineGate& gate, LineActions& lines, DiscountActions& discounts)
    : m_till(till)
    , m_gate(gate)
    , m_lines(lines)
    , m_discounts(discounts)
{
    m_search = new ui::TextController({}, till.screen());
    m_search->setObjectName(QStringLiteral("pos-search-text"));
}

// ---- Search ----

void CodeEntryActions::onSearchChanged(const QString& text)
{
    // Created on first use as a child of the focus widget. If Qt deletes it with that widget, the
    // QPointer turns null and the next change creates a new one.
    if (!m_searchDebounce) {
        m_searchDebounce = new QTimer(m_till.tillFocus());
        m_searchDebounce->setSingleShot(true);
        m_searchDebounce->setInterval(kSearchDebounceMs);
    }
    m_searchDebounce->stop();
    // The old connection holds the earlier text. Were it kept, a timeout would apply every text
    // typed so far; this way typing c, co, col within the pause applies only col.
    m_searchDebounce->disconnect();
    auto apply = m_till.live([this, text] { m_till.ports().setFilterText(text); });
    QObject::connect(
        m_searchDebounce.data(), &QTimer::timeout, m_searchDebounce.data(), [apply]() mutable { apply(); });
    m_searchDebounce->start();
}

void CodeEntryActions::stopSearchPause()
{
    if (m_searchDebounce)
        m_searchDebounce->stop();
}

void CodeEntryActions::clearSearch()
{
    // A filter change still waiting would otherwise bring the old text back after the field was
    // emptied.
    stopSearchPause();
    m_search->setText({});
    m_till.ports().setFilterText({});
}

void CodeEntryActions::onSearchSubmitted(const QString& text, Done done)
{
    const QString trimmed = text.trimmed();
    // Runs at once and again when the code is done, because a dialog opened in between may have
    // taken the focus. Off the desktop, a search field that has the focus keeps it.
    auto afterSubmit = [this] {
        if (m_till.desktop()) {
            m_till.focusSearch();
        } else if (m_till.tillFocus() && !(m_till.searchField() && m_till.searchField()->hasFocus())) {
            m_till.tillFocus()->setFocus(Qt::OtherFocusReason);
        }
    };
    afterSubmit();
    if (trimmed.isEmpty()) {
        finishWith(done);
        return;
    }
    handleCode(trimmed, true, false, 1, m_till.live([afterSubmit, done] {
        afterSubmit();
        finishWith(done);
    }));
}

// ---- Codes ----

ScanResolver CodeEntryActions::resolver(const PosSetup& setup) const
{
    return m_till.ports().scanResolver(setup, m_till.storeUnits());
}

void CodeEntryActions::handleCode(const QString& code, bool fromField, bool silent, int64_t times, Done done)
{
    auto finish = [done] { finishWith(done); };
    const std::optional<PosSetup> setup = m_till.setup();
    if (!setup) {
        finish();
        return;
    }
    // The resolver is built anew for each code, so it works with the setup and units of this
    // moment.
    const ScanResult result = resolver(*setup).resolve(code);
    if (!m_till.mounted())
        return;
    if (const auto* add = std::get_if<ScanAdd>(&result)) {
        closeUnknown();
        // The card closes either way, but a blocked sale keeps the search text.
        if (!m_gate.blockNewSale()) {
            m_gate.rxHint(add->product);
            // Both factors count: 2 times a code worth 250 thousandths adds 500.
            m_till.controller().add(add->product, times * add->quantityMilli, add->unit, add->unitPriceMinor, !silent);
            clearSearch();
        }
        finish();
        return;
    }
    if (const auto* weight = std::get_if<ScanNeedsWeight>(&result)) {
        closeUnknown();
        clearSearch();
        // weigh takes over the completion, so the caller waits until the weighing is over.
        m_lines.weigh(weight->product, nullptr, std::move(finish));
        return;
    }
    if (std::holds_alternative<ScanNoPrice>(result)) {
        m_till.snack(m_till.texts().posNoPrice(), std::nullopt, ui::NoticeKind::warning);
        finish();
        return;
    }
    if (const auto* coupon = std::get_if<ScanCoupon>(&result)) {
        closeUnknown();
        clearSearch();
        m_discounts.applyCoupon(coupon->hit);
        finish();
        return;
    }
    // Every other kind has returned above. A new kind of result needs its own branch before this
    // line, or std::get throws.
    const QString cleaned = std::get<ScanUnknown>(result).code;
    if (fromField) {
        // Typed text that is no code: the catalog is searched for it, and a single match is
        // taken as if tapped.
        const std::vector<PosProduct> products = typedMatches(code, *setup);
        if (!m_till.mounted())
            return;
        if (products.size() == 1) {
            // When the tap opens a dialog, the search is cleared while that dialog is still open.
            tapProduct(products.front(), finish);
            clearSearch();
            return;
        }
        // With several matches the catalog stays filtered by the text for the cashier to pick
        // from, and no card is shown.
        if (products.size() >= 2) {
            finish();
            return;
        }
    }
    showUnknown(cleaned.isEmpty() ? code.trimmed() : cleaned, silent);
    finish();
}

std::vector<PosProduct> CodeEntryActions::typedMatches(const QString& code, const PosSetup& setup)
{
    stopSearchPause();
    m_till.ports().setFilterText(code);
    ProductListQuery query {};
    query.query = code;
    // Two are enough, since the caller only distinguishes none, one and more than one.
    query.limit = 2;
    const std::vector<ProductListItem> hits = m_till.ports().searchProducts(query);
    const QHash<QString, std::vector<PromotionRule>> loaded = m_till.ports().promotionRules();
    std::vector<PosProduct> products {};
    for (const ProductListItem& item : hits) {
        std::vector<PromotionRule> rules {};
        const auto found = loaded.constFind(item.product.id);
        if (found != loaded.constEnd())
            rules = *found;
        // Items that give no till product are left out, so two hits of which one is unusable count
        // as a single match.
        if (std::optional<PosProduct> product
            = posProductFrom(item, setup.currency, setup.rateContext(), rules, m_till.storeUnits()))
            products.push_back(std::move(*product));
    }
    return products;
}

void CodeEntryActions::showUnknown(const QString& shown, bool silent)
{
    if (!looksLikeScanCode(shown))
        return;
    clearSearch();
    // silent drops only the feedback; the card still appears. When several camera codes are
    // unknown, the last one replaces the others.
    if (!silent && m_till.neighbours().unknownFeedback)
        m_till.neighbours().unknownFeedback();
    if (QWidget* area = m_till.noticeArea())
        ui::hideNotice(area);
    m_unknownCode = shown;
    m_till.changed();
}

// ---- Products entering the cart ----

void CodeEntryActions::tapProduct(const PosProduct& product, Done done)
{
    m_till.dropKeyboard();
    if (product.isMeasured()) {
        m_lines.weigh(product, nullptr, std::move(done));
        return;
    }
    // Only a tap at base level asks for a decimal quantity; at any other level the product is
    // added directly below.
    if (product.asksDecimal() && product.tapLevel() == kSaleUnitBase) {
        const std::optional<PosSetup> s = m_till.setup();
        if (!s || m_gate.blockNewSale()) {
            finishWith(done);
            return;
        }
        addDecimal(product, *s, std::move(done));
        return;
    }
    if (!m_gate.blockNewSale()) {
        closeUnknown();
        m_gate.rxHint(product);
        m_till.controller().add(product);
    }
    finishWith(done);
}

void CodeEntryActions::addDecimal(const PosProduct& product, const PosSetup& setup, Done done)
{
    const AppLocalizations l = m_till.texts();
    const QString unit = unitText(l, product.unitKey, lineUnitCustoms(product.unitKey, product.unitName, true), true);
    m_till.dialogs().showDecimalQuantityDialog(m_till.screen(), setup.currency,
        pickI18n(product.nameI18n, l.localeName()), product.priceMinor, unit, std::nullopt,
        m_till.live([this, product, done](std::optional<int64_t> milli) {
            // The quantity is in thousandths, so 2.5 arrives as 2500. Zero or a closed dialog adds
            // nothing.
            if (milli && *milli > 0) {
                closeUnknown();
                m_gate.rxHint(product);
                m_till.controller().add(product, *milli, QString(kSaleUnitBase));
            }
            finishWith(done);
        }));
}

// ---- The scan-not-found card ----

void CodeEntryActions::closeUnknown()
{
    // Does nothing without a card, so callers can call it freely and changed() is raised only for
    // a real change.
    if (!m_unknownCode || !m_till.mounted())
        return;
    m_unknownCode.reset();
    m_till.changed();
}

void CodeEntryActions::searchUnknown()
{
    // Copied first, because closeUnknown resets the member.
    const std::optional<QString> code = m_unknownCode;
    closeUnknown();
    if (!code)
        return;
    m_search->setText(*code);
    onSearchChanged(*code);
    if (m_focusSearchRequest)
        m_focusSearchRequest();
    else
        m_till.focusSearch();
}

} // namespace tarlex::pos
