/*
 * Builds a button out of child labels and caller widgets, and paints only the background and focus
 * ring itself. The constructor creates the parts that the options ask for, so the icon, subtitle
 * and check labels may stay null and the helpers skip them. Later events keep the labels current:
 * a resize cuts the texts again, an enabled or palette change recolours them, and a direction
 * change realigns them. The options keep the full texts throughout, while the labels may show
 * shortened ones.
 */
#include "ui/controls/sheet_row.h"

#include "l10n/l10n.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr int kSheetRowMinHeight = 56;

} // namespace

SheetRow::SheetRow(SheetRowOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Takes the full texts, not the cut ones on the labels: title "Tea" with subtitle "Hot" is
    // read as "Tea, Hot".
    setAccessibleName(
        m_options.subtitle.isEmpty() ? m_options.title : m_options.title + QStringLiteral(", ") + m_options.subtitle);
    if (m_options.selected) {
        // Announced as a selected button.
        setCheckable(true);
        setChecked(true);
    }
    // The fixed vertical policy holds the row at the height from sizeHint, while its width follows
    // the sheet.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    if (m_options.leading) {
        m_options.leading->setParent(this);
        // The mouse passes through to the row, so a press on the leading part still clicks the
        // button. The icon, the texts and the check mark do the same.
        m_options.leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_options.leading, 0, Qt::AlignVCenter);
    } else if (m_options.icon) {
        m_icon = new QLabel(ui::iconText(*m_options.icon), this);
        m_icon->setFont(ui::iconFont(22));
        m_icon->setFixedWidth(28);
        m_icon->setAlignment(Qt::AlignCenter);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = ui::plainTextLabel(m_options.title, theme.text().bodyLarge.withWeight(500), this);
    m_title->setObjectName(QStringLiteral("sheet-row-title"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text's own width is ignored in the layout, so a long title is cut instead of widening
    // the row. It also keeps a shortened text from changing the width it was cut to.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_title);
    if (!m_options.subtitle.isEmpty()) {
        m_subtitle = ui::plainTextLabel(m_options.subtitle, theme.text().bodySmall, this);
        m_subtitle->setObjectName(QStringLiteral("sheet-row-subtitle"));
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
    if (m_options.trailing) {
        // Unlike the other parts, this widget keeps its mouse events, so a control placed here can
        // be pressed apart from the row.
        m_options.trailing->setParent(this);
        row->addWidget(m_options.trailing, 0, Qt::AlignVCenter);
    }
    if (m_options.selected) {
        m_check = new QLabel(ui::iconText(ui::icons::check.codePoint), this);
        m_check->setFont(ui::iconFont(20));
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_check, 0, Qt::AlignVCenter);
    }
    // Both run after the last label is made, since they set only the labels that exist by then.
    colour();
    align();
}

QSize SheetRow::sizeHint() const
{
    // The layout knows nothing of the minimum: contents 40 high give 56, contents 70 high stay 70.
    QSize hint = layout()->sizeHint();
    hint.setHeight(std::max(hint.height(), kSheetRowMinHeight));
    return hint;
}

QSize SheetRow::minimumSizeHint() const
{
    QSize hint = layout()->minimumSize();
    hint.setHeight(std::max(hint.height(), kSheetRowMinHeight));
    return hint;
}

void SheetRow::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QColor fill;
    if (m_options.selected) {
        // Selection comes first, so a marked row keeps its tint while it is pressed or hovered.
        fill = p.tint(p.primary, p.isLight() ? 0.10 : 0.22);
    } else if (isDown()) {
        fill = p.tint(p.foreground, 0.08);
    } else if (underMouse() && isEnabled()) {
        fill = p.tint(p.foreground, 0.04);
    }
    // A default QColor is invalid and stands for no fill here; without a fill or focus there is
    // nothing to paint.
    if (!fill.isValid() && !hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps most of the 2-wide focus ring inside the widget, where it is not
    // clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (fill.isValid()) {
        painter.fillPath(shape, fill);
    }
    if (hasFocus()) {
        painter.setPen(QPen(p.ring, 2));
        painter.drawPath(shape);
    }
}

void SheetRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    elide();
}

void SheetRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Recolouring changes the labels' palettes, not the row's, so it does not lead back here.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        colour();
    }
    if (event->type() == QEvent::LayoutDirectionChange) {
        align();
    }
}

// AlignAbsolute stops Qt from mirroring left and right once more in a right-to-left row, which
// would undo the side chosen here.
void SheetRow::align()
{
    // A plain-text label aligns by the script of its text, so a Latin name would sit at the
    // left of a right-to-left row; the row's own direction decides instead.
    const Qt::Alignment start = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (QLabel* label : { m_title, m_subtitle }) {
        if (label) {
            label->setAlignment(start);
        }
    }
}

void SheetRow::elide()
{
    // Cuts from the full text each time, so a row that grows wider gets its letters back.
    auto cut = [](QLabel* label, const QString& full) {
        if (!label) {
            return;
        }
        const QFontMetrics metrics(label->font());
        label->setText(metrics.elidedText(full, Qt::ElideRight, std::max(0, label->width())));
    };
    cut(m_title, m_options.title);
    cut(m_subtitle, m_options.subtitle);
}

void SheetRow::colour()
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    // Disabled outranks danger: a disabled danger row is muted, not red.
    const QColor ink = !isEnabled() ? p.mutedForeground : (m_options.danger ? p.danger : p.foreground);
    // muteIcon affects the icon alone; the title keeps its ink.
    const QColor iconInk = m_options.muteIcon || !isEnabled() ? p.mutedForeground : ink;
    auto paint = [](QLabel* label, const QColor& colour) {
        if (!label) {
            return;
        }
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        label->setForegroundRole(QPalette::WindowText);
    };
    paint(m_icon, iconInk);
    paint(m_title, ink);
    paint(m_subtitle, p.mutedForeground);
    paint(m_check, p.primary);
}

void adoptContextLanguage(QWidget& holder, const QWidget* context)
{
    // Without a context the holder keeps the language and direction it has.
    if (!context) {
        return;
    }
    new LocalizationScope(ui::catalogueOf(context), &holder);
    holder.setLayoutDirection(context->layoutDirection());
}

QWidget* sheetSectionHeading(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label
        = ui::plainTextLabel(text, theme.text().labelMedium.withColor(theme.palette().mutedForeground), parent);
    // The side margins of 12 equal those of a row, so the heading starts level with the rows'
    // contents.
    label->setContentsMargins(12, 14, 12, 4);
    return label;
}

} // namespace tarlex::pos
