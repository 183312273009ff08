/*
 * Puts a settings screen together on top of KSliverPage by translating its own options into that
 * page's. The body and the bottom bar are handed over as builder functions, the bar only when
 * there is a button to show. No pointers to the built parts are kept: the accessors search the
 * page's children by object name or type.
 */
#include "ui/settings/settings_page.h"

#include "ui/controls/app_button.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

SettingsPage::SettingsPage(SettingsPageOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings-page"));
    KSliverPage::Options page;
    page.title = options.title;
    page.subtitle = options.subtitle;
    page.primaryAction = options.action;
    page.maxWidth = options.maxWidth;
    page.storageKey = options.storageKey;
    // Captures a copy of the child builder, since `options` is a constructor parameter and does
    // not outlive the constructor.
    page.slivers = [children = options.children](QWidget& parent, const KPageLayout& layout) {
        auto* column = new QWidget(&parent);
        column->setObjectName(QStringLiteral("settings-page-column"));
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, kInset, 0, kInset);
        stack->setSpacing(kGap);
        if (children) {
            for (QWidget* child : children(*column, layout)) {
                // A null child is left out and takes no gap.
                if (child != nullptr) {
                    stack->addWidget(child);
                }
            }
        }
        return std::vector<QWidget*> { column };
    };
    if (options.bottomButton) {
        const double maxWidth = options.maxWidth;
        page.bottomBar = [makeButton = options.bottomButton, maxWidth](QWidget& parent) -> QWidget* {
            // The cast holds only while the page passes itself as the parent; the bar needs its
            // form factor.
            const auto& sliver = static_cast<KSliverPage&>(parent);
            auto* bar = new SettingsBottomBar(sliver.layout().formFactor(), maxWidth, &parent);
            bar->setButton(makeButton(*bar));
            return bar;
        };
    }
    m_page = new KSliverPage(std::move(page), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}

QWidget* SettingsPage::column() const
{
    // The name must match the one given in the builder above. The result is null when there is no
    // such column.
    return m_page->findChild<QWidget*>(QStringLiteral("settings-page-column"));
}

QWidget* SettingsPage::bottomBar() const
{
    // Finds the bar only as a direct child of the page, which is the parent the builder gives it.
    return m_page->findChild<SettingsBottomBar*>(QString(), Qt::FindDirectChildrenOnly);
}

AppButton* SettingsPage::bottomButton() const
{
    auto* bar = m_page->findChild<SettingsBottomBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar != nullptr ? bar->button() : nullptr;
}

SettingsPageState::SettingsPageState(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("settings-page-state"));
    // The height is fixed, so the space taken does not depend on the child, or on there being one.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child != nullptr) {
        layout->addWidget(child);
    }
}

SettingsBottomBar::SettingsBottomBar(FormFactor formFactor, double maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_formFactor(formFactor)
    , m_maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("settings-bottom-bar"));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
}

// Call it once per bar, as the builder does: items are appended to the row and earlier ones stay.
void SettingsBottomBar::setButton(AppButton* button)
{
    m_button = button;
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (button == nullptr) {
        return;
    }
    button->setParent(this);
    // On a compact form factor the button fills the bar; otherwise a stretch pushes it to the end
    // of the line.
    if (m_formFactor == FormFactor::compact) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    } else {
        row->addStretch(1);
        row->addWidget(button);
    }
}

QSize SettingsBottomBar::sizeHint() const
{
    const int button = m_button != nullptr ? m_button->sizeHint().height() : 0;
    // The top line, padding, button and padding: a button 48 high gives 73. These match the
    // vertical margins of 13 and 12 set on resize.
    return { 360, 1 + 12 + button + 12 };
}

void SettingsBottomBar::resizeEvent(QResizeEvent* event)
{
    // Centred under the page's content and at most as wide, never closer to the edges than the
    // form factor's padding.
    const int side = static_cast<int>(pageGutter(m_formFactor));
    const int room = std::max(0, width() - 2 * side);
    // With width 1000, padding 24 and a maximum of 720, room is 952 and extra 116. Margins of 140
    // on both sides then leave exactly 720.
    const int extra = room > m_maxWidth ? static_cast<int>(std::floor((room - m_maxWidth) / 2)) : 0;
    layout()->setContentsMargins(side + extra, 13, side + extra, 12);
    QWidget::resizeEvent(event);
}

void SettingsBottomBar::paintEvent(QPaintEvent*)
{
    const TarlexPalette& p = paletteOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), p.card);
    // Drawn after the fill, in the one pixel the top margin keeps free.
    painter.fillRect(QRect(0, 0, width(), 1), p.border);
}

} // namespace tarlex::ui
