/*
 * Sizes, places and paints the small widgets of the editing screens, which get their text, value
 * and action in the constructor. A click comes out as a call to the given action and changes no
 * value here. The title and the save bar measure with one helper both for the size they ask for
 * and for what they draw or place, so the two agree. Sides follow the layout direction: painted
 * parts look it up at each paint, while the save bar and the suffix text must place themselves
 * again when it changes.
 */
#include "ui/controls/editor_controls.h"

#include "ui/catalogue.h"
#include "ui/controls/catalog_icons.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr int kSaveBarColumn = 760;
constexpr int kSaveBarVertical = 12;
constexpr int kSuffixGap = 12;
constexpr int kSuffixHeight = 44;

QFont titleFont(const QWidget* widget)
{
    return themeOf(widget).text().headlineSmall.font();
}

// Qt offers a widget's class names to the installed factories, so the string must match the
// namespace and class name exactly: after a rename the title would silently lose its heading role.
// Null leaves the object to the other factories.
QAccessibleInterface* titleAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("tarlex::ui::TwoLineTitle") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    return nullptr;
}

} // namespace

// ---- TwoLineTitle -----------------------------------------------------------------------

TwoLineTitle::TwoLineTitle(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    // The static's initializer runs for the first title only, so the factory is installed once
    // however many titles are built.
    static const bool installed = [] {
        QAccessible::installFactory(titleAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList TwoLineTitle::linesFor(int width) const
{
    return wrappedTextLines(m_text, titleFont(this), width, 2, layoutDirection());
}

QStringList TwoLineTitle::shownLines() const
{
    return linesFor(width());
}

// An empty list of lines still counts as one, so a title without text keeps the height of a line.
// With a line spacing of 30, two lines give 60.
int TwoLineTitle::heightForWidth(int width) const
{
    const QFontMetrics metrics(titleFont(this));
    const qsizetype count = std::max<qsizetype>(1, linesFor(width).size());
    return int(count) * metrics.lineSpacing();
}

// Asks for room to show the whole text on one line, with 2 spare pixels. A layout that gives less
// gets its height from heightForWidth.
QSize TwoLineTitle::sizeHint() const
{
    const QFontMetrics metrics(titleFont(this));
    const int natural = metrics.horizontalAdvance(m_text) + 2;
    return { natural, heightForWidth(natural) };
}

// No least width: a long title must not force the window wider, as it can wrap and be cut instead.
QSize TwoLineTitle::minimumSizeHint() const
{
    return { 0, QFontMetrics(titleFont(this)).lineSpacing() };
}

// Draws the lines that heightForWidth counted, in the same font and line spacing, so the text
// fills that height exactly. Rows start at the top; spare height stays below them.
void TwoLineTitle::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter p(this);
    p.setFont(theme.text().headlineSmall.font());
    p.setPen(theme.palette().foreground);
    const QFontMetrics metrics(p.font());
    const Qt::Alignment align = Qt::AlignVCenter | ui::startAlignment(layoutDirection());
    int y = 0;
    for (const QString& line : shownLines()) {
        p.drawText(QRect(0, y, width(), metrics.lineSpacing()), int(align) | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

// ---- EditorHeader -----------------------------------------------------------------------

BackButton::BackButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("editor-back"));
    const QString back = catalogueOf(parent).commonBack();
    setToolTip(back);
    setAccessibleName(back);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
}

// Looked up at each call and not stored, so the arrow turns with a later change of direction at
// the next paint.
char32_t BackButton::glyph() const
{
    return layoutDirection() == Qt::RightToLeft ? catalog_icons::backRtl.codePoint : catalog_icons::backLtr.codePoint;
}

void BackButton::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same filled circle stands for hover, press and keyboard focus; no separate focus ring is
    // drawn here.
    if (underMouse() || hasFocus() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.muted);
        p.drawEllipse(QRectF(rect()));
    }
    p.setPen(palette.foreground);
    p.setFont(iconFont(22));
    p.drawText(rect(), Qt::AlignCenter, iconText(glyph()));
}

EditorHeader::EditorHeader(const QString& title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_back = new BackButton(this);
    // Without an action the button still shows, but a click does nothing. The header is the
    // connection's context, so the action is not called once the header is gone.
    if (onBack)
        connect(m_back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_title = new TwoLineTitle(title, this);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
}

// ---- SaveBar ----------------------------------------------------------------------------

SaveBar::SaveBar(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("save-bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_content) {
        m_content->setParent(this);
        // The bar has no QLayout, so it must watch the content itself for layout requests.
        m_content->installEventFilter(this);
    }
}

bool SaveBar::eventFilter(QObject* watched, QEvent* event)
{
    // The content has no layout of the bar's to tell that it wants another height (the error
    // count that shows above the button after a refused save): without this the bar kept its
    // height and squashed the button to a thin bar.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        // updateGeometry makes the parent's layout ask for the bar's size again, which may resize
        // it later; place fits the content to the present height until then.
        updateGeometry();
        place();
    }
    // The base answers false, so the request still reaches the content and its own layout.
    return QWidget::eventFilter(watched, event);
}

int SaveBar::sideInset() const
{
    switch (windowFormFactor(this)) {
    case FormFactor::compact:
        return 16;
    case FormFactor::medium:
        return 24;
    case FormFactor::expanded:
        return 32;
    }
    return 16;
}

namespace {

// What a child asks for: its size hint within its own least and most sizes (a fixed-size
// child without a layout has no hint of its own).
QSize wantedSize(const QWidget& widget)
{
    // A child fixed at 120 by 40 whose hint is -1 by -1 comes out as 120 by 40; a hint above the
    // maximum is cut to it.
    return widget.sizeHint().expandedTo(widget.minimumSize()).boundedTo(widget.maximumSize()).expandedTo(QSize(0, 0));
}

} // namespace

// The extra 1 is the line on top: content 48 high gives 48 + 24 + 1 = 73, and a bar without
// content is 25 high. place takes the same parts off again, so both must change together.
QSize SaveBar::sizeHint() const
{
    const QSize content = m_content ? wantedSize(*m_content) : QSize();
    return { content.width() + 2 * sideInset(), std::max(0, content.height()) + 2 * kSaveBarVertical + 1 };
}

// Example: a bar 1000 wide with insets of 32 has a column of 760 starting at 120. A button 200
// wide then stands at 120 + 760 - 200 = 680, or at 120 in a right-to-left layout.
void SaveBar::place()
{
    if (!m_content)
        return;
    const int side = sideInset();
    const int column = std::max(0, std::min(kSaveBarColumn, width() - 2 * side));
    const int columnX = (width() - column) / 2;
    const QSize hint = wantedSize(*m_content);
    // Content with an expanding horizontal policy takes the whole column; other content keeps its
    // wanted width, up to the column's.
    const bool fill = m_content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    const int w = fill ? column : std::min(column, hint.width());
    const int h = std::max(0, height() - 2 * kSaveBarVertical - 1);
    // The end side: the right in left-to-right layouts, the left in right-to-left ones.
    const int x = layoutDirection() == Qt::RightToLeft ? columnX : columnX + column - w;
    m_content->setGeometry(x, kSaveBarVertical + 1, w, h);
}

void SaveBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SaveBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction does not resize the bar, so resizeEvent would not move the content to
    // the other side.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void SaveBar::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter p(this);
    p.fillRect(rect(), palette.card);
    p.fillRect(QRect(0, 0, width(), 1), palette.border);
}

