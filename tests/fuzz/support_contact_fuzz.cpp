// The support contact stored from an update manifest. Input: the stored text.

#include "fuzz_target.h"

#include "core/support/support_contact.h"

using namespace tarlex;

// Decodes the stored text and, when a contact comes out, requires that encoding and decoding it
// again gives an equal contact; the phone display and the WhatsApp link are run with their results
// dropped.
TARLEX_FUZZ_TARGET(support_contact)
{
    fuzz::Input in(data, size);
    const QString stored = fuzz::text(in.rest());
    (void)displaySupportPhone(stored);
    const auto contact = SupportContact::decode(stored);
    if (!contact)
        return;
    if (SupportContact::decode(contact->encode()) != contact)
        fuzz::fail("support_contact", QStringLiteral("%1 does not survive encode").arg(contact->encode()));
    (void)contact->whatsappUri(stored);
    (void)displaySupportPhone(contact->phoneE164);
}
