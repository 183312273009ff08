// The reader of outside JSON (readJsonText) on texts of the shapes an answer of the service, a
// backup's manifest or a section can take: one flat object of many keys, and a page of records
// (an array of small objects). Beside it, for each text, the bare parse into nlohmann::json (its
// objects are std::map: n log n for n keys) as the mark to stay near, and nlohmann's own
// ordered_json parse (what the reader was built on before, n² for n keys) up to the size where
// it still ends in reasonable time. The goal: a flat object of 2 MB read within a second, one
// of 30 MB within ten.
//
//     json_reader_bench [ordered-up-to-mb=2]
#include "core/json_text.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tarlex;

namespace {

// {"k0000000":0,"k0000001":1,...} of about `bytes` bytes.
std::string flatObject(std::size_t bytes)
{
    std::string text = "{";
    char member[48];
    for (long i = 0; text.size() < bytes; ++i) {
        const int n = std::snprintf(member, sizeof member, "%s\"k%07ld\":%ld", i ? "," : "", i, i);
        text.append(member, std::size_t(n));
    }
    return text + "}";
}

// [{"id":"r0000000","name":"...",...20 members},...] of about `bytes` bytes.
std::string recordPage(std::size_t bytes)
{
    std::string text = "[";
    char field[64];
    for (long row = 0; text.size() < bytes; ++row) {
        text += row ? ",{" : "{";
        for (int f = 0; f < 20; ++f) {
            const int n
                = std::snprintf(field, sizeof field, "%s\"field%02d\":\"value %ld.%d\"", f ? "," : "", f, row, f);
            text.append(field, std::size_t(n));
        }
        text += "}";
    }
    return text + "]";
}

template <class Read> double seconds(Read read)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = read();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    if (!ok) {
        std::fprintf(stderr, "the text did not read\n");
        std::exit(1);
    }
    return elapsed;
}

void measure(const char* shape, const std::string& text, double orderedUpToMb)
{
    const double mb = double(text.size()) / (1024.0 * 1024.0);
    const double reader = seconds([&] { return readJsonText(std::string_view(text)).has_value(); });
    const double sorted = seconds([&] { return !nlohmann::json::parse(text, nullptr, false).is_discarded(); });
    std::printf("%-12s %6.1f MB  readJsonText %8.3f s   nlohmann::json %8.3f s", shape, mb, reader, sorted);
    if (mb <= orderedUpToMb + 0.01) {
        const double ordered
            = seconds([&] { return !nlohmann::ordered_json::parse(text, nullptr, false).is_discarded(); });
        std::printf("   ordered_json::parse %8.3f s", ordered);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const double orderedUpToMb = argc > 1 ? std::atof(argv[1]) : 2.0;
    constexpr std::size_t kMb = 1024 * 1024;
    for (const std::size_t size : { 1 * kMb, 2 * kMb, 30 * kMb })
        measure("flat object", flatObject(size), orderedUpToMb);
    for (const std::size_t size : { 4 * kMb, 30 * kMb })
        measure("record page", recordPage(size), orderedUpToMb < 30 ? 30 : orderedUpToMb);
    return 0;
}
