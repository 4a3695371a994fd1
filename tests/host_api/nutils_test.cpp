/*
 * Checks how names are measured and copied into caller-owned char buffers, from plain strings and
 * from scene objects. The string tests go through CopyWithGuards, which fills a larger array with
 * a marker byte, runs one copy with stdout captured, and hands back the result flag, the bytes,
 * the printed text and whether the bytes past the size survived. The object test calls the
 * functions directly on a node with a namespace and then on null arguments.
 */
#include "host_api/nutils.h"

#include <cstring>
#include <string>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// Occurs in none of the names copied here, so a marker that survives means the byte was not
// written.
constexpr char kGuard = '\x5a';

// Copies into a buffer of size bytes followed by guard bytes; answers the bytes and the printed text.
struct CopyResult
{
    bool mCopied;
    std::string mBytes;
    std::string mPrinted;
    bool mGuardsKept;
};

CopyResult CopyWithGuards(const char* name, int size, bool nullBuffer = false)
{
    // Sizes passed in must not exceed 32, because the result string is read from the first size
    // bytes of this array.
    char storage[32];
    std::memset(storage, kGuard, sizeof(storage));
    testing::internal::CaptureStdout();
    bool copied = NUtils::CopyNameToBuffer(nullBuffer ? nullptr : storage, size, name);
    std::string printed = testing::internal::GetCapturedStdout();
    // Zero and negative sizes count as no bytes: for -3 all 32 bytes must stay markers, while for
    // 10 the check covers bytes 10 to 31.
    int kept = size > 0 ? size : 0;
    bool guards = true;
    for (size_t i = size_t(kept); i < sizeof(storage); ++i)
        guards = guards && storage[i] == kGuard;
    return {copied, std::string(storage, size_t(kept)), printed, guards};
}

TEST(NUtilsCopyName, FillsZeroesThenCharactersAndNeverPassesTheSize)
{
    struct Case
    {
        const char* mName;
        int mSize;
        bool mCopied;
        std::string mBytes;
    };
    // The length is given wherever zeros are expected, since a string built from the bare literal
    // would end at its first zero and lose the tail.
    const Case kCases[] = {
        {"Hips", 10, true, std::string("Hips\0\0\0\0\0\0", 10)}, // zeroed tail, terminated
        {"Hips", 5, true, std::string("Hips\0", 5)},             // length + 1
        {"Hips", 4, true, "Hips"},                               // exactly the length: no terminator
        {"Hips", 2, true, "Hi"},                                 // cut at the size
    };
    for (const Case& c : kCases) {
        CopyResult result = CopyWithGuards(c.mName, c.mSize);
        EXPECT_EQ(result.mCopied, c.mCopied) << c.mSize;
        EXPECT_EQ(result.mBytes, c.mBytes) << c.mSize;
        EXPECT_TRUE(result.mGuardsKept) << c.mSize;
        EXPECT_EQ(result.mPrinted, "") << c.mSize;
    }
}

TEST(NUtilsCopyName, RefusesMissingInputsWithTheBufferLine)
{
    // A null name gives the same line as a null buffer or a size of zero or less.
    const char kLine[] = "ERROR: CopyNameToBuffer buffer is null\n";
    CopyResult nullName = CopyWithGuards(nullptr, 8);
    CopyResult nullBuffer = CopyWithGuards("Hips", 8, true);
    CopyResult zeroSize = CopyWithGuards("Hips", 0);
    CopyResult negativeSize = CopyWithGuards("Hips", -3);
    for (const CopyResult* result : {&nullName, &nullBuffer, &zeroSize, &negativeSize}) {
        EXPECT_FALSE(result->mCopied);
        EXPECT_EQ(result->mPrinted, kLine);
        EXPECT_TRUE(result->mGuardsKept);
    }
    EXPECT_EQ(nullName.mBytes, std::string(8, kGuard));
}

TEST(NUtilsCopyName, EmptyNameIsRefusedSilentlyAndTouchesNothing)
{
    CopyResult result = CopyWithGuards("", 8);
    EXPECT_FALSE(result.mCopied);
    EXPECT_EQ(result.mPrinted, "");
    EXPECT_EQ(result.mBytes, std::string(8, kGuard));
}

TEST(NUtilsObjectNames, CountAndCopyWithAndWithoutTheNamespace)
{
    zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Scene");
    zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, "rig:Hips");
    node->SetNameSpace("rig");
    EXPECT_EQ(NUtils::GetLengthOfName(node), 8);
    EXPECT_EQ(NUtils::GetLengthOfNameOnly(node), 4);
    char buffer[16];
    EXPECT_TRUE(NUtils::CopyNameToBuffer(buffer, sizeof(buffer), node));
    EXPECT_STREQ(buffer, "rig:Hips");
    EXPECT_TRUE(NUtils::CopyNameOnlyToBuffer(buffer, sizeof(buffer), node));
    EXPECT_STREQ(buffer, "Hips");

    // The casts choose between the object and the string overload; a bare nullptr would fit both.
    EXPECT_EQ(NUtils::GetLengthOfName(static_cast<const zudavi::ZozObject*>(nullptr)), 0);
    EXPECT_EQ(NUtils::GetLengthOfNameOnly(nullptr), 0);
    EXPECT_EQ(NUtils::GetLengthOfName(static_cast<const char*>(nullptr)), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(NUtils::CopyNameToBuffer(buffer, sizeof(buffer), static_cast<const zudavi::ZozObject*>(nullptr)));
    EXPECT_FALSE(NUtils::CopyNameOnlyToBuffer(buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: CopyNameToBuffer object is null\nERROR: CopyNameOnlyToBuffer object is null\n");
    manager->Destroy();
}

} // namespace
