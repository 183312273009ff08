#pragma once

// How the till and its customer display find each other and talk. The till listens on a
// port of the IPv4 loopback address and starts the display with a launch value in the
// environment; the display connects back, proves with the launch's one-time token that the
// till started it, and then receives display states, one compact JSON object a line.

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {
struct DisplayState;
}

namespace tarlex::platform {

inline constexpr char kCustomerDisplayVariable[] = "TARLEX_CUSTOMER_DISPLAY";

// The longest launch value a display accepts, in UTF-16 code units.
inline constexpr qsizetype kLaunchValueMax = 600;

struct CustomerDisplayLaunch {
    int port = 0; // 1 … 65535 on the loopback address
    QString token;
    int64_t ownerWindowId = 0; // 0 when the till's window id could not be had
    std::optional<QString> screen; // none: the first secondary screen
    bool force = false; // opened even without a secondary screen

    // "port:token:ownerWindowId:screen:force", the screen percent-encoded so that a colon
    // inside it never splits the value.
    QString encode() const;
    // The launch, or none for anything that does not follow encode()'s form exactly (length,
    // parts, port range, token form, escapes). Never throws.
    static std::optional<CustomerDisplayLaunch> decode(const std::optional<QString>& value);

    friend bool operator==(const CustomerDisplayLaunch&, const CustomerDisplayLaunch&) = default;
};

// The launch value of this process, or none when the variable is missing or empty.
std::optional<QString> customerDisplayEnvironment();

// 32 lower-case hexadecimal digits of 16 secure random bytes.
QString newDisplayToken();

// The messages of the link, each one compact JSON line ending in "\n", "t" first.
QByteArray helloLine(const QString& token);
QByteArray stateLine(const DisplayState& state);
QByteArray byeLine();

// One received line as a JSON object; none for text that is no JSON or no object.
std::optional<nlohmann::ordered_json> decodeLinkLine(const QString& line);

// Cuts a byte stream into lines at "\n", "\r" or "\r\n", each decoded as strict UTF-8. A
// malformed byte sequence, or a line longer than any message of the link, is an error after
// which the reader takes nothing more.
class LinkLineReader {
public:
    // A line longer than this (in bytes) is no message of ours.
    static constexpr qsizetype kMaxLineBytes = 4 * 1024 * 1024;

    // Appends the lines completed by `bytes` to `lines`; false once the stream is broken.
    bool feed(const QByteArray& bytes, std::vector<QString>& lines);
    bool failed() const { return m_failed; }

private:
    bool finishLine(std::vector<QString>& lines);

    QByteArray m_pending;
    bool m_afterCr = false;
    bool m_failed = false;
};

} // namespace tarlex::platform
