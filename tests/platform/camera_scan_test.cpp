/*
 * Checks the parts of camera scanning that work without a window: the counting session, the
 * mapping of camera state to status, controls and outlines, the wording of the chip, and the
 * reading of picture files. Apart from the decoder, the tests pass in plain values and compare
 * plain values; even the time is an argument, so no clock or event loop takes part. The decoder
 * test draws its own symbols with the zxing-cpp writer, saves them as PNG files in a temporary
 * folder and reads them back through decodeBarcodeFile.
 */
#include "platform/scanner/camera/barcode_decoder.h"
#include "platform/scanner/camera/camera_page_model.h"
#include "platform/scanner/camera/detection_chip.h"
#include "platform/scanner/camera/multi_scan_session.h"
#include "platform/scanner/camera/scanner_overlay.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdint>

namespace tarlex::scanner {
namespace camera_scan_test {
namespace {

// offer() takes microseconds while the tests think in milliseconds: 1200 ms is passed as
// 1,200,000.
constexpr int64_t kMs = 1000;

TEST(MultiScanSession, ADetectionCountsAgainOnlyAfterTheCooldown)
{
    struct Case {
        const char* name;
        std::vector<int64_t> timesMs;
        int quantity;
    };
    // Makes 21 sightings from 0 to 10,000 ms, each 500 ms after the last.
    std::vector<int64_t> steady;
    for (int64_t t = 0; t <= 10'000; t += 500)
        steady.push_back(t);
    // The cooldown runs from the last sighting, not from the last count, and a gap of exactly 1200
    // ms is enough. In the last case 500 ms is ignored but restarts the wait; 1800 then lies 1300
    // ms after it and counts.
    const Case cases[] = {
        { "1199 ms apart", { 0, 1199 }, 1 },
        { "1200 ms apart", { 0, 1200 }, 2 },
        { "seen every 500 ms for ten seconds", steady, 1 },
        { "away for 1.3 s and back", { 0, 500, 1800 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiScanSession session;
        for (const int64_t t : c.timesMs)
            session.offer(QStringLiteral("A"), t * kMs);
        ASSERT_EQ(session.lines().size(), 1u);
        EXPECT_EQ(session.lines()[0].quantity, c.quantity);
    }
}

TEST(MultiScanSession, NormalizesForcesAndCapsCounts)
{
    MultiScanSession session;
    // The Arabic-Indic digits are turned into ASCII and the spaces trimmed before the code is
    // compared, so the plain "123" offered next meets the same line.
    EXPECT_EQ(session.offer(QStringLiteral(" \u0661\u0662\u0663 "), 0), ScanOutcome::added);
    EXPECT_EQ(session.lines()[0].code, QStringLiteral("123"));
    EXPECT_EQ(session.offer(QStringLiteral("123"), 10 * kMs), ScanOutcome::ignored);
    // Only 10 ms after the previous offer; the third argument is what lets it count within the
    // cooldown.
    EXPECT_EQ(session.offer(QStringLiteral("123"), 20 * kMs, true), ScanOutcome::incremented) << "a typed code counts";
    EXPECT_EQ(session.lineOf(QStringLiteral("123"))->quantity, 2);
    // Nothing is left after trimming, so no line is made.
    EXPECT_EQ(session.offer(QStringLiteral("   "), 30 * kMs), ScanOutcome::ignored);
    EXPECT_EQ(session.lines().size(), 1u);

    // 10,000 accepted detections stop at 9999 and still answer incremented.
    MultiScanSession many;
    ScanOutcome last = ScanOutcome::ignored;
    // The first offer adds the line, the next 9,998 raise it to 9999, and the last one changes
    // nothing. The outcome tells that the offer was accepted, not that the quantity grew.
    for (int i = 0; i < 10'000; ++i)
        last = many.offer(QStringLiteral("B"), 0, true);
    EXPECT_EQ(last, ScanOutcome::incremented);
    EXPECT_EQ(many.lines()[0].quantity, 9999);
    many.increment(QStringLiteral("B"));
    EXPECT_EQ(many.lines()[0].quantity, 9999);
}

TEST(MultiScanSession, HandEditsAndTheResult)
{
    MultiScanSession session;
    session.offer(QStringLiteral("A"), 0);
    session.offer(QStringLiteral("X"), 0);
    session.offer(QStringLiteral("B"), 0);
    session.offer(QStringLiteral("A"), 2000 * kMs);
    EXPECT_EQ(session.lastCode(), QStringLiteral("A"));
    EXPECT_EQ(session.newestFirst().front().code, QStringLiteral("B")) << "ordered by first scan, newest first";
    session.decrement(QStringLiteral("B"));
    EXPECT_EQ(session.lineOf(QStringLiteral("B"))->quantity, 1) << "never below 1";
    // A has 2, X and B have 1 each.
    EXPECT_EQ(session.totalQuantity(), 4);
    // The code passed in goes to createCode and is left out of codes, although its line stays in
    // the session.
    const MultiScanResult result = session.result(QStringLiteral("X"));
    EXPECT_EQ(result.codes, (std::vector<ScannedCode> { { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 1 } }));
    EXPECT_EQ(result.createCode, QStringLiteral("X"));
    EXPECT_EQ(result.codes[0].toString(), QStringLiteral("ScannedCode(A × 2)"));
    session.remove(QStringLiteral("A"));
    EXPECT_FALSE(session.lastCode()) << "removing the highlighted line leaves none highlighted";
    // A preview for a code without a line is dropped and adds none, so only X and B are left.
    session.setPreview(QStringLiteral("nope"), ScanPreview { true });
    EXPECT_EQ(session.lines().size(), 2u);
}

TEST(CameraPageModel, StatusControlsAndOutlinePlacement)
{
    EXPECT_EQ(cameraStatusOf(std::nullopt), CameraStatus::unsupported);
    CameraScannerState state;
    EXPECT_EQ(cameraStatusOf(state), CameraStatus::starting);
    state.initialized = true;
    state.error = CameraErrorCode::permissionDenied;
    EXPECT_EQ(cameraStatusOf(state), CameraStatus::permissionDenied);
    state.error = CameraErrorCode::other;
    EXPECT_EQ(cameraStatusOf(state), CameraStatus::unavailable);
    state.error.reset();
    // No error and not running reads as starting, even though the camera is already initialized.
    EXPECT_EQ(cameraStatusOf(state), CameraStatus::starting);
    EXPECT_EQ(scannerControlsOf(state, 0.3), (ScannerControls { std::nullopt, false, 0.3, true }))
        << "starting: no torch, no switch";
    state.running = true;
    state.torch = TorchState::automatic;
    state.cameraCount = 2;
    // In the first field an empty optional means that there is no torch to offer, while false
    // means that there is one and it is not on; automatic counts as not on. Two cameras bring the
    // switch.
    EXPECT_EQ(scannerControlsOf(state, 0.3), (ScannerControls { false, true, 0.3, true }));
    state.torch = TorchState::unavailable;
    EXPECT_FALSE(scannerControlsOf(state, 0).torch);
    EXPECT_EQ(scannerControlsOf(std::nullopt, 0), ScannerControls {});

    // A 1280 × 720 picture covering a 400 × 400 preview: scale 400/720, 155.6 cut on each side.
    const std::vector<QPointF> corners { { 640, 360 }, { 1280, 0 }, { 0, 720 } };
    // The larger of 400/1280 and 400/720 is used, so the picture covers the view and is 711.1
    // wide. The centre lands at 640 * 0.5556 - 155.6 = 200, and the right edge at 555.6: corners
    // outside the view are kept, not clipped.
    const std::vector<QPointF> mapped = mapCornersToView(corners, { 1280, 720 }, false, { 400, 400 });
    ASSERT_EQ(mapped.size(), 3u);
    EXPECT_NEAR(mapped[0].x(), 200, 1e-9);
    EXPECT_NEAR(mapped[0].y(), 200, 1e-9);
    EXPECT_NEAR(mapped[1].x(), 400 + (1280 * 400.0 / 720 - 400) / 2, 1e-9);
    EXPECT_TRUE(mapCornersToView(corners, { 720, 1280 }, true, { 400, 400 }).size() == 3u);
    // Two points enclose no area, and a side of zero leaves no scale to work with; each of these
    // gives an empty outline.
    EXPECT_TRUE(mapCornersToView({ { 1, 1 }, { 2, 2 } }, { 10, 10 }, false, { 10, 10 }).empty());
    EXPECT_TRUE(mapCornersToView(corners, { 0, 10 }, false, { 10, 10 }).empty());
    EXPECT_TRUE(mapCornersToView(corners, { 10, 10 }, false, { 10, 0 }).empty());
}

TEST(CameraPageModel, ZoomStepsAndPinches)
{
    // Agrees with start + (scale - 1) / 2: 0.2 + 0.3 = 0.5. Pinching to 0.2 would give -0.2 and
    // stops at 0, as zoomStep also stays within 0 and 1.
    EXPECT_DOUBLE_EQ(pinchZoom(0.2, 1.6), 0.5);
    EXPECT_DOUBLE_EQ(pinchZoom(0.2, 0.2), 0.0);
    EXPECT_DOUBLE_EQ(zoomStep(0.95, 0.1), 1.0);
    EXPECT_DOUBLE_EQ(zoomStep(0.05, -0.1), 0.0);
    EXPECT_DOUBLE_EQ(zoomStep(0.3, 0.1), 0.4);
}

TEST(DetectionChip, PartsSayWhatWasRead)
{
    // These are the Unicode marks for a left-to-right isolate and its end. They keep a code or
    // "×2" in order inside right-to-left text.
    const QString lri = QString(QChar(0x2066));
    const QString pdi = QString(QChar(0x2069));
    struct Case {
        const char* name;
        DetectionChipData chip;
        std::vector<ChipPart> parts;
        ChipTone tone;
    };
    // A found product shows its name in place of the code, and a count only from 2 upwards. An
    // unknown code shows no count even at 3, and a message stands alone.
    const Case cases[] = {
        { "a product scanned twice",
            { std::nullopt, QStringLiteral("123"), ScanPreview { true, QStringLiteral("Tea"), QStringLiteral("1,500") },
                2, false },
            { { QStringLiteral("Detected"), true }, { QStringLiteral("Tea"), false }, { QStringLiteral("1,500"), true },
                { lri + QStringLiteral("×2") + pdi, true } },
            ChipTone::detected },
        { "an unknown code never shows a count",
            { std::nullopt, QStringLiteral("999"), ScanPreview { false }, 3, true },
            { { QStringLiteral("Unknown"), true }, { lri + QStringLiteral("999") + pdi, false } }, ChipTone::unknown },
        { "before the lookup answers", { std::nullopt, QStringLiteral("42"), std::nullopt, 1, false },
            { { QStringLiteral("Detected"), true }, { lri + QStringLiteral("42") + pdi, false } }, ChipTone::detected },
        { "an empty detail keeps its separator",
            { std::nullopt, QStringLiteral("C1"), ScanPreview { true, QStringLiteral("Coupon C1"), QString() }, 1,
                false },
            { { QStringLiteral("Detected"), true }, { QStringLiteral("Coupon C1"), false }, { QString(), true } },
            ChipTone::detected },
        { "a message", { QStringLiteral("No barcode in this photo."), QString(), std::nullopt, 0, false },
            { { QStringLiteral("No barcode in this photo."), false } }, ChipTone::message },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chipParts(c.chip, QStringLiteral("Detected"), QStringLiteral("Unknown")), c.parts);
        EXPECT_EQ(chipToneOf(c.chip), c.tone);
    }
}

// Draws one symbol with zxing-cpp's own writer, black on white with a quiet zone.
QImage symbolImage(ZXing::BarcodeFormat format, const std::wstring& text, int width, int height)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, width, height);
    // Sized by the matrix and not by the arguments, since the writer may return a larger one when
    // the symbol needs the room.
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x)
            image.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

TEST(BarcodeDecoder, ReadsPicturesWrittenByZxing)
{
    QTemporaryDir dir;
    const auto save = [&dir](const QImage& image, const QString& name) {
        const QString path = dir.filePath(name);
        // A lambda that returns a path cannot use ASSERT_TRUE; a failed save is recorded here and
        // the decoding then fails as well. PNG is lossless, so the edges of the bars stay sharp.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    };
    struct Case {
        const char* name;
        ZXing::BarcodeFormat format;
        std::wstring text;
        int width;
        int height;
    };
    // The last digit of an EAN-13 is a check digit: the first twelve here give a weighted sum of
    // 89, and 1 brings it to 90. Keep that in mind when changing the number, as the writer refuses
    // a wrong one.
    const Case cases[] = {
        { "EAN-13", ZXing::BarcodeFormat::EAN13, L"4006381333931", 400, 160 },
        { "Code 128", ZXing::BarcodeFormat::Code128, L"TARLEX-128", 400, 160 },
        { "QR", ZXing::BarcodeFormat::QRCode, L"https://tarlex.example/p/1", 300, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path
            = save(symbolImage(c.format, c.text, c.width, c.height), QString::fromLatin1(c.name) + ".png");
        const std::optional<BarcodeCapture> capture = decodeBarcodeFile(path);
        ASSERT_TRUE(capture);
        ASSERT_EQ(capture->barcodes.size(), 1u);
        EXPECT_EQ(capture->barcodes[0].rawValue, QString::fromStdWString(c.text));
        EXPECT_EQ(capture->barcodes[0].corners.size(), 4u);
        EXPECT_GT(capture->imageSize.width(), 0);
    }

    // Two codes in one picture.
    const QImage ean = symbolImage(ZXing::BarcodeFormat::EAN13, L"4006381333931", 400, 160);
    const QImage qr = symbolImage(ZXing::BarcodeFormat::QRCode, L"TWO-CODES", 240, 240);
    // Leaves 20 pixels of white around the outside and 40 between the symbols, on top of their own
    // quiet zones.
    QImage both(ean.width() + qr.width() + 80, std::max(ean.height(), qr.height()) + 40, QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&both);
        painter.drawImage(20, 20, ean);
        painter.drawImage(ean.width() + 60, 20, qr);
    }
    const std::optional<BarcodeCapture> pair = decodeBarcodeFile(save(both, QStringLiteral("both.png")));
    ASSERT_TRUE(pair);
    std::vector<QString> texts;
    for (const DetectedBarcode& b : pair->barcodes)
        texts.push_back(b.rawValue.value_or(QString()));
    // The test does not depend on the order in which the decoder reports the two symbols.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<QString> { QStringLiteral("4006381333931"), QStringLiteral("TWO-CODES") }));

    // A file that is no picture, and a blank picture.
    QFile text(dir.filePath(QStringLiteral("note.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the text to disk before the decoder opens the file.
    text.close();
    EXPECT_FALSE(decodeBarcodeFile(text.fileName()));
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // An unreadable file gives no capture at all, while a readable picture without codes gives a
    // capture with an empty list.
    const std::optional<BarcodeCapture> none = decodeBarcodeFile(save(blank, QStringLiteral("blank.png")));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->barcodes.empty());
}

} // namespace
} // namespace camera_scan_test
} // namespace tarlex::scanner
