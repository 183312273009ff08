#pragma once

// The contact actions of the customer screens: a WhatsApp chat, a phone call and sharing a
// text. None of them raises: whatever did not open answers false, and the screens say so.

#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tarlex::ui {

// How a shared text left: through the system's share sheet, onto the clipboard (where this
// desktop has no share sheet), or not at all.
enum class ShareResult { shared, copied, failed };

class CustomerLinks {
public:
    virtual ~CustomerLinks() = default;
    // `digits` are the international digits of the number without "+".
    virtual bool whatsapp(const QString& digits, const std::optional<QString>& text = std::nullopt) = 0;
    virtual bool call(const QString& phone) = 0;
    virtual ShareResult shareText(const QString& text, const QRect& origin, const QString& subject) = 0;
};

// The chat address: "https://wa.me/<digits>", with the text as its "text" parameter when
// there is one; none unless `digits` are digits only.
std::optional<QUrl> whatsappUrl(const QString& digits, const std::optional<QString>& text);
// "tel:" and the stored form of the number ("+" and digits); none for a phone that has no
// such form, so that nothing else is ever handed to the dialler.
std::optional<QUrl> telUrl(const QString& phone);

// Hands the address to the desktop's "xdg-open" as one argument (no shell); false where there
// is no such program or it did not start. The fallback when the Qt platform plugin opens no
// links itself (a minimal or headless session).
bool openWithXdgOpen(const QUrl& url);

class PlatformCustomerLinks final : public CustomerLinks {
public:
    using Opener = std::function<bool(const QUrl&)>;
    using Sharer = std::function<bool(const QString& text, const QRect& origin, const QString& subject)>;

    // Without an opener the desktop's own is asked, then xdg-open; without a sharer the text is copied to
    // the clipboard, which is how this desktop shares.
    explicit PlatformCustomerLinks(Opener opener = {}, Sharer sharer = {});

    bool whatsapp(const QString& digits, const std::optional<QString>& text = std::nullopt) override;
    bool call(const QString& phone) override;
    ShareResult shareText(const QString& text, const QRect& origin, const QString& subject) override;

private:
    bool open(const std::optional<QUrl>& url) const;

    Opener m_opener;
    Sharer m_sharer;
};

} // namespace tarlex::ui
