#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "features/pos/face/pos_marks.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/view/cart/fulfillment_chooser.h"
#include "features/pos/view/cart/kitchen_pending_button.h"
#include "features/pos/view/products/substitutes_sheet.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace till_sheets_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// A themed English window for the till's controls.
struct TillWindow {
    TillWindow()
    {
        new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
        applyTheme(
            window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, AppLocale::fromTag(QStringLiteral("en"))));
        ui::setReduceMotion(window, true);
        layout = new QVBoxLayout(&window);
        window.resize(800, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <class W> W* find(const char* name) const { return window.findChild<W*>(QString::fromLatin1(name)); }
    void click(const char* name) const
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        tarlex::test::drainEvents();
    }
    void type(const char* name, const QString& text) const
    {
        auto* field = find<ui::KTextField>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setText(text);
    }
    QString fieldText(const char* name) const { return find<ui::KTextField>(name)->text(); }
    bool shown(const char* name) const
    {
        auto* widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(&window);
    }

    QWidget window;
    QVBoxLayout* layout = nullptr;
};

struct Answers {
    std::vector<std::optional<FulfillmentChoice>> calls;
    std::function<void(std::optional<FulfillmentChoice>)> done()
    {
        return [this](std::optional<FulfillmentChoice> choice) { calls.push_back(std::move(choice)); };
    }
};

const std::vector<FulfillmentType> kBoth { FulfillmentType::pickup, FulfillmentType::delivery };

Fulfillment delivery()
{
    return Fulfillment { FulfillmentType::delivery, QStringLiteral("Samir"), QStringLiteral("0750 123"),
        QStringLiteral("Street 5") };
}

TEST(FulfillmentSheet, OffersDineInAndTheStoresKinds)
{
    TillWindow till;
    Answers answers;
    showFulfillmentSheet(&till.window, std::nullopt, { FulfillmentType::delivery }, answers.done());
    tarlex::test::drainEvents();
    EXPECT_TRUE(till.shown("fulfillment-onSite"));
    EXPECT_TRUE(till.shown("fulfillment-delivery"));
    EXPECT_EQ(till.find<QWidget>("fulfillment-pickup"), nullptr);
    EXPECT_TRUE(till.find<QAbstractButton>("fulfillment-onSite")->isChecked());
    EXPECT_FALSE(till.shown("fulfillment-name")) << "dine in asks for no customer";
}

TEST(FulfillmentSheet, StartsFromTheCartsDeliveryAndDropsTheAddressForPickup)
{
    TillWindow till;
    Answers answers;
    showFulfillmentSheet(&till.window, delivery(), kBoth, answers.done());
    tarlex::test::drainEvents();
    EXPECT_TRUE(till.find<QAbstractButton>("fulfillment-delivery")->isChecked());
    EXPECT_EQ(till.fieldText("fulfillment-name"), QStringLiteral("Samir"));
    EXPECT_EQ(till.fieldText("fulfillment-phone"), QStringLiteral("0750 123"));
    EXPECT_EQ(till.fieldText("fulfillment-address"), QStringLiteral("Street 5"));
    EXPECT_TRUE(till.shown("fulfillment-address"));

    till.click("fulfillment-pickup");
    EXPECT_FALSE(till.shown("fulfillment-address"));
    till.click("fulfillment-apply");
    ASSERT_EQ(answers.calls.size(), 1u);
    ASSERT_TRUE(answers.calls[0]);
    EXPECT_EQ(answers.calls[0]->value,
        (Fulfillment { FulfillmentType::pickup, QStringLiteral("Samir"), QStringLiteral("0750 123"), std::nullopt }));
}

