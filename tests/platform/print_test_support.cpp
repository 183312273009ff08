/*
 * Paints print atoms into an image, finds where the dark pixels lie and writes images to disk, so
 * that a test can check printed output by its pixels.
 */
#include "print_test_support.h"

#include "support/test_paths.h"

#include <QDir>
#include <QPainter>

#include <climits>
#include <cmath>

namespace tarlex::printing::testing {

QImage renderAtoms(const std::vector<PrintAtom>& atoms, int width)
{
    double height = 0;
    for (const PrintAtom& atom : atoms)
        height += atom.height;
    // The sum is rounded up, so atoms of 10.2 and 5.1 (15.3) get 16 rows and the last one is not
    // cut off. An empty list still gets one row.
    QImage image = blankPrintImage(width, std::max(1, static_cast<int>(std::ceil(height))));
    QPainter painter(&image);
    double y = 0;
    for (const PrintAtom& atom : atoms) {
        atom.paint(painter, QPointF(0, y));
        y += atom.height;
    }
    return image;
}

QRect inkBounds(const QImage& image, QRect within)
{
    if (within.isNull())
        within = image.rect();
    // Clipping to the image keeps pixel() within valid coordinates.
    within &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Coordinates start at 0, so -1 is left only when no dark pixel was met.
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QString savePrintImage(const QImage& image, const QString& name)
{
    const QString dir = tarlex::testing::testOutputDir() + QStringLiteral("/print");
    if (!QDir().mkpath(dir))
        return {};
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}

} // namespace tarlex::printing::testing
