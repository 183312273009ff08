/*
 * Covers the support contact from its stored JSON text to the value the application reads. Parsing
 * and encoding are tested first, then the phone display and the WhatsApp link, then
 * SupportContactFeed, which watches one key of a key-value store. The last tests read the same
 * contact through providers in a ProviderContainer. Both the feed and the provider fall back to
 * the default contact when the entry is absent or unreadable, and both must give up their watcher
 * when they are destroyed.
 */
#include "core/support/support_contact.h"

#include "support/fake_kv_watch.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace tarlex {
namespace support_contact_test {
namespace {

using json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(SupportContact, Parse)
{
    // A missing or null WhatsApp number takes over the phone number, so both fields are filled
    // after a successful parse.
    EXPECT_EQ(SupportContact::tryParse(json { { "phoneE164", "+9647501234567" } }),
        (SupportContact { s("+9647501234567"), s("+9647501234567") }));
    EXPECT_EQ(SupportContact::tryParse(json { { "phoneE164", "+9647501234567" }, { "whatsappE164", nullptr } }),
        (SupportContact { s("+9647501234567"), s("+9647501234567") }));
    EXPECT_EQ(SupportContact::tryParse(json { { "phoneE164", "+4930123456" }, { "whatsappE164", "+9647501234567" } }),
        (SupportContact { s("+4930123456"), s("+9647501234567") }));
    // A number is a plus, a first digit other than 0, and 7 to 15 ASCII digits in all. The list
    // breaks this one way at a time: no plus, spaces, dashes, leading zero, 6 digits, 16 digits, a
    // trailing newline that a loose end-of-text match would let through, and non-ASCII digits.
    for (const char* bad : { "9647501234567", "+964 750 123 4567", "+964-750-1234567", "+0647501234567", "+123456",
             "+1234567890123456", "+9647501234567\n", "+٩٦٤٧٥٠١٢٣٤٥٦٧" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SupportContact::tryParse(json { { "phoneE164", bad } }));
    }
    EXPECT_TRUE(SupportContact::tryParse(json { { "phoneE164", "+1234567" } }));
    EXPECT_TRUE(SupportContact::tryParse(json { { "phoneE164", "+123456789012345" } }));
    // A WhatsApp value of the wrong type rejects the whole contact; only absent or null falls back
    // to the phone number. The phone number itself is required.
    EXPECT_FALSE(SupportContact::tryParse(json { { "phoneE164", "+9647501234567" }, { "whatsappE164", 5 } }));
    EXPECT_FALSE(SupportContact::tryParse(json { { "whatsappE164", "+9647501234567" } }));
    EXPECT_FALSE(SupportContact::tryParse(json::array()));

    // Valid JSON that is not an object is refused just like broken text, and decode reports both
    // as an empty result.
    for (const char* text : { "", "null", "[]", "{not json", "\"+9647501234567\"" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SupportContact::decode(s(text)));
    }
    EXPECT_FALSE(SupportContact::decode(std::nullopt));

    const SupportContact contact { s("+4930123456"), s("+9647501234567") };
    EXPECT_EQ(contact.encode(), s(R"({"phoneE164":"+4930123456","whatsappE164":"+9647501234567"})"));
    EXPECT_EQ(SupportContact::decode(contact.encode()), contact);
}

TEST(SupportContact, DisplayAndLink)
{
    // Only a +964 number with ten further digits in this mobile form is grouped 3-3-4. With nine
    // or eleven digits just the country code is set apart, and other country codes stay as they
    // are.
    EXPECT_EQ(displaySupportPhone(s("+9647501234567")), s("+964 750 123 4567"));
    EXPECT_EQ(displaySupportPhone(s("+964661234567")), s("+964 661234567"));
    EXPECT_EQ(displaySupportPhone(s("+96475012345678")), s("+964 75012345678"));
    EXPECT_EQ(displaySupportPhone(s("+4930123456")), s("+4930123456"));

    const SupportContact contact { s("+4930123456"), s("+9647501234567") };
    EXPECT_EQ(contact.whatsappDigits(), s("9647501234567"));
    // The message holds the characters that break a careless encoder: an ampersand would end the
    // parameter, a literal plus would read as a space, and the rest needs UTF-8.
    const QString message = s("PIN vergessen & Hilfe: مرحبا ü +1");
    const QUrl uri = contact.whatsappUri(message);
    EXPECT_TRUE(uri.isValid());
    EXPECT_EQ(uri.scheme(), s("https"));
    EXPECT_EQ(uri.host(), s(kWhatsAppChatHost));
    EXPECT_EQ(uri.path(), s("/9647501234567"));
    const QByteArray query = uri.query(QUrl::FullyEncoded).toLatin1();
    EXPECT_TRUE(query.startsWith("text=PIN+vergessen+%26+Hilfe"));
    EXPECT_FALSE(query.contains(' '));
    // Cuts off the five characters of "text=" and undoes the form encoding. The plus signs must
    // become spaces before percent-decoding; afterwards the literal plus of "+1" could no longer
    // be told from a space.
    QByteArray value = query.mid(5);
    value.replace('+', ' ');
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(value)), message);
}

