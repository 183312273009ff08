/*
 * Builds and parses the two texts that pass between till and display: the launch value and the
 * JSON message lines. decode() checks the parts before it fills a launch, so a caller gets a whole
 * one or none. Received bytes go through LinkLineReader::feed(), which cuts them into lines, and a
 * line then goes through decodeLinkLine(). The reader keeps an unfinished line between calls, so
 * each connection needs its own reader and must feed it in order of arrival.
 */
#include "platform/customer_display/customer_display_link.h"

#include "core/ids.h"
#include "core/json_text.h"
#include "core/pos/customer_display.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <array>

namespace tarlex::platform {

namespace {

using Json = nlohmann::ordered_json;

bool isTokenText(const QString& token)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{16,64}")));
    return pattern.match(token).hasMatch();
}

// A decimal integer: an optional "-" and ASCII digits only (no "+", blanks or other digits).
std::optional<int64_t> decimalInteger(const QString& text, bool allowNegative)
{
    // Twenty characters hold the longest 64-bit value, -9223372036854775808; the exact range is
    // left to toLongLong() below.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    qsizetype start = 0;
    if (allowNegative && text.front() == u'-')
        start = 1;
    // A lone "-" has no digits.
    if (start == text.size())
        return std::nullopt;
    // toLongLong() would also take blanks around the number and a leading "+", so the characters
    // are checked before it runs.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence that is cut off at the end of the bytes an error, instead of
    // keeping it for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Undoes the percent-encoding of a URI component; a "%" without two hexadecimal digits, or
// escapes that do not make UTF-8, make the whole text invalid.
std::optional<QString> decodeUriComponent(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            out.append(bytes[i]);
            continue;
        }
        // Both digits must lie inside the text: in "a%41" the "%" is at 1 and 1 + 2 = 3 is below
        // the size 4, while "a%4" is refused.
        if (i + 2 >= bytes.size())
            return std::nullopt;
        const int high = hexValue(bytes[i + 1]);
        const int low = hexValue(bytes[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%3A" gives 3 * 16 + 10 = 58, the colon.
        out.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return strictUtf8(out);
}

QByteArray lineOf(const Json& message)
{
    // dump() escapes line breaks inside strings, so the only "\n" is the one appended below. The
    // replace handler puts a replacement character where invalid UTF-8 would otherwise make dump()
    // throw.
    QByteArray line = QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    line.append('\n');
    return line;
}

} // namespace

QString CustomerDisplayLaunch::encode() const
{
    // Percent-encoded text is plain ASCII, so Latin-1 loses nothing.
    const QString screenText = screen ? QString::fromLatin1(QUrl::toPercentEncoding(*screen)) : QString();
    return QStringList { QString::number(port), token, QString::number(ownerWindowId), screenText,
        force ? QStringLiteral("1") : QStringLiteral("0") }
        .join(u':');
}

std::optional<CustomerDisplayLaunch> CustomerDisplayLaunch::decode(const std::optional<QString>& value)
{
    if (!value || value->isEmpty() || value->size() > kLaunchValueMax)
        return std::nullopt;
    const QStringList parts = value->split(u':');
    // The form has exactly four colons; a fifth would mean an unescaped one.
    if (parts.size() != 5)
        return std::nullopt;
    const std::optional<int64_t> port = decimalInteger(parts[0], false);
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    const std::optional<int64_t> windowId = decimalInteger(parts[2], true);
    if (!windowId)
        return std::nullopt;
    if (!isTokenText(parts[1]))
        return std::nullopt;
    const std::optional<QString> screen = decodeUriComponent(parts[3]);
    if (!screen)
        return std::nullopt;
    CustomerDisplayLaunch launch;
    launch.port = static_cast<int>(*port);
    launch.token = parts[1];
    launch.ownerWindowId = *windowId;
    // encode() writes a missing screen as an empty part, so an empty part reads back as none.
    if (!screen->isEmpty())
        launch.screen = *screen;
    launch.force = parts[4] == u"1";
    return launch;
}

std::optional<QString> customerDisplayEnvironment()
{
    const QString value = qEnvironmentVariable(kCustomerDisplayVariable);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString newDisplayToken()
{
    // 16 bytes become 32 lower-case digits, within the 16 to 64 that decode() accepts.
    std::array<uint8_t, 16> bytes {};
    secureRandomBytes(bytes.data(), bytes.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toHex());
}

QByteArray helloLine(const QString& token)
{
    Json message = Json::object();
    message["t"] = "hello";
    message["token"] = token.toStdString();
    return lineOf(message);
}

QByteArray stateLine(const DisplayState& state)
{
    Json message = Json::object();
    message["t"] = "state";
    message["state"] = state.toJson();
    return lineOf(message);
}

QByteArray byeLine()
{
    Json message = Json::object();
    message["t"] = "bye";
    return lineOf(message);
}

std::optional<Json> decodeLinkLine(const QString& line)
{
    std::optional<Json> value = readJsonText(line);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

bool LinkLineReader::finishLine(std::vector<QString>& lines)
{
    // The pending bytes are dropped whether or not they decode, so the next line starts empty.
    std::optional<QString> text = strictUtf8(m_pending);
    m_pending.clear();
    if (!text) {
        m_failed = true;
        return false;
    }
    lines.push_back(std::move(*text));
    return true;
}

// Lines completed before an error stay in `lines` although the result is false. Bytes after the
// last line break wait in m_pending for the next call.
bool LinkLineReader::feed(const QByteArray& bytes, std::vector<QString>& lines)
{
    if (m_failed)
        return false;
    // "\n" and "\r" never occur inside a multi-byte UTF-8 sequence, so the bytes can be cut
    // before they are decoded.
    for (const char byte : bytes) {
        // This is the second half of "\r\n", whose line has already been finished at the "\r". The
        // flag is a member because the pair may be split over two calls; "a\r" and then "\nb\n"
        // gives "a" and "b" with no empty line between.
        if (byte == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = byte == '\r';
        if (byte == '\n' || byte == '\r') {
            if (!finishLine(lines))
                return false;
            continue;
        }
        // Tested before appending, so a line of exactly kMaxLineBytes passes and one more byte
        // breaks the stream.
        if (m_pending.size() >= kMaxLineBytes) {
            m_failed = true;
            m_pending.clear();
            return false;
        }
        m_pending.append(byte);
    }
    return true;
}

} // namespace tarlex::platform
