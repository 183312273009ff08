#pragma once

#include "platform/printing/print_theme.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tarlex::printing {

// The unit of layout: a strip across the whole content width.
struct PrintAtom {
    double height = 0;
    std::function<void(QPainter&, QPointF)> paint; // at the strip's top-left corner
    std::shared_ptr<const PrintAtom> repeat; // printed again on top of a page this atom starts
    bool keep = false; // stays on the page of the atom that follows
};

class PrintBlock {
public:
    virtual ~PrintBlock() = default;
    virtual std::vector<PrintAtom> layout(PrintTheme& theme, double width) const = 0;
};

using PrintBlocks = std::vector<std::shared_ptr<const PrintBlock>>;

// The atoms of all blocks in order.
std::vector<PrintAtom> layoutBlocks(const PrintBlocks& blocks, PrintTheme& theme, double width);

struct PText final : PrintBlock {
    QString text;
    PAlign align = PAlign::start;
    double delta = 0;
    int weight = 400;
    PrintFont font = PrintFont::text;
    PDir dir = PDir::doc;

    PText(QString text, PAlign align = PAlign::start, double delta = 0, int weight = 400,
        PrintFont font = PrintFont::text, PDir dir = PDir::doc);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

struct PDivider final : PrintBlock {
    bool dashed = false;
    double thicknessMm = 0.25;
    double marginMm = 1.5;

    PDivider(bool dashed, double thicknessMm, double marginMm);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

struct PSignatures final : PrintBlock {
    QString startLabel;
    QString endLabel;
    double spaceMm = 10;

    PSignatures(QString startLabel, QString endLabel, double spaceMm = 10);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

// A millimetre ruler for test prints.
struct PRuler final : PrintBlock {
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

// A label and its value, on one line when they fit.
struct PPair final : PrintBlock {
    QString label;
    QString value;
    PValue kind = PValue::text;
    double delta = 0;
    std::optional<double> valueDelta;
    int weight = 400;

    PPair(QString label, QString value, PValue kind = PValue::text, double delta = 0, int weight = 400,
        std::optional<double> valueDelta = std::nullopt);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

struct PColumn {
    bool flex = false;
    double minFraction = 0;
    PAlign align = PAlign::start;
};

// A smaller line under a cell's text.
struct PSub {
    QString text;
    PDir dir = PDir::auto_;
    PrintFont font = PrintFont::text;
};

struct PCell {
    QString text;
    std::vector<PSub> subs;
    PDir dir = PDir::doc;
    bool measure = false; // a body cell whose text sets its column's natural width
    PrintFont font = PrintFont::text;
};

struct PTable final : PrintBlock {
    std::vector<PColumn> columns; // in reading order of the document
    std::vector<PCell> header;
    std::vector<std::vector<PCell>> rows;
    double headerDelta = 0;
    int headerWeight = 400;
    bool headerRule = false;
    bool rowRule = false;
    double rowPadMm = 1;

    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
    // The widths of the columns for an available width, as the layout uses them.
    std::vector<double> columnWidths(PrintTheme& theme, double width) const;
};

// A frame around blocks.
struct PBox final : PrintBlock {
    PrintBlocks children;
    bool dashed = false;
    double thicknessMm = 0.25;
    double innerSpaceMm = 1;
    double marginMm = 1;

    PBox(PrintBlocks children, bool dashed, double thicknessMm);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

struct PGap final : PrintBlock {
    double heightMm = 0;

    explicit PGap(double heightMm);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

// A logo image prepared for one page spec, and its printed size.
struct PrintLogo {
    QImage image;
    double widthMm = 0;
    double heightMm = 0;
};

struct PLogo final : PrintBlock {
    PrintLogo logo;
    double gapMm = 1.5;

    explicit PLogo(PrintLogo logo, double gapMm = 1.5);
    std::vector<PrintAtom> layout(PrintTheme& theme, double width) const override;
};

// Blocks are immutable and shared between layouts.
template <typename B, typename... Args> std::shared_ptr<const PrintBlock> block(Args&&... args)
{
    return std::make_shared<const B>(std::forward<Args>(args)...);
}

} // namespace tarlex::printing
