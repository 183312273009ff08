/*
 * Shows one page of a list as a table, or as cards where the width is compact, with a pager below.
 * responsiveSliverList is the entry for a page: it picks a lazy or a fully built list by the row
 * count and puts it in one segment with the Pager. ResponsiveListView makes its rows on the first
 * resize, since the choice between table and cards needs a real width, and makes them again when a
 * later resize changes that choice. The rows themselves come from list_rows, fed from the same
 * ErasedList in both forms.
 */
#include "ui/controls/responsive_list.h"

#include "ui/catalogue.h"
#include "ui/controls/lazy_list.h"
#include "ui/controls/list_rows.h"
#include "ui/controls/sliver_page.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::ui {

namespace {

// The chevron is a character of the button's text, so it takes the text colour, the disabled one
// too.
QPushButton* pagerButton(QWidget& parent, const QString& label, char32_t chevron, bool iconFirst)
{
    const TarlexTheme& theme = themeOf(&parent);
    auto* button = new QPushButton(&parent);
    const QString icon = iconText(chevron);
    button->setText(iconFirst ? icon + QStringLiteral(" ") + label : label + QStringLiteral(" ") + icon);
    button->setMinimumSize(44, 44);
    button->setFont(theme.text().labelLarge.font());
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 6px; padding: 0 12px; } QPushButton:disabled { color: %3; }")
                              .arg(theme.palette().foreground.name(), theme.palette().input.name(),
                                  withAlpha(theme.palette().mutedForeground, 0.75).name(QColor::HexArgb)));
    return button;
}

} // namespace

// Pages count from 1: with 4 pages, 0 becomes 1 and 9 becomes 4.
int clampPage(int page, int pageCount)
{
    if (page < 1) {
        return 1;
    }
    return page > pageCount ? pageCount : page;
}

int pageCountOf(int total, int pageSize)
{
    if (total < 1 || pageSize < 1) {
        return 1;
    }
    // Rounds up: 41 rows at 20 a page give 60 / 20 = 3, while 40 give 59 / 20 = 2.
    return (total + pageSize - 1) / pageSize;
}

// The pager stands for the page it was built with: a click reports the neighbouring number through
// onPage and changes nothing here, so another page needs a new Pager.
Pager::Pager(int page, int pageCount, std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pager"));
    // A single page needs no pager: it takes no height and gets no buttons or label.
    if (pageCount <= 1) {
        setFixedHeight(0);
        return;
    }
    const TarlexTheme& theme = themeOf(parent);
    const AppLocalizations texts = catalogueOf(parent);
    // The chevrons are plain characters that the layout does not mirror, so they are swapped here:
    // right to left, the previous button points right.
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

// Column 0 is left out of both results. The first numeric column after it becomes the headline
// value and the others become detail rows in their order: for text, text, numeric, numeric the
// headline is 2 and the details are 1 and 3.
CardPlan cardPlan(const std::vector<ListColumnInfo>& columns)
{
    CardPlan plan;
    for (int i = 1; i < static_cast<int>(columns.size()); ++i) {
        if (columns[static_cast<size_t>(i)].numeric) {
            plan.headlineValue = i;
            break;
        }
    }
    for (int i = 1; i < static_cast<int>(columns.size()); ++i) {
        if (i != plan.headlineValue) {
            plan.detailRows.push_back(i);
        }
    }
    return plan;
}

ResponsiveListView::ResponsiveListView(ErasedList list, QWidget* empty, QWidget* parent)
    : QWidget(parent)
    , m_list(std::move(list))
    , m_empty(empty)
{
    setObjectName(QStringLiteral("responsive-list"));
    if (m_empty != nullptr) {
        // The view takes the widget over as its child, and it stays hidden until a resize finds
        // the list without rows.
        m_empty->setParent(this);
        m_empty->hide();
    }
}

int ResponsiveListView::heightForWidth(int width) const
{
    if (m_list.rowCount == 0) {
        return m_empty != nullptr ? m_empty->sizeHint().height() : 0;
    }
    // With rows to show, the height is 0 until the first resize has built the content.
    if (m_content == nullptr || m_content->layout() == nullptr) {
        return 0;
    }
    // A layout whose items have no height for width gives no positive answer, so the content's
    // size hint stands in.
    return m_content->layout()->totalHeightForWidth(width) > 0 ? m_content->layout()->totalHeightForWidth(width)
                                                               : m_content->sizeHint().height();
}

QSize ResponsiveListView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 800;
    return { width, heightForWidth(width) };
}

