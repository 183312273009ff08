#pragma once

// A till cart panel in a window of its own: the till theme for a language and brightness,
// the catalogue of that language, and a state container over a database of its own whose
// cart the test sets.

#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_setup.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace tarlex::pos::testing {

inline PosCartLine pieceLine(const QString& id, const QString& name, int64_t priceMinor, int64_t quantityMilli)
{
    PosCartLine line;
    line.id = id;
    line.productId = QStringLiteral("p-") + id;
    line.nameI18n = { { QStringLiteral("en"), name }, { QStringLiteral("ar"), QStringLiteral("منتج ") + name } };
    line.unitPriceMinor = priceMinor;
    line.quantityMilli = quantityMilli;
    line.costMinor = priceMinor / 2;
    line.stockMilli = 50'000;
    return line;
}

// A cart of `count` counted lines "Item 0", "Item 1", ..., each priced a little above the last.
inline PosCartPtr cartOfLines(int count)
{
    PosCart cart;
    for (int i = 0; i < count; ++i)
        cart.lines.push_back(pieceLine(QStringLiteral("n%1").arg(i), QStringLiteral("Item %1").arg(i), 1000 + i, 1000));
    return makeCart(std::move(cart));
}

// A cart of every kind of line: counted, weighed, a pack that can switch, a discounted one,
// a medicine and one sold without stock.
inline PosCartPtr seededCart()
{
    PosCart cart;
    PosCartLine tea = pieceLine(QStringLiteral("l1"), QStringLiteral("Black tea 500 g"), 3500, 2000);
    PosCartLine cheese = pieceLine(QStringLiteral("l2"), QStringLiteral("White cheese"), 12000, 1250);
    cheese.unitKey = QStringLiteral("kg");
    PosCartLine water = pieceLine(QStringLiteral("l3"), QStringLiteral("Water 330 ml"), 3000, 1000);
    water.packQty = 12;
    water.packNameKey = QStringLiteral("carton");
    water.pack = PosPack { 12, QStringLiteral("carton"), std::nullopt, 3000, 2000 };
    water.piecePriceMinor = 300;
    PosCartLine rice
        = pieceLine(QStringLiteral("l4"), QStringLiteral("Basmati rice, long grain, family pack"), 9000, 1000);
    rice.discountMinor = 1000;
    rice.promoUnitMinor = 250;
    PosCartLine medicine = pieceLine(QStringLiteral("l5"), QStringLiteral("Paracetamol"), 1500, 1000);
    medicine.pharmacy = PharmacyAttrs { QStringLiteral("Paracetamol"), QStringLiteral("500 mg"),
        QStringLiteral("tablet"), true, false, QStringLiteral("B3") };
    PosCartLine bread = pieceLine(QStringLiteral("l6"), QStringLiteral("Bread"), 500, 3000);
    bread.stockMilli = 0;
    cart.lines = { tea, cheese, water, rice, medicine, bread };
    cart.cartDiscountBp = 500;
    cart.lastLineId = QStringLiteral("l3");
    return makeCart(std::move(cart));
}

inline PosSetup dinarSetup()
{
    PosSetup setup;
    setup.currency = QStringLiteral("IQD");
    setup.store.taxEnabled = true;
    setup.store.defaultTaxBp = 1500;
    setup.store.taxInclusive = false;
    return setup;
}

// Without a size the window keeps Qt's default one.
struct TillWindow {
    // `overrides` come on top of the database of its own (a kitchen setup, for example).
    TillWindow(const QString& language, bool dark, QSize size = {}, std::vector<state::Override> overrides = {})
        : container(withDatabase(dir, std::move(overrides)),
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
        const AppLocale locale = AppLocale::fromTag(language);
        ui::applyTheme(root, ui::TarlexTheme::till(dark, locale));
        new LocalizationScope(lookupAppLocalizations(locale), &root);
        ui::setReduceMotion(root, true);
        if (size.isValid())
            root.resize(size);
    }

    void setCart(const PosCartPtr& cart) { container.notifier(posCartProvider).replace(cart); }

    static std::vector<state::Override> withDatabase(const QTemporaryDir& dir, std::vector<state::Override> overrides)
    {
        overrides.push_back(databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("till.sqlite"))));
        return overrides;
    }

    QTemporaryDir dir;
    state::ProviderContainer container;
    QWidget root;
};

} // namespace tarlex::pos::testing
