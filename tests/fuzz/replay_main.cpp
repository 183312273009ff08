// Feeds every file of a target's corpus folder to the target, in name order:
//   fuzz_replay <target> <corpus folder>
// Fails when the target is unknown, the folder holds no file, or an input escapes the
// target with an error; a crash names the input it happened on.

#include "fuzz_target.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tarlex::fuzz {

namespace {

std::map<std::string, Entry>& targets()
{
    static std::map<std::string, Entry> all;
    return all;
}

} // namespace

bool registerTarget(const char* name, Entry entry)
{
    targets().emplace(name, entry);
    return true;
}

} // namespace tarlex::fuzz

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <corpus folder>\n");
        return 2;
    }
    const auto& targets = tarlex::fuzz::targets();
    const auto target = targets.find(argv[1]);
    if (target == targets.end()) {
        std::fprintf(stderr, "no fuzz target named %s; known:", argv[1]);
        for (const auto& [name, entry] : targets)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[2], error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    if (error || files.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[2]);
        return 2;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::fprintf(stderr, "%s %s\n", argv[1], file.filename().c_str());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            target->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s escaped the target: %s\n", argv[1], file.filename().c_str(), e.what());
            return 1;
        }
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], files.size());
    return 0;
}
