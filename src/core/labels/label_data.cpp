/*
 * Turns the finished texts of a label into its cache-style key and grouped digits, and its size in
 * dots into font sizes and a border. The functions share no state. Sizes are rounded by
 * roundHalfAway, and the border is drawn by fillDots straight into the caller's bitmap.
 */
#include "core/labels/label_data.h"

#include "core/labels/barcode_symbols.h"
#include "core/labels/label_units.h"

#include <algorithm>

namespace tarlex::labels {

namespace {

QString orNull(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

int sizeOf(double factor, int heightDots, int minimum)
{
    // The minimum applies after rounding: a factor of 0.10 gives 30 at 300 dots, but at 100 dots
    // 10 is raised to 18.
    return std::max(static_cast<int>(roundHalfAway(factor * heightDots)), minimum);
}

} // namespace

QString LabelData::key() const
{
    // Without a separator, name "A1" with price "2" and name "A" with price "12" would run
    // together into the same text.
    const QChar separator(0x0001);
    return name + separator + orNull(price) + separator + orNull(barcode) + separator + store + separator + orNull(pack)
        + separator + orNull(expiry);
}

LabelFontSizes labelFontSizes(int heightDots)
{
    return { sizeOf(0.10, heightDots, 18), sizeOf(0.17, heightDots, 24), sizeOf(0.065, heightDots, 14),
        sizeOf(0.07, heightDots, 14) };
}

QString digitsText(const QString& code)
{
    if (code.size() != 13) {
        return code;
    }
    // 1234567890123 becomes "1 234567 890123".
    return code.left(1) + QLatin1Char(' ') + code.mid(1, 6) + QLatin1Char(' ') + code.mid(7, 6);
}

bool hasLabelArabic(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F);
    });
}

void stampFrame(QByteArray& bits, int bytesPerRow, int width, int height)
{
    const int span = width - 4; // columns 2 … W − 3
    const int rows = height - 4; // rows 2 … H − 3
    // A label of 4 dots or fewer in either direction has no room inside the margin and stays
    // unframed.
    if (span <= 0 || rows <= 0) {
        return;
    }
    fillDots(bits, bytesPerRow, 2, 2, span, 2);
    fillDots(bits, bytesPerRow, 2, height - 4, span, 2);
    fillDots(bits, bytesPerRow, 2, 2, 2, rows);
    fillDots(bits, bytesPerRow, width - 4, 2, 2, rows);
}

} // namespace tarlex::labels
