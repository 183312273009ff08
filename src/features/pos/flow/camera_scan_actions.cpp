/*
 * Opens the camera page with a preview callback that resolves a code without touching the cart,
 * then feeds the accepted codes to CodeEntryActions::handleCode one at a time. The callbacks can
 * be called after the till has gone, so they go through m_till.live or check a token before they
 * use it. A product to create is opened through CartCommandActions only after the last code has
 * been handled.
 */
#include "features/pos/flow/camera_scan_actions.h"

#include "core/sale/promotion.h"
#include "features/pos/flow/cart_command_actions.h"
#include "features/pos/flow/code_entry_actions.h"
#include "features/pos/state/scan_resolver.h"
#include "ui/controls/money_text.h"

#include <cmath>

namespace tarlex::pos {

namespace {

// The price after the running offer, or the price itself.
int64_t cameraOfferPrice(int64_t price, const std::vector<PromoOffer>& offers, int64_t now)
{
    if (const std::optional<AppliedPromo> offer = applyOffer(price, offers, now))
        return offer->promoPriceMinor;
    return price;
}

// What one scan would add to the cart, in minor units.
int64_t cameraScanAmount(const ScanAdd& add, int64_t now)
{
    // A price carried by the scan itself wins, and neither it nor a mid price runs through the
    // offers; pack and piece prices do. The quantity is in thousandths: 1500 at a unit price of
    // 333 gives 499.5, which becomes 500.
    int64_t unitPrice = 0;
    if (add.unitPriceMinor)
        unitPrice = *add.unitPriceMinor;
    else if (add.unit == kSaleUnitMid && add.product.mid)
        unitPrice = add.product.mid->priceMinor;
    else if (add.unit == kSaleUnitPack && add.product.pack)
        unitPrice = cameraOfferPrice(add.product.pack->priceMinor, add.product.packOffers, now);
    else
        unitPrice = cameraOfferPrice(add.product.priceMinor, add.product.pieceOffers, now);
    // Halves away from zero, as the preview has always shown it.
    return static_cast<int64_t>(
        std::llround(static_cast<double>(add.quantityMilli) * static_cast<double>(unitPrice) / 1000.0));
}

} // namespace

CameraScanActions::CameraScanActions(TillContext& till, CodeEntryActions& codes, CartCommandActions& cart)
    : m_till(till)
    , m_codes(codes)
    , m_cart(cart)
{
}

bool CameraScanActions::cameraAvailable() const
{
    return static_cast<bool>(m_till.neighbours().scanManyWithCamera);
}

void CameraScanActions::scanCamera(Done done)
{
    const std::optional<PosSetup> setup = m_till.setup();
    // done runs on this exit too, so a caller that chains on it is not left waiting.
    if (!setup || !m_till.neighbours().scanManyWithCamera) {
        finishWith(done);
        return;
    }
    // One resolver serves every preview of this camera page.
    auto resolver = std::make_shared<ScanResolver>(m_codes.resolver(*setup));
    m_till.dropKeyboard();
    const AppLocalizations l = m_till.texts();
    CameraScanStrings strings { .title = l.posCameraTitle(),
        .torchOn = l.posCameraTorchOn(),
        .torchOff = l.posCameraTorchOff(),
        .denied = l.posCameraDenied(),
        .unavailable = l.posCameraNone() };
    m_till.neighbours().scanManyWithCamera(m_till.screen(), m_till.can(QStringLiteral("product.write")),
        preview(std::move(resolver), setup->currency), std::move(strings),
        m_till.live([this, done](std::optional<CameraScanResult> scanned) {
            if (!scanned) {
                finishWith(done);
                return;
            }
            enterScanned(std::move(*scanned), done);
        }));
}

CameraPreview CameraScanActions::preview(std::shared_ptr<ScanResolver> resolver, const QString& currency)
{
    // The callback shares ownership of the resolver, which therefore lives as long as the page
    // keeps the callback. The token is tested before m_till because this object may be gone by
    // then, and the page still gets an answer, nullopt.
    return [this, resolver, currency, token = m_till.token()](const QString& code, PosDone<ScanPreview> answer) {
        const ScanResult result = resolver->resolve(code);
        if (token.expired() || !m_till.mounted()) {
            answer(std::nullopt);
            return;
        }
        const AppLocalizations texts = m_till.texts();
        const QString language = texts.localeName();
        ScanPreview shown {};
        if (std::holds_alternative<ScanUnknown>(result)) {
            shown.found = false;
        } else if (const auto* coupon = std::get_if<ScanCoupon>(&result)) {
            shown = { true, texts.posCouponLine(coupon->hit.code.code), QString() };
        } else if (std::holds_alternative<ScanNoPrice>(result)) {
            shown = { true, texts.posNoPrice(), std::nullopt };
        } else if (const auto* weight = std::get_if<ScanNeedsWeight>(&result)) {
            // No weight is known yet, so the amount is the product's own price, without offers.
            shown = { true, pickI18n(weight->product.nameI18n, language),
                ui::defaultMoneyFormat(m_till.screen(), weight->product.priceMinor, currency) };
        } else if (const auto* add = std::get_if<ScanAdd>(&result)) {
            // The time is read for each preview, so an offer that starts or ends while the page is
            // open is followed.
            shown = { true, pickI18n(add->product.nameI18n, language),
                ui::defaultMoneyFormat(m_till.screen(), cameraScanAmount(*add, m_till.nowMillis()), currency) };
        }
        answer(shown);
    };
}

void CameraScanActions::enterScanned(CameraScanResult scanned, Done done)
{
    // Lives on the heap because a code may wait for a dialog: the completion handed to handleCode
    // holds the loop until the next step has run.
    struct Loop : std::enable_shared_from_this<Loop> {
        CameraScanActions* self = nullptr;
        std::weak_ptr<bool> token;
        CameraScanResult scanned;
        Done done;

        void step(size_t index)
        {
            // The token comes first, since self may only be followed while it is alive.
            if (token.expired() || !self->m_till.mounted())
                return;
            if (index >= scanned.codes.size()) {
                // createProduct gets no completion here, so done does not wait for the product
                // form.
                if (scanned.createCode)
                    self->m_cart.createProduct(scanned.createCode);
                finishWith(done);
                return;
            }
            const CameraScanCode& code = scanned.codes[index];
            // The quantity multiplies what the code stands for: 3 scans of a code worth 1000
            // thousandths add 3000.
            self->m_codes.handleCode(
                code.code, false, true, code.quantity, [loop = shared_from_this(), index] { loop->step(index + 1); });
        }
    };
    auto loop = std::make_shared<Loop>();
    loop->self = this;
    loop->token = m_till.token();
    loop->scanned = std::move(scanned);
    loop->done = std::move(done);
    loop->step(0);
}

} // namespace tarlex::pos
