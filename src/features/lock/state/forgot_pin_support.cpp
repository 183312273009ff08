/*
 * Builds the click-to-chat link and the phone number to display from one contact, so a failed read
 * of the stored contact replaces both together, never just one of them.
 */
#include "features/lock/state/forgot_pin_support.h"

#include "core/state/provider_container.h"
#include "core/support/support_contact_providers.h"

namespace tarlex::lock {

SupportChat supportChatFor(state::ProviderContainer& container, const QString& message)
{
    SupportContact contact = SupportContact::defaultContact();
    try {
        contact = container.read(supportContactProvider);
    } catch (const std::exception&) {
        // No stored contact to read: the built-in one.
    }
    return { .link = contact.whatsappUri(message), .phone = displaySupportPhone(contact.phoneE164) };
}

} // namespace tarlex::lock
