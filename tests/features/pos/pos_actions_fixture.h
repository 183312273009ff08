/*
 * Seeds a store, signs a cashier in and builds the real till actions over a plain widget. A test
 * scripts the callbacks in dialogs and neighbours first; the first call to till() then builds the
 * actions with them. From there seeded rows pass through product() into the cart, cart() and
 * controller() reach that cart through the container, and notice() reads back what the screen told
 * the cashier. Cart, session and actions share one container, so whatever one of them changes
 * there is seen by the others.
 */
#pragma once

// The till's actions over a seeded database: a dinar store with a cashier and an owner, two
// products and a customer, a shown screen with its notice area, and dialogs that answer as
// each test scripts them. A dialog a test did not script records that it opened and is
// dismissed.

#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/store_unit_providers.h"
#include "features/pos/flow/payment_flow.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "pos_test_carts.h"
#include "till_fixture.h"
#include "ui/controls/notices.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QWidget>

#include <memory>
#include <vector>

namespace tarlex::pos::test {

// A derived fixture that needs its own container sets it before calling this SetUp, which signs in
// and subscribes on whichever container it finds.
class PosActionsFixture : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        // With shifts off a sale can be booked with none open. Credit and customers are on, so a
        // test can sell on account or switch credit off for itself.
        addStore([](StoresCompanion& store) {
            store.shiftsEnabled = false;
            store.creditSalesEnabled = true;
            store.customersEnabled = true;
        });
        addCurrencyRow(QStringLiteral("IQD"), 0);
        linkCurrency(QStringLiteral("IQD"), true, 0);
        // The limit counts hundredths of a percent: 1000 lets the cashier give 10 % alone. The
        // owner gets no policy.
        addMember(QStringLiteral("c1"), QStringLiteral("CASHIER"),
            DiscountPolicy { .allowed = true, .maxPercentBp = 1000, .maxPerDay = std::nullopt });
        addMember(QStringLiteral("o1"), QStringLiteral("OWNER"));
        // Prices are whole dinars, so one tea adds 1500 to a total. Stock counts thousandths:
        // 50000 is 50 units.
        addProduct(
            { .id = QStringLiteral("p1"), .name = QStringLiteral("Tea"), .priceIqd = 1500, .stockMilli = 50000 });
        addProduct(
            { .id = QStringLiteral("p2"), .name = QStringLiteral("Cake"), .priceIqd = 4000, .stockMilli = 50000 });
        insert(db(), app().customers(),
            CustomersCompanion::insert(QStringLiteral("cu1"), QStringLiteral("s1"), QStringLiteral("Ali"), at(), at()));

        auto& session = container->notifier(app_state::sessionProvider);
        session.configure(QStringLiteral("offline"), QStringLiteral("s1"));
        signIn(QStringLiteral("c1"), QStringLiteral("CASHIER"));
        // The callbacks do nothing; holding the subscriptions in keep is the point, as it keeps
        // these providers listened to between a test's reads.
        keep.push_back(container->listen(posSetupProvider, [](const auto*, const auto&) {}));
        keep.push_back(container->listen(posCartProvider, [](const auto*, const auto&) {}));
        keep.push_back(container->listen(storeUnitsProvider, [](const auto*, const auto&) {}));
        keep.push_back(container->listen(promotionRulesProvider, [](const auto*, const auto&) {}));
        tarlex::test::drainEvents();

        screen = std::make_unique<QWidget>();
        ui::applyTheme(*screen, ui::TarlexTheme::light());
        // With motion reduced a test can read a notice right after the action that raised it.
        ui::setReduceMotion(*screen, true);
        screen->resize(900, 700);
        noticeArea = new QWidget(screen.get());
        noticeArea->resize(900, 40);
        screen->show();
    }

    void TearDown() override
    {
        // The actions were built over the screen and its notice area, so they go before the
        // widgets do.
        actions.reset();
        screen.reset();
        keep.clear();
    }

    void addMember(const QString& userId, const QString& role, std::optional<DiscountPolicy> policy = std::nullopt)
    {
        MembersCompanion member = MembersCompanion::insert(userId, QStringLiteral("s1"), userId, role, at());
        member.discountPolicy = std::move(policy);
        insert(db(), app().members(), member);
    }
    // Unlocks the session without writing a member row, so a test can also sign in a user whom
    // addMember never added.
    void signIn(const QString& userId, const QString& role)
    {
        container->notifier(app_state::sessionProvider).unlock(app_state::SessionUser { userId, userId, role });
    }

    PosCartPtr cart() { return container->read(posCartProvider); }
    PosCartController& controller() { return container->notifier(posCartProvider); }
    // Empty both when the provider has no value yet and when the value it has is itself empty.
    std::optional<PosSetup> setup()
    {
        const auto value = container->read(posSetupProvider);
        return value.hasValue() ? value.value() : std::nullopt;
    }

    // The till product of a seeded product.
    PosProduct product(const QString& id)
    {
        // The fallback for a failed lookup. EXPECT marks the failure but lets the function run on,
        // and ASSERT can't be used where a value is returned, so the caller gets a product holding
        // just its id.
        PosProduct p {};
        p.id = id;
        const auto item = container->read(catalogRepositoryProvider)->productById(id);
        EXPECT_TRUE(item.has_value());
        if (!item)
            return p;
        auto made = posProductFrom(*item, QStringLiteral("IQD"), std::nullopt, {}, {});
        EXPECT_TRUE(made.has_value());
        return made.value_or(p);
    }

    // The text of the notice the screen shows, or an empty text.
    QString notice() const
    {
        QWidget* pill = ui::notice_detail::shownPill(*screen);
        if (!pill)
            return {};
        // Found by object name: if the notice control renames its label, this returns an empty
        // text and the comparisons fail.
        auto* label = pill->findChild<QLabel*>(QStringLiteral("notice-message"));
        return label ? label->text() : QString();
    }

    const AppLocalizations& texts() const { return m_texts; }

    // The actions, made on first use with the dialogs and neighbours as the test has set them.
    PosActions& till()
    {
        // Built once and then reused. A test that scripts a dialog after the first call resets
        // actions, so that the next call builds them again with it.
        if (!actions) {
            actions = std::make_unique<PosActions>(*screen, tillPorts(*container), dialogs, neighbours);
            actions->context().attachNoticeArea(noticeArea);
        }
        return *actions;
    }

    PosDialogs dialogs {};
    PosNeighbours neighbours {};
    std::unique_ptr<QWidget> screen;
    // Owned by screen as its child, so it must not be used or deleted after screen is reset.
    QWidget* noticeArea = nullptr;
    std::unique_ptr<PosActions> actions;
    std::vector<state::Subscription> keep;

private:
    AppLocalizations m_texts = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
};

} // namespace tarlex::pos::test
