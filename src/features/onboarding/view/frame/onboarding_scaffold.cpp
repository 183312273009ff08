/*
 * Frames an onboarding page: a fixed top bar above a scroll area whose canvas holds one column of
 * limited width. The constructor builds the whole widget tree once and takes over the page's
 * content and optional header. arrange() then adapts margins, vertical position and the card to
 * the available width. It runs at the end of construction and whenever the scaffold or the scroll
 * viewport is resized, so it relies on the scroll area, canvas and column already existing.
 */
#include "features/onboarding/view/frame/onboarding_scaffold.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/shell/brand_mark.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

// The column's card: drawn only while the scaffold asks for it.
class ColumnFrame final : public QWidget {
public:
    using QWidget::QWidget;
    // A plain flag: changing it does not repaint, so arrange() calls update() afterwards.
    bool card = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without the card nothing is painted, and what lies behind the column shows through.
        if (!card)
            return;
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, p.card);
        painter.setPen(QPen(p.border, 1));
        painter.drawPath(shape);
    }
};

} // namespace

OnboardingScaffold::OnboardingScaffold(OnboardingScaffoldOptions options, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_child(child)
{
    // A default name; screens may set their own once the scaffold is built, as the demo pages do.
    setObjectName(QStringLiteral("onboarding-scaffold"));
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations l = ui::catalogueOf(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("onboarding-top-bar"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    barRow->setSpacing(0);
    // The button exists only if there is a way back. Otherwise m_back is not set here and a small
    // space takes its place.
    if (m_options.onBack) {
        auto* back = new QToolButton(bar);
        m_back = back;
        back->setObjectName(QStringLiteral("onboarding-back"));
        back->setToolTip(l.commonBack());
        back->setAccessibleName(l.commonBack());
        back->setFont(ui::iconFont(24));
        // The arrow points back in the reading direction.
        back->setText(ui::iconText(
            layoutDirection() == Qt::RightToLeft ? ui::icons::arrowRight.codePoint : ui::icons::arrowLeft.codePoint));
        back->setAutoRaise(true);
        back->setFixedSize(40, 40);
        connect(back, &QToolButton::clicked, this, [this] {
            if (m_options.onBack)
                m_options.onBack();
        });
        barRow->addWidget(back);
    } else {
        barRow->addSpacing(8);
    }
    barRow->addSpacing(4);
    barRow->addWidget(new shell::BrandMark(28, {}, bar));
    barRow->addSpacing(8);
    QLabel* name = ui::plainTextLabel(l.commonAppNameShort(), theme.text().titleSmall, bar);
    name->setObjectName(QStringLiteral("onboarding-app-name"));
    // The name keeps to the mark and the space goes after it: a stretched label would put
    // the Latin name at the far end of a right-to-left bar, against the step label.
    barRow->addWidget(name);
    barRow->addStretch(1);
    if (!m_options.stepLabel.isEmpty()) {
        QLabel* step
            = ui::plainTextLabel(m_options.stepLabel, theme.text().bodyMedium.withColor(p.mutedForeground), bar);
        step->setObjectName(QStringLiteral("onboarding-step-label"));
        barRow->addWidget(step);
        barRow->addSpacing(12);
    }
    outer->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // There is no sideways scrolling, so the content has to fit the width; the title and subtitle
    // wrap for that reason.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas = new QWidget(m_scroll);
    m_canvas->setAutoFillBackground(false);
    auto* canvasColumn = new QVBoxLayout(m_canvas);
    canvasColumn->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    auto* column = new ColumnFrame(m_canvas);
    m_column = column;
    column->setObjectName(QStringLiteral("onboarding-column"));
    column->setMaximumWidth(m_options.maxWidth);
    auto* inner = new QVBoxLayout(column);
    inner->setSpacing(0);
    const Qt::Alignment textAlign = m_options.centered ? Qt::AlignHCenter : Qt::AlignLeading;
    if (m_options.header) {
        // The header moves into the column and is owned by it from here on. It is centred even
        // when the texts are aligned to the leading edge.
        m_options.header->setParent(column);
        inner->addWidget(m_options.header, 0, Qt::AlignHCenter);
        inner->addSpacing(20);
    }
    QLabel* title = ui::plainTextLabel(m_options.title, theme.text().headlineMedium, column);
    title->setObjectName(QStringLiteral("onboarding-title"));
    title->setWordWrap(true);
    title->setAlignment(textAlign);
    title->setAccessibleName(m_options.title);
    inner->addWidget(title);
    if (!m_options.subtitle.isEmpty()) {
        inner->addSpacing(8);
        QLabel* subtitle
            = ui::plainTextLabel(m_options.subtitle, theme.text().bodyLarge.withColor(p.mutedForeground), column);
        subtitle->setObjectName(QStringLiteral("onboarding-subtitle"));
        subtitle->setWordWrap(true);
        subtitle->setAlignment(textAlign);
        inner->addWidget(subtitle);
    }
    inner->addSpacing(24);
    // The content must not be null. Reparenting hands it to the column, so it is destroyed
    // together with the scaffold, whoever was its parent before.
    m_child->setParent(column);
    inner->addWidget(m_child);
    row->addStretch(1);
    // The large stretch gives the column nearly all the width until it reaches its maximum; the
    // rest is split evenly beside it. With a maximum of 560, a row of 936 leaves 188 on each side.
    row->addWidget(column, 100);
    row->addStretch(1);
    // arrange() addresses the canvas items by index: 0 is this space, 1 the row and 2 the space
    // below. Adding an item before them would shift the stretches to the wrong place.
    canvasColumn->addStretch(0);
    canvasColumn->addLayout(row);
    canvasColumn->addStretch(0);
    m_scroll->setWidget(m_canvas);
    // The viewport can change width while the scaffold does not, for example when the vertical
    // scroll bar appears, so its resizes are watched as well.
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll, 1);
    // Sets margins and card state before the first resize event arrives.
    arrange();
}

void OnboardingScaffold::setBackEnabled(bool enabled)
{
    // Does nothing on a page that was built without a back button.
    if (m_back)
        m_back->setEnabled(enabled);
}

void OnboardingScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool OnboardingScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrange();
    // The event is passed on rather than consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void OnboardingScaffold::arrange()
{
    // The viewport's width leaves out the scroll bar and is what the column really gets; the
    // scaffold's own width stands in while the viewport has none.
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : this->width();
    const ui::FormFactor form = ui::formFactorOf(width);
    const bool compact = form == ui::FormFactor::compact;
    // Side margins grow with the form factor: 16 on compact, 24 on medium, 32 on anything wider.
    const int side = compact ? 16 : (form == ui::FormFactor::medium ? 24 : 32);
    auto* canvasColumn = static_cast<QVBoxLayout*>(m_canvas->layout());
    canvasColumn->setContentsMargins(side, compact ? 8 : 24, side, 32);
    // Centred vertically from medium widths on; at the top on compact ones.
    canvasColumn->setStretch(0, compact ? 0 : 1);
    canvasColumn->setStretch(2, compact ? 1 : 1);
    if (compact)
        canvasColumn->setStretch(0, 0);
    // A compact width drops the card even if the options ask for it, which leaves the scarce space
    // to the content.
    m_cardShown = m_options.card && !compact;
    // The cast holds because the constructor stores a ColumnFrame in m_column.
    auto* column = static_cast<ColumnFrame*>(m_column);
    column->card = m_cardShown;
    // The inset lies within the column's maximum width: with the card shown, a column of 560
    // leaves 560 - 64 = 496 for the content.
    const int inset = m_cardShown ? 32 : 0;
    column->layout()->setContentsMargins(inset, inset, inset, inset);
    column->update();
}

} // namespace tarlex::onboarding
