#pragma once

// The tappable blocks of the product overview: a card or a plain row that holds its own
// layout and, when it has an action, takes a tap anywhere on it (and Enter or Space with
// the focus on it). Without an action it is only a frame.

#include <QAbstractButton>

#include <functional>

namespace tarlex::catalog {

class OverviewFrame final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewFrame)

public:
    enum class Look { card, row };
    OverviewFrame(Look look, std::function<void()> onTap, QWidget* parent);

    bool hasAction() const { return bool(m_onTap); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Look m_look;
    std::function<void()> m_onTap;
};

// The chevron of a block with an action, pointing to the reading end.
QWidget* readingEndChevron(QWidget* parent);

} // namespace tarlex::catalog
