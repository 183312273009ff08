/*
 * Works out what the customer's screen shows and sends it to the display host.
 * customerDisplayStateProvider collects settings, language, setup, session, payment and cart, each
 * with a fallback, and deriveDisplayState turns them into one DisplayState. displayPaymentProvider
 * holds the payment in progress, whose cart and tax take the place of the live ones while it is
 * set. customerDisplayLinkProvider listens to the settings to show, move or hide the display, and
 * to the derived state to send each change.
 */
#include "features/customer_display/state/customer_display_state.h"

#include "app_state/preferences/preferences.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/catalog/stock_text.h"
#include "core/i18n_field.h"
#include "core/money/format.h"
#include "data/images/product_image_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/unit_providers.h"
#include "features/pos/face/cart_percent_text.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/pos_setup_providers.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/labels.h"
#include "l10n/locale_rules.h"
#include "platform/customer_display/customer_display_host.h"
#include "platform/customer_display/customer_display_settings.h"
#include "services/images/store_logo_provider.h"

#include <QFileInfo>

namespace tarlex::customer_display {

namespace {

using pos::PosCart;
using pos::PosCartLine;
using pos::PosCartPtr;
using pos::PosTax;

// A language whose catalogue lookup throws gets the Arabic texts, so that the rows still have
// labels.
AppLocalizations catalogueFor(const QString& language)
{
    try {
        return lookupAppLocalizations(AppLocale(language));
    } catch (...) {
        return lookupAppLocalizations(AppLocale(QStringLiteral("ar")));
    }
}

QString quantityOf(const PosCartLine& line, const DisplayInputs& in, const AppLocalizations& l)
{
    // Quantities are held in thousandths: 1500 is 1.5 units.
    const double units = static_cast<double>(line.quantityMilli) / 1000.0;
    // A packQty below 2 counts as a single unit and takes the unit path further down. For a pack,
    // a measured line of 1500 reads "1.500", while a counted line of 3000 reads "3", its division
    // dropping any remainder.
    if (line.packQty >= 2) {
        const QString count = line.isMeasured() ? QString::number(units, 'f', 3)
                                                : QString::number(static_cast<qlonglong>(line.quantityMilli / 1000));
        return count + u' '
            + packWithQtyLabel(l, line.packQty, line.packNameKey.value_or(QStringLiteral("carton")), line.packLabel);
    }
    const UnitDef def = in.units.def(line.unitKey);
    QString text = quantityText(def, in.language, units);
    // Only a decimal unit is named after its number; a counted one shows the number alone.
    if (def.decimal)
        text += u' ' + in.units.shortName(l, line.unitKey);
    return text;
}

std::vector<DisplayRow> rowsOf(
    const CartTotals& totals, const PosTax& tax, const DisplayInputs& in, const AppLocalizations& l)
{
    std::vector<DisplayRow> rows;
    const bool discount = totals.discountMinor > 0;
    const bool service = totals.serviceFeeMinor > 0;
    // Without a discount or a service fee the subtotal row is left out, even when a tax row
    // follows.
    if (discount || service)
        rows.push_back({ DisplayRowKind::subtotal, l.ordersSubtotal(), totals.subtotalMinor, QString() });
    if (discount)
        rows.push_back({ DisplayRowKind::discount, l.posDiscount(), totals.discountMinor, QStringLiteral("-") });
    if (service) {
        // A serviceFeeBp below 1 gives no percentage worth naming, so the label goes without one
        // although an amount is charged.
        const QString label = totals.serviceFeeBp < 1
            ? l.moneyServicePlain()
            : l.moneyServiceLine(pos::cartPercentText(totals.serviceFeeBp, in.language));
        rows.push_back({ DisplayRowKind::service, label, totals.serviceFeeMinor, QStringLiteral("+") });
    }
    // Amounts stay positive in the rows and the sign travels as text. Inclusive tax is already
    // part of the prices, so it carries no plus that would suggest an addition.
    if (tax.enabled && totals.taxMinor > 0) {
        rows.push_back({ DisplayRowKind::tax, tax.inclusive ? l.posTaxIncluded() : l.settingsStoreSectionTax(),
            totals.taxMinor, tax.inclusive ? QString() : QStringLiteral("+") });
    }
    return rows;
}

DisplayState idleState(const DisplayInputs& in, const QString& currency, const QString& storeName, bool withLogo)
{
    DisplayStateContent content;
    if (withLogo)
        content.logoFile = in.logoFile;
    return buildDisplayState(currency, in.language, in.mode, DisplayPhase::idle, storeName, content, in.appSupportDir);
}

DisplayState derive(const DisplayInputs& in)
{
    const QString storeName = in.setup ? in.setup->store.name : QString();
    const QString currency = in.setup ? in.setup->currency : QStringLiteral("IQD");
    // These early exits follow the same order as those in customerDisplayStateProvider, which
    // leaves the later inputs at their defaults when it stops. Moving a check here means moving it
    // there too, or this code would judge inputs that were never collected.
    if (in.mode == DisplayMode::off || !in.setup)
        return idleState(in, currency, storeName, false);
    if (!in.signedIn || in.mode != DisplayMode::prices)
        return idleState(in, currency, storeName, true);

    // The cart of the payment wins over the live one, so the customer keeps seeing what is being
    // paid even if the live cart changes meanwhile.
    const PosCartPtr& shown = in.payment && in.payment->cart ? in.payment->cart : in.cart;
    if (!shown)
        return idleState(in, currency, storeName, true);
    // A payment decides the phase even when its cart has no lines; an empty cart means idle only
    // when no payment is open.
    DisplayPhase phase = DisplayPhase::selling;
    if (in.payment)
        phase = in.payment->paid ? DisplayPhase::thanks : DisplayPhase::paying;
    else if (shown->lines.empty())
        phase = DisplayPhase::idle;
    if (phase == DisplayPhase::idle)
        return idleState(in, currency, storeName, true);

    const PosTax setupTax = in.setup->tax();
    CartTotals totals;
    // An open payment brings its own tax, which can differ from the one in the setup.
    if (in.payment)
        totals = shown->totals(&in.payment->tax);
    else if (shown->tableId) {
        // A table bill's discount and service fee are settled at payment, not shown before.
        const PosCartPtr plain = pos::PosCartOps::setCartDiscount(shown, 0, 0);
        const PosTax noService = setupTax.withoutService();
        totals = plain->totals(&noService);
    } else
        totals = shown->totals(&setupTax);

    const AppLocalizations l = catalogueFor(in.language);
    DisplayStateContent content;
    content.logoFile = in.logoFile;
    // rowsOf takes only the enabled and inclusive flags from the tax; the amounts come from the
    // totals worked out above.
    content.rows = rowsOf(totals, in.payment ? in.payment->tax : setupTax, in, l);
    for (const PosCartLine& line : shown->lines) {
        content.lines.push_back({ line.id, pickI18n(line.nameI18n, in.language), quantityOf(line, in, l),
            line.unitPriceMinor, lineSubtotal(line.toCartLine()) });
    }
    content.totalMinor = totals.totalMinor;
    // The second currency needs the cart to ask for it, a total other than zero and a secondary
    // currency in the setup.
    if (shown->needsSecondary() && totals.totalMinor != 0 && in.setup->secondary) {
        std::optional<int64_t> converted;
        // A conversion that throws costs only this one line. Left uncaught, it would reach
        // deriveDisplayState and replace the whole cart with the idle screen.
        try {
            converted = in.setup->secondaryOf(totals.totalMinor);
        } catch (...) {
            converted.reset();
        }
        if (converted)
            content.secondary = QStringLiteral("≈ ") + formatMoney(*converted, *in.setup->secondary, in.language);
    }
    return buildDisplayState(currency, in.language, in.mode, phase, storeName, content, in.appSupportDir);
}

template <class T> std::optional<T> valueOf(const state::AsyncValue<T>& value)
{
    // The value is copied out, because callers pass the result of a watch directly and must not
    // keep a pointer into it.
    if (const T* v = value.valueOrNull())
        return *v;
    return std::nullopt;
}

} // namespace

// Replaces any payment already open and starts as unpaid, which shows the paying phase until
// paid() is called.
DisplayPayment DisplayPaymentController::open(const pos::PosCartPtr& cart, const pos::PosTax& tax)
{
    DisplayPayment payment { cart, tax, false };
    setState(payment);
    return payment;
}

void DisplayPaymentController::paid()
{
    // Without an open payment there is nothing to mark, so a call that arrives after close() does
    // not bring the thanks screen back.
    if (!state())
        return;
    // The change is made on a copy and goes through setState, like the other transitions, instead
    // of altering the held state in place.
    DisplayPayment payment = *state();
    payment.paid = true;
    setState(payment);
}

void DisplayPaymentController::close()
{
    // With no payment set, the display follows the live cart again.
    setState(std::nullopt);
}

const state::NotifierProvider<DisplayPaymentController> displayPaymentProvider({ .name = "displayPaymentProvider" });

const state::Provider<std::optional<QString>> logoFileProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        // The file of the logo the one reader decoded; none while it loads or cannot be read.
        return ref.watch(storeLogoFileProvider);
    },
    { .name = "logoFileProvider" });

