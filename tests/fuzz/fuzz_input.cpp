/*
 * Reads fuzz bytes through one cursor that only moves forward, so the order of a target's reads
 * decides what each gets, and rest() uses up the input.
 */
#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarlex::fuzz {

uint8_t Input::byte()
{
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

int64_t Input::int64()
{
    uint64_t bits = 0;
    // Past the end byte() gives 0, so the input 01 02 alone reads as 513.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(byte()) << (8 * i);
    int64_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string Input::line()
{
    const size_t start = m_pos;
    while (m_pos < m_size && m_data[m_pos] != '\n')
        ++m_pos;
    std::string out(reinterpret_cast<const char*>(m_data) + start, m_pos - start);
    if (m_pos < m_size)
        ++m_pos;
    return out;
}

std::string Input::rest()
{
    const size_t start = m_pos;
    m_pos = m_size;
    return std::string(reinterpret_cast<const char*>(m_data) + start, m_size - start);
}

QString text(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void fail(const char* target, const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", target, what.toUtf8().constData());
    // Aborts rather than throws, so no catch in a target can swallow the failure.
    std::abort();
}

} // namespace tarlex::fuzz
