/*
 * Sends notices on to the shared notice function, picks direction icons, and draws a name cut to
 * its width. The icon functions read the layout direction at the moment of the call, so a caller
 * asks again after the direction changes. The text widget measures and paints with one stored
 * font, which keeps its size hints and its ellipsis in agreement.
 */
#include "features/customers/face/customer_chrome.h"

#include "ui/icons.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace tarlex::ui {

namespace {

bool rightToLeft(const QWidget* context)
{
    return (context ? context->layoutDirection() : Qt::LeftToRight) == Qt::RightToLeft;
}

} // namespace

void showCustomerMessage(const QWidget* context, const QString& text, NoticeKind kind, const QString& actionLabel,
    std::function<void()> onAction)
{
    std::vector<NoticeAction> actions;
    // Without a label there is no button, and `onAction` is dropped without being called.
    if (!actionLabel.isEmpty())
        actions.push_back(NoticeAction { actionLabel, std::move(onAction) });
    showNotice(context, text, kind, std::move(actions));
}

char32_t backArrow(const QWidget* context)
{
    return rightToLeft(context) ? icons::arrowRight.codePoint : icons::arrowLeft.codePoint;
}

char32_t forwardChevron(const QWidget* context)
{
    return rightToLeft(context) ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint;
}

OneLineText::OneLineText(QString text, const TarlexTextStyle& style, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_font(style.font())
    , m_color(style.color)
    , m_lineHeight(std::max(QFontMetrics(m_font).height(), static_cast<int>(std::ceil(style.lineHeight()))))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

QString OneLineText::shownText() const
{
    return QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width());
}

QSize OneLineText::sizeHint() const
{
    // One pixel over the measured advance, slack that keeps a name from being cut at its own hint.
    return { QFontMetrics(m_font).horizontalAdvance(m_text) + 1, m_lineHeight };
}

QSize OneLineText::minimumSizeHint() const
{
    const QFontMetrics metrics(m_font);
    // A name narrower than "W…" keeps its own width as the minimum: with hints of 9 and 22 the
    // answer is 9.
    return { std::min(sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("W\u2026"))), m_lineHeight };
}

void OneLineText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    // AlignLeading follows the painter's direction, so without this the text's own script could
    // choose the side.
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter, shownText());
}

} // namespace tarlex::ui
