/*
 * Turns label settings and data into a LabelPlan: where each text and the barcode symbol stand, in
 * printer dots. The Planner's constructor measures the cell, picks the font sizes and encodes the
 * code; run then chooses a design, lets its lay function fill m_plan and ends with finish, which
 * removes texts that reach too low. text() reads m_textX and m_textWidth, so a lay function must
 * have them right before it adds a text. The shelf design puts its symbol in a column beside the
 * texts, while the other designs end in placeBarcode. stampBarcode later draws the planned symbol
 * into a bitmap.
 */
#include "platform/printing/labels/label_layout.h"

#include "core/labels/label_units.h"
#include "platform/printing/labels/qr_matrix.h"

#include <algorithm>
#include <exception>

namespace tarlex::labels {

namespace {

// Least bar height in dots. placeBarcode also leaves out a QR symbol when less room than this
// remains.
constexpr int kLeastLinearBar = 24;
constexpr int kShelfMinWidth = 400; // 50 mm
// With less than this left beside the code column, layShelf gives up and the classic design is
// used.
constexpr int kShelfMinTextWidth = 96;

// The division is done in double, so an odd count reaches roundHalfAway with its half instead of
// being cut by integer division.
int halfOf(int dots)
{
    return static_cast<int>(roundHalfAway(dots / 2.0));
}

// True also means that the optional holds a value. The lay functions rely on this when they
// dereference price, pack and expiry without a check.
bool shown(bool flag, const std::optional<QString>& text)
{
    return flag && text && !text->isEmpty();
}

// The symbol of a resolved code: modules for a linear kind, the matrix for QR. A QR matrix the
// encoder cannot make is kept as its error: measuring then assumes the least bar height and
// placing raises it.
struct Symbol {
    // Empty when there is no symbol to draw. linear() is false then too, so test kind before
    // taking a symbol that is not linear for a QR one.
    std::optional<ResolvedKind> kind;
    Modules modules;
    std::optional<ModuleMatrix> matrix;
    std::exception_ptr matrixError;

    bool linear() const { return kind && *kind != ResolvedKind::qr; }
    int matrixSize() const { return matrix ? static_cast<int>(matrix->size()) : 0; }
    // Call only for a QR symbol, for which symbolOf has set either matrix or matrixError. For
    // other kinds both are empty, and rethrowing a null exception pointer is undefined.
    const ModuleMatrix& requireMatrix() const
    {
        if (!matrix) {
            std::rethrow_exception(matrixError);
        }
        return *matrix;
    }
};

// Only an exception of the QR encoder is kept for later. One thrown by the EAN-13 or Code 128
// encoder leaves at once through the Planner constructor.
Symbol symbolOf(const QString& code, std::optional<ResolvedKind> kind)
{
    Symbol symbol { kind, {}, std::nullopt, nullptr };
    if (!kind) {
        return symbol;
    }
    switch (*kind) {
    case ResolvedKind::ean13:
        symbol.modules = ean13Modules(code);
        break;
    case ResolvedKind::code128:
        symbol.modules = code128Modules(code);
        break;
    case ResolvedKind::qr:
        try {
            symbol.matrix = qrMatrix(code);
        } catch (...) {
            symbol.matrixError = std::current_exception();
        }
        break;
    }
    return symbol;
}

// The linear box rule: the widest module from `largest` down to 2 that leaves 18 modules of
// quiet zone within `width`, the symbol centred.
std::optional<BarcodeBox> linearBox(const Symbol& symbol, int width, int height, int x0, int y0, int largest)
{
    const int n = static_cast<int>(symbol.modules.size());
    for (int module = largest; module >= 2; --module) {
        // With 95 modules and a width of 296, module 3 needs 113 * 3 = 339 dots and fails, module
        // 2 needs 226 and fits. The symbol is then 190 dots wide and starts 53 dots after x0.
        if ((n + 18) * module <= width) {
            const int symbolWidth = n * module;
            return BarcodeBox { *symbol.kind, symbol.modules, std::nullopt, module, x0 + halfOf(width - symbolWidth),
                y0, symbolWidth, height };
        }
    }
    return std::nullopt;
}

// The QR box rule: the largest module from 8 down to 3 that leaves 4 modules of quiet zone on
// each side, the symbol centred both ways.
std::optional<BarcodeBox> qrBox(const Symbol& symbol, int width, int height, int x0, int y0)
{
    const ModuleMatrix& matrix = symbol.requireMatrix();
    const int n = static_cast<int>(matrix.size());
    for (int module = 8; module >= 3; --module) {
        // The shorter side decides. With 25 modules in 296 by 150 dots, module 5 needs 165 and
        // fails, module 4 needs 132 and fits, so the symbol is a square of 100 dots.
        if ((n + 8) * module <= std::min(width, height)) {
            const int side = n * module;
            return BarcodeBox { ResolvedKind::qr, {}, matrix, module, x0 + halfOf(width - side),
                y0 + halfOf(height - side), side, side };
        }
    }
    return std::nullopt;
}

// Plans one label and is used once, since run moves m_plan out. It holds references to the
// settings and the data, so both must outlive it.
class Planner {
public:
    Planner(const LabelSettings& settings, const LabelData& data);
    LabelPlan run();

private:
    bool layShelf();
    void layClassic();
    void layBigPrice();
    void layBarcodeOnly();
    void placeBarcode(int y);
    void addDigits(const BarcodeBox& box, int x, int width);
    void finish();
    int leastBar() const;
    void text(TextId id, const QString& text, int size, int y, bool bold = false, int lines = 1, bool fit = false);

