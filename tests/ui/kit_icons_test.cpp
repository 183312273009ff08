/*
 * Checks each icon of the kit's list against the bundled font in two ways: the name must map to
 * the same code point in the JSON map, where an absent name reads as -1, and the font must have a
 * character there.
 */
#include "ui/kit_icons.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>

#include <gtest/gtest.h>

namespace kit_icons_test {

namespace {

using namespace tarlex::ui;

TEST(Icons, KitGlyphsAreTheNamedGlyphsOfTheCommittedFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const TarlexIcon& icon : icons::kitAll) {
        SCOPED_TRACE(icon.glyphName);
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace

} // namespace kit_icons_test
