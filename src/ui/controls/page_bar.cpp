/*
 * Provides a page's top bar, with back button, title and actions, and a larger header with title,
 * subtitle and a trailing control. The bar follows two notifiers: titleShown chooses the title
 * content, and scrolled fades the bottom border. The ShellChrome found for the bar adds its own
 * actions and a title to fall back on; it is looked up at construction and again on show. The
 * header has no layout object: place() both measures and positions its parts, so the height it
 * reports and the height it uses come from the same sums.
 */
#include "ui/controls/page_bar.h"

#include "ui/catalogue.h"
#include "ui/controls/shell_chrome.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr int kBarMinHeight = 56;
constexpr int kTitleFadeMs = 140;

// Markup in the text is shown as typed. PageHeader turns word wrap on afterwards for both of its
// labels.
QLabel* oneLineLabel(const QString& text, const TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    label->setText(text);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// One line with an ellipsis where it does not fit.
class ElidedLabel final : public QWidget {
public:
    ElidedLabel(QString text, const TarlexTextStyle& style, int indent, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_style(style)
        , m_indent(indent)
    {
        setFont(style.font());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    const QString& text() const { return m_text; }
    int indent() const { return m_indent; }
    QSize sizeHint() const override
    {
        return { m_indent + fontMetrics().horizontalAdvance(m_text),
            static_cast<int>(std::ceil(m_style.lineHeight())) };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(m_style.color);
        // The indent lies on the start side. With width 200 and indent 12, the text gets x 12 to
        // 199 from left to right, and 0 to 187 when mirrored.
        const QRect area = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(m_indent, 0, 0, 0));
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, area.width());
        const Qt::Alignment start = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter);
        painter.setLayoutDirection(layoutDirection());
        painter.drawText(area, static_cast<int>(start), shown);
    }

private:
    QString m_text;
    TarlexTextStyle m_style;
    int m_indent;
};

} // namespace

KBackButton::KBackButton(std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("kpage-back"));
    setAutoRaise(true);
    setMinimumSize(48, 48);
    setFont(iconFont(24));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) {
            onPressed();
        }
    });
    updateArrow();
}

// A new parent can bring another direction, so the arrow and its texts are set again then too.
void KBackButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ParentChange) {
        updateArrow();
    }
    QToolButton::changeEvent(event);
}

void KBackButton::updateArrow()
{
    // Back points towards the start of the line, which is the right side in a right-to-left
    // layout.
    const TarlexIcon arrow = layoutDirection() == Qt::RightToLeft ? icons::arrowRight : icons::arrowLeft;
    setText(iconText(arrow.codePoint));
    setToolTip(catalogueOf(this).commonBack());
    setAccessibleName(toolTip());
}

// Static, so its address stays valid for every bar that keeps a pointer to it; never() works the
// same way and is also the default for a missing notifier.
const BoolNotifier& KPageBar::always()
{
    static const BoolNotifier notifier(true);
    return notifier;
}

const BoolNotifier& KPageBar::never()
{
    static const BoolNotifier notifier(false);
    return notifier;
}

