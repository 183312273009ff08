#include "ui/page_overlays.h"

#include "ui/focus_return.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tarlex::ui {

namespace {

const QString& ownerName()
{
    static const QString name = QStringLiteral("tarlex-overlay-owner");
    return name;
}

// Rides on the overlay: where it was opened from, and how to dismiss it.
class OverlayOwner final : public QObject {
public:
    OverlayOwner(QWidget& overlay, const QWidget* context, std::function<void()> dismiss)
        : QObject(&overlay)
        , m_dismiss(std::move(dismiss))
    {
        setObjectName(ownerName());
        // The whole chain: the control that opened the overlay may go before the overlay does
        // (a row rebuilt), its page stays known.
        for (const QWidget* up = context; up != nullptr && !up->isWindow(); up = up->parentWidget())
            m_openedFrom.emplace_back(up);
    }

    bool openedFromAny(const std::vector<const QWidget*>& areas) const
    {
        return std::any_of(m_openedFrom.begin(), m_openedFrom.end(), [&areas](const QPointer<const QWidget>& up) {
            return up != nullptr && std::find(areas.begin(), areas.end(), up.data()) != areas.end();
        });
    }

    void dismiss() const
    {
        if (m_dismiss)
            m_dismiss();
    }

private:
    std::vector<QPointer<const QWidget>> m_openedFrom;
    std::function<void()> m_dismiss;
};

OverlayOwner* ownerOf(const QObject& overlay)
{
    for (QObject* child : overlay.children()) {
        if (child->objectName() == ownerName()) {
            if (auto* owner = dynamic_cast<OverlayOwner*>(child))
                return owner;
        }
    }
    return nullptr;
}

bool shownOverlay(const QWidget* widget)
{
    for (const QWidget* up = widget; up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        if (ownerOf(*up) != nullptr && !up->isHidden())
            return true;
    }
    return false;
}

} // namespace

bool onShownOverlay(const QWidget* widget)
{
    return shownOverlay(widget);
}

void ownOverlay(QWidget& overlay, const QWidget* context, std::function<void()> dismiss)
{
    new OverlayOwner(overlay, context, std::move(dismiss));
}

std::vector<QPointer<QWidget>> overlaysOpenedFrom(const QWidget& window, const QWidget& page)
{
    // Oldest first, as the window raised them: an overlay opened from inside another comes
    // after it, and joins the areas whose overlays go.
    std::vector<const QWidget*> areas { &page };
    std::vector<QPointer<QWidget>> found;
    for (QObject* child : window.children()) {
        auto* overlay = qobject_cast<QWidget*>(child);
        const OverlayOwner* owner = overlay != nullptr ? ownerOf(*overlay) : nullptr;
        if (owner == nullptr || overlay->isHidden() || !owner->openedFromAny(areas))
            continue;
        areas.push_back(overlay);
        found.emplace_back(overlay);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

void dismissOverlay(const QWidget& overlay)
{
    if (const OverlayOwner* owner = ownerOf(overlay))
        owner->dismiss();
}

void leavePage(const QWidget& left, QWidget& shown)
{
    QWidget* window = left.window();
    std::vector<QPointer<QWidget>> overlays = overlaysOpenedFrom(*window, left);
    if (overlays.empty())
        return;
    QTimer::singleShot(0, window, [overlays = std::move(overlays), target = QPointer<QWidget>(&shown)] {
        // The page shown may have put the focus on its own control already; the overlays'
        // answers (and their focus returns) must not take it from there.
        const QPointer<QWidget> before(QApplication::focusWidget());
        for (const QPointer<QWidget>& overlay : overlays) {
            if (overlay != nullptr && !overlay->isHidden()) {
                if (const OverlayOwner* owner = ownerOf(*overlay))
                    owner->dismiss();
            }
        }
        if (target == nullptr || !target->isVisible())
            return;
        QWidget* now = QApplication::focusWidget();
        if (now != nullptr && now->isVisible() && (target->isAncestorOf(now) || shownOverlay(now)))
            return;
        if (before != nullptr && before->isVisible() && target->isAncestorOf(before)) {
            before->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (QWidget* control = firstControlIn(*target))
            control->setFocus(Qt::OtherFocusReason);
        else
            target->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tarlex::ui
