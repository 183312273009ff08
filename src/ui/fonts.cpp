/*
 * Registers the bundled font files, turns design family names into Qt's, and builds the fonts that
 * texts and icons are drawn in. The functions that build or refit a font mostly end in sharedFont,
 * which on the interface thread keeps one measured font per description. Sizes fitted to a space
 * move in coarse steps, so that few different fonts come about. dropCachedFontEngines undoes the
 * sharing and the registration together, then registers the files again.
 */
#include "ui/fonts.h"

#include "ui/kit_icons.h"

#include <QColor>

#include <QPixmap>

#include <QPainter>

#include <QIcon>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QThread>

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
    ":/fonts/noto_sans/NotoSans-Regular.ttf",
    ":/fonts/symbola/Symbola.ttf",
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
        // One file that fails makes the result false, yet the loop goes on and registers the rest.
        all = id >= 0 && all;
    }
    return all;
}

// The interface thread's shared fonts by their description, emptied with the font cache; never
// destroyed with the process's statics, which run after the application and its font cache
// are gone.
QHash<QString, QFont>& sharedFonts()
{
    static auto* fonts = new QHash<QString, QFont>;
    return *fonts;
}

// More shared fonts than an interface ever draws in means sizes that were not stepped: begun
// afresh rather than grown without end.
constexpr qsizetype kMostSharedFonts = 600;

// False as well while no application object exists; sharedFont then hands its argument back and
// leaves the table alone, which has no lock.
bool onInterfaceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace

// The static runs loadAll once, on the first call; later calls return that first result, even
// after dropCachedFontEngines has loaded the files anew.
bool registerTarlexFonts()
{
    static const bool loaded = loadAll();
    return loaded;
}

void dropCachedFontEngines()
{
    // Uses up the one-time load first; otherwise a later first call of registerTarlexFonts would
    // register every file a second time.
    registerTarlexFonts();
    if (registeredIds().empty())
        return;
    // Qt offers no call that empties its font cache; changing the registered fonts does, and
    // registering the same files again leaves every family as it was.
    sharedFonts().clear();
    for (const int id : registeredIds())
        QFontDatabase::removeApplicationFont(id);
    // loadAll appends to this list, so the ids just removed must go before it runs.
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
    // Names that are not design names pass through, so a list may mix them with Qt's own.
    return designFamily;
}

// The families asked for keep their order and lead; the Arabic, marks and symbols fallbacks
// follow, each added only if the list lacks it.
QStringList qtFamilyNames(const QStringList& designFamilies)
{
    QStringList names;
    names.reserve(designFamilies.size() + 2);
    for (const QString& family : designFamilies) {
        names.append(qtFamilyName(family));
    }
    if (!names.contains(kLastArabicResort)) {
        names.append(kLastArabicResort);
    }
    if (!names.contains(kMarksFamily)) {
        names.append(kMarksFamily);
    }
    if (!names.contains(kSymbolsFamily)) {
        names.append(kSymbolsFamily);
    }
    return names;
}

// A font has either a pixel or a point size, the other reading as -1. Pixels are rounded to whole
// ones, so 15 at 0.5 gives 8; neither kind falls below 1.
QFont scaledFont(QFont font, double factor)
{
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    } else if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    }
    return font;
}

// Copies of a QFont share their data, so each caller with the same description gets the engines
// resolved for the first one. The resolve mask is in the key because fonts that look equal may
// differ in which properties were set and which are left to a widget to fill in.
QFont sharedFont(const QFont& font)
{
    if (!onInterfaceThread())
        return font;
    QHash<QString, QFont>& fonts = sharedFonts();
    // toString() names the first family only; the whole list decides which faces draw.
    const QString key = font.families().join(u',') + u'|' + font.toString() + u'|'
        + QString::number(static_cast<qulonglong>(font.resolveMask()));
    if (const auto found = fonts.constFind(key); found != fonts.constEnd())
        return *found;
    if (fonts.size() >= kMostSharedFonts)
        fonts.clear();
    // Measured once so that the shared object holds its engines from now on.
    QFontMetricsF(font).height();
    fonts.insert(key, font);
    return font;
}

// Never returns more than `natural`, which is itself first raised to `least`. Sizes under 8 move
// by one pixel, 8 to 24 by two, larger ones along the table: 40 at 0.9 wants 36 and gets 32.
int fittedPixelSize(int natural, double scale, int least)
{
    least = std::max(1, least);
    natural = std::max(natural, least);
    const double wanted = natural * scale;
    if (wanted >= natural)
        return natural;
    if (wanted <= least)
        return least;
    // The small addition keeps a product that lands a hair under a whole number from losing a
    // pixel.
    int step = static_cast<int>(std::floor(wanted + 1e-9));
    if (step > 24) {
        static constexpr std::array kLarge { 28, 32, 40, 48, 56, 64, 72, 80, 96, 112, 128, 160, 192 };
        int below = 24;
        // The table ascends, so the last entry that fits stays; 25 to 27 fit none and drop to 24.
        for (const int size : kLarge)
            below = size <= step ? size : below;
        step = below;
    } else if (step >= 8) {
        step -= step % 2;
    }
    // Stepping down can pass the floor: with `least` 13, a wanted 13.5 becomes 12 and is lifted
    // back to 13.
    return std::max(least, step);
}

