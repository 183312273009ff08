#pragma once

// Small pieces the customer screens share: the notice after an action, the back arrow and
// forward chevron that follow the reading direction, and a name on one line.

#include "ui/controls/notices.h"
#include "ui/typography.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QWidget;

namespace tarlex::ui {

void showCustomerMessage(const QWidget* context, const QString& text, NoticeKind kind = NoticeKind::info,
    const QString& actionLabel = {}, std::function<void()> onAction = {});

// Code points of the kit's icons: right to left the arrow points right and the chevron left.
char32_t backArrow(const QWidget* context);
char32_t forwardChevron(const QWidget* context);

// A text on one line (a customer's name) that asks for its whole width and, given less, is
// cut with an ellipsis instead of wrapping or being clipped.
class OneLineText final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneLineText)

public:
    OneLineText(QString text, const TarlexTextStyle& style, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The text as it is drawn at the present width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_lineHeight;
};

} // namespace tarlex::ui
