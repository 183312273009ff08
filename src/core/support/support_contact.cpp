/*
 * Reads, checks and writes the support phone and WhatsApp numbers, builds the chat link and
 * follows the stored value for a listener. Stored text passes through decode and tryParse, which
 * give a contact only when both numbers have the E.164 form. SupportContactFeed uses the default
 * contact otherwise, so it has one to offer from construction on.
 */
#include "core/support/support_contact.h"

#include "core/format/phone.h"
#include "core/json_text.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

using json = nlohmann::ordered_json;

// Accepts a plus and 7 to 15 digits, the first not zero; spaces or dashes make it fail.
bool isE164(const QString& text)
{
    // Whole-text match: "$" alone would also accept a final line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\+[1-9]\\d{6,14}")));
    return pattern.match(text).hasMatch();
}

// Form encoding of a query value: unreserved characters stay, a blank becomes "+", every
// other byte of the UTF-8 form is percent-encoded.
QByteArray formEncode(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        // Unsigned, because a byte above 0x7F can be negative as char and b >> 4 would then index
        // outside hex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~') {
            out.append(c);
        } else if (b == ' ') {
            out.append('+');
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out.append('%');
            // High half first: the byte 0xC3 splits into 12 and 3 and becomes %C3.
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xF]);
        }
    }
    return out;
}

} // namespace

SupportContact SupportContact::defaultContact()
{
    return SupportContact { QStringLiteral("+9647700000000"), QStringLiteral("+9647700000000") };
}

std::optional<SupportContact> SupportContact::tryParse(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto phone = value.find("phoneE164");
    if (phone == value.end() || !phone->is_string())
        return std::nullopt;
    const auto whatsapp = value.find("whatsappE164");
    // A missing or null WhatsApp number takes the phone number; a value of another type or a
    // malformed string rejects the whole contact below.
    const json& whatsappValue = (whatsapp == value.end() || whatsapp->is_null()) ? *phone : *whatsapp;
    if (!whatsappValue.is_string())
        return std::nullopt;
    SupportContact contact { QString::fromStdString(phone->get<std::string>()),
        QString::fromStdString(whatsappValue.get<std::string>()) };
    if (!isE164(contact.phoneE164) || !isE164(contact.whatsappE164))
        return std::nullopt;
    return contact;
}

std::optional<SupportContact> SupportContact::decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto value = readJsonText(*text);
    if (!value)
        return std::nullopt;
    return tryParse(*value);
}

json SupportContact::toJson() const
{
    return json { { "phoneE164", phoneE164.toStdString() }, { "whatsappE164", whatsappE164.toStdString() } };
}

QString SupportContact::encode() const
{
    // The replace handler makes dump substitute invalid UTF-8 instead of throwing.
    return QString::fromStdString(toJson().dump(-1, ' ', false, json::error_handler_t::replace));
}

QString SupportContact::whatsappDigits() const
{
    QString digits;
    for (const QChar c : whatsappE164) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QUrl SupportContact::whatsappUri(const QString& message) const
{
    // The path takes the digits without the plus. formEncode escapes & and #, so neither can cut
    // the message short.
    const QByteArray text = QByteArrayLiteral("https://") + kWhatsAppChatHost + '/' + whatsappDigits().toLatin1()
        + QByteArrayLiteral("?text=") + formEncode(message);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QString displaySupportPhone(const QString& e164)
{
    return formatPhone(e164);
}

SupportContactFeed::SupportContactFeed(KvWatch& store, Listener listener)
    : m_listener(std::move(listener))
    , m_current(SupportContact::defaultContact())
{
    m_subscription = store.watch(
        QString::fromLatin1(kSupportContactKey), [this](const std::optional<QString>& text) { receive(text); });
}

void SupportContactFeed::receive(const std::optional<QString>& text)
{
    // Compares the raw text, not the decoded contact. m_seen lets the first delivery through even
    // if it equals the initial m_lastText.
    if (m_seen && text == m_lastText)
        return;
    m_seen = true;
    m_lastText = text;
    // Removed or unreadable text brings the default back. The fields are set before the listener
    // runs, so a nested call sees the new values.
    m_current = SupportContact::decode(text).value_or(SupportContact::defaultContact());
    if (m_listener)
        m_listener(m_current);
}

} // namespace tarlex
