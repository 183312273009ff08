// Scanning several codes with the camera: the camera page asks the till what each code is,
// and the accepted codes enter the cart one after the other.

#include "core/sale/promotion.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/scan_resolver.h"
#include "ui/controls/money_text.h"

#include <cmath>
#include <memory>

namespace tarlex::pos {

namespace {

// The price after the running offer, or the price itself.
int64_t cameraOfferPrice(int64_t price, const std::vector<PromoOffer>& offers, int64_t now)
{
    // With no offer from applyOffer for this moment, the normal price stands.
    if (const std::optional<AppliedPromo> offer = applyOffer(price, offers, now))
        return offer->promoPriceMinor;
    return price;
}

// What one scan would add to the cart, in minor units.
int64_t cameraScanAmount(const ScanAdd& add, int64_t now)
{
    // Quantities are in thousandths of a unit, so 1500 at a unit price of 333 comes to 499.5 and
    // is shown as 500.
    int64_t unitPrice = 0;
    // A price carried by the scan itself wins over the product's own prices. The mid unit's price
    // is taken as it is, while pack and piece prices go through their own offers. A mid or pack
    // scan whose product lacks that unit falls through to the piece price.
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

bool PosActions::cameraAvailable() const
{
    // scanCamera tests the same member again, so calling it without a camera only runs `done`.
    return static_cast<bool>(m_neighbours.scanManyWithCamera);
}

void PosActions::scanCamera(Done done)
{
    // `done` may be empty, and calling an empty std::function throws, so every way out goes
    // through this wrapper.
    auto finish = [done] {
        if (done)
            done();
    };
    const std::optional<PosSetup> setup = Impl::setup(*this);
    if (!setup || !m_neighbours.scanManyWithCamera) {
        finish();
        return;
    }
    // One resolver serves every preview of this camera page.
    auto resolver = std::make_shared<ScanResolver>(Impl::resolver(*this, *setup));
    dropKeyboard();
    const AppLocalizations l = Impl::texts(*this);
    CameraScanStrings strings { l.posCameraTitle(), l.posCameraTorchOn(), l.posCameraTorchOff(), l.posCameraDenied(),
        l.posCameraNone() };
    const QString currency = setup->currency;
    // The page can call this at a later time, so it holds the resolver by shared pointer and the
    // currency by value instead of referring to locals of scanCamera.
    CameraPreview preview = [this, resolver, currency, token = token()](
                                const QString& code, PosDone<ScanPreview> answer) {
        const ScanResult result = resolver->resolve(code);
        // The token comes first because mounted() reads this object, which may be gone by then.
        // The page still gets an answer, an empty one.
        if (token.expired() || !mounted()) {
            answer(std::nullopt);
            return;
        }
        const AppLocalizations texts = Impl::texts(*this);
        const QString language = texts.localeName();
        ScanPreview shown {};
        if (std::holds_alternative<ScanUnknown>(result)) {
            shown.known = false;
        } else if (const auto* coupon = std::get_if<ScanCoupon>(&result)) {
            shown = { true, texts.posCouponLine(coupon->hit.code.code), QString() };
        } else if (std::holds_alternative<ScanNoPrice>(result)) {
            // The notice text stands in the place of the product name here, and the code still
            // counts as known.
            shown = { true, texts.posNoPrice(), QString() };
        } else if (const auto* weight = std::get_if<ScanNeedsWeight>(&result)) {
            // No weight is known yet, so the product's own price is shown rather than an amount
            // for the scan.
            shown = { true, pickI18n(weight->product.nameI18n, language),
                ui::defaultMoneyFormat(m_screen.data(), weight->product.priceMinor, currency) };
        } else if (const auto* add = std::get_if<ScanAdd>(&result)) {
            shown = { true, pickI18n(add->product.nameI18n, language),
                ui::defaultMoneyFormat(m_screen.data(), cameraScanAmount(*add, Impl::nowMillis(*this)), currency) };
        }
        answer(shown);
    };
    // The product.write permission is read once, when the page opens, and not again for each code.
    m_neighbours.scanManyWithCamera(m_screen.data(), Impl::can(*this, QStringLiteral("product.write")),
        std::move(preview), std::move(strings),
        Impl::live(*this, [this, finish](std::optional<CameraScanResult> scanned) {
            if (!scanned) {
                finish();
                return;
            }
            // Each accepted code in order, silently, waiting for each; a product to create
            // follows once all are in.
            struct Loop : std::enable_shared_from_this<Loop> {
                // A plain pointer, valid only while `token` has not expired. That is why step()
                // tests the token before it touches `self`.
                PosActions* self = nullptr;
                std::weak_ptr<bool> token;
                CameraScanResult scanned;
                Done done;

                void step(size_t index)
                {
                    // A screen that is gone ends the loop here: the remaining codes are dropped
                    // and `done` is not called.
                    if (token.expired() || !self->mounted())
                        return;
                    // An empty list arrives here at index 0 and goes straight to the product to
                    // create, if there is one.
                    if (index >= scanned.codes.size()) {
                        // createProduct gets no continuation, so `done` below does not wait for it
                        // to finish.
                        if (scanned.createCode)
                            self->createProduct(scanned.createCode);
                        if (done)
                            done();
                        return;
                    }
                    const CameraScanCode& code = scanned.codes[index];
                    // A code scanned three times goes in as one call with a count of 3. The
                    // continuation holds a shared pointer to the loop, which keeps it alive
                    // between codes; when the last one is released, the loop goes with it.
                    self->handleCode(code.code, false, true, code.count,
                        [loop = shared_from_this(), index] { loop->step(index + 1); });
                }
            };
            // It has to be created as a shared object, since shared_from_this() in step() throws
            // otherwise.
            auto loop = std::make_shared<Loop>();
            loop->self = this;
            loop->token = token();
            // The result belongs to this callback and ends with it, while later steps still read
            // the codes, so the loop takes it over.
            loop->scanned = std::move(*scanned);
            loop->done = finish;
            loop->step(0);
        }));
}

} // namespace tarlex::pos
