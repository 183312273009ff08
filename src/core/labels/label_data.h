#pragma once

// The finished texts of one label and the small rules of its layout that need no settings:
// the content key, the human-readable digits, the font sizes, the Arabic test and the frame.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarlex::labels {

struct LabelData {
    QString name;
    std::optional<QString> price;
    std::optional<QString> barcode;
    QString store;
    std::optional<QString> pack; // pack line; on coupon labels the validity line
    std::optional<QString> expiry;

    // The six fields in the order above joined by U+0001, an absent one as "null": labels with
    // equal keys render to identical bitmaps under the same settings.
    QString key() const;

    friend bool operator==(const LabelData&, const LabelData&) = default;
};

// Font sizes in dots for a label of `heightDots`.
struct LabelFontSizes {
    int name = 0;
    int price = 0;
    int small = 0;
    int digits = 0;

    friend bool operator==(const LabelFontSizes&, const LabelFontSizes&) = default;
};

LabelFontSizes labelFontSizes(int heightDots);

// A 13-digit code as "d dddddd dddddd"; any other code unchanged.
QString digitsText(const QString& code);

// Whether the text holds a letter of U+0600–U+06FF or U+0750–U+077F.
bool hasLabelArabic(const QString& text);

// A frame two dots thick whose outer edge lies two dots inside a label of W × H dots.
void stampFrame(QByteArray& bits, int bytesPerRow, int width, int height);

} // namespace tarlex::labels
