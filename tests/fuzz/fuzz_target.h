#pragma once
// One fuzz target is one entry function over a byte string. In the fuzz build each target
// is its own libFuzzer executable; in every other build all of them are linked into
// fuzz_replay, which feeds them the committed corpus, so a reader that regresses on a
// known input fails ./test.sh.
//
// A target catches only the errors its reader documents as ordinary failures: anything
// else escaping it is a finding (libFuzzer reports the abort, fuzz_replay the file).
//
//   TARLEX_FUZZ_TARGET(money_input)
//   {
//       fuzz::Input in(data, size);
//       ...
//   }

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarlex::fuzz {

using Entry = void (*)(const uint8_t* data, size_t size);

// Adds a target to fuzz_replay's list; true, so that it can initialise a static.
bool registerTarget(const char* name, Entry entry);

// Splits an input into the parts a target needs; reads past the end give zeros and
// empty texts, so that every byte string is a valid input.
class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(data ? size : 0)
    {
    }

    bool empty() const { return m_pos >= m_size; }
    uint8_t byte();
    // Eight bytes, little-endian, as a signed number.
    int64_t int64();
    // The bytes up to the next newline (dropped) or the end, as raw bytes.
    std::string line();
    // The rest of the input as raw bytes.
    std::string rest();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Bytes as text the way the program reads outside text: UTF-8, invalid sequences replaced.
QString text(const std::string& bytes);

// Stops the run with a message naming the broken property: an invariant the reader
// promises that did not hold for this input.
[[noreturn]] void fail(const char* target, const QString& what);

} // namespace tarlex::fuzz

#ifdef TARLEX_LIBFUZZER
#define TARLEX_FUZZ_TARGET(name)                                                                                       \
    static void fuzzEntry(const uint8_t* data, size_t size);                                                           \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        fuzzEntry(data, size);                                                                                         \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static void fuzzEntry(const uint8_t* data, size_t size)
#else
#define TARLEX_FUZZ_TARGET(name)                                                                                       \
    static void fuzzEntry(const uint8_t* data, size_t size);                                                           \
    [[maybe_unused]] static const bool fuzzRegistered = ::tarlex::fuzz::registerTarget(#name, &fuzzEntry);             \
    static void fuzzEntry(const uint8_t* data, size_t size)
#endif
