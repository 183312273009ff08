// Label printing at scale: 500 distinct labels rendered and encoded as TSPL jobs of ten rows,
// then a PDF of 5,000 copies (each label ten times) on A4 sheets and on label pages. Prints the
// time of each step and the peak resident memory, and leaves the PDFs for `pdfimages -list`.
//
//   label_print_bench [labels=500] [copies=10] [output folder=.]

#include "platform/printing/labels/label_jobs.h"
#include "platform/printing/labels/label_pdf.h"
#include "platform/printing/labels/label_renderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace tarlex;
using namespace tarlex::labels;

namespace {

// Positional and optional: a missing argument gives the fallback, but text that is not a number
// reads as 0 through atoll, not as the fallback.
long long arg(int argc, char** argv, int index, long long fallback)
{
    return argc > index ? std::atoll(argv[index]) : fallback;
}

// A memory figure of this process in KiB: "VmRSS" (resident now) or "VmHWM" (the peak).
long long statusKiB(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon is part of the match, so a key cannot match a longer name that begins with it.
        // From "VmHWM:   51200 kB" the cut, trim and split leave 51200.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    // No such line gives the same -1 as an unreadable file, and report() prints it as it stands.
    return -1;
}

// A twelve-digit body with its EAN-13 check digit.
QString ean13(long long body)
{
    const QString digits = QString::number(body).rightJustified(12, QLatin1Char('0'));
    int sum = 0;
    // Weights run 1, 3, 1, 3 from the left. For 990000000001 the sum is 9 + 27 + 3 = 39, so the
    // check digit is 1.
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 matters when the sum is a multiple of ten: 990000000011 sums to 40, and 10 -
    // 0 must become 0 to stay a single digit.
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

LabelData productLabel(int index)
{
    const bool arabic = index % 3 == 0;
    const QString name = arabic
        ? QStringLiteral("\u0634\u0627\u064A \u0623\u062D\u0645\u0631 ") + QString::number(index)
        : QStringLiteral("Black tea 500 g no. ") + QString::number(index);
    // The index goes into name, price and barcode, so no two labels of a run are alike; index 2
    // costs 1500 IQD. The other fields are the same on all labels.
    return { name, QString::number(1000 + 250 * index) + QStringLiteral(" IQD"), ean13(990000000000LL + index),
        QStringLiteral("Corner shop"), QStringLiteral("Box (12)"), QStringLiteral("Exp 15.03.2027") };
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void report(const char* step, const QElapsedTimer& timer, long long extra = -1, const char* unit = "")
{
    // The peak never falls during the process, so each line shows the highest use up to that step,
    // not the step's own share.
    std::printf("%-34s %9.1f ms", step, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (extra >= 0)
        std::printf("  %lld %s", extra, unit);
    std::printf("  (peak RSS %lld KiB)\n", statusKiB("VmHWM"));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is built, so this must come first. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    registerLabelFonts();
    const int labels = static_cast<int>(arg(argc, argv, 1, 500));
    const int copies = static_cast<int>(arg(argc, argv, 2, 10));
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::currentPath();
    std::printf("start: peak RSS %lld KiB\n", statusKiB("VmHWM"));

    const LabelSettings roll
        = LabelSettings().copyWith({ .content = LabelContent { true, true, true, true, false, true } });
    std::vector<JobItem> items;
    items.reserve(static_cast<size_t>(labels));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < labels; ++i) {
        const LabelData data = productLabel(i);
        // Each label is rendered once and its bitmap shared by pointer; the copies are only a
        // number here.
        items.push_back(
            { data.key(), std::make_shared<const printing::MonoBitmap>(renderLabel(roll, data).bitmap), copies });
    }
    report("render distinct labels", timer, labels, "labels");

    timer.restart();
    const std::vector<JobRow> rows = planRows(items, roll.columns, gapDotsFor(roll));
    long long tsplBytes = 0;
    // The last batch may be short: 23 rows make jobs of 10, 10 and 3. Only each job's size is
    // kept, so the jobs do not pile up in the peak memory.
    for (size_t from = 0; from < rows.size(); from += 10) {
        const std::vector<JobRow> batch(rows.begin() + static_cast<std::ptrdiff_t>(from),
            rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), from + 10)));
        tsplBytes += buildTsplJob(roll, batch).size();
    }
    report("encode TSPL jobs of 10 rows", timer, tsplBytes, "bytes");

    std::vector<LabelBitmap> pdfCopies;
    // Repeats the pointer, not the pixels, and runs before the timer restarts, so the PDF figure
    // leaves it out.
    for (const JobItem& item : items)
        pdfCopies.insert(pdfCopies.end(), static_cast<size_t>(item.copies), item.bitmap);

    timer.restart();
    const QByteArray pagesPdf = labelsToPdf(roll, pdfCopies);
    report("PDF, one page per copy", timer, pagesPdf.size(), "bytes");

    // The sheet's cells are rendered at the cell size.
    const LabelSettings sheet = roll.copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_3x8 });
    std::vector<LabelBitmap> cells;
    // Rendered outside the timed step, though these bitmaps still count towards the peak memory
    // printed after it.
    for (int i = 0; i < labels; ++i)
        cells.push_back(std::make_shared<const printing::MonoBitmap>(renderLabel(sheet, productLabel(i)).bitmap));
    std::vector<LabelBitmap> sheetCopies;
    for (const LabelBitmap& cell : cells)
        sheetCopies.insert(sheetCopies.end(), static_cast<size_t>(copies), cell);
    timer.restart();
    const QByteArray sheetPdf = labelsToPdf(sheet, sheetCopies);
    report("PDF, A4 3 x 8 sheets", timer, sheetPdf.size(), "bytes");

    const QString pagesPath = QDir(folder).filePath(QStringLiteral("labels-pages.pdf"));
    const QString sheetPath = QDir(folder).filePath(QStringLiteral("labels-sheets.pdf"));
    // The folder must already exist, since opening a file does not create it. If the first PDF
    // fails, the second is not tried.
    if (!writeFile(pagesPath, pagesPdf) || !writeFile(sheetPath, sheetPdf)) {
        std::fprintf(stderr, "could not write the PDFs to %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("wrote %s and %s (%zu copies each)\n", qPrintable(pagesPath), qPrintable(sheetPath), pdfCopies.size());
    return 0;
}
