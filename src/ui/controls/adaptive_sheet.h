#pragma once

#include "ui/focus_return.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace tarlex::ui {

class AdaptiveSheet;

// Where a sheet stands. `adaptive` is a bottom sheet on compact windows and a centred dialog
// on wider ones; `bottom` is the bottom sheet on any window; `corner` is a card at the top
// end corner of the window, beside the page rather than over its middle.
enum class SheetForm { adaptive, bottom, corner };

// A bottom sheet of a set height, as shares of the window's height: the height it opens at
// and the range a drag resizes it in. Pulled below the least it closes like any bottom sheet.
struct SheetExtent {
    double initial = 0.55;
    double least = 0.3;
    double most = 0.92;
};

// The corner card's distances from the window's top, end and bottom edges.
struct SheetCornerInsets {
    int top = 60;
    int end = 8;
    int bottom = 16;
};

struct AdaptiveSheetOptions {
    // Builds the content as a child of the given parent; the sheet is passed so that the
    // content can close it with a value.
    std::function<QWidget*(QWidget& parent, AdaptiveSheet& sheet)> builder {};
    // The buttons under the content.
    std::vector<std::function<QWidget*(QWidget& parent, AdaptiveSheet& sheet)>> actions {};
    // Whether a tap outside, Escape and the title's close button close it (without, there is
    // no close button).
    bool isDismissible = true;
    // Asked at each tap outside, Escape and pull of a dismissible sheet: while it answers true
    // the sheet stays where it is (its work is under way and ends it itself).
    std::function<bool()> holdOpen {};
    // The most width of the dialog form.
    double maxWidth = 560;
    QString title {};
    SheetForm form = SheetForm::adaptive;
    // The scrim over the page; the theme's when none, and transparent leaves the page in full
    // view (a tap on it still closes a dismissible sheet).
    std::optional<QColor> barrier {};
    // The content draws the sheet's surface, handle, title and scrolling itself: the sheet
    // only places it, as tall as the content asks (or as the extent says) within the window.
    bool bare = false;
    // The bottom sheet's set height, resized by dragging; without it the bottom sheet is as
    // tall as its content.
    std::optional<SheetExtent> extent {};
    SheetCornerInsets corner {};
};

// A modal form, picker or confirmation drawn inside the window: a bottom sheet on compact
// windows, a centred dialog on wider ones, chosen once when it opens. It lies over a scrim
// above the pages and below the notices, and reports how it was closed through the callback
// given to showAdaptiveSheet: with the value it was closed with, or none when dismissed.
class AdaptiveSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveSheet)

public:
    using Done = std::function<void(std::optional<QVariant>)>;

    AdaptiveSheet(QWidget& window, AdaptiveSheetOptions options, Done done);

    bool compact() const { return m_compact; }
    QWidget* panel() const { return m_panel; }
    QWidget* content() const { return m_contentWidget; }
    // Where the panel stands in the window.
    QRect panelGeometry() const;
    // The width the content is laid out at in the panel, known from the start: content that
    // builds itself by its width (one column or two) is built once, at that width.
    int contentWidth() const;

    // Closes the sheet once (later calls do nothing) and hands `value` to the caller.
    void close(std::optional<QVariant> value = std::nullopt);

    // The dialog form's top inset and bottom inset: room for a one-line notice above it,
    // at most 12 below it.
    double dialogTopInset() const;
    static constexpr double kDialogBottomInset = 12;
    static constexpr double kDialogSideInset = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Whether a tap outside, Escape or a pull closes it now.
    bool dismissibleNow() const;
    void build();
    void place();
    void settleBack();
    void dragTo(double distance);
    void release(double distance, double velocity);
    int contentHeight(int width) const;
    int panelWidth() const;

    QPointer<QWidget> m_window;
    AdaptiveSheetOptions m_options;
    Done m_done;
    bool m_compact;
    bool m_closed = false;
    QWidget* m_panel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_contentWidget = nullptr;
    // The header's close button; none without a title or on a sheet that must be answered.
    QWidget* m_closeButton = nullptr;
    std::optional<FocusReturn> m_focusReturn;
    // How far the bottom sheet is pulled down by a drag.
    double m_dragOffset = 0;
    // The set height's share of the window, and the share when the present drag began.
    double m_extent = 0;
    double m_dragStartExtent = 0;
};

// The height the on-screen keyboard covers at the bottom of the window: what the platform's
// input method reports unless the host (or a test) has set it for the window.
void setOnScreenKeyboardHeight(QWidget& window, double height);
double onScreenKeyboardHeight(const QWidget* context);

// Opens a sheet over the window of `context`; `done` is called when it closes. Returns the
// sheet, which deletes itself once closed; none when the context has no window.
AdaptiveSheet* showAdaptiveSheet(const QWidget* context, AdaptiveSheetOptions options, AdaptiveSheet::Done done = {});

} // namespace tarlex::ui
