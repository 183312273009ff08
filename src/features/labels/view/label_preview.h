#pragma once

// A label as the printer will get it: the renderer's one-bit image of the settings and the
// data, drawn into a white box of the label's proportions, with a line under it when the
// barcode fell back to Code 128 or did not fit. Rendering runs on a worker; changes that
// arrive while a render runs are merged into one more render of the newest look, and
// changes that do not alter the look render nothing.

#include "core/labels/label_data.h"
#include "platform/printing/labels/label_settings.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;

namespace tarlex::labels {

// What the preview shows depends on: the cell size, content, symbology, design, digits,
// frame and the data's key. Language, printer, density, rotation, columns and gap do not.
size_t labelPreviewLook(const LabelSettings& settings, const LabelData& data);

// The box width for a cell `cellWidthMm` wide: 6 per mm, at least 60, at most `available`.
int labelPreviewWidth(double cellWidthMm, int available);

class LabelPreview final : public QWidget {
    Q_DISABLE_COPY_MOVE(LabelPreview)

public:
    LabelPreview(LabelSettings settings, LabelData data, QWidget* parent = nullptr);
    ~LabelPreview() override;

    // Renders again when the look changed.
    void setLabel(const LabelSettings& settings, const LabelData& data);

    const QImage& image() const { return m_image; }
    bool barcodeDropped() const { return m_barcodeDropped; }
    bool barcodeFallback() const { return m_barcodeFallback; }
    // How many renders ran to their end.
    int renders() const { return m_renders; }
    bool rendering() const { return m_running; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void renderNext();
    void updateNotes();
    QRect boxRect(int width) const;

    LabelSettings m_settings;
    LabelData m_data;
    size_t m_look = 0;
    QImage m_image;
    bool m_barcodeDropped = false;
    bool m_barcodeFallback = false;
    int m_requested = 0;
    int m_rendered = -1;
    bool m_running = false;
    int m_renders = 0;
    QLabel* m_note = nullptr;
    std::shared_ptr<int> m_alive;
};

} // namespace tarlex::labels