DisplayState deriveDisplayState(const DisplayInputs& inputs)
{
    // Whatever derive throws, the customer gets an idle screen without store name or logo, in the
    // currency of the setup if there is one.
    try {
        return derive(inputs);
    } catch (...) {
        const QString currency = inputs.setup ? inputs.setup->currency : QStringLiteral("IQD");
        return buildDisplayState(currency, inputs.language, inputs.mode, DisplayPhase::idle, QString());
    }
}

const state::Provider<DisplayState> customerDisplayStateProvider(
    [](state::Ref& ref) {
        DisplayInputs in;
        // Every input has its fallback: a source that fails or still loads reads as its default.
        const auto settings = [&]() -> platform::CustomerDisplaySettings {
            try {
                return valueOf(ref.watch(platform::customerDisplaySettingsProvider))
                    .value_or(platform::CustomerDisplaySettings {});
            } catch (...) {
                return {};
            }
        }();
        in.mode = settings.mode;
        try {
            const std::optional<QString> language = valueOf(ref.watch(app_state::localePreferenceProvider));
            // A language the app does not support leaves the default of DisplayInputs in place.
            if (language && appLanguageOf(AppLocale(*language)))
                in.language = *appLanguageOf(AppLocale(*language));
        } catch (...) {
        }
        // in.setup points into this local, so the inputs are valid only during this call and must
        // be turned into a state before it returns.
        std::optional<pos::PosSetup> setup;
        try {
            if (const auto value = valueOf(ref.watch(pos::posSetupProvider)))
                setup = *value;
        } catch (...) {
        }
        in.setup = setup ? &*setup : nullptr;
        try {
            in.appSupportDir = QFileInfo(ref.watch(databasePathProvider)).absolutePath();
        } catch (...) {
        }
        // Returning before the remaining watches also keeps the dependencies few: with the display
        // off, a change in the cart does not rebuild this state.
        if (in.mode == DisplayMode::off || !setup)
            return deriveDisplayState(in);
        in.logoFile = ref.watch(logoFileProvider);
        try {
            in.signedIn = ref.watch(app_state::currentUserProvider).has_value();
        } catch (...) {
            in.signedIn = false;
        }
        if (!in.signedIn || in.mode != DisplayMode::prices)
            return deriveDisplayState(in);
        // The three share one try, so their order matters: if the units fail, the payment and the
        // cart are already set, but a failing payment leaves all three at their defaults.
        try {
            in.payment = ref.watch(displayPaymentProvider);
            in.cart = ref.watch(pos::posCartProvider);
            in.units = ref.watch(unitTextProvider);
        } catch (...) {
        }
        return deriveDisplayState(in);
    },
    { .name = "customerDisplayStateProvider" });

