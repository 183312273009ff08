/*
 * Draws the tappable tile of the add printer lists and builds the small pieces around it: back
 * link, spinner, group heading and note. The tile keeps its full title as the button text and
 * derives the visible label from it, again after each resize or language change. Its child labels
 * let the mouse through, so the tile handles hover and clicks as one button and paints the
 * background beneath them. The helper functions return widgets owned by the given parent.
 */
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"

#include "ui/controls/app_button.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

namespace {

// Lower limit for the height in both size hints, also when the layout would need less.
constexpr int kTileMinHeight = 56;
constexpr int kIconBox = 36;

// A quarter arc that turns while shown.
class SpinnerMark final : public QWidget {
public:
    explicit SpinnerMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees make a turn, so at 80 ms a step it takes 960 ms. After
            // 330 the angle returns to 0.
            m_angle = (m_angle + 30) % 360;
            update();
        });
        setAccessibleName(QStringLiteral("progress"));
    }

protected:
    // The timer runs only between show and hide, so a hidden spinner causes no repaints.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(ui::paletteOf(this).mutedForeground, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counterclockwise, so the negated angle turns
        // the mark clockwise: at 30 the start is -480. The span of 270 degrees leaves a gap of 90.
        // The inset of 2 leaves room for the pen, which reaches 1 beyond the path.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

QLabel* iconLabel(char32_t icon, int size, const QColor& color, QWidget* parent)
{
    QLabel* label
        = ui::plainTextLabel(ui::iconText(icon), ui::themeOf(parent).text().bodyMedium.withColor(color), parent);
    // Set after the label is made, so the icon font replaces the body font that came with the text
    // style.
    label->setFont(ui::iconFont(size));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

PrinterEntryTile::PrinterEntryTile(char32_t icon, const QString& title, const std::optional<QString>& subtitle,
    std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
{
    // The whole title is the button's text, which a language switch reaches; the label shows
    // it cut to two lines.
    setText(title);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A screen reader gets the title and subtitle as one name, such as "Office, USB", and the
    // title is the uncut one.
    setAccessibleName(subtitle ? title + QStringLiteral(", ") + *subtitle : title);
    setMinimumHeight(kTileMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    QLabel* mark = iconLabel(icon, 18, p.primary, this);
    // paintEvent() finds the label by this name to paint the box behind it, so the two must change
    // together.
    mark->setObjectName(QStringLiteral("entry-icon"));
    mark->setFixedSize(kIconBox, kIconBox);
    mark->setAlignment(Qt::AlignCenter);
    row->addWidget(mark, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_titleLabel = ui::plainTextLabel(title, theme.text().titleSmall.withColor(p.foreground), this);
    m_titleLabel->setObjectName(QStringLiteral("entry-title"));
    m_titleLabel->setWordWrap(true);
    alignToStart(m_titleLabel, parent ? parent : this);
    // Without this the label could take the mouse events meant for the button around it.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_titleLabel);
    // Without a subtitle m_subtitleLabel stays null, which subtitle() and followDirection() test
    // for.
    if (subtitle) {
        m_subtitleLabel = ui::plainTextLabel(*subtitle, theme.text().bodySmall.withColor(p.mutedForeground), this);
        m_subtitleLabel->setObjectName(QStringLiteral("entry-subtitle"));
        m_subtitleLabel->setWordWrap(true);
        alignToStart(m_subtitleLabel, parent ? parent : this);
        m_subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_subtitleLabel);
    }
    row->addLayout(texts, 1);
    const bool rtl = (parent ? parent->layoutDirection() : layoutDirection()) == Qt::RightToLeft;
    m_chevron = iconLabel(
        rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint, 16, p.mutedForeground, this);
    m_chevron->setObjectName(QStringLiteral("entry-chevron"));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // The callback is owned by the connection and lives as long as the tile. An empty one makes a
    // click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) {
            onTap();
        }
    });
}

QString PrinterEntryTile::title() const
{
    // The button text, not the label, since the label may hold a shortened title.
    return text();
}

std::optional<QString> PrinterEntryTile::subtitle() const
{
    return m_subtitleLabel ? std::optional<QString>(m_subtitleLabel->text()) : std::nullopt;
}

void PrinterEntryTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The label holds its own, possibly cut, copy of the title, so it has to be derived again from
    // the button text.
    if (event->type() == QEvent::LanguageChange)
        elide();
    if (event->type() == QEvent::LayoutDirectionChange)
        followDirection();
}

void PrinterEntryTile::followDirection()
{
    // The constructor aligned the labels by the parent's direction; from here on the tile's own
    // direction counts.
    alignToStart(m_titleLabel, this);
    if (m_subtitleLabel)
        alignToStart(m_subtitleLabel, this);
    // Toward the end of the reading direction, where the tile leads.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_chevron->setText(ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
}

QSize PrinterEntryTile::sizeHint() const
{
    const QSize hint = layout() ? layout()->sizeHint() : QSize(200, kTileMinHeight);
    // A layout height of 40 becomes 56, while 72 stays 72.
    return { hint.width(), std::max(hint.height(), kTileMinHeight) };
}

QSize PrinterEntryTile::minimumSizeHint() const
{
    const QSize hint = layout() ? layout()->minimumSize() : QSize(120, kTileMinHeight);
    return { hint.width(), std::max(hint.height(), kTileMinHeight) };
}

void PrinterEntryTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The cut depends on the label's width. Qt hands a resize to the layout before this handler,
    // so the label already has its new width.
    elide();
}

void PrinterEntryTile::elide()
{
    // Two lines at most for the title: a longer one is cut with an ellipsis.
    const QFontMetrics metrics(m_titleLabel->font());
    // The lower limit of 40 keeps the measuring usable while the label is still very narrow.
    const int width = std::max(40, m_titleLabel->width());
    QString shown = text();
    // Measures the title wrapped at the label's width; the height of 10000 is only there so as not
    // to limit the result.
    if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, shown).height() > metrics.lineSpacing() * 2) {
        // The title is cut as one line of twice the width, less two average characters for the
        // space lost where the words wrap. With a width of 200 and an average of 7, that is 386.
        shown = metrics.elidedText(text(), Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 2);
    }
    // Setting an unchanged text is skipped, which spares a needless update of the label and
    // layout.
    if (m_titleLabel->text() != shown) {
        m_titleLabel->setText(shown);
    }
}

void PrinterEntryTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset centres the 1 pixel border on whole pixels, which keeps it sharp.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = p.card;
    // Pressed is tested first, because a pressed tile is usually also under the mouse and would
    // otherwise get the weaker tint.
    if (isDown()) {
        fill = p.tint(p.foreground, 0.10);
    } else if (underMouse() || hasFocus()) {
        fill = p.tint(p.foreground, 0.05);
    }
    painter.fillPath(outline, fill);
    painter.setPen(QPen(hasFocus() ? p.ring : p.border, hasFocus() ? 2 : 1));
    painter.drawPath(outline);
    // The icon's box.
    if (auto* mark = findChild<QLabel*>(QStringLiteral("entry-icon"))) {
        QPainterPath box;
        box.addRoundedRect(QRectF(mark->geometry()), 8, 8);
        painter.fillPath(box, ui::withAlpha(p.primary, 0.12));
    }
}

QWidget* makeBackLink(const QString& caption, std::function<void()> onBack, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // The parent is read directly and must not be null. Back points against the reading direction,
    // so right-to-left gets the right arrow.
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    auto* button
        = new ui::AppButton({ .label = caption,
                                .onPressed = std::move(onBack),
                                .variant = ui::AppButtonVariant::tertiary,
                                .icon = rtl ? ui::icons::arrowRight.codePoint : ui::icons::arrowLeft.codePoint },
            holder);
    button->setObjectName(QStringLiteral("printer-back"));
    row->addWidget(button);
    row->addStretch(1);
    return holder;
}

QWidget* makeSpinner(QWidget* parent)
{
    // Callers see a plain QWidget, as the spinner class is local to this file; it starts by itself
    // when shown.
    return new SpinnerMark(parent);
}

void alignToStart(QLabel* label, const QWidget* directionOf)
{
    // The side comes from the directionOf widget, not from the label, and that widget must not be
    // null.
    label->setAlignment(ui::startAlignment(directionOf->layoutDirection()) | Qt::AlignVCenter);
}

QWidget* makeGroupHeading(
    char32_t icon, const QString& title, const QString& hint, bool busy, const QString& busyText, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(iconLabel(icon, 16, p.mutedForeground, block));
    QLabel* heading = ui::plainTextLabel(title, theme.text().titleSmall.withColor(p.foreground), block);
    heading->setObjectName(QStringLiteral("group-title"));
    heading->setAccessibleDescription(QStringLiteral("heading"));
    line->addWidget(heading);
    // The busy text counts only while busy is true; if it is empty, the spinner stands alone.
    if (busy) {
        line->addSpacing(4);
        if (!busyText.isEmpty()) {
            QLabel* searching
                = ui::plainTextLabel(busyText, theme.text().bodySmall.withColor(p.mutedForeground), block);
            searching->setObjectName(QStringLiteral("group-searching"));
            line->addWidget(searching);
        }
        line->addWidget(makeSpinner(block), 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    column->addLayout(line);
    if (!hint.isEmpty()) {
        QLabel* hintLabel = ui::plainTextLabel(hint, theme.text().bodySmall.withColor(p.mutedForeground), block);
        hintLabel->setObjectName(QStringLiteral("group-hint"));
        hintLabel->setWordWrap(true);
        alignToStart(hintLabel, parent);
        column->addWidget(hintLabel);
    }
    return block;
}

QWidget* makeNote(const QString& text, bool error, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    // The error flag switches colour, icon and object name together, so a failure is not told by
    // colour alone.
    const QColor ink = error ? p.danger : p.mutedForeground;
    auto* note = new QWidget(parent);
    note->setObjectName(error ? QStringLiteral("note-error") : QStringLiteral("note"));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    // Aligned to the top so that the icon stays by the first line when the text wraps.
    row->addWidget(iconLabel(error ? ui::icons::circleAlert.codePoint : ui::icons::info.codePoint, 14, ink, note), 0,
        Qt::AlignTop);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(ink), note);
    label->setObjectName(QStringLiteral("note-text"));
    label->setWordWrap(true);
    alignToStart(label, parent);
    row->addWidget(label, 1);
    return note;
}

} // namespace tarlex::printer_settings