    const LabelSettings& m_settings;
    const LabelData& m_data;
    LabelPlan m_plan;
    LabelFontSizes m_sizes;
    int m_margin = 0;
    int m_inner = 0;
    bool m_arabic = false;
    // True when a barcode is asked for and the code is not empty, even if resolveKind gives no
    // kind for it. barcodeDropped is derived from this, so such a code is reported as dropped.
    bool m_wanted = false;
    QString m_code;
    Symbol m_symbol;
    int m_digitRow = 0;
    bool m_name = false, m_price = false, m_pack = false, m_expiry = false, m_store = false;
    int m_textX = 0;
    int m_textWidth = 0;
};

Planner::Planner(const LabelSettings& settings, const LabelData& data)
    : m_settings(settings)
    , m_data(data)
{
    const LabelCellMm cell = settings.cellMm();
    m_plan.widthDots = mmToDots(cell.width);
    m_plan.heightDots = mmToDots(cell.height);
    m_plan.border = settings.border;
    m_sizes = labelFontSizes(m_plan.heightDots);
    m_margin = settings.border ? 18 : 12;
    m_inner = m_plan.widthDots - 2 * m_margin;
    // Only the name and the price decide on which side the shelf design puts its code column.
    m_arabic = hasLabelArabic(data.name + data.price.value_or(QString()));
    m_code = data.barcode.value_or(QString());
    m_wanted = settings.content.barcode && !m_code.isEmpty();
    if (m_wanted) {
        const KindResolution resolution = resolveKind(m_code, settings.symbology);
        m_plan.barcodeFallback = resolution.barcodeFallback;
        m_symbol = symbolOf(m_code, resolution.kind);
    }
    // The row holds 2 dots above the digits, the digits and 4 dots below, so digits of size 16
    // need 22. It is 0 for QR or hidden digits, which lets the room sums subtract it without a
    // check.
    m_digitRow = m_symbol.linear() && settings.showDigits ? m_sizes.digits + 6 : 0;
    const LabelContent& content = settings.content;
    m_name = content.name && !data.name.isEmpty();
    m_price = shown(content.price, data.price);
    m_pack = shown(content.pack, data.pack);
    m_expiry = shown(content.expiry, data.expiry);
    m_store = content.store && !data.store.isEmpty();
    m_textX = m_margin;
    m_textWidth = m_inner;
}

LabelPlan Planner::run()
{
    LabelDesign design = m_settings.design;
    // A narrow label never tries the shelf design. A wider one may still fall back to classic when
    // layShelf returns false.
    if (design == LabelDesign::shelf && m_plan.widthDots < kShelfMinWidth) {
        design = LabelDesign::classic;
    }
    switch (design) {
    case LabelDesign::shelf:
        if (!layShelf()) {
            layClassic();
        }
        break;
    case LabelDesign::classic:
        layClassic();
        break;
    case LabelDesign::bigPrice:
        layBigPrice();
        break;
    case LabelDesign::barcodeOnly:
        layBarcodeOnly();
        break;
    }
    finish();
    return std::move(m_plan);
}

void Planner::text(TextId id, const QString& text, int size, int y, bool bold, int lines, bool fit)
{
    m_plan.texts.push_back({ id, text, size, bold, false, m_textX, y, m_textWidth, lines, fit });
}

void Planner::addDigits(const BarcodeBox& box, int x, int width)
{
    if (m_digitRow > 0) {
        m_plan.texts.push_back({ TextId::digits, digitsText(m_code), m_sizes.digits, false, true, x,
            box.y + box.height + 2, width, 1, true });
    }
}

// Least height the symbol needs, used to decide what must shrink before it is placed. A QR matrix
// counts at module 3 with its quiet zone: 25 modules give (25 + 8) * 3 = 99 dots.
int Planner::leastBar() const
{
    if (!m_symbol.kind) {
        return 0;
    }
    if (m_symbol.linear() || !m_symbol.matrix) {
        return kLeastLinearBar;
    }
    return (m_symbol.matrixSize() + 8) * 3;
}

// Returns false when the symbol does not fit or leaves too little width for the texts. Nothing in
// m_plan or the text column has changed by then. Without a symbol it succeeds and the texts get
// the full inner width.
bool Planner::layShelf()
{
    const int m = m_margin;
    const int w = m_plan.widthDots;
    const int h = m_plan.heightDots;
    const int barRoom = h - 2 * m - m_digitRow;
    int columnWidth = 0;
    std::optional<BarcodeBox> box;
    if (m_symbol.kind == ResolvedKind::qr) {
        const int n = static_cast<int>(m_symbol.requireMatrix().size());
        // The width passed in caps the module at 4; a low label can bring it down to 3.
        box = qrBox(m_symbol, (n + 8) * 4, barRoom, 0, m);
        if (box) {
            // qrBox centred the symbol in a column meant for module 4. Placing it 4 modules from
            // the left and taking the column width from the real module closes the column up: 25
            // modules at module 3 need 99 dots, not 132.
            box = box->atX(4 * box->moduleDots);
            columnWidth = box->width + 8 * box->moduleDots;
        }
    } else if (m_symbol.kind) {
        const int n = static_cast<int>(m_symbol.modules.size());
        const int room = static_cast<int>(roundHalfAway(0.55 * w));
        // The column may take 55 % of the label. At 464 dots that is 255, so 95 modules fit with
        // module 2 in a column of 226. At 400 dots it is 220, no module fits and the label becomes
        // classic.
        for (int module = 3; module >= 2 && !box; --module) {
            if ((n + 18) * module <= room) {
                columnWidth = (n + 18) * module;
                box = linearBox(m_symbol, columnWidth, barRoom, 0, m, module);
            }
        }
    }
    const int gap = columnWidth > 0 ? m : 0;
    const int textWidth = m_inner - columnWidth - gap;
    if (m_symbol.kind && (!box || textWidth < kShelfMinTextWidth)) {
        return false;
    }
    // The box was placed relative to the column, so it is shifted by columnX below. With Arabic
    // text the column stands on the left and the texts on the right.
    const int columnX = m_arabic ? m : w - m - columnWidth;
    m_textWidth = textWidth;
    m_textX = m_arabic ? w - m - textWidth : m;
    if (box) {
        m_plan.barcode = box->shiftedX(columnX);
        addDigits(*m_plan.barcode, columnX, columnWidth);
    }
    int y = m;
    if (m_store) {
        text(TextId::store, m_data.store, m_sizes.small, y);
        y = m + m_sizes.small + 4;
    }
    if (m_name) {
        text(TextId::name, m_data.name, m_sizes.name, y, true, 2);
        y += 2 * m_sizes.name + 8;
    }
    if (m_price) {
        const int size = static_cast<int>(roundHalfAway(1.6 * m_sizes.price));
        text(TextId::price, *m_data.price, size, y, true, 1, true);
        y += size + 4;
    }
    if (m_pack) {
        text(TextId::pack, *m_data.pack, m_sizes.small, y);
        y += m_sizes.small + 4;
    }
    if (m_expiry) {
        text(TextId::expiry, *m_data.expiry, m_sizes.small, y);
    }
    m_plan.barcodeDropped = m_wanted && !m_plan.barcode;
    return true;
}

// Also the fallback after layShelf, so it starts by resetting the texts, the barcode and the text
// column.
void Planner::layClassic()
{
    m_plan.texts.clear();
    m_plan.barcode.reset();
    m_textX = m_margin;
    m_textWidth = m_inner;
    bool store = m_store;
    int nameLines = 2;
    if (m_symbol.kind) {
        const LabelFontSizes& s = m_sizes;
        // Captures store and nameLines by reference, so each call measures the label with the
        // choices made so far.
        auto needed = [&] {
            return 2 * m_margin + (store ? s.small + 4 : 0) + (m_name ? (s.name + 4) * nameLines : 0)
                + (m_price ? s.price + 6 : 0) + (m_pack ? s.small + 4 : 0) + (m_expiry ? s.small + 4 : 0) + m_digitRow;
        };
        // The store line is given up first, and the second name line only if the bars are still
        // short of room. If that is not enough either, placeBarcode decides whether the symbol
        // fits.
        if (m_plan.heightDots - needed() < leastBar()) {
            store = false;
        }
        if (m_plan.heightDots - needed() < leastBar()) {
            nameLines = 1;
        }
    }
    int y = m_margin;
    if (store) {
        text(TextId::store, m_data.store, m_sizes.small, y);
        y = m_margin + m_sizes.small + 4;
    }
    if (m_name) {
        text(TextId::name, m_data.name, m_sizes.name, y, true, nameLines);
        y += (m_sizes.name + 4) * nameLines;
    }
    if (m_price) {
        text(TextId::price, *m_data.price, m_sizes.price, y, true, 1, true);
        y += m_sizes.price + 6;
    }
    if (m_pack) {
        text(TextId::pack, *m_data.pack, m_sizes.small, y);
        y += m_sizes.small + 4;
    }
    placeBarcode(y);
}

void Planner::layBigPrice()
{
    int y = m_margin;
    if (m_name) {
        text(TextId::name, m_data.name, m_sizes.small + 2, y, true);
        y = m_margin + m_sizes.small + 6;
    }
    const int expiryHeight = m_expiry ? m_sizes.small + 4 : 0;
    const int below = m_symbol.kind ? m_digitRow + leastBar() : 0;
    if (m_price) {
        // The price starts at 32 % of the height and shrinks until it, the digit row, the least
        // bar, the expiry line and the margin fit. With height 160, y 40, below 46, expiry 24 and
        // margin 12 it goes from 51 to 33, as 33 + 126 = 159.
        int size = std::max(24, static_cast<int>(roundHalfAway(0.32 * m_plan.heightDots)));
        while (size > 24 && size + 4 + y + below + expiryHeight + m_margin > m_plan.heightDots) {
            size -= 2;
        }
        text(TextId::price, *m_data.price, size, y, true, 1, true);
        y += size + 4;
    }
    if (m_pack) {
        text(TextId::pack, *m_data.pack, m_sizes.small, y);
        y += m_sizes.small + 4;
    }
    placeBarcode(y);
}

// Lays only the name itself; the expiry line still comes from placeBarcode. The name takes one
// line on labels lower than 200 dots.
void Planner::layBarcodeOnly()
{
    int y = m_margin;
    if (m_name) {
        const int lines = m_plan.heightDots < 200 ? 1 : 2;
        text(TextId::name, m_data.name, m_sizes.small + 2, y, true, lines);
        y = lines * (m_sizes.small + 6) + m_margin;
    }
    placeBarcode(y);
}

// Fills the space from y down to the margin with the symbol, its digits and the expiry line. It
// must come last, because y has to lie below all other texts.
void Planner::placeBarcode(int y)
{
    const int expiryHeight = m_expiry ? m_sizes.small + 4 : 0;
    const int bottom = m_plan.heightDots - m_margin;
    if (m_symbol.kind) {
        // With height 240, margin 12, y 110, a digit row of 22 and an expiry line of 24, the room
        // is 228 - 110 - 46 = 72. The bars end at 182, the digits row at 204, and the expiry line
        // starts there.
        const int room = bottom - y - m_digitRow - expiryHeight;
        if (room >= kLeastLinearBar) {
            std::optional<BarcodeBox> box = m_symbol.linear() ? linearBox(m_symbol, m_inner, room, m_margin, y, 3)
                                                              : qrBox(m_symbol, m_inner, room, m_margin, y);
            if (box) {
                m_plan.barcode = box;
                addDigits(*box, m_margin, m_inner);
                y = box->y + box->height + m_digitRow;
            }
        }
    }
    m_plan.barcodeDropped = m_wanted && !m_plan.barcode;
    if (m_expiry) {
        m_textX = m_margin;
        m_textWidth = m_inner;
        // The expiry line sits at the bottom, but moves down if the content above already reaches
        // further, so that they do not overlap. finish may then remove it.
        text(TextId::expiry, *m_data.expiry, m_sizes.small, std::max(y, bottom - expiryHeight));
    }
}

// Every box but the price that would reach more than 2 dots below the bottom goes.
void Planner::finish()
{
    // A box is measured with all its allowed lines, even if its text needs fewer. With height 240
    // and margin 12 the limit is 230: one line of size 20 stays at y 206 and goes at y 207.
    const int limit = m_plan.heightDots - m_margin + 2;
    std::erase_if(m_plan.texts,
        [limit](const TextBox& box) { return box.id != TextId::price && box.y + box.lines * (box.size + 4) > limit; });
}

} // namespace

BarcodeBox BarcodeBox::shiftedX(int dots) const
{
    BarcodeBox moved = *this;
    moved.x += dots;
    return moved;
}

BarcodeBox BarcodeBox::atX(int newX) const
{
    BarcodeBox moved = *this;
    moved.x = newX;
    return moved;
}

LabelPlan planLabel(const LabelSettings& settings, const LabelData& data)
{
    return Planner(settings, data).run();
}

// The presence of the matrix, not the kind, selects the drawing. A matrix is square, so it needs
// no height.
void stampBarcode(QByteArray& bits, int bytesPerRow, const BarcodeBox& box)
{
    if (box.matrix) {
        drawMatrix(bits, bytesPerRow, *box.matrix, box.x, box.y, box.moduleDots);
    } else {
        drawModules(bits, bytesPerRow, box.modules, box.x, box.y, box.moduleDots, box.height);
    }
}

} // namespace tarlex::labels