void ResponsiveListView::resizeEvent(QResizeEvent* event)
{
    const bool cards = formFactorOf(event->size().width()) == FormFactor::compact;
    // Widgets are kept while the form stays the same; crossing the compact limit replaces them
    // all, and the other form's height has to be announced to the layout above.
    if (!m_built || cards != m_cards) {
        rebuild(cards);
        updateGeometry();
    }
    // No layout holds the content, so it is fitted to the view by hand on each resize.
    if (m_content != nullptr) {
        m_content->setGeometry(rect());
    }
    if (m_empty != nullptr && m_list.rowCount == 0) {
        m_empty->setGeometry(rect());
        m_empty->show();
    }
}

void ResponsiveListView::rebuild(bool cards)
{
    m_built = true;
    m_cards = cards;
    // The old rows go before the new ones are made, and the pointer is cleared because an empty
    // list returns early and the other methods test it for null.
    delete m_content;
    m_content = nullptr;
    if (m_list.rowCount == 0) {
        return;
    }
    m_content = cards ? makeCards() : makeTable();
    // A child made after its parent became visible stays hidden until it is shown.
    m_content->show();
}

// Builds a widget for every row at once, as makeCards does; long lists go to LazyResponsiveList
// instead.
QWidget* ResponsiveListView::makeTable()
{
    auto* frame = new list_rows::CardFrame(this, {});
    frame->setObjectName(QStringLiteral("list-table"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list_rows::tableHeader(*frame, m_list));
    for (int row = 0; row < m_list.rowCount; ++row) {
        column->addWidget(list_rows::tableRow(*frame, m_list, row));
    }
    return frame;
}

QWidget* ResponsiveListView::makeCards()
{
    auto* stack = new QWidget(this);
    stack->setObjectName(QStringLiteral("list-cards"));
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int row = 0; row < m_list.rowCount; ++row) {
        column->addWidget(list_rows::card(*stack, m_list, row));
    }
    return stack;
}

// Without rows there is no pager either: the result is the empty widget in a sliver, or nothing
// when none was given.
std::vector<QWidget*> responsiveSliverList(QWidget& parent, ErasedList list, ResponsiveSliverListOptions options)
{
    if (list.rowCount == 0) {
        if (options.empty != nullptr) {
            return { new KSliverFill(options.empty, &parent) };
        }
        return {};
    }
    auto* segment = new QWidget(&parent);
    segment->setObjectName(QStringLiteral("list-segment"));
    // The row count is read here and in the test below, before the list is moved away. The limit
    // itself counts as lazy: with lazyFrom at 50, 50 rows are lazy and 49 are not.
    segment->setProperty("tarlexLazy", list.rowCount >= options.lazyFrom);
    auto* column = new QVBoxLayout(segment);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (list.rowCount >= options.lazyFrom) {
        column->addWidget(new LazyResponsiveList(std::move(list), segment));
    } else {
        // No empty widget is passed, as a list without rows has already returned above.
        column->addWidget(new ResponsiveListView(std::move(list), nullptr, segment));
    }
    // The gap stays below the list even when a single page leaves the pager without height.
    column->addSpacing(16);
    column->addWidget(new Pager(options.page, options.pageCount, options.onPage, segment));
    return { segment };
}

} // namespace tarlex::ui
