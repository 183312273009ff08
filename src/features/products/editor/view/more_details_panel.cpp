/*
 * Draws a collapsible section: a header button with a title, a short summary and a chevron, above
 * a content area that slides open and shut. A click on the header only leaves the panel as
 * toggleRequested; the section moves when its owner answers with setOpen, which updates the header
 * and animates the maximum height of the area. The summary is laid out by one function that serves
 * both measuring and painting, so the height asked for and the lines drawn agree. The header also
 * reports its open state to screen readers.
 */
#include "features/products/editor/view/more_details_panel.h"

#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace tarlex::product_editor {

using namespace std::chrono_literals;

namespace {

constexpr int kMoreHeaderMinHeight = 56;
constexpr int kMoreSidePadding = 16;
constexpr int kMoreVerticalPadding = 12;
constexpr int kMoreTitleGap = 4;
constexpr int kMoreChevronSize = 20;
constexpr int kMoreChevronGap = 12;
constexpr int kMoreMaxSummaryLines = 2;
// The wished-for duration; ui::motion has the last word and may bring it down to zero, which
// setOpen handles separately.
constexpr auto kMoreSizeAnimation = 200ms;

const QString kMoreSeparator = QStringLiteral(" · ");

QFont moreTitleFont(const QWidget* widget)
{
    return ui::themeOf(widget).text().titleMedium.withWeight(700).font();
}

QFont moreSummaryFont(const QWidget* widget, bool bold)
{
    const ui::TarlexTextStyle style = ui::themeOf(widget).text().bodyMedium;
    return (bold ? style.withWeight(700) : style).font();
}

// Heard as a button that is expanded or collapsed, with the summary as its description.
class MoreHeaderAccessible final : public QAccessibleWidget {
public:
    explicit MoreHeaderAccessible(MoreDetailsHeader* header)
        : QAccessibleWidget(header, QAccessible::Button)
    {
    }
    // Built from the live header on each query, so it cannot go stale. Expanded and collapsed are
    // always opposites, and expandable tells the reader that the pair has a meaning.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = static_cast<MoreDetailsHeader*>(widget())->isOpen();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        const auto* header = static_cast<MoreDetailsHeader*>(widget());
        if (t == QAccessible::Name)
            return header->text();
        // Hands over the full summary, including whatever the painted lines had to cut off.
        if (t == QAccessible::Description)
            return header->summaryText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        // Goes through click(), so assistive tools take the same path as the mouse: the clicked
        // signal, then toggleRequested.
        if (name == pressAction())
            static_cast<MoreDetailsHeader*>(widget())->click();
    }
};

// Factory that Qt asks with a class name for each object it needs an interface for. Returning null
// passes the question on to other factories. The name is compared with its namespaces, so renaming
// or moving the class without changing this string silently loses the custom interface.
QAccessibleInterface* moreHeaderAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("tarlex::product_editor::MoreDetailsHeader") && object && object->isWidgetType())
        return new MoreHeaderAccessible(static_cast<MoreDetailsHeader*>(object));
    return nullptr;
}

} // namespace

// ---- MoreDetailsHeader ------------------------------------------------------------------

struct MoreDetailsHeader::SummaryLines {
    struct Line {
        QString text;
        // Positions count from the start of this line's text, not from the start of the whole
        // summary.
        QList<QTextLayout::FormatRange> formats;
    };
    std::vector<Line> lines;
};

