#pragma once

// The printer page's content: from 1000 pixels the sections in a column at the start and the
// preview in a column of 380 at the end, 24 apart, within 1120; narrower, one column of at most
// 680 with the preview last.

#include <QWidget>

namespace tarlex::printer_settings {

class PrinterPageColumns final : public QWidget {
    Q_DISABLE_COPY_MOVE(PrinterPageColumns)

public:
    static constexpr int kWideFrom = 1000;
    static constexpr int kWideMax = 1120;
    static constexpr int kNarrowMax = 680;
    static constexpr int kPreviewWidth = 380;
    static constexpr int kGap = 24;

    // Takes both over.
    PrinterPageColumns(QWidget* sections, QWidget* preview, QWidget* parent = nullptr);

    bool wide() const { return width() >= kWideFrom; }
    QWidget* sections() const { return m_sections; }
    QWidget* preview() const { return m_preview; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply);

    QWidget* m_sections;
    QWidget* m_preview;
};

} // namespace tarlex::printer_settings
