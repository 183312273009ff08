/*
 * Positions two child widgets by hand, without a QLayout. One routine holds the geometry of both
 * the wide and the narrow form; heightForWidth runs it as a dry run and resizeEvent runs it to
 * move the children, so the height reported to the outer layout matches what is placed.
 */
#include "features/printer_settings/view/printer_page_columns.h"

#include <algorithm>

namespace tarlex::printer_settings {

namespace {

// A widget whose height does not depend on its width answers heightForWidth with -1, so its size
// hint is used instead.
int columnHeight(QWidget* widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

PrinterPageColumns::PrinterPageColumns(QWidget* sections, QWidget* preview, QWidget* parent)
    : QWidget(parent)
    , m_sections(sections)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("printer-page-columns"));
    m_sections->setParent(this);
    m_preview->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PrinterPageColumns::arrange(int width, bool apply)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget* w, int x, int y, int wd, int ht) {
        if (apply) {
            // Callers count x from the start edge, and right-to-left mirrors it here: at width
            // 1200 the sections have x 40 and width 716, so their left edge becomes 444.
            w->setGeometry(rtl ? width - x - wd : x, y, wd, ht);
        }
    };
    if (width >= kWideFrom) {
        const int content = std::min(width, kWideMax);
        const int start = (width - content) / 2;
        // The preview's width is fixed and the sections take the rest: 596 at a width of 1000, 716
        // from 1120 on.
        const int sectionsWidth = content - kPreviewWidth - kGap;
        const int sectionsHeight = columnHeight(m_sections, sectionsWidth);
        const int previewHeight = columnHeight(m_preview, kPreviewWidth);
        place(m_sections, start, 0, sectionsWidth, sectionsHeight);
        place(m_preview, start + sectionsWidth + kGap, 0, kPreviewWidth, previewHeight);
        return std::max(sectionsHeight, previewHeight);
    }
    const int content = std::min(width, kNarrowMax);
    const int start = (width - content) / 2;
    const int sectionsHeight = columnHeight(m_sections, content);
    const int previewHeight = columnHeight(m_preview, content);
    place(m_sections, start, 0, content, sectionsHeight);
    // The 20 pixels between the parts are counted again in the returned height; both places must
    // change together.
    place(m_preview, start, sectionsHeight + 20, content, previewHeight);
    return sectionsHeight + 20 + previewHeight;
}

QSize PrinterPageColumns::sizeHint() const
{
    return { kNarrowMax, heightForWidth(kNarrowMax) };
}

QSize PrinterPageColumns::minimumSizeHint() const
{
    return { 280, 200 };
}

int PrinterPageColumns::heightForWidth(int width) const
{
    // With apply false no child is moved, so the const_cast leaves the widget unchanged.
    return const_cast<PrinterPageColumns*>(this)->arrange(width, false);
}

void PrinterPageColumns::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

} // namespace tarlex::printer_settings
