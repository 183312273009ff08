#pragma once

#include "ui/typography.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace tarlex::ui {

class MotionValue;

// The fixed scale of amounts: font size and weight of the amount, and the size of a
// converted second amount.
enum class MoneySize { small, body, large, title, total };
struct MoneySizeMetrics {
    double amountSize;
    int amountWeight;
    double secondSize;
};
MoneySizeMetrics moneySizeMetrics(MoneySize size);

// What an amount means, which decides its colour.
enum class MoneyTone { normal, positive, negative, muted };

// The language tag of the nearest localization scope above `context`, "ar" without one.
QString moneyLocaleTag(const QObject* context);

// An amount as plain text in the context's language: the currency's own format when the
// code is known, else the whole minor-unit count (grouped, never divided) and the code.
QString defaultMoneyFormat(const QObject* context, int64_t minor, const QString& currency, bool showSign = false);
// The same in the language of `tag` (from moneyLocaleTag), for texts made away from the
// interface thread.
QString defaultMoneyFormatIn(const QString& tag, int64_t minor, const QString& currency, bool showSign = false);

// Right to left when the text holds an Arabic letter; digits, signs and Latin letters are
// not Arabic letters.
Qt::LayoutDirection moneyTextDirection(const QString& text);

// A caller's adjustments of the amount's style; what is set wins.
struct MoneyStyleAdjust {
    std::optional<double> size {};
    std::optional<int> weight {};
    std::optional<QColor> color {};
};

// An amount shown before in the same place (a rebuilt balance): the control cross-fades
// from it.
struct MoneyFadeFrom {
    int64_t minor = 0;
    QString currency {};
    MoneyTone tone = MoneyTone::normal;
};

struct MoneyTextOptions {
    int64_t minor = 0;
    QString currency {};
    std::optional<int64_t> approxMinor {};
    std::optional<QString> approxCurrency {};
    bool showSign = false;
    MoneySize size = MoneySize::body;
    MoneyTone tone = MoneyTone::normal;
    bool stacked = false;
    MoneyStyleAdjust style {};
    // The first amount is struck through (a total that no longer counts, such as a voided one).
    bool strikeOut = false;
    // Cross-fades from this amount over 140 ms (none with reduced motion) when its text or
    // colour differs from the amount's own.
    std::optional<MoneyFadeFrom> fadeFrom {};
};

// The one control that shows an amount. Each text is drawn in its own direction on one
// line and scaled down evenly when it is wider than the room it gets, so an amount is
// never wrapped or cut. A second, converted amount stands beside it (moving to the next
// line when both do not fit) or under it when stacked.
class MoneyText final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoneyText)

public:
    explicit MoneyText(MoneyTextOptions options, QWidget* parent = nullptr);

    const QString& firstText() const { return m_first; }
    bool struckOut() const { return m_options.strikeOut; }
    // Empty when there is no second amount.
    const QString& secondText() const { return m_second; }
    TarlexTextStyle firstStyle() const;
    TarlexTextStyle secondStyle() const;
    // The scale the first text is drawn at for the present width (1 when it fits).
    double firstScale() const;
    // Whether the second text stands on a line of its own now.
    bool secondOnOwnLine() const;
    // How far the cross-fade from the earlier amount has come: 1 without one or once done.
    double fadeProgress() const;
    const QString& fadedText() const { return m_fadeText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Formats both texts in the language of the tree the control stands in now.
    void format();

    struct Piece {
        QRectF box;
        double scale;
    };
    struct Arrangement {
        Piece first;
        std::optional<Piece> second;
        double height;
    };
    Arrangement arrange(double width) const;
    QSizeF natural(const QString& text, const TarlexTextStyle& style) const;

    QColor toneColor(MoneyTone tone) const;

    // The natural sizes last measured, by text and font: a layout asks for the height at a
    // width many times over while it settles, and measuring shapes the text each time.
    struct Measured {
        QString text;
        QFont font;
        QSizeF size;
    };
    mutable std::optional<Measured> m_measured[2];

    MoneyTextOptions m_options;
    QString m_first;
    QString m_second;
    QString m_fadeText;
    MotionValue* m_fade = nullptr;
};

} // namespace tarlex::ui