const state::Provider<bool> customerDisplayLinkProvider(
    [](state::Ref& ref) {
        const std::shared_ptr<platform::CustomerDisplayHost> host = ref.read(platform::customerDisplayHostProvider);
        // Without a supported host no listener is set up, and false tells the reader that nothing
        // is linked.
        if (!host || !host->isSupported())
            return false;
        // Held by shared pointer because the listener runs again after this function has returned
        // and compares each new setting with the last one.
        auto lastKnown = std::make_shared<std::optional<platform::CustomerDisplaySettings>>();
        const auto showFor = [host](const platform::CustomerDisplaySettings& settings) {
            std::optional<QString> screen;
            // The automatic choice is passed to the host as no screen at all.
            if (settings.display != platform::kCustomerDisplayAuto)
                screen = settings.display;
            host->show(screen, false, {});
        };
        ref.listen(
            platform::customerDisplaySettingsProvider,
            [host, lastKnown, showFor](const state::AsyncValue<platform::CustomerDisplaySettings>*,
                const state::AsyncValue<platform::CustomerDisplaySettings>& value) {
                std::optional<platform::CustomerDisplaySettings> next = valueOf(value);
                // A reload without a value keeps the last known settings, so that it does not look
                // like a change and open the display a second time.
                if (!next && value.isLoading() && !value.hasError())
                    next = *lastKnown;
                const std::optional<platform::CustomerDisplaySettings> previous = *lastKnown;
                *lastKnown = next;
                if (!next)
                    return;
                if (next->mode == DisplayMode::off) {
                    // Hiding is asked for only on the step from a shown mode to off; starting with
                    // the display off calls nothing.
                    if (previous && previous->mode != DisplayMode::off)
                        host->hide({});
                    return;
                }
                // A change between two shown modes on the same screen needs no window work, since
                // the new mode reaches the display with the state sent below.
                if (previous && previous->mode != DisplayMode::off && previous->display == next->display)
                    return;
                if (previous && previous->display != next->display) {
                    // The display moves: the old one closes before the new one starts.
                    const platform::CustomerDisplaySettings target = *next;
                    // Showing waits for the callback of hide, and the settings are copied into it
                    // because next is gone by then.
                    host->hide([showFor, target] { showFor(target); });
                    return;
                }
                showFor(*next);
            },
            state::ListenOptions { .fireImmediately = true });
        // Registered after the settings listener, and both fire at once, so with settings already
        // loaded the display is asked to show before the first state is sent.
        ref.listen(
            customerDisplayStateProvider,
            [host](const DisplayState* previous, const DisplayState& next) {
                // On the first call there is no previous state, so it is sent unless the mode is
                // off; afterwards an equal state is not sent again.
                if (next.mode == DisplayMode::off || (previous && *previous == next))
                    return;
                host->send(next, {});
            },
            state::ListenOptions { .fireImmediately = true });
        return true;
    },
    { .name = "customerDisplayLinkProvider" });

} // namespace tarlex::customer_display
