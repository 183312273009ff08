// What the screen benchmarks share: an application that times every event its loop hands out
// (the longest one is how long a stretch held the window), and a window dressed as the
// program dresses its own (texts of a locale, its theme, no animations).
#pragma once

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <utility>

namespace tarlex::bench {

class LoopTimingApplication final : public QApplication {
public:
    // With `nameSlowest`, the slowest event's receiver and type are kept as well: that costs a
    // string per event, so only the benchmarks that print it ask for it.
    LoopTimingApplication(int& argc, char** argv, bool nameSlowest = false)
        : QApplication(argc, argv)
        , m_nameSlowest(nameSlowest)
    {
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Events sent from inside a handler are part of the outer handler's stretch.
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        // Read before it is handled, which may delete it.
        const QEvent::Type type = event->type();
        // Named before it is handled: the handler may delete the receiver.
        QString what;
        if (m_nameSlowest) {
            what = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') + receiver->objectName()
                + QStringLiteral(" event ") + QString::number(int(event->type()));
        }
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (ms > m_longestMs) {
            m_longestMs = ms;
            m_longestName = std::move(what);
        }
        if (!isPainting(type) && ms > m_longestWorkMs)
            m_longestWorkMs = ms;
        return handled;
    }

    double longestMs() const { return m_longestMs; }
    const QString& longestName() const { return m_longestName; }
    // The longest event that was not a paint of the window (its layout and drawing, whose cost
    // is the same for any size of the data), since the last takeLongest.
    double longestWorkMs() const { return m_longestWorkMs; }
    // The longest event since the last call, and a fresh start for the next stretch.
    double takeLongest()
    {
        m_longestName.clear();
        m_longestWorkMs = 0;
        return std::exchange(m_longestMs, 0.0);
    }

private:
    static bool isPainting(QEvent::Type type)
    {
        return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater
            || type == QEvent::LayoutRequest;
    }

    bool m_nameSlowest;
    int m_depth = 0;
    double m_longestMs = 0;
    double m_longestWorkMs = 0;
    QString m_longestName;
};

// Texts of `localeTag`, the light theme of that locale and no animations, at `size`.
inline void dressBenchWindow(QWidget& window, const QString& localeTag, QSize size)
{
    const AppLocale locale = AppLocale::fromTag(localeTag);
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(window, true);
    window.resize(size);
}

} // namespace tarlex::bench
