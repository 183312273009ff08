// A figure's tile answers every height question as a tile made for that one question would,
// whatever the order of the widths asked and after its texts' font changed.

#include "ui/controls/kpi_tiles.h"
#include "ui/fonts.h"

#include <QFont>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kpi_tiles_test {

namespace {

using namespace tarlex::ui;

KpiTile tileWith(const QString& title, const QString& hint)
{
    return { .key = QStringLiteral("report-revenue"),
        .icon = 0xE0A3,
        .title = title,
        .value = KpiTile::countValue(QStringLiteral("1,250")),
        .hint = hint };
}

QList<QWidget*> textsOf(const KpiTileView& tile)
{
    return tile.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^kpi-(title|hint)$")));
}

// The heights at `width` of the tile and of each of its texts.
std::vector<int> heightsOf(const KpiTileView& tile, int width)
{
    std::vector<int> heights { tile.heightForWidth(width) };
    for (const QWidget* text : textsOf(tile))
        heights.push_back(text->heightForWidth(width));
    return heights;
}

// The same asked of tiles that were asked nothing before, its texts in `font` when one is given:
// each text is asked first of all in a tile of its own, before a layout asks it anything.
std::vector<int> freshHeights(const KpiTile& tile, int width, const QFont* font)
{
    const auto fresh = [&] {
        auto view = std::make_unique<KpiTileView>(tile);
        if (font) {
            for (QWidget* text : textsOf(*view))
                text->setFont(*font);
        }
        return view;
    };
    std::vector<int> heights { fresh()->heightForWidth(width) };
    for (qsizetype i = 0; i < textsOf(*fresh()).size(); ++i)
        heights.push_back(textsOf(*fresh()).at(i)->heightForWidth(width));
    return heights;
}

TEST(KpiTiles, ATileAnswersEveryWidthAsAFreshOneDoesAndForgetsWithAFontChange)
{
    registerTarlexFonts();
    const std::vector<KpiTile> tiles {
        tileWith(QStringLiteral("Gross profit today"),
            QStringLiteral("Margin after every discount and the goods' cost, over all receipts of the day")),
        tileWith(
            QStringLiteral("إجمالي ربح اليوم"), QStringLiteral("الهامش بعد كل خصم وكلفة البضاعة، على كل وصولات اليوم")),
        tileWith(QStringLiteral("Verkäufe"), QStringLiteral("Erste Zeile\nzweite Zeile\ndritte Zeile")),
        tileWith(QStringLiteral("Receipts"), QString()),
    };
    std::vector<int> widths { 0, 1, 40, 90, 120, 121, 160, 220, 320, 480, 900 };
    QRandomGenerator random(7);
    const std::vector<int> once = widths;
    widths.insert(widths.end(), once.rbegin(), once.rend());
    for (int i = 0; i < 20; ++i)
        widths.push_back(int(random.bounded(30, 600)));
    std::shuffle(widths.begin(), widths.end(), random);

    QFont bigger(QStringLiteral("Noto Sans"));
    bigger.setPixelSize(22);
    for (const KpiTile& tile : tiles) {
        SCOPED_TRACE(tile.title.toStdString());
        KpiTileView asked(tile);
        for (const int width : widths)
            ASSERT_EQ(heightsOf(asked, width), freshHeights(tile, width, nullptr)) << "at " << width;
        for (QWidget* text : textsOf(asked))
            text->setFont(bigger);
        for (const int width : widths)
            ASSERT_EQ(heightsOf(asked, width), freshHeights(tile, width, &bigger)) << "after the font, at " << width;
    }
}

} // namespace

} // namespace kpi_tiles_test