KPageBar::KPageBar(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_row(new QHBoxLayout(this))
    , m_titleSlot(new QWidget(this))
{
    setObjectName(QStringLiteral("kpage-bar"));
    // This tells Qt not to clear the background first, so paintEvent() must fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // After these two checks the rest of the class uses both pointers without a null test, so they
    // must come before the connections below.
    if (m_options.titleShown == nullptr) {
        m_options.titleShown = &never();
    }
    if (m_options.scrolled == nullptr) {
        m_options.scrolled = &never();
    }
    m_row->setSpacing(0);
    if (m_options.onBack) {
        m_back = new KBackButton(m_options.onBack, this);
        m_row->addWidget(m_back, 0, Qt::AlignVCenter);
        m_row->addSpacing(4);
    }
    m_titleSlot->setObjectName(QStringLiteral("kpage-bar-title"));
    m_titleSlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The slot has no layout; eventFilter() watches its size and passes it on to the title
    // contents.
    m_titleSlot->installEventFilter(this);
    // The only stretch in the row: the slot takes the spare width and pushes the actions to the
    // end.
    m_row->addWidget(m_titleSlot, 1);
    setMinimumHeight(kBarMinHeight);
    // The values equal the stored ones, so this sets the margins only and does not build a title
    // yet.
    setPadding(m_options.padding, m_options.inset);
    connect(m_options.titleShown, &BoolNotifier::changed, this, [this](bool) { rebuildTitle(true); });
    // Starts from the notifier's present value, so a bar made over an already scrolled page has
    // its border without a fade.
    m_borderFade = new MotionValue(
        *this, std::chrono::milliseconds(200), QEasingCurve::Linear, m_options.scrolled->value() ? 1 : 0);
    connect(m_options.scrolled, &BoolNotifier::changed, this, [this](bool on) { m_borderFade->setTarget(on ? 1 : 0); });
    // Comes before the two rebuilds, because both read m_chrome.
    connectChrome();
    rebuildActions();
    rebuildTitle(false);
}

// Moves the subscription to the chrome that now applies. It returns early for the same chrome, so
// repeated calls do not connect twice. It rebuilds nothing itself; callers do that afterwards.
void KPageBar::connectChrome()
{
    ShellChrome* chrome = ShellChrome::maybeOf(this);
    if (chrome == m_chrome) {
        return;
    }
    if (m_chrome != nullptr) {
        disconnect(m_chrome, nullptr, this, nullptr);
    }
    m_chrome = chrome;
    if (m_chrome != nullptr) {
        connect(m_chrome, &ShellChrome::changed, this, [this] {
            rebuildActions();
            rebuildTitle(false);
        });
    }
}

void KPageBar::changeEvent(QEvent* event)
{
    // The margins are stored as left and right, so a change of direction needs them worked out
    // again.
    if (event->type() == QEvent::LayoutDirectionChange) {
        setPadding(m_options.padding, m_options.inset);
    }
    QWidget::changeEvent(event);
}

void KPageBar::showEvent(QShowEvent* event)
{
    // The bar may have been made before it was put below the shell.
    if (ShellChrome::maybeOf(this) != m_chrome) {
        connectChrome();
        rebuildActions();
        rebuildTitle(false);
    }
    QWidget::showEvent(event);
}

// The back button is at least 48 wide around a 24 glyph, which leaves about 12 of air on each
// side. Starting 12 earlier lines the glyph up with the inset: 24 gives 12. The floor of 4 applies
// to small insets, so 12 gives 4, not 0.
double KPageBar::startInset() const
{
    return m_options.onBack ? std::max(4.0, m_options.inset - 12) : m_options.inset;
}

void KPageBar::setPadding(double padding, double inset)
{
    const bool changed = padding != m_options.padding || inset != m_options.inset;
    // Stored before the margins are computed, because startInset() reads them from the options.
    m_options.padding = padding;
    m_options.inset = inset;
    m_row->setContentsMargins(
        directionalMargins(layoutDirection(), static_cast<int>(std::lround(startInset())), 0, 8, 0));
    if (changed) {
        rebuildTitle(false);
    }
}

// Makes every action anew, the page's own first and the shell's after them. The bar deletes the
// widgets at the next rebuild, so a pointer to one must not be kept across a chrome change.
void KPageBar::rebuildActions()
{
    for (QWidget* widget : m_actionWidgets) {
        m_row->removeWidget(widget);
        delete widget;
    }
    m_actionWidgets.clear();
    // Removing the widgets leaves their 4 pixel spacers behind. They are taken off the end until
    // the title slot is reached, or gaps would pile up with each rebuild. The back button and its
    // spacer stand before the slot and stay.
    while (m_row->count() > 0 && m_row->itemAt(m_row->count() - 1)->widget() != m_titleSlot) {
        delete m_row->takeAt(m_row->count() - 1);
    }
    std::vector<std::function<QWidget*(QWidget&)>> all = m_options.actions;
    const size_t own = all.size();
    if (m_chrome != nullptr) {
        all.insert(all.end(), m_chrome->actions().begin(), m_chrome->actions().end());
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& make = all[i];
        QWidget* action = make ? make(*this) : nullptr;
        // An empty factory or one that returns null is skipped before the spacer is added, so it
        // leaves no gap.
        if (action == nullptr) {
            continue;
        }
        // Indices from `own` on came from the chrome: with two page actions and one shell action,
        // only index 2 is marked.
        if (i >= own) {
            markShellAction(*action);
        }
        m_row->addSpacing(4);
        m_row->addWidget(action, 0, Qt::AlignVCenter);
        m_actionWidgets.push_back(action);
    }
}

// Picks the content in order of priority: the page's title when titleShown is set, else the
// shell's title, else nothing. Only a change of titleShown animates; changes of chrome or padding
// swap at once.
void KPageBar::rebuildTitle(bool animate)
{
    const TarlexTheme& theme = themeOf(this);
    QWidget* next = nullptr;
    QString state;
    if (m_options.titleShown->value()) {
        state = QStringLiteral("kpage-bar-page");
        // Moves the title from the bar's inset to the page's padding: padding 32 and inset 24 give
        // 8. It never goes negative, and behind a back button there is no indent.
        const int indent
            = m_options.onBack ? 0 : static_cast<int>(std::lround(std::max(0.0, m_options.padding - startInset())));
        next = new ElidedLabel(m_options.title, theme.text().titleMedium, indent, m_titleSlot);
    } else if (m_chrome != nullptr && m_chrome->title().has_value()) {
        state = QStringLiteral("kpage-bar-store");
        next = new ElidedLabel(*m_chrome->title(), theme.text().titleMedium, 0, m_titleSlot);
    } else {
        state = QStringLiteral("kpage-bar-none");
        // An empty widget rather than null, so an old title still has a successor to fade out
        // against.
        next = new QWidget(m_titleSlot);
    }
    next->setObjectName(state);
    QWidget* previous = m_titleContent;
    m_titleContent = next;
    m_titleState = state;
    next->setGeometry(m_titleSlot->rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    next->show();
    const std::chrono::milliseconds duration
        = animate ? motion(this, std::chrono::milliseconds(kTitleFadeMs)) : std::chrono::milliseconds::zero();
    // On the first build there is nothing to fade from, and a zero duration, as motion() may
    // return, means an immediate swap.
    const bool fade = previous != nullptr && duration.count() > 0;
    // A content still fading out from an earlier change goes now: the slot cross-fades two at most,
    // and each fade goes with its content's effect.
    for (QWidget* child : m_titleSlot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != next && (child != previous || !fade)) {
            delete child;
        }
    }
    if (!fade) {
        return;
    }
    // Cross-fade: the new content rises from a quarter of its height while the old one fades.
    QVariantAnimation* fadeIn = fadeOpacity(*next, 0, 1, duration, QEasingCurve::OutCubic, FadeEnd::drop);
    connect(fadeIn, &QVariantAnimation::valueChanged, next, [next](const QVariant& v) {
        // For a content 56 high the offset runs from 14 at the start through 7 at value 0.5 to 0
        // at the end.
        next->move(0, static_cast<int>(std::lround((1 - v.toDouble()) * next->height() / 4.0)));
    });
    connect(fadeIn, &QVariantAnimation::finished, next, [next] { next->move(0, 0); });
    QVariantAnimation* fadeOut = fadeOpacity(*previous, 1, 0, duration, QEasingCurve::InCubic, FadeEnd::keep);
    // Deleted later, not here: the fade goes with the old content's effect, so an immediate delete
    // would destroy the animation while it is still emitting finished.
    connect(fadeOut, &QVariantAnimation::finished, previous, &QObject::deleteLater);
}

QString KPageBar::titleState() const
{
    return m_titleState;
}

// Tells the state the border is heading for, not what is painted: it is true as soon as the page
// is scrolled, while the line may still be fading in.
bool KPageBar::borderShown() const
{
    return m_options.scrolled->value();
}

QSize KPageBar::sizeHint() const
{
    return { QWidget::sizeHint().width(), std::max(kBarMinHeight, QWidget::sizeHint().height()) };
}

void KPageBar::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), palette.background);
    if (m_borderFade->value() > 0) {
        // The fade scales the border colour's own alpha, so a half transparent border at half fade
        // is painted at 0.25.
        painter.fillRect(QRect(0, height() - 1, width(), 1),
            withAlpha(palette.border, palette.border.alphaF() * m_borderFade->value()));
    }
}

