#pragma once

#include "ui/typography.h"

#include <QLabel>

#include <optional>

namespace tarlex::ui {

struct LtrTextOptions {
    // Size, weight and colour; family and figures come from the theme's figure or code style.
    std::optional<TarlexTextStyle> style {};
    // Monospaced codes rather than figures.
    bool mono = false;
    int maxLines = 0; // 0: no limit
    bool elide = false;
    bool selectable = false;
};

// A number, code, phone number or identifier, written left to right in every language so
// that its digits, signs and separators keep their order. On a right-to-left screen it
// stands against the right edge, where the surrounding text starts.
class LtrText final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LtrText)

public:
    LtrText(const QString& text, LtrTextOptions options = {}, QWidget* parent = nullptr);

    // The alignment for the surrounding direction: the end side inside the forced
    // left-to-right text when the surroundings read right to left.
    static Qt::Alignment alignmentFor(Qt::LayoutDirection surrounding);
};

} // namespace tarlex::ui
