/*
 * Wraps showNotice with at most one action and picks the arrow or chevron glyph from a widget's
 * layout direction, keeping no state between calls.
 */
#include "ui/customers/customer_chrome.h"

#include "ui/icons.h"

#include <QWidget>

namespace tarlex::ui {

namespace {

bool rightToLeft(const QWidget* context)
{
    // A null context counts as left to right.
    return (context ? context->layoutDirection() : Qt::LeftToRight) == Qt::RightToLeft;
}

} // namespace

void showCustomerMessage(const QWidget* context, const QString& text, NoticeKind kind, const QString& actionLabel,
    std::function<void()> onAction)
{
    // Without a label the list stays empty and onAction is dropped.
    std::vector<NoticeAction> actions;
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

} // namespace tarlex::ui