QFont fittedFont(const QFont& font, double scale, int least)
{
    const int natural = font.pixelSize();
    // A font sized in points is only scaled, never enlarged; the steps and `least` apply to pixel
    // sizes.
    if (natural <= 0)
        return sharedFont(scaledFont(font, std::min(1.0, scale)));
    QFont fitted = font;
    fitted.setPixelSize(fittedPixelSize(natural, scale, least));
    return sharedFont(fitted);
}

// Here `least` is a share of `natural`, not a pixel size. The list descends without repeats and
// ends at the smallest size: 16 with 0.5 gives 16, 14, 12, 10, 8.
QList<int> fittingPixelSizes(int natural, double least)
{
    natural = std::max(1, natural);
    const int smallest = std::clamp(static_cast<int>(std::lround(natural * least)), 1, natural);
    QList<int> sizes { natural };
    // Asking for half a pixel under the present size makes the rounding down land on a smaller
    // step each time, so the loop ends.
    for (int size = fittedPixelSize(natural, (natural - 0.5) / natural, smallest); size > smallest;
         size = fittedPixelSize(natural, (size - 0.5) / natural, smallest))
        sizes.append(size);
    if (sizes.back() != smallest)
        sizes.append(smallest);
    return sizes;
}

// Digits and punctuation do not count, so an amount in Arabic digits alone leaves the font's order
// as it is.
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
    // Removed before it is put in front, so the family is not listed twice.
    families.removeAll(arabic);
    families.prepend(arabic);
    QFont shaped = font;
    shaped.setFamilies(families);
    return sharedFont(shaped);
}

QFont iconFont(int pixelSize)
{
    registerTarlexFonts();
    QFont font;
    font.setFamilies({ qtFamilyName(kFamilyIcons) });
    font.setPixelSize(pixelSize);
    // Keeps Qt from borrowing a glyph from another font when the icon face lacks the code point.
    font.setStyleStrategy(QFont::NoFontMerging);
    return sharedFont(font);
}

// Lets one font draw a text that withIconSymbols has put icon code points into.
QFont withIconGlyphs(QFont font)
{
    QStringList families = font.families();
    const QString icons = qtFamilyName(kFamilyIcons);
    if (families.contains(icons))
        return font;
    // Last: the icon face has letters of its own, and a Latin word in an Arabic-led font
    // (Kurdish in Latin letters) would be drawn in them.
    families.append(icons);
    font.setFamilies(families);
    return sharedFont(font);
}

QString withIconSymbols(const QString& text)
{
    static const std::array<std::pair<char32_t, char32_t>, 14> kSymbols { {
        { 0x25BE, icons::chevronDown.codePoint }, // ▾
        { 0x25B4, icons::chevronUp.codePoint }, // ▴
        { 0x25C2, icons::chevronLeft.codePoint }, // ◂
        { 0x25B8, icons::chevronRight.codePoint }, // ▸
        { 0x2715, icons::close.codePoint }, // ✕
        { 0x26A0, icons::triangleAlert.codePoint }, // ⚠
        { 0x2714, icons::check.codePoint }, // ✔
        { 0x2728, icons::sparkles.codePoint }, // ✨
        { 0x2726, icons::sparkle.codePoint }, // ✦
        { 0x1F512, icons::lock.codePoint }, // 🔒
        { 0x2399, icons::printer.codePoint }, // ⎙
        { 0x22EE, icons::ellipsisVertical.codePoint }, // ⋮
        { 0x25CF, icons::dot.codePoint }, // ●
        { 0xFE0F, 0 }, // the emoji presentation selector after one of them: nothing to draw
    } };
    QString drawn;
    drawn.reserve(text.size());
    // Goes by whole code points, since the lock sign, U+1F512, takes two UTF-16 units and would
    // match no single QChar.
    for (const char32_t c : text.toUcs4()) {
        const auto found
            = std::find_if(kSymbols.begin(), kSymbols.end(), [c](const auto& symbol) { return symbol.first == c; });
        if (found == kSymbols.end())
            drawn.append(QString::fromUcs4(&c, 1));
        else if (found->second != 0)
            drawn.append(QString::fromUcs4(&found->second, 1));
    }
    return drawn;
}

QString iconText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QIcon glyphIcon(char32_t codePoint, const QColor& color, int glyphSize)
{
    // With a ratio of 2, the 40 device pixels are 20 logical ones, which the painter's rectangle
    // and `glyphSize` are measured in. The ratio is set before the painter opens, and the fill
    // clears the undefined contents of a new pixmap.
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
