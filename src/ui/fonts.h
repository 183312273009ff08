#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class QColor;
class QIcon;

namespace tarlex::ui {

// The families the screens name, as the design names them.
inline const QString kFamilySans = QStringLiteral("IBMPlexSans");
inline const QString kFamilyArabic = QStringLiteral("NotoKufiArabic");
inline const QString kFamilyMono = QStringLiteral("IBMPlexMono");
inline const QString kFamilyIcons = QStringLiteral("Lucide");
// The face that draws the marks the text faces lack: the isolates that keep figures and names in
// their own direction (U+2066-U+2069), the direction marks (U+200E, U+200F), the word joiner.
// They draw nothing, but a face that has no glyph for one sends Qt through the system's fonts
// for it, milliseconds each time a font meets one first, and what it finds differs between
// machines. Its letters never show: it stands after every text family.
inline const QString kMarksFamily = QStringLiteral("Noto Sans");
// The face for the pictographs that names and notes may hold (emoji, arrows, stars): none of the
// text faces has them, and without a face of our own they draw as empty boxes, on the screen and
// on paper alike. Drawn in one colour, like the text around them; it stands after the marks' face.
inline const QString kSymbolsFamily = QStringLiteral("Symbola");

// Registers the fonts compiled into the program with the font database, once per process;
// later calls do nothing. Returns whether every font file loaded.
bool registerTarlexFonts();

// Empties the process's font cache, leaving the program's fonts registered. Qt keeps every
// font engine a window loaded after the window is gone, and the cache, once it holds a few
// hundred, evicts and reloads engines at each new font it meets: a window built after that
// pays a font-database match for almost every text it lays out. Called when the program's
// window has ended.
void dropCachedFontEngines();

// The one place that turns the design's family names into the names Qt knows the
// committed fonts by ("IBMPlexSans" is "IBM Plex Sans"). Unknown names pass unchanged.
// IBM Plex Sans Arabic is added at the end as the last resort for Arabic-script letters,
// so that a glyph missing from the leading families never shows as a box, and the marks'
// face (kMarksFamily) after it.
QString qtFamilyName(const QString& designFamily);
QStringList qtFamilyNames(const QStringList& designFamilies);

// The font at `factor` times its size, in the unit it is set in: the theme's fonts are set in
// pixels, and their point size then reads -1. Never below one pixel or point.
QFont scaledFont(QFont font, double factor);

// The one font object of the interface thread for `font`'s description (families, size, weight,
// spacing): copies of it share the font engines Qt loaded for it. Qt keeps engines in one cache
// that, past a few hundred entries, drops the engines no live font holds; fonts made afresh in
// each paint hold theirs only while they paint, and are matched and loaded again at the next
// paint. Elsewhere than on the interface thread the font is returned as it is.
QFont sharedFont(const QFont& font);

// The pixel size of a text set at `natural` pixels that must be drawn `scale` times as large to
// fit its room: the largest of a few steps at or below natural x scale (whole pixels below 8,
// even ones to 24, then 28, 32, 40, 48 ...), never below `least`; the natural size while the
// text fits. A size worked out from the room alone could take any pixel size in between, each
// a font engine of its own.
int fittedPixelSize(int natural, double scale, int least = 1);
// `font`, set in pixels, at fittedPixelSize(its size, scale, least), shared (sharedFont).
QFont fittedFont(const QFont& font, double scale, int least = 1);
// The pixel sizes a text set at `natural` pixels is tried at, largest first, when it may
// shrink to `least` times its size to fit: the natural size, the steps between, and the least
// size itself.
QList<int> fittingPixelSizes(int natural, double least);

// `font` for drawing `text`: the Arabic family first when the text holds Arabic-script
// letters and the font leads with another family, so that an Arabic name inside a Latin
// screen is shaped by the Arabic face and not by whatever a Latin face falls back to.
QFont fontForText(const QFont& font, QStringView text);
// Whether the text holds a letter of the Arabic script.
bool holdsArabicScript(QStringView text);

// The icon font at `pixelSize`, and the text that draws one icon glyph.
QFont iconFont(int pixelSize);
QString iconText(char32_t codePoint);
// A text font that also draws icon glyphs set in its text (a chevron beside a button's
// label): the icon family stands after the text families, so that such a glyph is found there,
// instead of in the system fonts that Qt would ask the font configuration for one by one, some
// ten milliseconds the first time a font meets a glyph it lacks; the text's letters still come
// from the text families (the icon face has letters of its own).
QFont withIconGlyphs(QFont font);
// `text` with each symbol that the text faces lack and the icon face draws in its own manner
// (the carets, the cross, the warning sign, the check mark, the sparkles, the lock, the printer,
// the vertical ellipsis, the dot) in the icon face's glyph: for drawing in a font made by withIconGlyphs(),
// or in the icon font for a symbol alone. The text itself (a catalogue's, a stored one) is kept;
// only what is drawn changes.
QString withIconSymbols(const QString& text);
// One glyph of the icon font as a 20-pixel icon drawn at twice the pixels (menus, buttons
// and field actions), the glyph `glyphSize` pixels high.
QIcon glyphIcon(char32_t codePoint, const QColor& color, int glyphSize = 20);

} // namespace tarlex::ui
