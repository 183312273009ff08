/*
 * Checks the storage of PINs as Argon2id hashes in PHC text form, which holds the variant,
 * version, cost parameters, salt and hash in one string. Verifying reads the parameters back from
 * that text and computes the hash again, so texts made with other settings still work. The tests
 * cover hashes made by the class itself, texts built directly with libargon2, and a list of
 * malformed texts that must give false and not an error. They also cover the Base64 forms that the
 * reader accepts.
 */
#include "core/security/pin_hash.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <argon2.h>

namespace tarlex {
namespace pin_hash_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A PHC text made directly with libargon2, for parameters other than the defaults.
QString makeHash(const QString& pin, int m, int t, int p, int saltBytes, int hashBytes, const QString& params = {})
{
    // A fixed salt makes the result repeatable; the bytes run 1, 8, 15 and so on.
    QByteArray salt(saltBytes, '\0');
    for (int i = 0; i < saltBytes; ++i)
        salt[i] = static_cast<char>(i * 7 + 1);
    QByteArray out(hashBytes, '\0');
    const QByteArray pwd = pin.toUtf8();
    // A fatal assertion cannot be used here, because it needs a function that returns nothing.
    EXPECT_EQ(
        argon2id_hash_raw(t, m, p, pwd.constData(), pwd.size(), salt.constData(), salt.size(), out.data(), out.size()),
        ARGON2_OK);
    // Given params replace just the text, not the values used for hashing. A test can so write a
    // parameter part that is unusual or disagrees with the hash.
    const QString paramText = params.isEmpty() ? QStringLiteral("m=%1,t=%2,p=%3").arg(m).arg(t).arg(p) : params;
    return QStringLiteral("$argon2id$v=19$") + paramText + QLatin1Char('$') + PinHash::b64(salt) + QLatin1Char('$')
        + PinHash::b64(out);
}

TEST(PinHash, HashFormAndVerify)
{
    const QString a = PinHash::hash(s("1234"));
    const QString b = PinHash::hashAsync(s("1234")).get();
    // The prefix has 31 characters, the 16-byte salt takes 22 in unpadded Base64, then comes one
    // "$", and the 32-byte hash takes 43: 31 + 22 + 1 + 43 = 97.
    EXPECT_EQ(a.size(), 97);
    EXPECT_TRUE(a.startsWith(s("$argon2id$v=19$m=19456,t=2,p=1$")));
    EXPECT_EQ(a.indexOf(QLatin1Char('$'), 31), 31 + 22);
    // The same PIN gives different texts because each hash draws its own salt, so stored texts
    // cannot be compared to see whether two PINs match.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PinHash::verify(s("1234"), a));
    EXPECT_TRUE(PinHash::verifyAsync(s("1234"), b).get());
    EXPECT_FALSE(PinHash::verify(s("1235"), a));
    EXPECT_TRUE(PinHash::isWellFormed(a));
}

TEST(PinHash, ConcurrentWorkers)
{
    const QString stored = PinHash::hash(s("2468"));
    // All four checks are started before the first result is awaited, so they can overlap. Odd
    // positions get the right PIN, which would expose results mixed up between workers.
    std::vector<std::future<bool>> checks;
    for (int i = 0; i < 4; ++i)
        checks.push_back(PinHash::verifyAsync(i % 2 ? s("2468") : s("1357"), stored));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(checks[i].get(), i % 2 == 1);
}

TEST(PinHash, GivenRandomSource)
{
    int calls = 0;
    // The source is asked for one salt byte at a time, 16 in all, with 256 as the exclusive bound.
    // The second call returns 1 × 17, which is the byte found at index 1 of the parsed salt.
    const QString fixed = PinHash::hash(s("0000"), [&](int bound) {
        EXPECT_EQ(bound, 256);
        return (calls++ * 17) % 256;
    });
    EXPECT_EQ(calls, 16);
    const auto phc = PinHash::parse(fixed);
    ASSERT_TRUE(phc);
    EXPECT_EQ(static_cast<unsigned char>(phc->salt[1]), 17);
    // 256 equals the bound and is no byte value, so it raises an error instead of being cut down
    // to 0.
    EXPECT_THROW(PinHash::hash(s("0000"), [](int) { return 256; }), ArgumentError);
}

TEST(PinHash, OtherParametersStillVerify)
{
    const QString other = makeHash(s("9876"), 4096, 3, 1, 16, 32);
    EXPECT_TRUE(PinHash::verify(s("9876"), other));
    EXPECT_FALSE(PinHash::verify(s("9875"), other));

    // A salt of 8 bytes and a hash of 16 are the shortest accepted; one byte less of either is
    // refused in the test of unreadable texts.
    const QString short16 = makeHash(s("9876"), 64, 1, 1, 8, 16);
    EXPECT_TRUE(PinHash::verify(s("9876"), short16));
    // An unknown parameter is skipped as long as its value is a whole number, even a negative one.
    const QString extra = makeHash(s("9876"), 64, 1, 1, 8, 16, s("m=64,x=-3,t=1,p=1"));
    EXPECT_TRUE(PinHash::verify(s("9876"), extra));
    // A later piece with the same name wins.
    EXPECT_TRUE(PinHash::verify(s("9876"), makeHash(s("9876"), 64, 1, 1, 8, 16, s("m=9,t=1,p=1,m=64"))));
    // Allowed by the reader but refused by Argon2 (less than 8 KiB per lane): false, no error.
    EXPECT_FALSE(PinHash::verify(s("9876"), makeHash(s("9876"), 16, 1, 1, 8, 16, s("m=16,t=1,p=4"))));
}

TEST(PinHash, UnreadableTexts)
{
    const QString good = makeHash(s("1"), 64, 1, 1, 16, 32);
    // The text begins with "$", so the first part is empty, the salt is part 4 and the hash part
    // 5.
    const QStringList parts = good.split(QLatin1Char('$'));
    const QString saltHash = parts[4] + QLatin1Char('$') + parts[5];
    const QString hash15 = PinHash::b64(QByteArray(15, 'x'));
    const QString hash65 = PinHash::b64(QByteArray(65, 'x'));
    const QString salt7 = PinHash::b64(QByteArray(7, 'x'));
    // The entries depart from a good text in one respect each, such as a cost outside its limits,
    // a missing parameter, another variant or version, a value that is no number or is too large,
    // or a salt or hash of the wrong length.
    const QString bad[] = {
        s("$argon2id$v=19$m=64,t=1,p=5$") + saltHash,
        s("$argon2id$v=19$m=64,t=0,p=1$") + saltHash,
        s("$argon2id$v=19$m=7,t=1,p=1$") + saltHash,
        s("$argon2id$v=19$m=65537,t=1,p=1$") + saltHash,
        s("$argon2id$v=19$m=64,t=11,p=1$") + saltHash,
        s("$argon2id$v=19$m=64,t=1$") + saltHash,
        s("$argon2i$v=19$m=64,t=1,p=1$") + saltHash,
        s("$argon2id$v=16$m=64,t=1,p=1$") + saltHash,
        s("argon2id$v=19$m=64,t=1,p=1$") + saltHash,
        good + s("$extra"),
        s("$argon2id$v=19$=64,m=64,t=1,p=1$") + saltHash,
        s("$argon2id$v=19$m=,t=1,p=1$") + saltHash,
        s("$argon2id$v=19$m=a,t=1,p=1$") + saltHash,
        s("$argon2id$v=19$m=64,t=1,p=1,k$") + saltHash,
        s("$argon2id$v=19$m=64,t=1,p=1,k=99999999999999999999$") + saltHash,
        s("$argon2id$v=19$m= 64,t=1,p=1$") + saltHash,
        s("$argon2id$v=19$m=64,t=1,p=1$") + parts[4] + QLatin1Char('$') + hash15,
        s("$argon2id$v=19$m=64,t=1,p=1$") + parts[4] + QLatin1Char('$') + hash65,
        s("$argon2id$v=19$m=64,t=1,p=1$") + salt7 + QLatin1Char('$') + parts[5],
        s("$argon2id$v=19$m=64,t=1,p=1$") + parts[4] + s("$a*b"),
        s("$argon2id$v=19$m=64,t=1,p=1$") + parts[4] + QLatin1Char('$') + parts[5] + QString(600, QLatin1Char('A')),
        s(""),
    };
    for (const QString& text : bad) {
        SCOPED_TRACE("\"" + text.toStdString() + "\"");
        EXPECT_FALSE(PinHash::isWellFormed(text));
        // "1" is the PIN that the good text was made from, so a wrong PIN is not what causes the
        // refusal.
        EXPECT_FALSE(PinHash::verify(s("1"), text));
    }
    EXPECT_TRUE(PinHash::isWellFormed(good));
    // A plus sign before the number is accepted, unlike the space in the list above.
    EXPECT_TRUE(PinHash::isWellFormed(s("$argon2id$v=19$m=+64,t=1,p=1$") + saltHash));
}

TEST(PinHash, Base64Forms)
{
    // These bytes are chosen because they encode to both "+" and "/", the two characters that
    // differ in the URL-safe alphabet.
    const QByteArray bytes("\xfb\xff\xfe\x01", 4);
    EXPECT_EQ(PinHash::b64(bytes), s("+//+AQ"));
    EXPECT_EQ(PinHash::unb64(s("+//+AQ")), bytes);
    EXPECT_EQ(PinHash::unb64(s("+//+AQ==")), bytes);
    EXPECT_EQ(PinHash::unb64(s("-__-AQ")), bytes);
    // One Base64 character carries 6 bits, too few for a byte, and "=" is allowed at the end but
    // not in the middle.
    EXPECT_FALSE(PinHash::unb64(s("A")));
    EXPECT_FALSE(PinHash::unb64(s("AB=C")));

    // A stored hash with padding or URL-safe characters still verifies.
    const QString good = makeHash(s("42"), 64, 1, 1, 16, 32);
    QStringList parts = good.split(QLatin1Char('$'));
    parts[4] += s("==");
    parts[5]
        = parts[5].replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_')) + s("=");
    EXPECT_TRUE(PinHash::verify(s("42"), parts.join(QLatin1Char('$'))));

    // Arrays of different length are unequal even when one begins with the other.
    EXPECT_TRUE(PinHash::constantTimeEquals(QByteArray("ab"), QByteArray("ab")));
    EXPECT_FALSE(PinHash::constantTimeEquals(QByteArray("ab"), QByteArray("ac")));
    EXPECT_FALSE(PinHash::constantTimeEquals(QByteArray("ab"), QByteArray("abc")));
}

} // namespace
} // namespace pin_hash_test
} // namespace tarlex