TEST(FulfillmentSheet, AppliedChoices)
{
    struct Case {
        const char* name;
        std::optional<Fulfillment> start;
        const char* pick;
        std::vector<std::pair<const char*, QString>> typed;
        std::optional<Fulfillment> value;
    };
    const Case cases[] = {
        { "dine in clears the fulfillment", delivery(), "fulfillment-onSite", {}, std::nullopt },
        { "pickup with empty fields has no texts", std::nullopt, "fulfillment-pickup", {},
            Fulfillment { FulfillmentType::pickup, std::nullopt, std::nullopt, std::nullopt } },
        { "white space is collapsed and blank texts dropped", std::nullopt, "fulfillment-delivery",
            { { "fulfillment-name", QStringLiteral("  Lina   Aziz ") }, { "fulfillment-phone", QStringLiteral("   ") },
                { "fulfillment-address", QStringLiteral("Road 1") } },
            Fulfillment {
                FulfillmentType::delivery, QStringLiteral("Lina Aziz"), std::nullopt, QStringLiteral("Road 1") } },
        { "texts typed under dine in are not applied", std::nullopt, "fulfillment-onSite",
            { { "fulfillment-name", QStringLiteral("Omar") } }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillWindow till;
        Answers answers;
        showFulfillmentSheet(&till.window, c.start, kBoth, answers.done());
        tarlex::test::drainEvents();
        till.click("fulfillment-delivery");
        for (const auto& [field, text] : c.typed)
            till.type(field, text);
        till.click(c.pick);
        till.click("fulfillment-apply");
        ASSERT_EQ(answers.calls.size(), 1u);
        ASSERT_TRUE(answers.calls[0]) << "an applied sheet always answers a record";
        EXPECT_EQ(answers.calls[0]->value, c.value);
    }
}

TEST(FulfillmentSheet, DismissingAnswersNoneOnce)
{
    TillWindow till;
    Answers answers;
    showFulfillmentSheet(&till.window, delivery(), kBoth, answers.done());
    tarlex::test::drainEvents();
    till.click("fulfillment-pickup");
    auto* sheet = till.window.findChild<ui::AdaptiveSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->close();
    tarlex::test::drainEvents();
    ASSERT_EQ(answers.calls.size(), 1u);
    EXPECT_EQ(answers.calls[0], std::nullopt);
}

TEST(FulfillmentChip, ShowsTheChoiceAndTaps)
{
    TillWindow till;
    int taps = 0;
    auto* chip = new FulfillmentChip(
        std::nullopt, [&] { ++taps; }, &till.window);
    till.layout->addWidget(chip);
    tarlex::test::drainEvents();
    EXPECT_EQ(chip->objectName(), QStringLiteral("fulfillment-chip"));
    EXPECT_EQ(chip->text(), QStringLiteral("Dine in"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Dine in — Order type"));
    EXPECT_GE(chip->height(), 48);

    chip->setFulfillment(delivery());
    EXPECT_EQ(chip->text(), QStringLiteral("Delivery · Samir"));
    chip->setFulfillment(Fulfillment { FulfillmentType::pickup, std::nullopt, std::nullopt, std::nullopt });
    EXPECT_EQ(chip->text(), QStringLiteral("Pickup"));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(KitchenPendingButton, CountsOwedTicketsAndHidesWithoutThem)
{
    state::ProviderContainer container({ app_state::currentStoreProvider.overrideWithValue(
        state::AsyncValue<std::optional<StoreRow>>::data(std::nullopt)) });
    for (const bool compact : { true, false }) {
        SCOPED_TRACE(compact ? "compact" : "full");
        TillWindow till;
        int presses = 0;
        auto* button = new KitchenPendingButton(
            container, [&] { ++presses; }, compact, &till.window);
        till.layout->addWidget(button);
        tarlex::test::drainEvents();
        EXPECT_EQ(button->objectName(), QStringLiteral("kitchen-pending"));
        EXPECT_FALSE(button->isVisibleTo(&till.window));

        auto& pending = container.notifier(kitchenPendingProvider);
        pending.put(KitchenPendingRound { QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("round") });
        pending.put(KitchenPendingStations { QStringLiteral("s1"), PosCart::empty(),
            { QStringLiteral("bar"), QStringLiteral("grill"), QStringLiteral("salad") }, std::nullopt, std::nullopt,
            std::nullopt });
        tarlex::test::drainEvents();
        EXPECT_TRUE(button->isVisibleTo(&till.window));
        EXPECT_EQ(button->count(), 4);
        EXPECT_EQ(button->text(), QStringLiteral("Print kitchen ticket · 4"));
        EXPECT_EQ(button->toolTip().isEmpty(), !compact);
        if (compact)
            EXPECT_EQ(button->size(), QSize(48, 48));
        else
            EXPECT_GE(button->height(), 44);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(presses, 1);

        pending.remove(QStringLiteral("r1"));
        pending.remove(QStringLiteral("s1"));
        tarlex::test::drainEvents();
        EXPECT_FALSE(button->isVisibleTo(&till.window));
    }
}

PosProduct drug(const char* id, const char* name, int64_t priceMinor, std::optional<int64_t> stockMilli = {})
{
    PosProduct product;
    product.id = QString::fromLatin1(id);
    product.nameI18n = { { QStringLiteral("en"), QString::fromLatin1(name) } };
    product.priceMinor = priceMinor;
    product.stockTracked = stockMilli.has_value();
    product.stockMilli = stockMilli.value_or(0);
    PharmacyAttrs attrs;
    attrs.activeIngredient = QStringLiteral("Paracetamol");
    product.pharmacy = attrs;
    return product;
}

struct Picks {
    std::vector<std::optional<PosProduct>> calls;
    std::function<void(std::optional<PosProduct>)> done()
    {
        return [this](std::optional<PosProduct> picked) { calls.push_back(std::move(picked)); };
    }
};

TEST(SubstitutesSheet, ListsOnlyAvailableSubstitutesAndAnswersTheTappedOne)
{
    const PosProduct asked = drug("asked", "Paracetamol Asked", 3000);
    PosProduct boxed = drug("boxed", "Paracetamol Box", 100, 12000);
    boxed.pack = PosPack { 10, QStringLiteral("box"), std::nullopt, 900, std::nullopt };
    boxed.saleUnit = QStringLiteral("pack");
    boxed.pharmacy->strength = QStringLiteral("500 mg");
    boxed.pharmacy->prescription = true;
    boxed.pharmacy->location = QStringLiteral("B3");
    const std::vector<PosSubstitute> substitutes {
        { drug("cheap", "Paracetamol Cheap", 1500), true },
        { boxed, true },
        { drug("empty", "Paracetamol Empty", 500, 0), false },
    };
    const SubstituteKey key = *substituteKeyOf(asked);
    state::ProviderContainer container({ posSubstitutesProvider(key).overrideWithValue(
        state::AsyncValue<std::vector<PosSubstitute>>::data(substitutes)) });
    TillWindow till;
    Picks picks;
    showSubstitutesSheet(&till.window, container, QStringLiteral("IQD"), asked, picks.done());
    tarlex::test::drainEvents();
    EXPECT_TRUE(till.shown("pos-substitute-cheap"));
    EXPECT_TRUE(till.shown("pos-substitute-boxed"));
    EXPECT_EQ(till.find<QWidget>("pos-substitute-empty"), nullptr) << "an unavailable substitute is never listed";
    EXPECT_EQ(till.find<QLabel>("pos-substitutes-hint")->text(),
        QStringLiteral("Paracetamol Asked — Same active ingredient, in stock now"));
    const auto* boxRow = till.find<QWidget>("pos-substitute-boxed");
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // The stock told in packs and units, the medicine's summary and its badges, as on the till.
    const std::optional<QString> packs = posStockText(en, boxed, boxed.stockMilli, QStringLiteral("en"));
    ASSERT_TRUE(packs);
    EXPECT_TRUE(packs->contains(QStringLiteral(" + "))) << packs->toStdString();
    EXPECT_EQ(boxRow->findChild<QLabel*>(QStringLiteral("substitute-stock"))->text(), en.posPharmacyInStock(*packs));
    const auto* line = boxRow->findChild<PharmacyLine*>(QStringLiteral("substitute-pharmacy"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), *pharmacyLineText(boxed.pharmacy, en));
    const auto* badges = boxRow->findChild<PharmacyBadges*>(QStringLiteral("substitute-badges"));
    ASSERT_NE(badges, nullptr);
    EXPECT_EQ(badges->items().size(), 2u) << "prescription and shelf";
    const auto* cheapRow = till.find<QWidget>("pos-substitute-cheap");
    EXPECT_EQ(cheapRow->findChild<QWidget*>(QStringLiteral("substitute-stock")), nullptr)
        << "a product without stock tracking tells no stock";
    EXPECT_EQ(cheapRow->findChild<QWidget*>(QStringLiteral("substitute-badges")), nullptr);
    EXPECT_NE(cheapRow->findChild<QWidget*>(QStringLiteral("substitute-pharmacy")), nullptr);
    EXPECT_EQ(substitutePriceMinor(boxed), 900) << "a product sold by the pack shows the pack price";

    till.click("pos-substitute-cheap");
    ASSERT_EQ(picks.calls.size(), 1u);
    ASSERT_TRUE(picks.calls[0]);
    EXPECT_EQ(picks.calls[0]->id, QStringLiteral("cheap"));
}

TEST(SubstitutesSheet, NothingInStockOffersOnlyClosing)
{
    const PosProduct asked = drug("asked", "Paracetamol Asked", 3000);
    const SubstituteKey key = *substituteKeyOf(asked);
    state::ProviderContainer container(
        { posSubstitutesProvider(key).overrideWithValue(state::AsyncValue<std::vector<PosSubstitute>>::data(
            { { drug("empty", "Paracetamol Empty", 500, 0), false } })) });
    TillWindow till;
    Picks picks;
    showSubstitutesSheet(&till.window, container, QStringLiteral("IQD"), asked, picks.done());
    tarlex::test::drainEvents();
    auto* empty = till.find<ui::EmptyState>("pos-substitutes-empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->actionButton(), nullptr);
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_EQ(picks.calls.size(), 1u);
    EXPECT_EQ(picks.calls[0], std::nullopt);
}

TEST(SubstitutesSheet, AProductWithoutIngredientOpensNothing)
{
    state::ProviderContainer container;
    TillWindow till;
    Picks picks;
    PosProduct plain = drug("plain", "Plain", 100);
    plain.pharmacy->activeIngredient = QStringLiteral("  ");
    showSubstitutesSheet(&till.window, container, QStringLiteral("IQD"), plain, picks.done());
    ASSERT_EQ(picks.calls.size(), 1u);
    EXPECT_EQ(picks.calls[0], std::nullopt);
    EXPECT_EQ(till.window.findChild<ui::AdaptiveSheet*>(), nullptr);
}

} // namespace

} // namespace till_sheets_test
