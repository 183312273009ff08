#pragma once

// The test card of the scanner settings: an invitation to scan until the first code comes,
// then what the last scan was: the code, its probable kind, where it came from and which
// product has it. Its content is announced whenever it changes.

#include "features/scanner_settings/state/scan_record.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::scanner_settings {

// "EAN-13", "QR or 2D code", "Scale label (EAN-13)" …
QString symbologyLabel(const AppLocalizations& l, Symbology symbology);
QString scanSourceLabel(const AppLocalizations& l, scanner::ScanSource source);
QString matchKindLabel(const AppLocalizations& l, ScanMatchKind kind);

class ScanTestCard final : public QWidget {
public:
    // Without `camera` there is no camera test; without `create` no create button.
    ScanTestCard(std::optional<ScanRecord> record, std::function<void()> camera,
        std::function<void(const QString&)> create, QWidget* parent = nullptr);
    // What assistive technology reads.
    QString summary() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_summary;
};

// The labelled product line: the label beside the content at 520 and wider (36 % of the
// width), above it when narrower.
class ProductLine final : public QWidget {
public:
    ProductLine(QWidget* label, QWidget* content, QWidget* parent);
    bool beside() const { return m_beside; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply);

    QWidget* m_label;
    QWidget* m_content;
    bool m_beside = false;
};

} // namespace tarlex::scanner_settings
