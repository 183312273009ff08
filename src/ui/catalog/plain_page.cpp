/*
 * Lays a page of built content over a whole window, as a child widget of it. pushPlainPage finds
 * window and container from a context widget, and closePlainPage climbs from a widget to the
 * nearest enclosing page and retires it.
 */
#include "ui/catalog/plain_page.h"

#include "ui/body_swap.h"
#include "ui/container_scope.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::catalog {

PlainPage::PlainPage(QWidget& window, state::ProviderContainer& container, const PlainPageContent& content)
    : QWidget(&window)
{
    setObjectName(QStringLiteral("plain-page"));
    // Attached before `content` runs, so that widgets built under this page can already find the
    // container.
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = content(container, *this);
    if (m_content)
        layout->addWidget(m_content);
    setGeometry(window.rect());
    // No layout of the window places this page, so it follows the window's size by watching its
    // resize events.
    window.installEventFilter(this);
    raise();
    show();
}

bool PlainPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PlainPage::paintEvent(QPaintEvent*)
{
    // Without this fill the window's own content would show through the page.
    QPainter painter(this);
    painter.fillRect(rect(), ui::paletteOf(this).background);
}

PlainPage* pushPlainPage(const QWidget* context, const PlainPageContent& content)
{
    QWidget* window = context ? context->window() : nullptr;
    state::ProviderContainer* container = ui::containerScopeOf(context);
    if (!window || !container)
        return nullptr;
    return new PlainPage(*window, *container, content);
}

bool closePlainPage(const QWidget* context)
{
    for (const QWidget* at = context; at; at = at->parentWidget()) {
        if (auto* page = qobject_cast<const PlainPage*>(at)) {
            auto* closing = const_cast<PlainPage*>(page);
            // Deletion waits for the event loop, so a button inside the page may call this.
            ui::retireWidget(closing);
            return true;
        }
    }
    return false;
}

} // namespace tarlex::catalog
