#pragma once

// A window for the offer pages: the label screens' store "s1" in IQD with its print service
// fake, a few products (one priced in USD only, one with a barcode), and the helpers the offer
// tests share: the newest sheet's widgets, the confirmation, and the barcodes read back from a
// printed PDF with zxing.

#include "../labels/label_window.h"

#include "data/db/generated/catalog_tables.g.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace tarlex::offers::offers_window {

using labels::label_window::LabelWindow;
using labels::label_window::PrintParts;
using labels::label_window::seededAt;

inline void addProduct(AppDatabase& app, const QString& id, const QString& en, const QString& ar,
    const std::optional<QString>& barcode, const QString& currency, int64_t price,
    const std::optional<QString>& categoryId = std::nullopt)
{
    ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    product.nameI18n = LocalizedText { { QStringLiteral("en"), en }, { QStringLiteral("ar"), ar } };
    product.nameSearch = en.toLower();
    product.barcode = barcode;
    product.categoryId = categoryId;
    insert(app.db(), app.products(), product);
    ProductPricesCompanion row;
    row.productId = id;
    row.currencyCode = currency;
    row.sellMinor = price;
    row.updatedAt = seededAt();
    insert(app.db(), app.productPrices(), row);
}

inline const QString kTeaCode = QStringLiteral("5901234123457");
// A shelf code that could also be typed as a coupon code.
inline const QString kRiceCode = QStringLiteral("RICE-5KG");

// Tea and rice (each with a code) and, in US dollars only, imported coffee.
inline void seedShelf(AppDatabase& app)
{
    addProduct(app, QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("شاي"), kTeaCode,
        QStringLiteral("IQD"), 10000);
    addProduct(app, QStringLiteral("p-rice"), QStringLiteral("Rice"), QStringLiteral("رز"), kRiceCode,
        QStringLiteral("IQD"), 25000);
    addProduct(app, QStringLiteral("p-coffee"), QStringLiteral("Coffee"), QStringLiteral("قهوة"), std::nullopt,
        QStringLiteral("USD"), 900);
}

class OffersWindow : public PrintParts, public LabelWindow {
public:
    explicit OffersWindow(const char* locale = "en", const char* role = "OWNER",
        const std::function<void(AppDatabase&)>& seed = seedShelf, std::vector<state::Override> extra = {})
        : LabelWindow(role, locale, seed, withService(std::move(extra)))
    {
    }

    template <class T> T* newest() const
    {
        const QList<T*> all = window.findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    template <class T = QWidget> T* inSheet(const QString& name) const
    {
        const QList<ui::AdaptiveSheet*> sheets = window.findChildren<ui::AdaptiveSheet*>();
        for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
            if (T* found = (*it)->findChild<T*>(name))
                return found;
        }
        return nullptr;
    }
    int sheetCount() const { return int(window.findChildren<ui::AdaptiveSheet*>().size()); }
    // The newest live widget of that name (rebuilt pages leave older ones until deleted).
    template <class T = QWidget> T* newestNamed(const QString& name) const
    {
        const QList<T*> all = window.findChildren<T*>(name);
        return all.isEmpty() ? nullptr : all.back();
    }
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void clickAt(QWidget* viewport, const QRect& rect)
    {
        ASSERT_NE(viewport, nullptr);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
        settle();
    }
    void confirm()
    {
        ui::ConfirmDialog* dialog = newest<ui::ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        if (ui::ConfirmChallenge* challenge = dialog->challenge()) {
            const auto [a, b] = challenge->task();
            QTest::keyClicks(challenge->input(), QString::number(a + b));
            settle();
        }
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        settle();
    }
    void setZone(const QString& zone)
    {
        app().db().execute(QStringLiteral("UPDATE \"stores\" SET \"timezone\" = ?"), { zone });
    }

private:
    std::vector<state::Override> withService(std::vector<state::Override> extra)
    {
        extra.push_back(serviceOverride());
        return extra;
    }
};

// Every EAN-13 and Code 128 symbol on the A4 label sheets of the PDF, rendered at 300 dpi by
// pdftoppm and read by zxing: a reader that shares no code with the label renderer.
inline QStringList decodePdfBarcodes(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("coupons.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(pdf);
    out.close();
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"), file,
            dir.filePath(QStringLiteral("page")) });
    render.waitForFinished(60000);
    QStringList codes;
    const QStringList pages = QDir(dir.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files, QDir::Name);
    // One symbol at a time: the sheet is read cell by cell (3 columns of 8 labels), since this
    // zxing cannot take several linear symbols from one image.
    for (const QString& page : pages) {
        const QImage image = QImage(dir.filePath(page)).convertToFormat(QImage::Format_Grayscale8);
        const int w = image.width() / 3;
        const int h = image.height() / 8;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QImage cell = image.copy(column * w, row * h, w, h);
                const ZXing::ImageView view(cell.constBits(), cell.width(), cell.height(), ZXing::ImageFormat::Lum,
                    static_cast<int>(cell.bytesPerLine()));
                ZXing::DecodeHints hints;
                hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::Code128);
                hints.setTryHarder(true);
                const ZXing::Result result = ZXing::ReadBarcode(view, hints);
                if (result.isValid())
                    codes.append(QString::fromStdString(result.text()));
            }
        }
    }
    // A symbol that straddles two cells is read from both.
    codes.sort();
    codes.removeDuplicates();
    return codes;
}

} // namespace tarlex::offers::offers_window
