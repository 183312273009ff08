#pragma once

#include <QLabel>

class QResizeEvent;

namespace tarlex::ui {

// The font a one-line text is drawn in to fit `width`: the given one while the text fits, else
// smaller in steps (ui::fittingPixelSizes) down to `least` of its size; at the least size the
// text may still be wider.
QFont fontToFit(const QFont& font, const QString& text, int width, qreal least = 0.8);

// A name kept whole as long as its room allows: on one line, else wrapped at word breaks onto
// at most `lines` lines, else in a smaller size (in steps down to four fifths of its own), and only then
// cut with an ellipsis, the whole name in its tooltip.
class FittedName final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittedName)

public:
    FittedName(const QString& name, const QFont& font, int lines, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString m_name;
    QFont m_font;
    int m_lines = 1;
    bool m_fitting = false;
};

} // namespace tarlex::ui
