#pragma once

// How a receipt comes out with the present settings: a sample sale of the current store laid
// out with the real receipt document and page layout, painted at the paper's width. The laid
// out page is kept while its key stays equal, so that rebuilding the page costs no layout.

#include "features/printer_settings/state/receipt_preview_model.h"
#include "platform/printing/print_layout.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::printer_settings {

// Lays the blocks out for the paper in the width it gets and paints the first page.
class DocumentPreview final : public QWidget {
    Q_DISABLE_COPY_MOVE(DocumentPreview)

public:
    DocumentPreview(printing::PrintBlocks blocks, printing::PaperSize paper, bool rtl, PreviewKey key,
        const QString& accessibleText, QWidget* parent = nullptr);
    ~DocumentPreview() override;

    // Takes new blocks: laid out again only when the key, paper or direction differ.
    void setDocument(printing::PrintBlocks blocks, printing::PaperSize paper, bool rtl, PreviewKey key);

    // The layout for the present width and the key it was made for; none before the first.
    const printing::PrintLayout* layoutShown() const { return m_layout ? &*m_layout : nullptr; }
    const std::optional<PreviewLayoutKey>& layoutKey() const { return m_layoutKey; }
    // How many times a layout was made: the cost the key saves.
    int layoutCount() const { return m_layoutCount; }
    // The painted page's size.
    QSize pageSize() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensure(int targetWidth);

    printing::PrintBlocks m_blocks;
    printing::PaperSize m_paper;
    bool m_rtl;
    PreviewKey m_key;
    std::optional<printing::PrintLayout> m_layout;
    std::optional<PreviewLayoutKey> m_layoutKey;
    int m_layoutCount = 0;
};

struct ReceiptPreviewInput {
    std::optional<PrinterStoreInfo> store;
    printing::PaperSize paper = printing::PaperSize::roll80;
    QString language;
    bool printLogo = true;
};

// The card "Preview" with its hint and the document preview of the sample receipt.
class ReceiptPreviewCard final : public QWidget {
    Q_DISABLE_COPY_MOVE(ReceiptPreviewCard)

public:
    ReceiptPreviewCard(state::ProviderContainer& container, ReceiptPreviewInput input, QWidget* parent = nullptr);

    DocumentPreview* preview() const { return m_preview; }

private:
    void refresh();

    state::ProviderContainer& m_container;
    ReceiptPreviewInput m_input;
    DocumentPreview* m_preview = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::printer_settings
