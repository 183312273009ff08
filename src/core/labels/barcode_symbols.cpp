/*
 * Turns a label's code into dark and light modules and stamps them into a one-bit bitmap.
 * resolveKind() chooses the symbol; code128Modules() and ean13Modules() build the linear ones from
 * the width and bit tables below. For QR it only names the kind, and drawMatrix() stamps a matrix
 * the caller supplies. All drawing ends in fillDots(), the one place that clips to the bitmap and
 * sets bits.
 */
#include "core/labels/barcode_symbols.h"

#include "core/errors.h"
#include "core/pos/barcode_digits.h"

#include <algorithm>
#include <array>

namespace tarlex::labels {

namespace {

// These are symbol values, used as indexes into kCode128Patterns. 99 changes the set only while
// set B is active; within set C it stands for the digit pair 99.
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeC = 99;

// The bar and space widths of the values 0 to 105 (ISO/IEC 15417), bar first, 11 modules each.
constexpr std::array<const char*, 106> kCode128Patterns { "212222", "222122", "222221", "121223", "121322", "131222",
    "122213", "122312", "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122",
    "123221", "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212",
    "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311",
    "211313", "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111", "314111",
    "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242", "121142", "121241",
    "114212", "124112", "124211", "411212", "421112", "421211", "212141", "214121", "412121", "111143", "111341",
    "131141", "114113", "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412", "211214",
    "211232" };
// Seven widths instead of six, 13 modules in all, so that the symbol ends with a bar.
constexpr const char* kCode128Stop = "2331112";

// The L set of the digits 0 to 9; R is L inverted, G is R reversed.
constexpr std::array<const char*, 10> kEanL { "0001101", "0011001", "0010011", "0111101", "0100011", "0110001",
    "0101111", "0111011", "0110111", "0001011" };
// Which of digits 2 to 7 use the G set, by the first digit (1 for G).
constexpr std::array<const char*, 10> kEanParity { "000000", "001011", "001101", "001110", "010011", "011001", "011100",
    "010101", "010110", "011010" };

bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int digitAt(const QString& text, qsizetype index)
{
    return text.at(index).unicode() - u'0';
}

// Widths alternate between bar and space, starting with a bar: "212222" gives 2 dark, 1 light, 2
// dark, 2 light, 2 dark, 2 light. Six widths end on a space, so the next pattern can start with
// its bar.
void appendPattern(Modules& modules, const char* widths)
{
    bool dark = true;
    for (const char* w = widths; *w; ++w) {
        modules.insert(modules.end(), static_cast<size_t>(*w - '0'), dark);
        dark = !dark;
    }
}

void appendBits(Modules& modules, const char* bits, bool invert, bool reverse)
{
    std::array<bool, 7> digit {};
    for (size_t i = 0; i < 7; ++i) {
        // Comparing with `invert` flips the bit when it is set. For the digit 0, L is 0001101,
        // inverting gives R 1110010, and reversing that gives G 0100111.
        digit[i] = (bits[i] == '1') != invert;
    }
    if (reverse) {
        std::reverse(digit.begin(), digit.end());
    }
    modules.insert(modules.end(), digit.begin(), digit.end());
}

void appendGuard(Modules& modules, std::initializer_list<bool> guard)
{
    modules.insert(modules.end(), guard.begin(), guard.end());
}

} // namespace

bool isCode128Text(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

std::vector<int> code128Values(const QString& text)
{
    if (!isCode128Text(text)) {
        throw RangeError(QStringLiteral("text"), text, QStringLiteral("Code128 kennt nur ASCII 32…126"));
    }
    std::vector<int> values;
    // Set C packs two digits into one value. "1234" becomes 105, 12, 34. An odd length sends the
    // first digit in set B and then changes over: "12345" becomes 104, 17, 99, 23, 45. Shorter or
    // mixed texts stay in set B, so "A1" becomes 104, 33, 17.
    if (text.size() >= 4 && allDigits(text)) {
        qsizetype next = 0;
        if (text.size() % 2 == 0) {
            values.push_back(kStartC);
        } else {
            values.push_back(kStartB);
            values.push_back(text.at(0).unicode() - 32);
            values.push_back(kCodeC);
            next = 1;
        }
        // An even number of digits is left from `next` on, so reading the one at next + 1 stays
        // inside the text.
        for (; next < text.size(); next += 2) {
            values.push_back(digitAt(text, next) * 10 + digitAt(text, next + 1));
        }
        return values;
    }
    values.push_back(kStartB);
    for (const QChar c : text) {
        values.push_back(c.unicode() - 32);
    }
    return values;
}

Modules code128Modules(const QString& text)
{
    std::vector<int> values = code128Values(text);
    // The start value counts once and each later value is multiplied by its position from 1. For
    // "1234" that is 105 + 1·12 + 2·34 = 185, and 185 % 103 = 82. The check value must be added
    // after the sum and before the patterns are written.
    long long check = values.front();
    for (size_t i = 1; i < values.size(); ++i) {
        check += static_cast<long long>(i) * values[i];
    }
    values.push_back(static_cast<int>(check % 103));
    Modules modules;
    modules.reserve(values.size() * 11 + 13);
    for (const int value : values) {
        appendPattern(modules, kCode128Patterns[static_cast<size_t>(value)]);
    }
    appendPattern(modules, kCode128Stop);
    return modules;
}

Modules ean13Modules(const QString& code)
{
    if (!hasValidEan13CheckDigit(code)) {
        throw RangeError(QStringLiteral("code"), code, QStringLiteral("kein gültiger EAN-13"));
    }
    // The first digit has no bars of its own; it shows in which of the next six use the G set. A
    // code starting with 4 has "010011", so its third, sixth and seventh digits use G.
    const char* parity = kEanParity[static_cast<size_t>(digitAt(code, 0))];
    Modules modules;
    // Two outer guards of 3, a centre guard of 5 and twelve digits of 7 modules: 6 + 5 + 84 = 95.
    modules.reserve(95);
    appendGuard(modules, { true, false, true });
    for (qsizetype i = 1; i <= 6; ++i) {
        // G needs both the inversion and the reversal, so the one flag serves for both; without it
        // the digit is plain L.
        const bool g = parity[i - 1] == '1';
        appendBits(modules, kEanL[static_cast<size_t>(digitAt(code, i))], g, g);
    }
    // The centre guard starts and ends light because the digit before it ends dark and the one
    // after it starts dark.
    appendGuard(modules, { false, true, false, true, false });
    for (qsizetype i = 7; i <= 12; ++i) {
        appendBits(modules, kEanL[static_cast<size_t>(digitAt(code, i))], true, false);
    }
    appendGuard(modules, { true, false, true });
    return modules;
}

// `auto_` and `ean13` choose alike and differ only in the fallback flag. Under `ean13`, "ABC"
// gives Code 128 with the flag set, and a code with an umlaut gives no kind but still sets the
// flag. An empty code returns before that, with the flag clear.
KindResolution resolveKind(const QString& code, LabelSymbology symbology)
{
    if (code.isEmpty()) {
        return {};
    }
    switch (symbology) {
    case LabelSymbology::qr:
        return { ResolvedKind::qr, false };
    case LabelSymbology::code128:
        return { isCode128Text(code) ? std::optional(ResolvedKind::code128) : std::nullopt, false };
    case LabelSymbology::auto_:
    case LabelSymbology::ean13:
        break;
    }
    if (hasValidEan13CheckDigit(code)) {
        return { ResolvedKind::ean13, false };
    }
    return { isCode128Text(code) ? std::optional(ResolvedKind::code128) : std::nullopt,
        symbology == LabelSymbology::ean13 };
}

void fillDots(QByteArray& bits, int bytesPerRow, int x, int y, int width, int height)
{
    if (bytesPerRow <= 0) {
        return;
    }
    // The height follows from the buffer's size; bytes beyond the last whole row are not drawn on.
    const int rows = static_cast<int>(bits.size() / bytesPerRow);
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, bytesPerRow * 8);
    const int y0 = std::max(y, 0);
    const int y1 = std::min(y + height, rows);
    char* data = bits.data();
    for (int row = y0; row < y1; ++row) {
        char* line = data + static_cast<qsizetype>(row) * bytesPerRow;
        for (int col = x0; col < x1; ++col) {
            // Column 10 is in byte 1 under the mask 0x80 >> 2 = 0x20. The OR leaves dots already
            // set in that byte as they are.
            line[col >> 3] = static_cast<char>(line[col >> 3] | (0x80 >> (col & 7)));
        }
    }
}

int drawModules(QByteArray& bits, int bytesPerRow, const Modules& modules, int x, int y, int moduleWidth, int barHeight)
{
    for (size_t i = 0; i < modules.size(); ++i) {
        // Light modules are skipped, not cleared, so what the bitmap already holds there shows
        // through.
        if (modules[i]) {
            fillDots(bits, bytesPerRow, x + moduleWidth * static_cast<int>(i), y, moduleWidth, barHeight);
        }
    }
    // The full width of the symbol, even if part of it was clipped: 95 modules of 2 dots return
    // 190.
    return moduleWidth * static_cast<int>(modules.size());
}

void drawMatrix(QByteArray& bits, int bytesPerRow, const ModuleMatrix& matrix, int x, int y, int moduleSize)
{
    for (size_t row = 0; row < matrix.size(); ++row) {
        // The width is taken from each row, so rows of unequal length are drawn as far as they go.
        for (size_t col = 0; col < matrix[row].size(); ++col) {
            if (matrix[row][col]) {
                fillDots(bits, bytesPerRow, x + moduleSize * static_cast<int>(col),
                    y + moduleSize * static_cast<int>(row), moduleSize, moduleSize);
            }
        }
    }
}

} // namespace tarlex::labels
