// The keyboard-wedge listener's cost per key: a 13-digit burst and its Enter sent through the
// application's event filter to a focused control, as a scanner types it, and typing that
// never ends in a scan. Each key should cost the same small, constant work however many keys
// came before it.
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/wedge_buffer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tarlex;
using namespace tarlex::scanner;

struct Keys {
    QWidget window;
    QWidget* control = nullptr;
    std::unique_ptr<BarcodeWedgeListener> listener;
    quint64 stamp = 1'000'000;
    int codes = 0;

    Keys()
    {
        auto* layout = new QVBoxLayout(&window);
        control = new QWidget(&window);
        control->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(control);
        listener = std::make_unique<BarcodeWedgeListener>(
            &window, [] { return ScannerSettings {}; },
            BarcodeWedgeListener::Options { .onScan = [this](const QString&) { ++codes; } });
        window.show();
        control->setFocus();
    }
    void key(int key, const QString& text, int afterMs)
    {
        stamp += static_cast<quint64>(afterMs);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        press.setTimestamp(stamp);
        QCoreApplication::sendEvent(control, &press);
    }
};

void BM_ScannerBurstOf13DigitsAndEnter(benchmark::State& state)
{
    Keys keys;
    const QString digits = QStringLiteral("4006381333931");
    for (auto _ : state) {
        keys.stamp += 2000;
        for (const QChar c : digits)
            keys.key(Qt::Key_0 + c.digitValue(), QString(c), 8);
        keys.key(Qt::Key_Return, QStringLiteral("\r"), 8);
    }
    state.SetItemsProcessed(state.iterations() * 14);
    benchmark::DoNotOptimize(keys.codes);
}
BENCHMARK(BM_ScannerBurstOf13DigitsAndEnter)->Unit(benchmark::kMicrosecond);

// One key after thousands already buffered costs what the first one did.
void BM_KeyAfterLongRun(benchmark::State& state)
{
    WedgeBuffer buffer(std::chrono::milliseconds(30));
    std::chrono::microseconds time { 1'000'000 };
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
        time += std::chrono::milliseconds(5);
        buffer.addChar(QChar(u'7'), time);
    }
    for (auto _ : state) {
        time += std::chrono::milliseconds(5);
        benchmark::DoNotOptimize(buffer.addChar(QChar(u'7'), time));
        if (buffer.buffered() >= WedgeBuffer::kCapacity - 1) {
            state.PauseTiming();
            buffer.reset();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_KeyAfterLongRun)->Arg(10)->Arg(2000)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
