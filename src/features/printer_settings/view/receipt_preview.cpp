/*
 * Shows a sample receipt as it would be printed and avoids laying it out again without need.
 * ReceiptPreviewCard::refresh() gathers store, user, time and logo into print blocks and a key
 * that stands for them, and hands both to DocumentPreview::setDocument(). New content, height
 * questions and resizes all go through ensure(), which keeps the present layout while key, paper,
 * direction and target width are equal. Painting makes no layout of its own and draws the one that
 * is there.
 */
#include "features/printer_settings/view/receipt_preview.h"

#include "app_state/session/app_session.h"
#include "core/format/locales.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/receipt_blocks.h"
#include "ui/catalogue.h"
#include "ui/controls/section_card.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::printer_settings {

using printing::PaperSize;

namespace {

// Space in pixels between the panel's edge and the page, on all four sides. Measuring and painting
// both count on it: a widget 300 wide offers the page 300 - 2 * 16 = 268.
constexpr int kPanelPadding = 16;

} // namespace

DocumentPreview::DocumentPreview(printing::PrintBlocks blocks, PaperSize paper, bool rtl, PreviewKey key,
    const QString& accessibleText, QWidget* parent)
    : QWidget(parent)
    , m_blocks(std::move(blocks))
    , m_paper(paper)
    , m_rtl(rtl)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("printer-preview-page"));
    setAccessibleName(accessibleText);
    setAccessibleDescription(QStringLiteral("image"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

DocumentPreview::~DocumentPreview()
{
    // A layout is disposed of explicitly wherever it is given up, here and in ensure() before a
    // new one takes its place.
    if (m_layout) {
        m_layout->dispose();
    }
}

void DocumentPreview::setDocument(printing::PrintBlocks blocks, PaperSize paper, bool rtl, PreviewKey key)
{
    m_blocks = std::move(blocks);
    m_paper = paper;
    m_rtl = rtl;
    m_key = std::move(key);
    // Must follow the assignments, as ensure() compares and lays out the members. updateGeometry()
    // then lets the parent layout ask for the new height, and update() repaints even when the size
    // stays the same.
    ensure(previewTargetWidth(m_paper, width() - 2 * kPanelPadding));
    updateGeometry();
    update();
}

void DocumentPreview::ensure(int targetWidth)
{
    // The blocks themselves are not compared. New blocks under an equal key leave the old layout
    // standing, so whatever changes the receipt's look has to be part of the key.
    const PreviewLayoutKey key { m_key, m_paper, m_rtl, targetWidth };
    if (m_layout && m_layoutKey == key) {
        return;
    }
    if (m_layout) {
        m_layout->dispose();
        m_layout.reset();
    }
    m_layout.emplace(printing::PrintLayout::of(m_blocks, previewSpec(m_paper, targetWidth), m_rtl));
    m_layoutKey = key;
    ++m_layoutCount;
}

QSize DocumentPreview::pageSize() const
{
    if (!m_layout) {
        return {};
    }
    const printing::PageSpec& spec = m_layout->spec();
    // Converts millimetres to pixels at 25.4 mm to the inch: a print width of 72 mm at 100 dpi
    // gives 283.46, rounded to 283. The height comes from the layout in pixels already.
    return { static_cast<int>(std::lround(spec.printWidthMm * spec.dpi / 25.4)), m_layout->heightPx() };
}

QSize DocumentPreview::sizeHint() const
{
    // 10000 stands for ample room, so that the hint follows from the paper and not from the
    // widget's present width.
    const int width = previewTargetWidth(m_paper, 10000) + 2 * kPanelPadding;
    return { width, heightForWidth(width) };
}

int DocumentPreview::heightForWidth(int width) const
{
    // Qt asks for the height through a const method, but it is known only once the blocks are laid
    // out for that width. One layout is kept at a time, so a question about another width replaces
    // it.
    auto* self = const_cast<DocumentPreview*>(this);
    self->ensure(previewTargetWidth(m_paper, width - 2 * kPanelPadding));
    return pageSize().height() + 2 * kPanelPadding;
}

void DocumentPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // If heightForWidth() was last asked for this same width, ensure() finds an equal key and
    // returns at once.
    ensure(previewTargetWidth(m_paper, width() - 2 * kPanelPadding));
}

void DocumentPreview::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(panel, p.muted);
    // Before the first layout the empty panel is all there is to draw.
    if (!m_layout) {
        return;
    }
    const QSize page = pageSize();
    // Centres the page across the panel: a page of 283 in a widget of 400 starts at (400 - 283) /
    // 2 = 58, rounded down.
    const QRect area((width() - page.width()) / 2, kPanelPadding, page.width(), page.height());
    painter.fillRect(area, Qt::white);
    painter.setPen(QPen(p.border, 1));
    // Qt draws a rectangle's outline one pixel past its width and height, so the rectangle is made
    // one smaller to keep the border on the page.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.save();
    // Moves the origin to the page's corner first, because the clip and the layout both use page
    // coordinates.
    painter.translate(area.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), page));
    m_layout->paintPage(painter, 0);
    painter.restore();
}

ReceiptPreviewCard::ReceiptPreviewCard(state::ProviderContainer& container, ReceiptPreviewInput input, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_input(std::move(input))
{
    setObjectName(QStringLiteral("printer-preview"));
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts with no blocks and an empty key as placeholders; refresh() at the end of the
    // constructor puts in the real document.
    m_preview = new DocumentPreview({}, m_input.paper, false, {}, l.backupImportPreview(), this);
    layout->addWidget(new ui::SectionCard(
        { .title = l.backupImportPreview(), .subtitle = l.printingPreviewHint() }, m_preview, this));
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    // Only the logo is watched, and only if it is printed. User and clock are read whenever
    // refresh() runs, so a change in them alone does not start one.
    if (m_input.printLogo) {
        m_subscriber->watch(previewLogoProvider(m_input.paper));
    }
    refresh();
}

void ReceiptPreviewCard::refresh()
{
    const printing::PrintLabels labels(m_input.language);
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
    const AppLocalizations l = ui::catalogueOf(this);
    const printing::SampleReceiptInput sample = previewSampleInput(
        { m_input.store, m_input.paper, labels.locale(), user ? std::optional<QString>(user->name) : std::nullopt,
            m_container.read(appClockProvider)->now(), l.commonAppNameShort() });
    PreviewLogo logo;
    if (m_input.printLogo) {
        logo = m_container.read(previewLogoProvider(m_input.paper));
    }
    const std::optional<printing::PrintLogo> shownLogo
        = logo ? std::optional<printing::PrintLogo>(*logo) : std::nullopt;
    const printing::PrintBlocks blocks = printing::receiptBlocks(printing::sampleReceipt(sample), labels, shownLogo, 2);
    // Missing parts enter the key as a null date or an empty optional. The time counts to the
    // second, since Qt::ISODate leaves out milliseconds, and the logo counts by its image width.
    PreviewKey key { labels.locale(), m_input.store ? m_input.store->store.updatedAt : QDateTime(), sample.cashierName,
        sample.at.toString(Qt::ISODate), m_input.store ? m_input.store->rateMicros : std::nullopt,
        logo ? std::optional<int>(logo->image.width()) : std::nullopt };
    m_preview->setDocument(blocks, m_input.paper, isRtlLocale(labels.locale()), std::move(key));
}

} // namespace tarlex::printer_settings
