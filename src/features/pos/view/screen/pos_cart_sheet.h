#pragma once

// The cart of a narrow till in a sheet from the bottom edge of the window: it opens at most
// nine tenths of the window high (less on a short window, so that the top stays in view) and
// can be dragged between 40 % and that height, by any part of it that no control takes or
// through the cart's list, which hands its drag to the sheet's extent. It closes on a tap
// beside it, Escape, or a drag let go below its least height (or flung down from there).
// Notices are shown above it while it is open.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarlex::ui {
class SheetExtentController;
}

namespace tarlex::pos {

class PosCartSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosCartSheet)

public:
    using Body = std::function<QWidget*(QWidget& parent, PosCartSheet& sheet)>;

    PosCartSheet(QWidget& window, Body body, std::function<void()> closed);
    ~PosCartSheet() override;

    // The largest share of the height `space` the sheet may take.
    static double maxShare(double space);
    static constexpr double kMinShare = 0.4;
    static constexpr double kOpenShare = 0.9;

    double share() const;
    // Clamped to kMinShare … maxShare.
    void setShare(double share);
    // The sheet's height and the drags that change it; the cart's list hands its drags here.
    ui::SheetExtentController& sheetExtent() const { return *m_extent; }
    QWidget* panel() const { return m_panel; }
    // Closes once; `closed` runs after the sheet has gone from the screen.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_window;
    ui::SheetExtentController* m_extent = nullptr;
    QWidget* m_panel = nullptr;
    std::function<void()> m_closed;
    bool m_done = false;
};

// Opens the sheet over the window of `context`; none when there is no window.
PosCartSheet* showPosCartSheet(QWidget* context, PosCartSheet::Body body, std::function<void()> closed);

} // namespace tarlex::pos
