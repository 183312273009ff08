// A name wrapped on a tile's lines draws each line as the one-line text of its words would:
// a line that fits as it is, the last one cut with an ellipsis only where the name runs past it,
// in either script and direction.

#include "features/pos/face/pos_paint.h"
#include "ui/fonts.h"
#include "ui/typography.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace pos_paint_test {
namespace {

using namespace tarlex;

constexpr double kLineHeight = 24;

QImage drawn(double width, const std::function<void(QPainter&)>& paint)
{
    QImage image(int(width) + 8, 3 * int(kLineHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

struct WrapCase {
    const char* what;
    bool arabicFirst; // the theme of a right-to-left till
    Qt::LayoutDirection direction;
    QString name;
    int lines;
    // The box is as wide as this text and a little more.
    QString asWideAs;
    // What each line shows, drawn as a one-line text at the box's width (cut there if longer).
    QStringList shown;
};

TEST(PosPaint, AWrappedNameDrawsEachLineAsItsOwnText)
{
    ui::registerTarlexFonts();
    const WrapCase cases[] = {
        { "fits on its first line", false, Qt::LeftToRight, QStringLiteral("Rice 1kg"), 2,
            QStringLiteral("Rice 1kg and more room"), { QStringLiteral("Rice 1kg") } },
        { "wraps between its words", false, Qt::LeftToRight, QStringLiteral("Basmati rice long grain"), 2,
            QStringLiteral("Basmati rice"), { QStringLiteral("Basmati rice"), QStringLiteral("long grain") } },
        { "the rest cut on its last line", false, Qt::LeftToRight,
            QStringLiteral("Basmati rice long grain white extra"), 2, QStringLiteral("Basmati rice"),
            { QStringLiteral("Basmati rice"), QStringLiteral("long grain white extra") } },
        { "one line only, cut", false, Qt::LeftToRight, QStringLiteral("Basmati rice long grain"), 1,
            QStringLiteral("Basmati rice"), { QStringLiteral("Basmati rice long grain") } },
        { "an Arabic name on a Latin tile", false, Qt::LeftToRight, QStringLiteral(u"رز بسمتي طويل الحبة"), 2,
            QStringLiteral(u"رز بسمتي"), { QStringLiteral(u"رز بسمتي"), QStringLiteral(u"طويل الحبة") } },
        { "an Arabic name on an Arabic tile, cut", true, Qt::RightToLeft,
            QStringLiteral(u"رز بسمتي طويل الحبة أبيض ممتاز جدا"), 2, QStringLiteral(u"رز بسمتي"),
            { QStringLiteral(u"رز بسمتي"), QStringLiteral(u"طويل الحبة أبيض ممتاز جدا") } },
        { "a Latin name on an Arabic tile", true, Qt::RightToLeft, QStringLiteral("Basmati rice long grain"), 2,
            QStringLiteral("Basmati rice"), { QStringLiteral("Basmati rice"), QStringLiteral("long grain") } },
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QFont font = ui::tarlexTextTheme(Qt::black, c.arabicFirst).bodyMedium.withSize(16).withWeight(500).font();
        const double width = pos::textWidth(ui::fontForText(font, c.asWideAs), c.asWideAs) + 4;
        const QImage wrapped = drawn(width, [&](QPainter& painter) {
            pos::drawWrapped(painter, QRectF(2, 0, width, 3 * kLineHeight), c.name, font, Qt::black, c.direction,
                c.lines, kLineHeight);
        });
        const QImage lines = drawn(width, [&](QPainter& painter) {
            for (int i = 0; i < c.shown.size(); ++i) {
                pos::drawLine(
                    painter, QRectF(2, i * kLineHeight, width, kLineHeight), c.shown[i], font, Qt::black, c.direction);
            }
        });
        EXPECT_TRUE(wrapped == lines);
    }
}

} // namespace
} // namespace pos_paint_test
