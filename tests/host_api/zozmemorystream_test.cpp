/*
 * Drives a ZozMemoryStream over small in-memory byte arrays and checks the count, position, error
 * and bytes after the calls. Bytes gives content whose values equal their indexes, so a byte that
 * was read tells which position it came from. The step table covers reading and seeking on an open
 * stream; the state tests cover closing, reopening, and the difference between copying the
 * caller's bytes and reading them in place. The last tests cover the reader ID, which needs a
 * manager, and the ByteStream cursor by itself.
 */
#include "host_api/zozmemorystream.h"

#include <climits>
#include <string>
#include <vector>

#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"

namespace {

using zudavi::ZozFile;

// The count must not be negative, since the cast to size_t would turn it into a huge size. The
// tests use 100, which keeps every value below 128 and so positive even where char is signed.
std::vector<char> Bytes(int count)
{
    std::vector<char> bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[size_t(i)] = char(i);
    return bytes;
}

// One step on an open stream over 100 bytes 0, 1, 2 ...; read steps give the count asked.
struct Step
{
    enum EKind { eRead, eSeek, eSetPosition } mKind;
    // Byte count for eRead, offset from mOrigin for eSeek, absolute position for eSetPosition.
    long long mValue;
    // Used by eSeek alone. It is a plain int so that a run can pass a number such as 3, for which
    // the table expects the position to stay at 0.
    int mOrigin;
    int mExpectedResult; // bytes read; ignored for the others
    long mExpectedPosition;
};

TEST(ZozMemoryStreamSteps, ReadsAreCutAtTheEndAndSeeksAreUnbounded)
{
    // In the first run three reads of 60 give 60, then the 40 that are left, then 0. In the
    // second, 100 - 10 = 90, plus 5 is 95, and a read of 10 gets the last 5. Positions such as 150
    // and -5 are kept as they are, but reads there give 0 and do not move. The LONG_MAX
    // expectations for LLONG_MAX offsets need a 64-bit long.
    const std::vector<std::vector<Step>> kRuns = {
        {{Step::eRead, 60, 0, 60, 60}, {Step::eRead, 60, 0, 40, 100}, {Step::eRead, 60, 0, 0, 100}},
        {{Step::eSeek, -10, ZozFile::eEnd, 0, 90},
         {Step::eSeek, 5, ZozFile::eCurrent, 0, 95},
         {Step::eRead, 10, 0, 5, 100}},
        {{Step::eSeek, 150, ZozFile::eBegin, 0, 150}, {Step::eRead, 10, 0, 0, 150}},
        {{Step::eSetPosition, -5, 0, 0, -5}, {Step::eRead, 10, 0, 0, -5}},
        {{Step::eSeek, 7, 3, 0, 0}, {Step::eRead, -4, 0, 0, 0}},
        // Sums that would leave the 64-bit range stop at its ends.
        {{Step::eSeek, LLONG_MAX, ZozFile::eEnd, 0, LONG_MAX},
         {Step::eSeek, 1, ZozFile::eCurrent, 0, LONG_MAX},
         {Step::eRead, 1, 0, 0, LONG_MAX}},
        {{Step::eSetPosition, LONG_MIN + 1, 0, 0, LONG_MIN + 1}, {Step::eSeek, -10, ZozFile::eCurrent, 0, LONG_MIN}},
    };
    std::vector<char> bytes = Bytes(100);
    for (size_t run = 0; run < kRuns.size(); ++run) {
        // A new stream for each run puts the position back at 0, so runs don't depend on each
        // other.
        ZozMemoryStream stream(nullptr, bytes.data(), int(bytes.size()));
        ASSERT_TRUE(stream.Open(nullptr));
        for (const Step& step : kRuns[run]) {
            if (step.mKind == Step::eRead) {
                // Must hold the largest read in the table, now 60 bytes.
                char out[64] = {};
                // Taken before the read, which moves the position. In the second read of the first
                // run it is 60, so out[0] must be 60.
                long before = stream.GetPosition();
                int got = stream.Read(out, int(step.mValue));
                EXPECT_EQ(got, step.mExpectedResult) << "run " << run;
                for (int i = 0; i < got; ++i)
                    EXPECT_EQ(out[i], char(before + i)) << "run " << run;
            } else if (step.mKind == Step::eSeek) {
                ZozFile::ESeekPos origin = static_cast<ZozFile::ESeekPos>(step.mOrigin);
                stream.Seek(step.mValue, origin);
            } else {
                stream.SetPosition(long(step.mValue));
            }
            EXPECT_EQ(stream.GetPosition(), step.mExpectedPosition) << "run " << run;
        }
    }
}

TEST(ZozMemoryStreamState, ClosedStreamReadsNothingAndReportsTheError)
{
    std::vector<char> bytes = Bytes(100);
    ZozMemoryStream stream(nullptr, bytes.data(), 100);
    char out[10];
    // eOpen is expected even before Open is called, so the state doesn't tell whether reads will
    // work. GetError does: 1 while closed, 0 while open.
    EXPECT_EQ(stream.GetState(), zudavi::ZozStream::eOpen);
    EXPECT_EQ(stream.Read(out, 10), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetError(), 1);
    // Moves on a closed stream are dropped: the position stays 0, not 5 or 7.
    stream.Seek(5, ZozFile::eBegin);
    stream.SetPosition(7);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Write(out, 10), 0);
    EXPECT_EQ(stream.GetWriterID(), -1);
    EXPECT_EQ(stream.GetReaderID(), -1); // no manager, no registry
    ASSERT_TRUE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetError(), 0);
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetError(), 1);
}

