// Text a control paints for itself stands on its line's start side, beside its icon or mark, in
// a right-to-left language as in a left-to-right one. On the screen a painter mirrors a plain
// left or right once more by the application's direction, which a widget painted alone in a
// test does not show: only the program's own window does.

#include "journey.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace mirrored_text_journey_test {

using namespace tarlex;

struct InkSpan {
    int left = 0;
    int right = 0;
};

// The columns in `area` of `image` whose pixels stand out from the image's most common colour.
std::optional<InkSpan> inkIn(const QImage& image, QRect area)
{
    area = area.intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    if (counts.empty())
        return std::nullopt;
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
    std::optional<InkSpan> span;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(ground)) < 80)
                continue;
            if (!span)
                span = InkSpan { x, x };
            span->left = std::min(span->left, x);
            span->right = std::max(span->right, x);
        }
    }
    return span;
}

// The smallest shown widget that is announced as `name`.
QWidget* announced(QWidget& window, const QString& name)
{
    QWidget* best = nullptr;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->accessibleName() == name
            && (!best || widget->width() * widget->height() < best->width() * best->height()))
            best = widget;
    }
    return best;
}

class MirroredText : public journey::Journey { };

// The first screen a shop owner meets: each language reads from its check mark, at the right
// in Arabic (it stood at the far left, away from its mark).
TEST_F(MirroredText, TheLanguageTilesReadFromTheirMarkInBothDirections)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    for (const char* language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        click(QStringLiteral("welcome-language-") + QString::fromLatin1(language));
        const bool rtl = QString::fromLatin1(language) == u"ar";
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return QApplication::layoutDirection() == (rtl ? Qt::RightToLeft : Qt::LeftToRight); }, 5000));
        for (const char* tag : { "ar", "ckb", "en", "de" }) {
            SCOPED_TRACE(tag);
            auto* tile = find(QStringLiteral("welcome-language-") + QString::fromLatin1(tag));
            ASSERT_NE(tile, nullptr);
            // The mark takes 16 + 22 px at the start, the text starts 12 px after it.
            const int start = 16 + 22 + 12;
            const QImage image = tile->grab().toImage();
            const auto ink = inkIn(image, QRect(start, 8, tile->width() - 2 * start, tile->height() - 16));
            ASSERT_TRUE(ink);
            if (rtl)
                EXPECT_GE(ink->right, tile->width() - start - 6) << "the name stands beside the mark at the right";
            else
                EXPECT_LE(ink->left, start + 6) << "the name stands beside the mark at the left";
        }
    }
}

// The dashboard's figures are named beside their icons, at the right in Arabic.
TEST_F(MirroredText, TheDashboardsFiguresAreNamedFromTheStartSide)
{
    start();
    setUpLocalShop(QStringLiteral("ar"), QStringLiteral("محل"), QStringLiteral("سامان"), QStringLiteral("1357"));
    ASSERT_TRUE(reach(QStringLiteral("/home")));
    const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("ar")));
    QWidget* label = nullptr;
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return (label = announced(window(), l.homeRevenueToday())) != nullptr; }, 10000));
    ASSERT_LT(QFontMetrics(label->font()).horizontalAdvance(l.homeRevenueToday()), label->width() - 20)
        << "room to tell the sides apart";
    const auto ink = inkIn(label->grab().toImage(), label->rect());
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->right, label->width() - 6) << "the name hugs the start side";
}

} // namespace mirrored_text_journey_test