bool KPageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleSlot && event->type() == QEvent::Resize) {
        for (QWidget* child : m_titleSlot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Only the size is set. The position belongs to a running cross-fade, which would jump
            // if it were reset here.
            child->resize(m_titleSlot->size());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Only creates the parts; they get their positions from place() at the first resize.
PageHeader::PageHeader(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("page-header"));
    const TarlexTheme& theme = themeOf(parent);
    m_title = oneLineLabel(m_options.title, theme.text().headlineMedium, this);
    m_title->setObjectName(QStringLiteral("page-header-title"));
    m_title->setWordWrap(true);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    if (!m_options.subtitle.isEmpty()) {
        makeSubtitle();
    }
    if (m_options.trailing != nullptr) {
        // From here on the header owns the trailing widget and deletes it with itself.
        m_options.trailing->setParent(this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PageHeader::makeSubtitle()
{
    const TarlexTheme& theme = themeOf(this);
    m_subtitle
        = oneLineLabel(m_options.subtitle, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    m_subtitle->setObjectName(QStringLiteral("page-header-subtitle"));
    m_subtitle->setWordWrap(true);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    if (subtitle == m_options.subtitle) {
        return;
    }
    const int before = height();
    m_options.subtitle = subtitle;
    if (subtitle.isEmpty()) {
        delete m_subtitle;
        m_subtitle = nullptr;
    } else if (m_subtitle == nullptr) {
        makeSubtitle();
        // Needed when the header is already on screen, since the new label would otherwise stay
        // hidden. In the constructor the label appears together with the header.
        m_subtitle->show();
    } else {
        m_subtitle->setText(subtitle);
    }
    // Its lines are those of the new text: a subtitle that wraps otherwise than the one before
    // would be cut to the old one's lines, or leave an empty line under it.
    const int after = place(width(), true);
    // The parent layout is asked to measure again only when the new text needs another height than
    // the header has now.
    if (after != before) {
        updateGeometry();
    }
}

// An explicit option wins. Without one, 599 is compact and 600 is not.
bool PageHeader::compactAt(int width) const
{
    return m_options.compact.value_or(width < 600);
}

// A wide header gives the trailing control at most half. A compact one lets it take all but 76: at
// 360 that is 284, and the title keeps 64 after the gap of 12. Below 152 the half is the larger
// value, so 140 gives 70.
int PageHeader::trailingLimit(int width) const
{
    return compactAt(width) ? std::max(width / 2, width - 76) : width / 2;
}

QSize PageHeader::sizeHint() const
{
    const int width = parentWidget() != nullptr ? parentWidget()->width() : 800;
    return { width, heightForWidth(width) };
}

int PageHeader::heightForWidth(int width) const
{
    // The cast holds only while place() changes no member and no child when apply is false; new
    // side effects there must stay behind that flag.
    return const_cast<PageHeader*>(this)->place(width, false);
}

void PageHeader::resizeEvent(QResizeEvent*)
{
    place(width(), true);
}

// Returns the height needed at `width`, and with apply set also styles and positions the parts.
// Both uses run through the same sums, so measured and applied heights cannot drift apart.
int PageHeader::place(int width, bool apply)
{
    const bool compact = compactAt(width);
    // The font is set only when the mode switches, not at every resize.
    if (apply && m_styledCompact != compact) {
        const TarlexTheme& theme = themeOf(this);
        const TarlexTextStyle& style = compact ? theme.text().titleLarge : theme.text().headlineMedium;
        m_title->setFont(style.font());
        m_styledCompact = compact;
    }
    const TarlexTheme& theme = themeOf(this);
    // Measured with the theme's font for this width, not the label's, which may still have the
    // font of the other mode during a mere measurement.
    const QFontMetrics titleMetrics((compact ? theme.text().titleLarge : theme.text().headlineMedium).font());
    const QFontMetrics subMetrics(theme.text().bodySmall.font());
    const Qt::LayoutDirection direction = layoutDirection();
    if (apply) {
        // Labels align a Latin title by its own text direction otherwise; the header's start
        // is the layout's.
        const Qt::Alignment start = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        m_title->setAlignment(start | Qt::AlignVCenter);
        if (m_subtitle != nullptr) {
            m_subtitle->setAlignment(start | Qt::AlignTop);
        }
    }
    // Rectangles below are written for left to right and mirrored here. At width 400, a control at
    // x 300 and 100 wide lands at x 0 from right to left. The 10000 is just ample height and does
    // not affect the mirroring.
    const auto setVisual = [&](QWidget* widget, QRect logical) {
        if (apply && widget != nullptr) {
            widget->setGeometry(QStyle::visualRect(direction, QRect(0, 0, width, 10000), logical));
        }
    };
    // Keeps the height between one line, even for an empty text, and maxLines: with lines of 20, a
    // text of five lines limited to three gets 60, not 100. A width of zero is measured as 1.
    const auto textHeight = [](const QFontMetrics& metrics, int w, const QString& text, int maxLines) {
        const int one = metrics.lineSpacing();
        const int full = metrics.boundingRect(QRect(0, 0, std::max(w, 1), 100000), Qt::TextWordWrap, text).height();
        return std::min(std::max(full, one), one * maxLines);
    };
    QWidget* trailing = m_options.trailing;
    const int limit = trailingLimit(width);
    QSize trailingSize;
    if (trailing != nullptr) {
        // Controls that wrap (the page's header controls) grow taller in the width they get.
        const int trailingWidth = std::min(trailing->sizeHint().width(), limit);
        trailingSize = QSize(trailingWidth,
            trailing->hasHeightForWidth() ? trailing->heightForWidth(trailingWidth) : trailing->sizeHint().height());
    }
    const int gapUnderTitle = compact ? 2 : 4;
    if (trailing == nullptr || !compact) {
        // Title and subtitle share the column before the trailing control, with a gap of 16: width
        // 800 and a control of 200 leave 584.
        const int columnWidth = trailing == nullptr ? width : std::max(0, width - 16 - trailingSize.width());
        const int titleHeight = textHeight(titleMetrics, columnWidth, m_options.title, 3);
        setVisual(m_title, QRect(0, 0, columnWidth, titleHeight));
        int height = titleHeight;
        if (m_subtitle != nullptr) {
            const int subHeight = textHeight(subMetrics, columnWidth, m_options.subtitle, 2);
            setVisual(m_subtitle, QRect(0, titleHeight + gapUnderTitle, columnWidth, subHeight));
            height += gapUnderTitle + subHeight;
        }
        if (trailing != nullptr) {
            setVisual(trailing, QRect(width - trailingSize.width(), 0, trailingSize.width(), trailingSize.height()));
            height = std::max(height, trailingSize.height());
        }
        return height;
    }
    // In compact mode the title shares one row with the control, each centred on the taller one: a
    // title of 28 beside a control of 48 starts at y 10.
    const int titleWidth = std::max(0, width - 12 - trailingSize.width());
    const int titleHeight = textHeight(titleMetrics, titleWidth, m_options.title, 3);
    const int rowHeight = std::max(titleHeight, trailingSize.height());
    setVisual(m_title, QRect(0, (rowHeight - titleHeight) / 2, titleWidth, titleHeight));
    setVisual(trailing,
        QRect(width - trailingSize.width(), (rowHeight - trailingSize.height()) / 2, trailingSize.width(),
            trailingSize.height()));
    int height = rowHeight;
    if (m_subtitle != nullptr) {
        // The subtitle stands below that row, so it is measured at the full width, not the
        // title's.
        const int subHeight = textHeight(subMetrics, width, m_options.subtitle, 2);
        setVisual(m_subtitle, QRect(0, rowHeight + gapUnderTitle, width, subHeight));
        height += gapUnderTitle + subHeight;
    }
    return height;
}

} // namespace tarlex::ui