TEST(ZozMemoryStreamState, EachOpenStartsOverOnAPrivateCopy)
{
    std::vector<char> bytes = Bytes(100);
    ZozMemoryStream stream(nullptr, bytes.data(), 100);
    bytes.assign(100, 'x'); // the host changes its buffer after the constructor
    ASSERT_TRUE(stream.Open(nullptr));
    char out[100];
    EXPECT_EQ(stream.Read(out, 30), 30);
    // Opening again without Close must also rewind, here from 30 to 0, or the next read would get
    // only 70 bytes.
    ASSERT_TRUE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Read(out, 100), 100);
    // 0 and 99 are the values from before the overwrite with 'x', so the copy is taken in the
    // constructor and not in Open.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[99], 99);
    ASSERT_TRUE(stream.Close());
    ASSERT_TRUE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST(ZozMemoryStreamState, ShowsItsPrivateCopyWhileOpen)
{
    std::vector<char> bytes = Bytes(100);
    ZozMemoryStream stream(nullptr, bytes.data(), 100);
    // Starts at -1 so that the check for 0 shows that GetReadView sets the size even when it
    // returns null.
    long long size = -1;
    EXPECT_EQ(stream.GetReadView(size), nullptr);
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(stream.Open(nullptr));
    const char* view = stream.GetReadView(size);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, bytes.data());
    EXPECT_EQ(size, 100);
    EXPECT_EQ(std::string(view, 100), std::string(bytes.data(), 100));
    // The view is the copy the reads read: the same bytes at the same positions.
    stream.Seek(40, ZozFile::eBegin);
    char out[4];
    ASSERT_EQ(stream.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), std::string(view + 40, 4));
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetReadView(size), nullptr);

    char one = 'a';
    ZozMemoryStream empty(nullptr, &one, 0);
    ASSERT_TRUE(empty.Open(nullptr));
    EXPECT_EQ(empty.GetReadView(size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(ZozMemoryStreamState, ReadInPlaceShowsAndReadsTheCallersBytes)
{
    std::vector<char> bytes = Bytes(100);
    ZozMemoryStream stream(nullptr, bytes.data(), 100, ZozMemoryStream::eReadInPlace);
    long long size = -1;
    EXPECT_EQ(stream.GetReadView(size), nullptr);
    ASSERT_TRUE(stream.Open(nullptr));
    // The same pointer means that nothing was copied, so the caller's array must stay alive and
    // must not be reallocated while the stream uses it.
    EXPECT_EQ(stream.GetReadView(size), bytes.data());
    EXPECT_EQ(size, 100);
    // Moves to 100 - 10 = 90, so the read of 20 is cut to 10.
    stream.Seek(-10, ZozFile::eEnd);
    char out[20];
    ASSERT_EQ(stream.Read(out, 20), 10);
    EXPECT_EQ(std::string(out, 10), std::string(bytes.data() + 90, 10));
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetReadView(size), nullptr);
    EXPECT_EQ(stream.Read(out, 4), 0);

    // As the copying form: empty and missing bytes open and read nothing, and show no view.
    char one = 'a';
    ZozMemoryStream empty(nullptr, &one, 0, ZozMemoryStream::eReadInPlace);
    ZozMemoryStream missing(nullptr, nullptr, 50, ZozMemoryStream::eReadInPlace);
    ZozMemoryStream negative(nullptr, &one, -1, ZozMemoryStream::eReadInPlace);
    for (ZozMemoryStream* shown : {&empty, &missing, &negative}) {
        ASSERT_TRUE(shown->Open(nullptr));
        EXPECT_EQ(shown->Read(out, 4), 0);
        EXPECT_EQ(shown->GetReadView(size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(ZozMemoryStreamState, EmptyAndMissingBytesOpenAndReadNothing)
{
    char one = 'a';
    ZozMemoryStream empty(nullptr, &one, 0);
    ZozMemoryStream missing(nullptr, nullptr, 50);
    ZozMemoryStream negative(nullptr, &one, -1);
    for (ZozMemoryStream* stream : {&empty, &missing, &negative}) {
        ASSERT_TRUE(stream->Open(nullptr));
        char out[4];
        EXPECT_EQ(stream->Read(out, 4), 0);
        // The resulting -1 shows that all three count as size 0. With the sizes passed in, the
        // null buffer would give 50 - 1 = 49 and the negative one -1 - 1 = -2.
        stream->Seek(-1, ZozFile::eEnd);
        EXPECT_EQ(stream->GetPosition(), -1);
    }
}

TEST(ZozMemoryStreamReader, AnswersTheZozReaderOfTheManager)
{
    zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    char byte = 0;
    ZozMemoryStream stream(manager, &byte, 1);
    EXPECT_EQ(stream.GetReaderID(), manager->GetIOPluginRegistry()->FindReaderIDByDescription("ZOZ (*.zoz)"));
    // Needed beside the equality, which would also hold if both lookups failed with the same
    // negative value.
    EXPECT_GE(stream.GetReaderID(), 0);
    manager->Destroy();
}

TEST(ByteStreamRead, CopiesFromThePositionAndAdvances)
{
    const char text[] = "abcdef";
    // The length 6 leaves out the terminating zero of the array, so the second read, from position
    // 5, gets only 'f'.
    ByteStream cursor(text, 6);
    char out[8] = {};
    EXPECT_EQ(cursor.Size(), 6);
    cursor.SetPosition(2);
    EXPECT_EQ(cursor.Read(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "cde");
    EXPECT_EQ(cursor.GetPosition(), 5);
    EXPECT_EQ(cursor.Read(out, 3), 1);
    EXPECT_EQ(cursor.GetPosition(), 6);
}

} // namespace