TEST(SupportContact, FeedFollowsTheStore)
{
    FakeKvWatch store;
    const SupportContact fallback = SupportContact::defaultContact();
    std::vector<SupportContact> seen;
    {
        SupportContactFeed feed(store, [&](const SupportContact& c) { seen.push_back(c); });
        EXPECT_EQ(feed.current(), fallback);
        ASSERT_EQ(seen.size(), 1u); // the absent entry gives the default at once

        const SupportContact stored { s("+4930123456"), s("+4930123456") };
        store.set(s(kSupportContactKey), stored.encode());
        EXPECT_EQ(feed.current(), stored);
        store.set(s(kSupportContactKey), stored.encode()); // same text: dropped
        EXPECT_EQ(seen.size(), 2u);
        store.set(s("other.key"), s("x"));
        EXPECT_EQ(seen.size(), 2u);

        // Unreadable text does not keep the previous contact but returns to the default.
        store.set(s(kSupportContactKey), s("{broken"));
        EXPECT_EQ(feed.current(), fallback);
        store.set(s(kSupportContactKey), stored.encode());
        EXPECT_EQ(feed.current(), stored);
        store.remove(s(kSupportContactKey));
        EXPECT_EQ(feed.current(), fallback);
        // The five calls are default, stored, default after the broken text, stored, and default
        // after the removal. The repeated text and the other key added none.
        EXPECT_EQ(seen.size(), 5u);
        EXPECT_EQ(store.watcherCount(), 1);
    }
    // The end of the scope destroys the feed, which must remove its watcher, as a later store
    // change would otherwise call into a dead object.
    EXPECT_EQ(store.watcherCount(), 0);

    // A contact stored before the feed starts is its first value.
    store.set(s(kSupportContactKey), s(R"({"phoneE164":"+9647501234567"})"));
    // The feed also works without a callback, and current() is filled as soon as it is
    // constructed.
    SupportContactFeed later(store);
    EXPECT_EQ(later.current().whatsappE164, s("+9647501234567"));
}

} // namespace
} // namespace support_contact_test
} // namespace tarlex

#include "core/state/provider_container.h"
#include "core/support/support_contact_providers.h"

namespace tarlex {
namespace support_contact_test {
namespace {

TEST(SupportContact, Providers)
{
    auto store = std::make_shared<FakeKvWatch>();
    const SupportContact stored { s("+4930123456"), s("+4930123456") };
    // The scheduler discards the work it is given, so the values below must arrive without any
    // deferred run.
    state::ProviderContainer container({ kvWatchProvider.overrideWithValue(store) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    std::vector<SupportContact> seen;
    state::Subscription subscription = container.listen(supportContactProvider,
        [&](const SupportContact*, const SupportContact& next) { seen.push_back(next); }, { .fireImmediately = true });
    EXPECT_EQ(container.read(supportContactProvider), SupportContact::defaultContact());

    store->set(s(kSupportContactKey), stored.encode());
    EXPECT_EQ(container.read(supportContactProvider), stored);
    store->set(s(kSupportContactKey), s("[]"));
    EXPECT_EQ(container.read(supportContactProvider), SupportContact::defaultContact());
    // No read happens between this change and the removal, yet the listener must see both. That
    // makes five values: default, stored, default, stored, default.
    store->set(s(kSupportContactKey), stored.encode());
    store->remove(s(kSupportContactKey));
    EXPECT_EQ(container.read(supportContactProvider), SupportContact::defaultContact());
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(store->watcherCount(), 1);
}

} // namespace
} // namespace support_contact_test
} // namespace tarlex

namespace tarlex {
namespace support_contact_test {
namespace {

TEST(SupportContact, ProviderStopsWatchingOnDispose)
{
    auto store = std::make_shared<FakeKvWatch>();
    {
        state::ProviderContainer container({ kvWatchProvider.overrideWithValue(store) },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
        // A read without a listener is enough to start watching, and destroying the container has
        // to end it.
        EXPECT_EQ(container.read(supportContactProvider), SupportContact::defaultContact());
        EXPECT_EQ(store->watcherCount(), 1);
    }
    EXPECT_EQ(store->watcherCount(), 0);
    // Without an override for the store the stream provider holds an error, but the contact
    // provider still delivers the default, so its readers need no error handling.
    state::ProviderContainer unset({}, state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    EXPECT_TRUE(unset.read(supportContactStreamProvider).hasError());
    EXPECT_EQ(unset.read(supportContactProvider), SupportContact::defaultContact());
}

} // namespace
} // namespace support_contact_test
} // namespace tarlex
