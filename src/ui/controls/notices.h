#pragma once

#include "ui/tarlex_theme.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;
class QTimer;

namespace tarlex::ui {

enum class NoticeKind { success, info, warning, error };

char32_t noticeIcon(NoticeKind kind);
std::chrono::milliseconds noticeKindDuration(NoticeKind kind);
QColor noticeColor(const TarlexPalette& palette, NoticeKind kind);

struct NoticeAction {
    QString label;
    std::function<void()> onPressed;
};

// How long a notice stays: its kind's time, but at least 4 seconds when it has actions, so
// that there is time to press one.
std::chrono::milliseconds noticeDuration(NoticeKind kind, bool hasActions);

// Where a notice goes, in window coordinates: the band it is centred in.
struct NoticePlace {
    double top = 0;
    double left = 0;
    double width = 0;

    bool operator==(const NoticePlace&) const = default;
};

// The handle to a window's notices. It captures the theme, direction and reduced-motion
// flag of the caller, and stays usable after the caller is gone: a screen takes it before an
// asynchronous step and shows the outcome on it afterwards. Once the window is gone,
// showing does nothing.
class Notices {
public:
    // None when the context is not in a window.
    static std::optional<Notices> maybeOf(const QWidget* context);

    void show(const QString& message, NoticeKind kind = NoticeKind::info, std::vector<NoticeAction> actions = {}) const;
    void hide() const;

    QWidget* window() const { return m_window; }

private:
    Notices() = default;

    QPointer<QWidget> m_window;
    TarlexTheme m_theme = TarlexTheme::light();
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    bool m_reduceMotion = false;
};

void showNotice(const QWidget* context, const QString& message, NoticeKind kind = NoticeKind::info,
    std::vector<NoticeAction> actions = {});
void hideNotice(const QWidget* context);

// The height of a one-line notice plus 2 above it and 8 of air: the room a dialog keeps free
// at the window's top so that a notice fits above it.
double noticeRoomAboveDialog(const QWidget* context);

// Marks where notices go: `sheet` true for an open sheet or dialog (notices then sit above
// it, when there is room), false for a page's own top area (the page bar, the shell's
// content column, the till's product panel; notices then sit under it). Attach one to the
// widget; it is registered while that widget lives.
class NoticeAnchor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeAnchor)

public:
    NoticeAnchor(QWidget& widget, bool sheet);
    ~NoticeAnchor() override;

    bool sheet() const { return m_sheet; }
    QWidget* widget() const { return m_widget; }

    // Places the shown notices again (after the anchors moved, opened or closed).
    static void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    bool m_sheet;
};

// Keeps the notice of `window` above every other overlay: called by sheets and dialogs after
// they open.
void raiseNoticeLayer(QWidget& window);

namespace notice_detail {
// The shown notice pill of a window, for tests; none when nothing is shown.
QWidget* shownPill(const QWidget& window);
// The place the pill would get in `window` now.
NoticePlace placeFor(QWidget& window, const QString& message, NoticeKind kind, int actionCount,
    const TarlexTheme& theme, Qt::LayoutDirection direction);
} // namespace notice_detail

} // namespace tarlex::ui