MoreDetailsHeader::MoreDetailsHeader(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    // A static initialised by a lambda, so the factory is installed once for the process however
    // many headers are made.
    static const bool installed = [] {
        QAccessible::installFactory(moreHeaderAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("more-toggle"));
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without this flag layouts would not ask heightForWidth, and a summary that wraps to a second
    // line would get too little room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MoreDetailsHeader::setSummary(std::vector<MoreSummaryItem> items)
{
    // Equal items leave early, which makes it cheap to call this after every change of the form.
    if (items == m_items)
        return;
    m_items = std::move(items);
    setAccessibleDescription(summaryText());
    // The new summary may take a different number of lines, so the layout must ask for the height
    // again; repainting alone would keep the old one.
    updateGeometry();
    update();
}

QString MoreDetailsHeader::summaryText() const
{
    QStringList parts;
    for (const MoreSummaryItem& item : m_items)
        parts.push_back(item.text);
    return parts.join(kMoreSeparator);
}

void MoreDetailsHeader::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    update();
    if (QAccessible::isActive()) {
        // The flags set here name the states that changed, not their new values. The reader then
        // fetches the values from state(), so m_open has to be set before the event goes out.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

int MoreDetailsHeader::textWidth(int width) const
{
    // Takes off both side paddings, the gap and the chevron: 2 * 16 + 12 + 20 = 64, so a width of
    // 300 leaves 236 for text. At least 1 is returned, as a line width of zero or less makes no
    // sense to the text layout.
    return std::max(1, width - 2 * kMoreSidePadding - kMoreChevronGap - kMoreChevronSize);
}

// Joins the items into one text, breaks it at the given width and returns at most two lines, the
// second one elided when more would follow. No items give no lines.
MoreDetailsHeader::SummaryLines MoreDetailsHeader::layoutSummary(int width) const
{
    SummaryLines result;
    if (m_items.empty())
        return result;
    const int available = textWidth(width);
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat bold;
    bold.setFont(moreSummaryFont(this, true));
    bool anyBold = false;
    for (const MoreSummaryItem& item : m_items) {
        if (!text.isEmpty())
            text += kMoreSeparator;
        if (item.warn) {
            // The start is taken after the separator and before the item is added. For "Brand"
            // followed by a warning "No price", the text is already 5 + 3 = 8 long, so the bold
            // range starts at 8 and covers 8 characters.
            formats.push_back({ int(text.size()), int(item.text.size()), bold });
            anyBold = true;
        }
        text += item.text;
    }
    // Cuts the bold ranges down to one line and shifts them to its start. A range from 8 to 16 on
    // a line that starts at 10 with length 10 becomes start 0, length 6; a range outside the line
    // drops out.
    const auto clipped = [&formats](int start, int length) {
        QList<QTextLayout::FormatRange> out;
        for (const QTextLayout::FormatRange& range : formats) {
            const int from = std::max(range.start, start);
            const int to = std::min(range.start + range.length, start + length);
            if (from < to)
                out.push_back({ from - start, to - from, range.format });
        }
        return out;
    };
    QTextLayout layout(text, moreSummaryFont(this, false));
    layout.setFormats(formats);
    layout.beginLayout();
    std::vector<std::pair<int, int>> spans;
    // Every line is created, even beyond the two shown, because the total tells whether the second
    // one needs an ellipsis. The width must be set before the next line is created, since it
    // decides where that one begins.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(available);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (std::size_t i = 0; i < spans.size() && i < std::size_t(kMoreMaxSummaryLines); ++i) {
        auto [start, length] = spans[i];
        const bool last
            = i + 1 == std::size_t(kMoreMaxSummaryLines) && spans.size() > std::size_t(kMoreMaxSummaryLines);
        // The cut line starts from all the remaining text, not just its own span, so the elision
        // has something to cut and fills the width.
        QString piece = last ? text.mid(start) : text.mid(start, length);
        if (last) {
            // Measured in the bold face when any part is bold, so the cut line always fits.
            piece = QFontMetrics(moreSummaryFont(this, anyBold)).elidedText(piece, Qt::ElideRight, available);
            length = int(piece.size());
            // The ellipsis replaces text and is no part of it, so it is left out of the range used
            // for the bold formats.
            if (piece.endsWith(QChar(0x2026)))
                --length;
        }
        // A wrapped line keeps the space it was broken at. It is removed, and the length follows
        // so that no format reaches past the text.
        while (!piece.isEmpty() && piece.back().isSpace()) {
            piece.chop(1);
            length = std::min(length, int(piece.size()));
        }
        result.lines.push_back({ piece, clipped(start, length) });
    }
    return result;
}

QStringList MoreDetailsHeader::shownSummaryLines() const
{
    QStringList lines;
    for (const SummaryLines::Line& line : layoutSummary(width()).lines)
        lines.push_back(line.text);
    return lines;
}

// Uses the same line layout and the same bold line height as paintEvent; change both together. For
// a title 20 high and summary lines of 18, no summary gives 24 + 20 = 44, raised to 56, and one
// line gives 44 + 4 + 18 = 66.
int MoreDetailsHeader::heightForWidth(int width) const
{
    const int lines = int(layoutSummary(width).lines.size());
    int height = 2 * kMoreVerticalPadding + QFontMetrics(moreTitleFont(this)).height();
    if (lines > 0)
        height += kMoreTitleGap + lines * QFontMetrics(moreSummaryFont(this, true)).height();
    return std::max(kMoreHeaderMinHeight, height);
}

QSize MoreDetailsHeader::sizeHint() const
{
    // Wide enough for the whole title beside the chevron, but at least 240. The summary does not
    // widen it, as it can wrap.
    const int width = std::max(240,
        QFontMetrics(moreTitleFont(this)).horizontalAdvance(text()) + 2 * kMoreSidePadding + kMoreChevronGap
            + kMoreChevronSize);
    return { width, heightForWidth(width) };
}

QSize MoreDetailsHeader::minimumSizeHint() const
{
    // Leaves 40 for text beside the fixed parts, 104 in all; a longer title is elided when
    // painted.
    return { 2 * kMoreSidePadding + kMoreChevronGap + kMoreChevronSize + 40, kMoreHeaderMinHeight };
}

void MoreDetailsHeader::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.palette().muted);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int available = textWidth(width());
    // In right-to-left layouts the text moves to the other side of the chevron. At width 300 it
    // starts at 300 - 16 - 236 = 48, which is the chevron's 16 + 20 plus the gap of 12.
    const int textX = rtl ? width() - kMoreSidePadding - available : kMoreSidePadding;
    const QFont title = moreTitleFont(this);
    const SummaryLines summary = layoutSummary(width());
    const int titleHeight = QFontMetrics(title).height();
    const int lineHeight = QFontMetrics(moreSummaryFont(this, true)).height();
    const int lines = int(summary.lines.size());
    const int contentHeight = titleHeight + (lines > 0 ? kMoreTitleGap + lines * lineHeight : 0);
    // Centres the content when the header is taller than it needs, but never starts above the top
    // padding.
    int y = std::max(kMoreVerticalPadding, (height() - contentHeight) / 2);

    QTextOption option;
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The side was already chosen from the direction; AlignAbsolute keeps Qt from mirroring it a
    // second time.
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    // The lines were broken by layoutSummary. Wrapping again here could push words to a further
    // line, which would not be drawn.
    option.setWrapMode(QTextOption::NoWrap);
    p.setFont(title);
    p.setPen(theme.palette().foreground);
    const QString shownTitle = QFontMetrics(title).elidedText(text(), Qt::ElideRight, available);
    p.drawText(QRect(textX, y, available, titleHeight), int(option.alignment()) | Qt::AlignVCenter, shownTitle);
    y += titleHeight + kMoreTitleGap;

    p.setPen(theme.palette().mutedForeground);
    for (const SummaryLines::Line& line : summary.lines) {
        QTextLayout layout(line.text, moreSummaryFont(this, false));
        layout.setTextOption(option);
        layout.setFormats(line.formats);
        layout.beginLayout();
        QTextLine only = layout.createLine();
        if (only.isValid()) {
            only.setLineWidth(available);
            only.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        // Centres the line within the bold line height, so regular and bold lines keep the same
        // spacing.
        layout.draw(&p, QPointF(textX, y + (lineHeight - (only.isValid() ? only.height() : lineHeight)) / 2));
        y += lineHeight;
    }

    const QRect chevron(rtl ? kMoreSidePadding : width() - kMoreSidePadding - kMoreChevronSize,
        (height() - kMoreChevronSize) / 2, kMoreChevronSize, kMoreChevronSize);
    p.setPen(theme.palette().mutedForeground);
    p.setFont(ui::iconFont(kMoreChevronSize));
    p.drawText(chevron, Qt::AlignCenter,
        ui::iconText(m_open ? ui::icons::chevronUp.codePoint : ui::icons::chevronDown.codePoint));
    if (hasFocus()) {
        p.setPen(QPen(theme.palette().ring, 2));
        p.setBrush(Qt::NoBrush);
        // Drawn one pixel inside the edge, since half of the 2 wide pen falls outside the
        // rectangle and would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

// ---- MoreDetailsPanel -------------------------------------------------------------------

MoreDetailsPanel::MoreDetailsPanel(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("more-details"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new MoreDetailsHeader(title, this);
    // The panel does not open itself on a click; it passes the request on, so the owner's state
    // stays the single source of what is open.
    connect(m_header, &QAbstractButton::clicked, this, &MoreDetailsPanel::toggleRequested);
    column->addWidget(m_header);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("more-content"));
    auto* inner = new QVBoxLayout(m_area);
    inner->setContentsMargins(0, 8, 0, 0);
    inner->setSpacing(0);
    if (m_content) {
        // The panel takes over the content, which from here on is deleted with it. A null content
        // is accepted and leaves the area empty.
        m_content->setParent(m_area);
        inner->addWidget(m_content);
    }
    m_area->setVisible(false);
    column->addWidget(m_area);
}

void MoreDetailsPanel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_header->setOpen(open);
    // Starts from what is on screen: the present height, or 0 while the area is hidden.
    int from = m_area->isVisible() ? m_area->height() : 0;
    if (m_animation) {
        // When toggled in mid-flight, the new run picks up at the height the old one had reached,
        // so the area turns round without a jump.
        from = m_animation->currentValue().toInt();
        m_animation->stop();
        m_animation->deleteLater();
    }
    // The height the content wants at the present width. Before the panel has a width, or when the
    // height does not depend on it, the size hint serves instead.
    const int full
        = m_area->hasHeightForWidth() && width() > 0 ? m_area->heightForWidth(width()) : m_area->sizeHint().height();
    const std::chrono::milliseconds duration = ui::motion(this, kMoreSizeAnimation);
    // With no animation wanted, the end state is set at once.
    if (duration.count() == 0) {
        settle();
        return;
    }
    // Limited before it is shown, otherwise the area could appear at full height for a moment
    // before the first step.
    m_area->setMaximumHeight(from);
    m_area->setVisible(true);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(int(duration.count()));
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(from);
    animation->setEndValue(open ? full : 0);
    connect(animation, &QVariantAnimation::valueChanged, m_area,
        [this](const QVariant& value) { m_area->setMaximumHeight(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        // Only the current animation may settle the panel; one that was replaced must not end the
        // run that followed it.
        if (m_animation == animation)
            settle();
        animation->deleteLater();
    });
    // Stored before the start, because the finished handler compares against it.
    m_animation = animation;
    animation->start();
}

void MoreDetailsPanel::settle()
{
    m_animation = nullptr;
    // Lifts the limit again so that content which grows while the section is open is not cut off.
    // A closed area is hidden, not merely squeezed to zero, which also keeps its fields out of the
    // tab order.
    m_area->setMaximumHeight(QWIDGETSIZE_MAX);
    m_area->setVisible(m_open);
}

} // namespace tarlex::product_editor
