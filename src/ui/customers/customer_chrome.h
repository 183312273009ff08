#pragma once

// Small pieces the customer screens share: the notice after an action, and the back arrow
// and forward chevron that follow the reading direction.

#include "ui/controls/notices.h"

#include <QString>

#include <functional>

class QWidget;

namespace tarlex::ui {

void showCustomerMessage(const QWidget* context, const QString& text, NoticeKind kind = NoticeKind::info,
    const QString& actionLabel = {}, std::function<void()> onAction = {});

// Code points of the kit's icons: right to left the arrow points right and the chevron left.
char32_t backArrow(const QWidget* context);
char32_t forwardChevron(const QWidget* context);

} // namespace tarlex::ui
