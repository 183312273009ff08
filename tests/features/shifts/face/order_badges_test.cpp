/*
 * Checks how an order's payment state and its payments become what the shifts feature shows: the
 * tone, text and icon of the status badge, the glyph of each method and the short text beside the
 * glyphs. The looks and texts are compared with fixed English wording, and the glyphs also with
 * the code point map in the resources. The last test builds the widgets in English and Arabic and
 * saves a picture of each window; it asserts only on the open bill badge.
 */
#include "../shifts_fixture.h"
#include "features/shifts/face/order_badges.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

namespace order_badges_test {

namespace {

using namespace tarlex;
using namespace tarlex::shifts;
using tarlex::shifts_test::ShiftWindow;

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// An order counts as voided by having a voidedAt time, not by its status key, so the two can be
// combined freely. Which time it is plays no part in these tests.
OrderRow orderWith(const char* status, bool voided)
{
    OrderRow order;
    order.id = QStringLiteral("o1");
    order.paymentStatusKey = QString::fromLatin1(status);
    if (voided)
        order.voidedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    return order;
}

TEST(OrderStatusBadge, FirstMatchingRuleGivesToneTextAndIcon)
{
    const AppLocalizations en = english();
    struct Case {
        const char* name;
        const char* status;
        bool voided;
        // Only the open bill badge has a row with a table; without one its text ends after "Open
        // bill".
        std::optional<QString> table;
        OrderBadgeLook look;
    };
    const std::optional<char32_t> none;
    // The rows pin down the order of the rules. Open is tested before voided, so a voided open
    // bill still reads "Open bill"; voided is tested before paid, so a voided paid order reads
    // "Voided". A status without a rule gets the info tone, its own label and no icon.
    const std::vector<Case> cases {
        { "open bill at table 5", "open", false, QStringLiteral("5"),
            { ui::StatusTone::info, QStringLiteral("Open bill · Table 5"), methodGlyphs::openBill.codePoint } },
        { "open bill without table", "open", false, std::nullopt,
            { ui::StatusTone::info, QStringLiteral("Open bill"), methodGlyphs::openBill.codePoint } },
        { "voided open bill stays open", "open", true, std::nullopt,
            { ui::StatusTone::info, QStringLiteral("Open bill"), methodGlyphs::openBill.codePoint } },
        { "voided paid", "paid", true, std::nullopt, { ui::StatusTone::danger, QStringLiteral("Voided"), none } },
        { "paid", "paid", false, std::nullopt, { ui::StatusTone::ok, QStringLiteral("Paid"), none } },
        { "partial", "partial", false, std::nullopt,
            { ui::StatusTone::warn, QStringLiteral("Partial"), methodGlyphs::partial.codePoint } },
        { "on credit", "debt", false, std::nullopt,
            { ui::StatusTone::warn, QStringLiteral("On credit"), ui::paymentMethodGlyph(QStringLiteral("debt")) } },
        { "refunded has no rule of its own", "refunded", false, std::nullopt,
            { ui::StatusTone::info, QStringLiteral("Refunded"), none } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderBadgeLook(en, orderWith(c.status, c.voided), c.table), c.look);
    }
}

TEST(MethodIcon, FiveMethodsHaveTheirOwnGlyphAndTheRestShareOne)
{
    const std::vector<QString> own { QStringLiteral("cash"), QStringLiteral("debt"), QStringLiteral("card"),
        QStringLiteral("bank"), QStringLiteral("transfer") };
    // A set drops duplicates, so two methods sharing a glyph would leave fewer than the five
    // entries expected below.
    std::set<char32_t> seen;
    for (const QString& method : own)
        seen.insert(ui::paymentMethodGlyph(method));
    // One method outside the five stands for the shared glyph, and the others are compared with
    // it.
    const char32_t generic = ui::paymentMethodGlyph(QStringLiteral("zaincash"));
    EXPECT_EQ(seen.size(), own.size()) << "each of the five has a glyph of its own";
    EXPECT_FALSE(seen.count(generic));
    for (const char* other : { "fib", "fastpay", "" })
        EXPECT_EQ(ui::paymentMethodGlyph(QString::fromLatin1(other)), generic) << other;
    // The badges' glyphs are apart from the methods', except the credit badge's.
    EXPECT_FALSE(seen.count(methodGlyphs::openBill.codePoint));
    EXPECT_FALSE(seen.count(methodGlyphs::partial.codePoint));

    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    // Fatal, because without the map every lookup below would fail and hide the real cause.
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    // The code points are written in the code while the glyphs come from the font, so this fails
    // if the font's map and the code drift apart.
    for (const ui::TarlexIcon& icon : { ui::kindGlyph(KindIcon::landmark), ui::kindGlyph(KindIcon::arrowLeftRight),
             methodGlyphs::partial, methodGlyphs::openBill }) {
        SCOPED_TRACE(icon.glyphName);
        // A name missing from the map gives -1, which no code point equals, so it fails instead of
        // passing as 0.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
    }
}

TEST(MethodIcons, TextAndReadOutFollowThePairs)
{
    const AppLocalizations en = english();
    const QString iqd = QStringLiteral("IQD");
    struct Case {
        const char* name;
        // Each pair holds the currency first and the method second.
        std::vector<MethodPaid> payments;
        // The short text names the first payment and counts the rest, so two payments give "Cash
        // +1". The read-out lists them all. In both, a currency is added only where it differs
        // from the order's own, here IQD.
        QString text;
        QString readOut;
    };
    const std::vector<Case> cases {
        { "none", {}, QString(), QString() },
        { "cash in the order's currency", { { iqd, QStringLiteral("cash") } }, QStringLiteral("Cash"),
            QStringLiteral("Cash") },
        { "cash in another currency", { { QStringLiteral("USD"), QStringLiteral("cash") } },
            QStringLiteral("Cash · USD"), QStringLiteral("Cash · USD") },
        { "cash and card in USD",
            { { iqd, QStringLiteral("cash") }, { QStringLiteral("USD"), QStringLiteral("card") } },
            QStringLiteral("Cash +1"), QStringLiteral("Cash, Card · USD") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(methodIconsText(en, c.payments, iqd), c.text);
        EXPECT_EQ(methodPairLabels(en, c.payments, iqd).join(QStringLiteral(", ")), c.readOut);
    }

    ShiftWindow w("en", QSize(400, 120));
    auto* layout = new QVBoxLayout(&w.window);
    auto* empty = new MethodIcons({}, iqd, true, &w.window);
    // Index 3 is the cash and card row; a row inserted before it would shift this and break the
    // name expected below.
    auto* two = new MethodIcons(cases[3].payments, iqd, true, &w.window);
    layout->addWidget(empty);
    layout->addWidget(two);
    // Has to come before the visibility check: in a window that is not shown, every child counts
    // as invisible and the check would prove nothing.
    w.window.show();
    test::drainEvents();
    EXPECT_FALSE(empty->isVisible());
    // Without payments the widget also asks for no room, so it leaves no gap of its own.
    EXPECT_EQ(empty->sizeHint(), QSize(0, 0));
    EXPECT_EQ(two->accessibleName(), QStringLiteral("Cash, Card · USD"));
    // The preferred width has room for the text, which the smaller minimum width does not need to
    // keep.
    EXPECT_GT(two->sizeHint().width(), two->minimumSizeHint().width()) << "the text follows the icons";
}

TEST(OrderBadges, GrabsInArabicAndEnglish)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftWindow w(tag, QSize(420, 360));
        auto* layout = new QVBoxLayout(&w.window);
        // Keeps the first badge made, which is the open bill because that row stands first in the
        // list below.
        OrderStatusBadge* open = nullptr;
        for (const auto& [status, voided] :
            std::vector<std::pair<const char*, bool>> { { "open", false }, { "paid", true }, { "paid", false },
                { "partial", false }, { "debt", false }, { "refunded", false } }) {
            // The status is a plain char pointer, so it is compared through a string_view;
            // comparing two pointers would test addresses, not characters.
            auto* badge = new OrderStatusBadge(orderWith(status, voided),
                status == std::string_view("open") ? std::optional<QString>(QStringLiteral("5")) : std::nullopt,
                &w.window);
            if (!open)
                open = badge;
            layout->addWidget(badge);
        }
        layout->addWidget(new MethodIcons(
            { { QStringLiteral("IQD"), QStringLiteral("cash") }, { QStringLiteral("USD"), QStringLiteral("card") },
                { QStringLiteral("IQD"), QStringLiteral("bank") },
                { QStringLiteral("IQD"), QStringLiteral("transfer") },
                { QStringLiteral("IQD"), QStringLiteral("zaincash") } },
            QStringLiteral("IQD"), true, &w.window));
        // Takes up the spare height, so the badges are not spread over the window.
        layout->addStretch();
        w.window.show();
        test::drainEvents();
        // The object name is the same in both languages, while the text is looked up for the
        // language of this pass.
        EXPECT_EQ(open->objectName(), QStringLiteral("order-status-open-bill"));
        EXPECT_EQ(open->look().text,
            lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)))
                .tablesOpenBillAtTable(QStringLiteral("5")));
        // The tag in the name keeps the second picture from replacing the first. It is taken after
        // the events are drained, when the layout has settled.
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("order-badges-") + QString::fromLatin1(tag));
    }
}

} // namespace

} // namespace order_badges_test
