/*
 * Builds the main window and gives it its size, place, title and lower size limits. The screen
 * comes in as a function, so setUpMainWindow works the same with a real or a fixed geometry. An
 * empty function or an invalid area counts as no screen: size and position are then left alone,
 * but the minimum still applies.
 */
#include "host/desktop_host.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tarlex::host {

QSizeF contentSizeFor(QSizeF available)
{
    return { std::min(0.9 * available.width(), 1280.0), std::min(0.9 * available.height(), 800.0) };
}

ScreenGeometrySource primaryScreenGeometry()
{
    return []() -> std::optional<QRect> {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return std::nullopt;
        }
        return screen->availableGeometry();
    };
}

void setUpMainWindow(QWidget& window, const ScreenGeometrySource& screen)
{
    const std::optional<QRect> available = screen ? screen() : std::nullopt;
    if (available && available->isValid()) {
        // Widgets are sized in whole logical pixels; the fraction of 787.5 is dropped.
        const QSizeF content = contentSizeFor(available->size());
        // An area of 1366 × 768 gives 1229.4 × 691.2, hence a window of 1229 × 691.
        window.resize(static_cast<int>(std::floor(content.width())), static_cast<int>(std::floor(content.height())));
    }
    // Set before centring because it can enlarge the window: on a height of 600, 540 becomes 560.
    window.setMinimumSize(kMinimumContentSize);
    if (available && available->isValid()) {
        QRect frame(QPoint(0, 0), window.size());
        frame.moveCenter(available->center());
        window.move(frame.topLeft());
    }
}

void configureDesktopWindow(QWidget& window)
{
    try {
        window.setWindowTitle(QStringLiteral("Tarlex"));
        // Takes the larger value of each side, so a higher minimum set earlier survives.
        window.setMinimumSize(kMinimumWindowSize.expandedTo(window.minimumSize()));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Fenster nicht eingerichtet: ") + QString::fromUtf8(error.what());
    }
}

std::unique_ptr<QWidget> createMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    auto root = std::make_unique<QWidget>();
    root->setObjectName(QStringLiteral("app-root"));
    // The main window takes ownership of the root.
    window->setCentralWidget(root.release());
    return window;
}

} // namespace tarlex::host
