#include "ui/fonts.h"

#include <QColor>

#include <QPixmap>

#include <QPainter>

#include <QIcon>

#include <QFontDatabase>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarlex::ui {

namespace {

constexpr std::array kFontFiles {
    ":/fonts/ibm_plex_sans/IBMPlexSans_400Regular.ttf",
    ":/fonts/ibm_plex_sans/IBMPlexSans_500Medium.ttf",
    ":/fonts/ibm_plex_sans/IBMPlexSans_600SemiBold.ttf",
    ":/fonts/ibm_plex_sans/IBMPlexSans_700Bold.ttf",
    ":/fonts/ibm_plex_sans_arabic/IBMPlexSansArabic_400Regular.ttf",
    ":/fonts/ibm_plex_sans_arabic/IBMPlexSansArabic_600SemiBold.ttf",
    ":/fonts/ibm_plex_mono/IBMPlexMono_400Regular.ttf",
    ":/fonts/ibm_plex_mono/IBMPlexMono_500Medium.ttf",
    ":/fonts/ibm_plex_mono/IBMPlexMono_600SemiBold.ttf",
    ":/fonts/noto_kufi_arabic/NotoKufiArabic-Regular.ttf",
    ":/fonts/noto_kufi_arabic/NotoKufiArabic-Bold.ttf",
    ":/fonts/lucide/lucide.ttf",
};

const QString kLastArabicResort = QStringLiteral("IBM Plex Sans Arabic");

// The font database's ids of the fonts registered now.
std::vector<int>& registeredIds()
{
    static std::vector<int> ids;
    return ids;
}

bool loadAll()
{
    bool all = true;
    for (const char* file : kFontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0)
            registeredIds().push_back(id);
        all = id >= 0 && all;
    }
    return all;
}

} // namespace

bool registerTarlexFonts()
{
    static const bool loaded = loadAll();
    return loaded;
}

void dropCachedFontEngines()
{
    registerTarlexFonts();
    if (registeredIds().empty())
        return;
    // Qt offers no call that empties its font cache; changing the registered fonts does, and
    // registering the same files again leaves every family as it was.
    for (const int id : registeredIds())
        QFontDatabase::removeApplicationFont(id);
    registeredIds().clear();
    loadAll();
}

QString qtFamilyName(const QString& designFamily)
{
    if (designFamily == kFamilySans) {
        return QStringLiteral("IBM Plex Sans");
    }
    if (designFamily == kFamilyArabic) {
        return QStringLiteral("Noto Kufi Arabic");
    }
    if (designFamily == kFamilyMono) {
        return QStringLiteral("IBM Plex Mono");
    }
    if (designFamily == kFamilyIcons) {
        return QStringLiteral("lucide");
    }
    return designFamily;
}

QStringList qtFamilyNames(const QStringList& designFamilies)
{
    QStringList names;
    names.reserve(designFamilies.size() + 1);
    for (const QString& family : designFamilies) {
        names.append(qtFamilyName(family));
    }
    if (!names.contains(kLastArabicResort)) {
        names.append(kLastArabicResort);
    }
    return names;
}

QFont scaledFont(QFont font, double factor)
{
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    } else if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    }
    return font;
}

bool holdsArabicScript(QStringView text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    }
    return false;
}

QFont fontForText(const QFont& font, QStringView text)
{
    const QString arabic = qtFamilyName(kFamilyArabic);
    QStringList families = font.families();
    if (families.isEmpty() || families.front() == arabic || !families.contains(arabic) || !holdsArabicScript(text))
        return font;
    families.removeAll(arabic);
    families.prepend(arabic);
    QFont shaped = font;
    shaped.setFamilies(families);
    return shaped;
}

QFont iconFont(int pixelSize)
{
    registerTarlexFonts();
    QFont font;
    font.setFamilies({ qtFamilyName(kFamilyIcons) });
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont withIconGlyphs(QFont font)
{
    QStringList families = font.families();
    const QString icons = qtFamilyName(kFamilyIcons);
    if (families.contains(icons))
        return font;
    families.insert(families.isEmpty() ? 0 : 1, icons);
    font.setFamilies(families);
    return font;
}

QString iconText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QIcon glyphIcon(char32_t codePoint, const QColor& color, int glyphSize)
{
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color);
    painter.setFont(iconFont(glyphSize));
    painter.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, iconText(codePoint));
    return QIcon(pixmap);
}

} // namespace tarlex::ui