// ---- SwitchRow --------------------------------------------------------------------------

SwitchMark::SwitchMark(bool on, QWidget* parent)
    : QWidget(parent)
    , m_on(on)
{
    setFixedSize(44, 24);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SwitchMark::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the fixed 44 by 24 the track runs from 1 to 43 and is 22 high, which makes the knob 18.
    // Its left edge is at 43 - 2 - 18 = 23 on the right and at 3 on the left.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? palette.primary : palette.input);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    // On, the knob sits at the end side.
    const bool atRight = m_on != (layoutDirection() == Qt::RightToLeft);
    const double x = atRight ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(m_on ? palette.primaryForeground : palette.background);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

SwitchRow::SwitchRow(const QString& title, const std::optional<QString>& subtitle, bool value,
    std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    const TarlexTheme& theme = themeOf(parent ? parent : this);
    // Checkable for the checked state that assistive technology reads. nextCheckState does
    // nothing, so a click leaves that state equal to m_value.
    setCheckable(true);
    setChecked(value);
    setAccessibleName(title);
    if (subtitle)
        setAccessibleDescription(*subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The line has the keys for its switch: the ring around the line tells where they are.
    setFocusRingShape(*this, RingBase::rounded(8));
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = plainTextLabel(title, theme.text().bodyLarge.withColor(theme.palette().foreground), this);
    m_title->setWordWrap(true);
    // Lets presses on the text fall through to the row, which is the button; the subtitle and the
    // switch do the same.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    if (subtitle) {
        QLabel* sub
            = plainTextLabel(*subtitle, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        sub->setObjectName(QStringLiteral("switch-subtitle"));
        sub->setWordWrap(true);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    m_mark = new SwitchMark(value, this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    // m_value is set only at construction, so a second click before the row is built anew asks for
    // the same value again, not for the old one back.
    if (onChanged)
        connect(
            this, &QAbstractButton::clicked, this, [this, onChanged = std::move(onChanged)] { onChanged(!m_value); });
}

// The floor of 48 holds for short rows: a single line of 20 stays at 48, while texts 60 high give
// 68 with the margins of 4.
QSize SwitchRow::sizeHint() const
{
    const QSize hint = layout() ? layout()->sizeHint() : QSize(0, 48);
    return { hint.width(), std::max(48, hint.height()) };
}

// ---- FieldSuffixText --------------------------------------------------------------------

FieldSuffixText::FieldSuffixText(const QString& text, bool ltr, QWidget* parent)
    : QLabel(parent)
    , m_ltr(ltr)
{
    // Plain text, so a unit name that holds markup characters is shown as written.
    setTextFormat(Qt::PlainText);
    // Isolated left to right, so a currency code keeps its letters' order in any layout.
    setText(ltr ? QChar(0x2066) + text + QChar(0x2069) : text);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, paletteOf(parent).mutedForeground);
    setPalette(colors);
    setFixedHeight(kSuffixHeight);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    placeMargins();
}

void FieldSuffixText::placeMargins()
{
    // Qt does not mirror a widget's own contents margins, so the gap is worked out for the present
    // direction, at construction and after each change.
    setContentsMargins(directionalMargins(layoutDirection(), 0, 0, kSuffixGap, 0));
}

void FieldSuffixText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeMargins();
}

// ---- ScrollableEmpty --------------------------------------------------------------------

ScrollableEmpty::ScrollableEmpty(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
    , m_content(content)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("scrollable-empty-box"));
    box->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The layout is filled before setWidget, which takes the box's first size from it. Equal
    // stretches share the spare height: content 200 high in an area of 600 gets 200 above and
    // below. With taller content they shrink to nothing and the area scrolls.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    if (m_content) {
        m_content->setParent(box);
        column->addWidget(m_content, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // The box is as tall as the area (widgetResizable) but never shorter than the content.
    setWidget(box);
}

// Replaces QScrollArea's own hint, which is capped at a size based on the font, so tall content
// can ask for its full height.
QSize ScrollableEmpty::sizeHint() const
{
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return { content.width(), content.height() };
}

} // namespace tarlex::ui
