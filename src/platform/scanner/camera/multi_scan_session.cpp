/*
 * Turns raw code sightings into scan lines kept in the order they were added. offer() cleans the
 * code and applies the cooldown before it touches a line. The other editing methods look the code
 * up exactly as given, so callers must pass the form stored in the line.
 */
#include "platform/scanner/camera/multi_scan_session.h"

#include "core/pos/barcode_digits.h"

#include <algorithm>

namespace tarlex::scanner {

ScanLine ScanLine::copyWith(const Changes& changes) const
{
    ScanLine next = *this;
    if (changes.quantity)
        next.quantity = *changes.quantity;
    if (changes.preview)
        next.preview = *changes.preview;
    return next;
}

QString ScannedCode::toString() const
{
    return QStringLiteral("ScannedCode(") + code + QStringLiteral(" × ") + QString::number(quantity) + QLatin1Char(')');
}

QString MultiScanSession::normalize(const QString& code)
{
    return latinizeBarcodeDigits(code.trimmed());
}

// The pointer holds only until m_lines next gains or loses a line.
ScanLine* MultiScanSession::find(const QString& code)
{
    const auto at = std::find_if(m_lines.begin(), m_lines.end(), [&](const ScanLine& l) { return l.code == code; });
    return at == m_lines.end() ? nullptr : &*at;
}

ScanOutcome MultiScanSession::offer(const QString& raw, int64_t timeMicros, bool force)
{
    const QString code = normalize(raw);
    if (code.isEmpty())
        return ScanOutcome::ignored;
    const auto previous = m_lastSeen.constFind(code);
    // Copied out before the insert below, which may invalidate the iterator.
    const std::optional<int64_t> before
        = previous == m_lastSeen.constEnd() ? std::nullopt : std::optional<int64_t>(*previous);
    // Stored even when the sighting is then ignored. Sightings at 0, 1.0 and 2.0 s count once; the
    // next at 3.2 s counts again, because a gap of exactly 1,200,000 µs is past the cooldown.
    m_lastSeen.insert(code, timeMicros);
    if (!force && before && timeMicros - *before < kCooldownMicros)
        return ScanOutcome::ignored;
    m_lastCode = code;
    if (ScanLine* line = find(code)) {
        // At 9999 the count stays put, yet the outcome is still incremented.
        if (line->quantity < kMaxQuantity)
            ++line->quantity;
        return ScanOutcome::incremented;
    }
    m_lines.push_back(ScanLine { code, 1, std::nullopt });
    return ScanOutcome::added;
}

void MultiScanSession::increment(const QString& code)
{
    if (ScanLine* line = find(code); line && line->quantity < kMaxQuantity)
        ++line->quantity;
}

void MultiScanSession::decrement(const QString& code)
{
    if (ScanLine* line = find(code); line && line->quantity > 1)
        --line->quantity;
}

void MultiScanSession::remove(const QString& code)
{
    const auto at = std::find_if(m_lines.begin(), m_lines.end(), [&](const ScanLine& l) { return l.code == code; });
    if (at == m_lines.end())
        return;
    // m_lastSeen keeps its entry, so a code still in view stays under the cooldown and does not
    // come straight back.
    m_lines.erase(at);
    if (m_lastCode == code)
        m_lastCode.reset();
}

void MultiScanSession::setPreview(const QString& code, std::optional<ScanPreview> preview)
{
    if (ScanLine* line = find(code))
        line->preview = std::move(preview);
}

std::optional<ScanLine> MultiScanSession::lineOf(const QString& code) const
{
    const auto at = std::find_if(m_lines.begin(), m_lines.end(), [&](const ScanLine& l) { return l.code == code; });
    return at == m_lines.end() ? std::nullopt : std::optional<ScanLine>(*at);
}

std::vector<ScanLine> MultiScanSession::newestFirst() const
{
    return { m_lines.rbegin(), m_lines.rend() };
}

int MultiScanSession::totalQuantity() const
{
    int total = 0;
    for (const ScanLine& line : m_lines)
        total += line.quantity;
    return total;
}

MultiScanResult MultiScanSession::result(const std::optional<QString>& createCode) const
{
    MultiScanResult out;
    out.createCode = createCode;
    for (const ScanLine& line : m_lines) {
        // An exact match, so createCode must be in normalized form to leave its line out.
        if (createCode && line.code == *createCode)
            continue;
        out.codes.push_back(ScannedCode { line.code, line.quantity });
    }
    return out;
}

} // namespace tarlex::scanner
