#pragma once

// The records that travel between a screen that scans with the camera and the camera scan
// page: the texts the caller hands over, what the caller's lookup says of a code, the lines
// of a multi scan and its result.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::scanner {

enum class ScanMode { single, multi };

// Texts of the caller's choosing; an empty text falls back to the page's own.
struct CameraScanStrings {
    QString title {};
    QString hint {};
    // Accepted, not shown: the close button always reads the common "Close".
    QString close {};
    QString torchOn {};
    QString torchOff {};
    QString denied {};
    QString unavailable {};
    friend bool operator==(const CameraScanStrings&, const CameraScanStrings&) = default;
};

// What a multi-scan lookup says about a code; `found` false: the code is unknown.
struct ScanPreview {
    bool found = false;
    std::optional<QString> title {};
    std::optional<QString> detail {};
    friend bool operator==(const ScanPreview&, const ScanPreview&) = default;
};

struct ScanLine {
    QString code; // normalized
    int quantity = 1; // 1 … 9999
    std::optional<ScanPreview> preview {};

    struct Changes {
        std::optional<int> quantity = std::nullopt;
        std::optional<std::optional<ScanPreview>> preview = std::nullopt;
    };
    ScanLine copyWith(const Changes& changes) const;
    friend bool operator==(const ScanLine&, const ScanLine&) = default;
};

struct ScannedCode {
    QString code;
    int quantity = 1;
    // "ScannedCode(code × quantity)".
    QString toString() const;
    friend bool operator==(const ScannedCode&, const ScannedCode&) = default;
};

struct MultiScanResult {
    // In the order each code was first scanned; without the create code.
    std::vector<ScannedCode> codes;
    // The unknown code the user wants a product for.
    std::optional<QString> createCode;
    friend bool operator==(const MultiScanResult&, const MultiScanResult&) = default;
};

enum class ScanOutcome { ignored, added, incremented };

// Answers with what the caller makes of a code, or none (the caller is gone).
using ScanLookup = std::function<void(const QString& code, std::function<void(std::optional<ScanPreview>)> answer)>;

} // namespace tarlex::scanner
