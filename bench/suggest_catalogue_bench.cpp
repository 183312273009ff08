// The product form's name suggestions: what the worker spends on decoding a catalogue of
// `items` medicines and building its map, and what one lookup costs on the form's thread
// (the scanned code turned into its key, then one map access), in one run.
//
//     suggest_catalogue_bench [items=20000] [lookups=200000] [rounds=5]
//
// The catalogue is made up here in the file's own format: two names, a category out of
// twenty and a unit per item, codes under the GS1 example prefix 952.
#include "features/products/editor/state/product_suggestions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace tarlex::product_editor;

namespace {

QString ean13(long long serial)
{
    QString digits = QStringLiteral("952") + QString::number(serial).rightJustified(9, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

QByteArray catalogueOf(int items, QStringList& codes)
{
    QByteArray text = R"({"format": "tarlex-suggest", "formatVersion": 1, "categories": [)";
    for (int c = 0; c < 20; ++c)
        text += (c ? "," : "") + QStringLiteral(R"({"ar": "فئة %1", "en": "Category %1"})").arg(c).toUtf8();
    text += R"(], "items": [)";
    for (int i = 0; i < items; ++i) {
        const QString code = ean13(i + 1);
        codes.push_back(code);
        text += (i ? "," : "")
            + QStringLiteral(R"(["0%1", "دواء رقم %2 500 ملغ", "Medicine no. %2 500 mg tablets", %3, "tablet"])")
                  .arg(code)
                  .arg(i)
                  .arg(i % 20)
                  .toUtf8();
    }
    return text + "]}";
}

double medianMs(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int lookups = argc > 2 ? std::atoi(argv[2]) : 200000;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    QStringList codes;
    const QByteArray text = catalogueOf(items, codes);
    std::printf("catalogue of %d items, %.1f MB\n", items, double(text.size()) / 1e6);

    SuggestionMap map;
    const double loadMs = medianMs(rounds, [&] {
        const std::optional<SuggestArrays> arrays = parseSuggestJson(text);
        map = arrays ? buildSuggestions(*arrays) : SuggestionMap {};
    });
    std::printf("(a) decode and build on the worker: median %.1f ms, %lld entries\n", loadMs,
        static_cast<long long>(map.size()));

    int found = 0;
    const double lookupMs = medianMs(rounds, [&] {
        found = 0;
        for (int i = 0; i < lookups; ++i) {
            const std::optional<QString> key = suggestKey(codes.at(i % codes.size()));
            if (key && map.constFind(*key) != map.constEnd())
                ++found;
        }
    });
    std::printf("(b) %d lookups on the form's thread: median %.1f ms, %.2f us each, %d found\n", lookups, lookupMs,
        lookupMs * 1000.0 / lookups, found);
    return found == lookups ? 0 : 1;
}
