/*
 * Builds chat and phone addresses from checked input and hands them to an opener, or passes a text
 * to a sharer or the clipboard. Both contact actions run through one private function, where a
 * missing address and an exception alike become false. The functions given at construction replace
 * the desktop's own ways rather than adding to them.
 */
#include "features/customers/face/customer_links.h"

#include "core/format/phone.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tarlex::ui {

namespace {

bool onlyMatches(const QString& text, const QRegularExpression& pattern)
{
    // This only searches; a match of the whole text comes from the anchored patterns passed in.
    // Unanchored, "12a" would pass for its "12".
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<QUrl> whatsappUrl(const QString& digits, const std::optional<QString>& text)
{
    static const QRegularExpression allDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,20}")));
    if (!onlyMatches(digits, allDigits))
        return std::nullopt;
    // With digits "123" and text "a+b" the path is "/123" and the query "text=a%2Bb"; a bare "+"
    // could be read as a space.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("wa.me"));
    url.setPath(QLatin1Char('/') + digits);
    if (text && !text->isEmpty()) {
        // Every reserved character of the text is escaped, "+" and "&" included.
        url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(*text)), QUrl::StrictMode);
    }
    return url;
}

std::optional<QUrl> telUrl(const QString& phone)
{
    static const QRegularExpression dialable(QRegularExpression::anchoredPattern(QStringLiteral("\\+?[0-9]{1,20}")));
    const std::optional<QString> stored = normalizePhone(phone);
    // The stored form is checked again here: "+123" passes, while "12+3" or more than 20 digits
    // gives no address.
    if (!stored || !onlyMatches(*stored, dialable))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(*stored);
    return url;
}

bool openWithXdgOpen(const QUrl& url)
{
#if defined(Q_OS_LINUX)
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    // True means that the program started, not that a link was opened.
    return QProcess::startDetached(program, { url.toString(QUrl::FullyEncoded) });
#else
    Q_UNUSED(url);
    return false;
#endif
}

PlatformCustomerLinks::PlatformCustomerLinks(Opener opener, Sharer sharer)
    : m_opener(std::move(opener))
    , m_sharer(std::move(sharer))
{
}

bool PlatformCustomerLinks::open(const std::optional<QUrl>& url) const
{
    if (!url)
        return false;
    try {
        // The answer of a given opener is final: its false does not lead on to the desktop or
        // xdg-open.
        if (m_opener)
            return m_opener(*url);
        return QDesktopServices::openUrl(*url) || openWithXdgOpen(*url);
    } catch (...) {
        return false;
    }
}

bool PlatformCustomerLinks::whatsapp(const QString& digits, const std::optional<QString>& text)
{
    return open(whatsappUrl(digits, text));
}

bool PlatformCustomerLinks::call(const QString& phone)
{
    return open(telUrl(phone));
}

ShareResult PlatformCustomerLinks::shareText(const QString& text, const QRect& origin, const QString& subject)
{
    try {
        // `origin` and `subject` reach a sharer only; the clipboard path below uses the text
        // alone.
        if (m_sharer)
            return m_sharer(text, origin, subject) ? ShareResult::shared : ShareResult::failed;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return ShareResult::failed;
        clipboard->setText(text);
        return ShareResult::copied;
    } catch (...) {
        return ShareResult::failed;
    }
}

} // namespace tarlex::ui
