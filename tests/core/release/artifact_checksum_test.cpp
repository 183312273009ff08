/*
 * Holds the SHA-256 helpers to one known digest, that of the three bytes abc. The digest is taken
 * from a device and from separate pieces, then a table varies the expected text while the data
 * stays the same. The last checks cover an expectation of the wrong shape and a path with no file
 * behind it.
 */
#include "core/release/artifact_checksum.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace tarlex {
namespace artifact_checksum_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// SHA-256 of "abc" (FIPS 180-2).
const char* const kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(ArtifactChecksum, HashesAStreamAndComparesTheWholeChecksum)
{
    QByteArray abc("abc");
    QBuffer buffer(&abc);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256Hex(buffer), s(kAbc));

    Sha256Stream pieces;
    pieces.add("a", 1);
    pieces.add("bc", 2);
    EXPECT_EQ(pieces.hex(), s(kAbc));

    struct Case {
        QString expected;
        bool matches;
    };
    // Outer whitespace and upper case are tolerated, but the whole text counts: swapping just the
    // final d for 0 must fail.
    const std::vector<Case> cases {
        { s(kAbc), true },
        { s("  ") + s(kAbc).toUpper() + s("\n"), true },
        { s(kAbc).left(63), false },
        { s(kAbc).left(63) + s("0"), false },
        { s(kAbc) + s("0"), false },
        { s("zz") + s(kAbc).mid(2), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // A fresh buffer per case starts at position 0, whatever the previous comparison consumed.
        QBuffer again(&abc);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(matchesSha256(again, c.expected), c.matches);
    }

    // A malformed expectation does not read the stream at all.
    QBuffer untouched(&abc);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_FALSE(matchesSha256(untouched, s("1234")));
    EXPECT_EQ(untouched.pos(), 0);
    EXPECT_FALSE(fileMatchesSha256(s("/nonexistent/file"), s(kAbc)));
}

} // namespace
} // namespace artifact_checksum_test
} // namespace tarlex
