#pragma once

// Pieces that the till's keypad dialogs draw their values with: the big left-to-right
// figure of the typed value, and the running price of a quantity under it.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;

namespace tarlex::pos {

// A bold figure written left to right in every language, standing at the end of the room it
// gets and drawn smaller, never cut, when it is wider than that room.
class FitFigure final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FitFigure)

public:
    FitFigure(double size, QWidget* parent);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The scale the text is drawn at for the present width (1 when it fits).
    double scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_color;
    QString m_text;
};

// The typed value as a bold figure of `size` pixels.
FitFigure* entryFigure(QWidget* parent, double size = 36);
// What a figure shows for a text: the text, "0" when it is empty.
QString figureText(const QString& text);

// The unit price in small muted text (as "price per unit" when a unit label is given), and
// under it, at the end, the total as a title-size amount.
class RunningPrice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunningPrice)

public:
    RunningPrice(int64_t unitPriceMinor, QString currency, std::optional<QString> unitLabel, QWidget* parent);

    void setTotal(int64_t totalMinor);
    int64_t total() const { return m_total; }
    QString priceText() const;

private:
    QString m_currency;
    QLabel* m_price = nullptr;
    QWidget* m_totalHolder = nullptr;
    QWidget* m_totalText = nullptr;
    int64_t m_total = -1;
};

} // namespace tarlex::pos
