/*
 * Collects typed keys with their times and decides at the end key or pause whether they form a
 * scanned code. addChar starts over when ScanRhythm sees a restart; enter and flush take the code
 * from codeOfBuffer and then empty everything. Characters and times change together, since
 * scanStart's index is used to cut the characters.
 */
#include "platform/scanner/wedge_buffer.h"

namespace tarlex::scanner {

namespace {

// Room for the longest usual codes, so that keys of a burst are stored without allocating.
constexpr qsizetype kReservedKeys = 256;

} // namespace

WedgeBuffer::WedgeBuffer(Time maxGap)
    : m_maxGap(maxGap)
{
    m_chars.reserve(kReservedKeys);
    m_times.reserve(kReservedKeys);
}

bool WedgeBuffer::addChar(const QString& character, Time time)
{
    if (character.isEmpty())
        return false;
    return addChar(character.at(0), time);
}

bool WedgeBuffer::addChar(QChar character, Time time)
{
    const bool restart = ScanRhythm::restarts(m_last, time, m_maxGap);
    // m_last is read only when restarts said no, so restarts has to say yes while there is no last
    // key. At 30 ms, a gap of 91 ms without a restart reports a start but keeps the buffered keys.
    const bool starts = restart || time - *m_last > 3 * m_maxGap;
    m_last = time;
    if (restart) {
        m_chars.resize(0);
        m_times.clear();
        m_overflow = false;
    }
    if (m_overflow)
        return starts;
    if (m_chars.size() < kCapacity) {
        m_chars.append(character);
        m_times.push_back(time);
    } else {
        // Key 4097 drops the burst; m_last keeps moving, so later keys are ignored until a restart
        // or reset.
        m_overflow = true;
        m_chars.resize(0);
        m_times.clear();
    }
    return starts;
}

std::optional<QString> WedgeBuffer::peekEnter(Time time) const
{
    if (!m_last || !ScanRhythm::endInTime(*m_last, time, m_maxGap))
        return std::nullopt;
    return codeOfBuffer();
}

std::optional<QString> WedgeBuffer::enter(Time time)
{
    std::optional<QString> code = peekEnter(time);
    reset();
    return code;
}

std::optional<QString> WedgeBuffer::flush()
{
    std::optional<QString> code = codeOfBuffer();
    reset();
    return code;
}

std::optional<QString> WedgeBuffer::codeOfBuffer() const
{
    if (m_overflow)
        return std::nullopt;
    const std::optional<int> start = ScanRhythm::scanStart(m_times, m_chars, m_maxGap);
    if (!start)
        return std::nullopt;
    return m_chars.mid(*start);
}

void WedgeBuffer::reset()
{
    m_chars.resize(0);
    m_times.clear();
    m_last.reset();
    m_overflow = false;
}

} // namespace tarlex::scanner
