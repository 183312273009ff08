#pragma once

// The list a multi scan builds: one line per distinct code with its count, and the rule that
// decides when a camera detection counts. A code held in front of the camera counts once:
// every further sighting within 1.2 s of the one before only refreshes its time.

#include "platform/scanner/camera/camera_scan_types.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::scanner {

class MultiScanSession {
public:
    static constexpr int64_t kCooldownMicros = 1'200'000;
    static constexpr int kMaxQuantity = 9999;

    // Trimmed, with Arabic-Indic digits as ASCII digits.
    static QString normalize(const QString& code);

    // A sighting of `code` at `timeMicros` (local monotonic time); `force` counts it whatever
    // the cooldown (typed codes, photos).
    ScanOutcome offer(const QString& code, int64_t timeMicros, bool force = false);
    void increment(const QString& code);
    // Never below 1: only remove takes a line away.
    void decrement(const QString& code);
    void remove(const QString& code);
    void setPreview(const QString& code, std::optional<ScanPreview> preview);

    std::optional<ScanLine> lineOf(const QString& code) const;
    const std::vector<ScanLine>& lines() const { return m_lines; }
    std::vector<ScanLine> newestFirst() const;
    int totalQuantity() const;
    bool isEmpty() const { return m_lines.empty(); }
    bool isNotEmpty() const { return !m_lines.empty(); }
    const std::optional<QString>& lastCode() const { return m_lastCode; }
    // Every line in order but the one of `createCode`, which is passed on.
    MultiScanResult result(const std::optional<QString>& createCode = std::nullopt) const;

private:
    ScanLine* find(const QString& code);

    std::vector<ScanLine> m_lines;
    QHash<QString, int64_t> m_lastSeen;
    std::optional<QString> m_lastCode;
};

} // namespace tarlex::scanner
