#pragma once

// The cart of a narrow till in a sheet from the bottom edge of the window: it opens at most
// nine tenths of the window high (less on a short window, so that the top stays in view),
// can be dragged between 40 % and that height, and closes on a tap beside it or Escape.
// Notices are shown above it while it is open.

#include <QPointer>
#include <QWidget>

#include <functional>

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

    double share() const { return m_share; }
    // Clamped to kMinShare … maxShare.
    void setShare(double share);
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
    QWidget* m_panel = nullptr;
    std::function<void()> m_closed;
    double m_share = kOpenShare;
    bool m_done = false;
    double m_dragStartY = -1;
    double m_dragStartShare = 0;
};

// Opens the sheet over the window of `context`; none when there is no window.
PosCartSheet* showPosCartSheet(QWidget* context, PosCartSheet::Body body, std::function<void()> closed);

} // namespace tarlex::pos
