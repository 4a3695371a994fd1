/*
 * Checks a callback object that keeps registered read and write functions and calls the one that
 * fits the Trigger overload used. The fixture creates a manager and one callback on it for each
 * test. The free functions act as doubles: the two readers report through the user pointer, which
 * must be a Seen, while the writer hands out static bytes. One test drives the typed registration
 * calls, the other the plain table of function and user values.
 */
#include <gtest/gtest.h>

#include <string>

#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/objects/zozmanager.h"

using zudavi::ZozCallback;
using zudavi::ZozClassId;
using zudavi::ZozEmbeddedFileCallback;
using zudavi::ZozManager;

namespace {

struct Seen
{
    std::string mName;
    size_t mSize = 0;
    int mCalls = 0;
};

ZozCallback::State ReadHandled(void* user, ZozClassId, const char* name, const void*, size_t size)
{
    Seen& seen = *static_cast<Seen*>(user);
    seen.mName = name;
    seen.mSize = size;
    ++seen.mCalls;
    return ZozCallback::eHandled;
}

ZozCallback::State ReadNotHandled(void* user, ZozClassId, const char*, const void*, size_t)
{
    ++static_cast<Seen*>(user)->mCalls;
    return ZozCallback::eNotHandled;
}

ZozCallback::State WriteBytes(void*, ZozClassId, const char*, const void** data, size_t* size)
{
    // The array is static because the caller reads it after this function has returned; the size
    // of 5 leaves out the terminator.
    static const char kBytes[] = "media";
    *data = kBytes;
    *size = 5;
    return ZozCallback::eHandled;
}

class EmbeddedFileCallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        ASSERT_NE(mManager, nullptr);
        mCallback = ZozEmbeddedFileCallback::Create(mManager, "media");
        ASSERT_NE(mCallback, nullptr);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an ASSERT in SetUp fails, so either pointer can still be
        // null. The callback goes before its manager.
        if (mCallback)
            mCallback->Destroy();
        if (mManager)
            mManager->Destroy();
    }

    ZozManager* mManager = nullptr;
    ZozEmbeddedFileCallback* mCallback = nullptr;
};

TEST_F(EmbeddedFileCallback, TriggersTheRegisteredFunctions)
{
    // Nothing registered: every call fails, so the stream cannot take its bytes.
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(mCallback->Trigger("a.png", "xy", 2), ZozCallback::eFailure);
    EXPECT_EQ(mCallback->Trigger("a.png", &data, &size), ZozCallback::eFailure);

    Seen seen;
    EXPECT_EQ(mCallback->RegisterReadFunction(nullptr, &seen), -1);
    int read = mCallback->RegisterReadFunction(ReadNotHandled, &seen);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(mCallback->Trigger("a.png", "xy", 2), ZozCallback::eNotHandled);
    // A second registration replaces the first in its entry.
    EXPECT_EQ(mCallback->RegisterReadFunction(ReadHandled, &seen), read);
    EXPECT_EQ(mCallback->Trigger("b.png", "xyz", 3), ZozCallback::eHandled);
    EXPECT_EQ(seen.mName, "b.png");
    EXPECT_EQ(seen.mSize, 3u);
    // Both readers got the same Seen, so the count adds one call from each; the triggers before
    // registration reached neither.
    EXPECT_EQ(seen.mCalls, 2);

    // A function listed already cannot take the other direction.
    EXPECT_EQ(
        mCallback->RegisterWriteFunction(
            reinterpret_cast<ZozEmbeddedFileCallback::WriteFunction>(reinterpret_cast<void*>(ReadHandled)), nullptr),
        -1);
    // Entry 1 shows that the refused registrations used up no entry.
    EXPECT_EQ(mCallback->RegisterWriteFunction(WriteBytes, nullptr), 1);
    EXPECT_EQ(mCallback->Trigger("c.png", &data, &size), ZozCallback::eHandled);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "media");
}

TEST_F(EmbeddedFileCallback, EntriesStayUnique)
{
    EXPECT_EQ(mCallback->AddCallback(7, 70), 0);
    EXPECT_EQ(mCallback->AddCallback(8, 80), 1);
    // The function value 7 alone decides; the different user value 71 does not make it a new
    // entry.
    EXPECT_EQ(mCallback->AddCallback(7, 71), -1);
    uint64_t function = 0, user = 0;
    ASSERT_TRUE(mCallback->GetCallback(1, function, user));
    EXPECT_EQ(function, 8u);
    EXPECT_EQ(user, 80u);
    EXPECT_FALSE(mCallback->GetCallback(2, function, user));
    EXPECT_FALSE(mCallback->GetCallback(-1, function, user));
}

} // namespace
