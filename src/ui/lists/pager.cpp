#include "ui/lists/pager.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tarlex::ui {

namespace {

QPushButton* pagerButton(QWidget& parent, const QString& label, char32_t chevron, bool iconFirst)
{
    const TarlexTheme& theme = themeOf(&parent);
    auto* button = new QPushButton(&parent);
    const QString icon = iconText(chevron);
    button->setText(iconFirst ? icon + QStringLiteral(" ") + label : label + QStringLiteral(" ") + icon);
    button->setMinimumSize(44, 44);
    button->setFont(withIconGlyphs(theme.text().labelLarge.font()));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 6px; padding: 0 12px; } QPushButton:disabled { color: %3; }")
                              .arg(theme.palette().foreground.name(), theme.palette().input.name(),
                                  withAlpha(theme.palette().mutedForeground, 0.75).name(QColor::HexArgb)));
    return button;
}

} // namespace

Pager::Pager(int page, int pageCount, std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pager"));
    if (pageCount <= 1) {
        setFixedHeight(0);
        return;
    }
    const TarlexTheme& theme = themeOf(parent);
    const AppLocalizations texts = catalogueOf(parent);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_previous = pagerButton(
        *this, texts.uiPagerPrevious(), rtl ? icons::chevronRight.codePoint : icons::chevronLeft.codePoint, true);
    m_previous->setObjectName(QStringLiteral("pager-previous"));
    m_previous->setEnabled(page >= 2);
    m_next = pagerButton(
        *this, texts.uiPagerNext(), rtl ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint, false);
    m_next->setObjectName(QStringLiteral("pager-next"));
    m_next->setEnabled(page < pageCount);
    connect(m_previous, &QPushButton::clicked, this, [onPage, page] {
        if (onPage) {
            onPage(page - 1);
        }
    });
    connect(m_next, &QPushButton::clicked, this, [onPage, page] {
        if (onPage) {
            onPage(page + 1);
        }
    });
    m_position = new QLabel(texts.uiPagerPageOf(page, pageCount), this);
    m_position->setObjectName(QStringLiteral("pager-position"));
    m_position->setTextFormat(Qt::PlainText);
    m_position->setAlignment(Qt::AlignCenter);
    m_position->setWordWrap(true);
    m_position->setFont(theme.text().bodySmall.withWeight(500).font());
    QPalette palette = m_position->palette();
    palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
    m_position->setPalette(palette);
    m_position->setAccessibleDescription(QStringLiteral("live"));
    row->addStretch(1);
    row->addWidget(m_previous);
    row->addWidget(m_position);
    row->addWidget(m_next);
    row->addStretch(1);
}

} // namespace tarlex::ui
