/*
 * Builds a titled card of rows and the tile that serves as a button in it. The group moves the
 * given rows into its card and separates them with dividers, while the tile lines up icon, texts,
 * badge and chevron. Whether a tile takes focus, shows a tint or a chevron and answers clicks and
 * keys follows from its callback being set. Mouse, keyboard and the accessible press action all
 * end in tap(). Painting reads the hover, press and focus state that the event handlers keep up to
 * date.
 */
#include "ui/settings/settings_group.h"

#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/settings/settings_accessible.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace settings_group_detail {

// The card that holds a group's rows.
class GroupCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& p = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A pen one pixel wide is centred on its path, so the inset of half a pixel keeps the
        // border inside the widget and on whole pixels.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, p.card);
        painter.setPen(QPen(p.border, 1));
        painter.drawPath(path);
    }
};

// The tile's 40 × 40 square of the accent tint with its icon.
class IconSquare final : public QWidget {
public:
    IconSquare(char32_t icon, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
    {
        setFixedSize(40, 40);
        setObjectName(QStringLiteral("settings-tile-icon"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& p = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(p.primary, p.isLight() ? 0.08 : 0.18));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // Zero is the default of the icon option and leaves the tinted square empty.
        if (m_icon != 0) {
            painter.setPen(p.primary);
            painter.setFont(iconFont(20));
            painter.drawText(rect(), Qt::AlignCenter, iconText(m_icon));
        }
    }

private:
    char32_t m_icon;
};

} // namespace settings_group_detail

using settings_group_detail::GroupCard;
using settings_group_detail::IconSquare;

SettingsDivider::SettingsDivider(int indent, QWidget* parent)
    : QWidget(parent)
    , m_indent(indent)
{
    setObjectName(QStringLiteral("settings-divider"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The indent is taken from the start side: width 400 and indent 68 give a line of 332, at x 68
// from left to right and at x 0 when mirrored. An indent wider than the divider gives an empty
// line.
QRect SettingsDivider::line() const
{
    const int length = std::max(0, width() - m_indent);
    return layoutDirection() == Qt::RightToLeft ? QRect(0, 0, length, 1) : QRect(m_indent, 0, length, 1);
}

void SettingsDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(line(), paletteOf(this).border);
}

SettingsGroup::SettingsGroup(const QString& title, std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings-group"));
    const TarlexTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_title = plainTextLabel(
        title, theme.text().labelSmall.withColor(theme.palette().mutedForeground).withWeight(600), this);
    m_title->setObjectName(QStringLiteral("settings-group-title"));
    // A label is announced as plain text, so the description carries the hint that this one is a
    // heading.
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_title->setContentsMargins(directionalMargins(layoutDirection(), 4, 0, 0, 0));
    m_title->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
    column->addWidget(m_title);

    m_card = new GroupCard(this);
    m_card->setObjectName(QStringLiteral("settings-group-card"));
    auto* rows = new QVBoxLayout(m_card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    bool first = true;
    for (QWidget* child : children) {
        // Callers can pass null for a row that does not apply: A, null, B becomes A, divider, B.
        if (child == nullptr) {
            continue;
        }
        // The divider goes in front of every row but the first, so none is left at the end of the
        // card.
        if (!first) {
            rows->addWidget(new SettingsDivider(kDividerIndent, m_card));
        }
        first = false;
        // From here on the card owns the row and deletes it with itself.
        child->setParent(m_card);
        rows->addWidget(child);
    }
    column->addWidget(m_card);
}

std::vector<SettingsDivider*> SettingsGroup::dividers() const
{
    // Looks at direct children only, so a divider nested inside a row is not counted.
    const QList<SettingsDivider*> found = m_card->findChildren<SettingsDivider*>(QString(), Qt::FindDirectChildrenOnly);
    return { found.begin(), found.end() };
}

SettingsTile::SettingsTile(SettingsTileOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    installSettingsAccessibility();
    setObjectName(QStringLiteral("settings-tile"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    setMinimumHeight(kMinHeight);
    // Makes Qt repaint the tile when the pointer enters or leaves; pointless for one that shows no
    // tint.
    setAttribute(Qt::WA_Hover, tappable());
    setFocusPolicy(tappable() ? Qt::StrongFocus : Qt::NoFocus);
    if (tappable()) {
        setCursor(Qt::PointingHandCursor);
        // The tint alone is the pointer's hover too: the ring tells which row has the keys.
        setFocusRingShape(*this, RingBase::rounded(8));
    }

    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->addWidget(new IconSquare(m_options.icon, this), 0, Qt::AlignVCenter);
    // The start margin of 16, the icon's 40 and this gap of 12 add up to 68, which is
    // SettingsGroup::kDividerIndent. Dividers therefore begin where the texts do, and a change to
    // one of these numbers needs a change to the other.
    row->addSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Equal stretches above and below keep the texts centred when the tile is taller than they
    // are.
    texts->addStretch(1);
    m_title = plainTextLabel(m_options.title, theme.text().titleSmall.withColor(p.foreground), this);
    m_title->setObjectName(QStringLiteral("settings-tile-title"));
    m_title->setWordWrap(true);
    m_title->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
    texts->addWidget(m_title);
    if (m_options.subtitleWidget != nullptr) {
        m_options.subtitleWidget->setParent(this);
        m_subtitle = m_options.subtitleWidget;
    } else if (!m_options.subtitle.isEmpty()) {
        auto* subtitle = plainTextLabel(m_options.subtitle, theme.text().bodySmall.withColor(p.mutedForeground), this);
        subtitle->setWordWrap(true);
        subtitle->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
        m_subtitle = subtitle;
    }
    if (m_subtitle != nullptr) {
        // Set for both kinds of subtitle, so it also replaces a name the caller gave to its own
        // widget.
        m_subtitle->setObjectName(QStringLiteral("settings-tile-subtitle"));
        texts->addWidget(m_subtitle);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);

    if (m_options.badge != nullptr) {
        m_options.badge->setParent(this);
        row->addSpacing(8);
        row->addWidget(m_options.badge, 0, Qt::AlignVCenter);
    }
    if (tappable()) {
        m_chevron
            = plainTextLabel(iconText(chevronGlyph()), theme.text().bodyMedium.withColor(p.mutedForeground), this);
        m_chevron->setObjectName(QStringLiteral("settings-tile-chevron"));
        // Comes after the label is styled, so that the icon font replaces the text font for this
        // glyph.
        m_chevron->setFont(iconFont(20));
        m_chevron->setFixedSize(20, 20);
        m_chevron->setAlignment(Qt::AlignCenter);
        row->addSpacing(4);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
    // Needs the layout and the chevron, if there is one, so it has to come after both are made.
    placeMargins();
}

// The arrow points towards the end of the line, so it flips with the layout direction.
char32_t SettingsTile::chevronGlyph() const
{
    return layoutDirection() == Qt::RightToLeft ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint;
}

// Title "Language", subtitle "English" and a badge label "New" are read as "Language, English,
// New".
QString SettingsTile::spokenText() const
{
    QStringList parts { m_options.title };
    if (auto* label = qobject_cast<QLabel*>(m_subtitle)) {
        parts << label->text();
    } else if (m_subtitle != nullptr) {
        // A subtitle widget that is not a label itself contributes the text of every label inside
        // it; if it holds none, it adds nothing.
        for (const QLabel* label : m_subtitle->findChildren<QLabel*>()) {
            parts << label->text();
        }
    }
    if (auto* label = qobject_cast<QLabel*>(m_options.badge)) {
        // A badge that is not a label is known only by its accessible name, and one without a name
        // is left out.
        parts << label->text();
    } else if (m_options.badge != nullptr && !m_options.badge->accessibleName().isEmpty()) {
        parts << m_options.badge->accessibleName();
    }
    // Without this an empty text would leave two separators in a row.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void SettingsTile::tap()
{
    if (m_options.onTap) {
        m_options.onTap();
    }
}

// Sets all that depends on direction here: the wider margin at the start, and the chevron's glyph.
// It runs at construction and again on each change of direction.
void SettingsTile::placeMargins()
{
    layout()->setContentsMargins(directionalMargins(layoutDirection(), 16, 12, 12, 12));
    if (m_chevron != nullptr) {
        m_chevron->setText(iconText(chevronGlyph()));
    }
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    // Hover is recorded for every tile, so the test for a callback here is what keeps a plain tile
    // untinted.
    if (!tappable() || !(m_hovered || m_pressed || hasFocus())) {
        return;
    }
    const TarlexTheme& theme = themeOf(this);
    QPainter painter(this);
    // A press wins over hover and focus, which share one tint.
    painter.fillRect(rect(), m_pressed ? theme.splashColor() : theme.hoverColor());
}

void SettingsTile::mousePressEvent(QMouseEvent* event)
{
    if (tappable() && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void SettingsTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared before anything else, so the press tint also ends when no tap follows.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    // The press must have begun on this tile and end inside it: dragging off before letting go
    // cancels the tap.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SettingsTile::keyPressEvent(QKeyEvent* event)
{
    // Keys act on press, unlike the mouse, which acts on release. Other keys go to the base class,
    // which passes them on to the parent.
    if (tappable()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void SettingsTile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        // A direction set after construction reaches the tile through this event.
        placeMargins();
    }
    QWidget::changeEvent(event);
}

} // namespace tarlex::ui
