// Controls that paint their own text put it on the start side in a right-to-left window of a
// right-to-left application, as the program runs: there a painter mirrors a plain left or
// right once more by the application's direction, so a side chosen for the direction has to be
// absolute.

#include "features/catalog/face/names_editor.h"
#include "features/products/face/product_image_sheet.h"
#include "ui/controls/catalog_icons.h"
#include "ui/controls/editor_controls.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mirrored_paint_test {
namespace {

using namespace tarlex::ui;

// Whether anything is drawn in the columns [from, to) of `image`, against its top-left pixel.
bool inkBetween(const QImage& image, int from, int to)
{
    const QRgb ground = image.pixel(image.width() / 2, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = from; x < to; ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(ground)) >= 80)
                return true;
        }
    }
    return false;
}

class ApplicationDirection {
public:
    explicit ApplicationDirection(Qt::LayoutDirection direction)
        : m_was(QApplication::layoutDirection())
    {
        QApplication::setLayoutDirection(direction);
    }
    ~ApplicationDirection() { QApplication::setLayoutDirection(m_was); }

private:
    Qt::LayoutDirection m_was;
};

TEST(MirroredPaint, APaintedLabelStandsOnItsStartSideInBothDirections)
{
    const QString text = QStringLiteral("صورة");
    const std::vector<std::pair<const char*, std::function<QWidget*(QWidget*)>>> controls {
        { "image action row",
            [&](QWidget* parent) {
                return new ImageActionRow(catalog_icons::picture.codePoint, text, std::nullopt, parent);
            } },
        { "names toggle", [&](QWidget* parent) { return new NamesToggle(text, parent); } },
        { "two-line title", [&](QWidget* parent) { return new TwoLineTitle(text, parent); } },
    };
    for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const ApplicationDirection application(direction);
        for (const auto& [name, make] : controls) {
            SCOPED_TRACE(name);
            QWidget window;
            window.setLayoutDirection(direction);
            applyTheme(window, TarlexTheme::build(TarlexSurface::light, rtl));
            auto* layout = new QVBoxLayout(&window);
            QWidget* control = make(&window);
            control->setFixedWidth(440);
            layout->addWidget(control);
            window.resize(480, 120);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QImage image = control->grab().toImage();
            const int width = image.width();
            ASSERT_GE(width, 400);
            // A short name leaves the line's far half empty; the start half holds it.
            EXPECT_FALSE(rtl ? inkBetween(image, 0, width / 2) : inkBetween(image, width / 2, width))
                << "ink on the end side";
            EXPECT_TRUE(rtl ? inkBetween(image, width / 2, width) : inkBetween(image, 0, width / 2));
        }
    }
}

} // namespace
} // namespace mirrored_paint_test
