/*
 * Changes the theme under a picture of the old look, which then fades away. The picture layer is a
 * child of the root, runs its own opacity from 1 to 0 and deletes itself at the end, so a caller
 * must not keep the returned pointer beyond that.
 */
#include "ui/theme_transition.h"

#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <chrono>

namespace tarlex::ui {

namespace {

// A still picture of the window in its old theme, laid over it while it fades out.
class ThemeFade final : public QWidget {
public:
    ThemeFade(QWidget& root, QPixmap before)
        : QWidget(&root)
        , m_before(std::move(before))
        , m_opacity(new MotionValue(*this, std::chrono::milliseconds(200), QEasingCurve::Linear, 1))
    {
        setObjectName(QStringLiteral("theme-fade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(root.rect());
        connect(m_opacity, &MotionValue::changed, this, [this](double value) {
            if (value <= 0) {
                // Deferred, because this slot still runs inside a signal of m_opacity.
                deleteLater();
            }
        });
        show();
        raise();
        m_opacity->setTarget(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity->value());
        painter.drawPixmap(rect(), m_before);
    }

private:
    QPixmap m_before;
    MotionValue* m_opacity;
};

} // namespace

QWidget* applyThemeAnimated(QWidget& root, const TarlexTheme& theme)
{
    const bool fade = root.isVisible() && motion(&root, std::chrono::milliseconds(200)).count() > 0;
    QPixmap before;
    if (fade) {
        // Taken before applyTheme, since afterwards only the new look could be grabbed.
        before = root.grab();
    }
    applyTheme(root, theme);
    if (!fade) {
        return nullptr;
    }
    return new ThemeFade(root, std::move(before));
}

} // namespace tarlex::ui
