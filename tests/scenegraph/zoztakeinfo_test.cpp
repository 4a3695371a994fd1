/*
 * Checks the defaults of a take record and that copying or assigning one also duplicates its layer
 * records. A take owns the records its list points to, so two takes must not share a pointer.
 * TakeWithLayers builds a filled source, and ExpectSameTake compares two takes by value, looking
 * through the layer pointers at the names and ids.
 */
#include "zudavi/scenegraph/zoztakeinfo.h"

#include <gtest/gtest.h>

#include "zudavi/base/zozalloc.h"

using namespace zudavi;

namespace {

ZozTakeInfo TakeWithLayers()
{
    ZozTakeInfo take;
    take.mName = "Run";
    take.mImportName = "Run";
    take.mDescription = "fast";
    // The select flag, the offset, its type and the current layer are all moved off their
    // defaults, so a copy that misses one of them fails the comparison.
    take.mSelect = false;
    take.mLocalTimeSpan.Set(ZozTime(10), ZozTime(20));
    take.mReferenceTimeSpan.Set(ZozTime(0), ZozTime(30));
    take.mImportOffset = ZozTime(5);
    take.mImportOffsetType = ZozTakeInfo::eAbsolute;
    for (int i = 0; i < 2; ++i) {
        // The list holds plain pointers, and the take releases the records itself; that is why no
        // test deletes them.
        ZozTakeLayerInfo* layer = ZozNew<ZozTakeLayerInfo>();
        layer->mName = i == 0 ? "Base" : "Upper";
        layer->mId = 7 + i;
        take.mLayerInfoList.Add(layer);
    }
    take.mCurrentLayer = 1;
    return take;
}

void ExpectSameTake(const ZozTakeInfo& a, const ZozTakeInfo& b)
{
    EXPECT_EQ(a.mName, b.mName);
    EXPECT_EQ(a.mImportName, b.mImportName);
    EXPECT_EQ(a.mDescription, b.mDescription);
    EXPECT_EQ(a.mSelect, b.mSelect);
    EXPECT_EQ(a.mLocalTimeSpan, b.mLocalTimeSpan);
    EXPECT_EQ(a.mReferenceTimeSpan, b.mReferenceTimeSpan);
    EXPECT_EQ(a.mImportOffset, b.mImportOffset);
    EXPECT_EQ(a.mImportOffsetType, b.mImportOffsetType);
    EXPECT_EQ(a.mCurrentLayer, b.mCurrentLayer);
    // Leaves the helper when the counts differ, since the loop below would read past the end of
    // the shorter list.
    ASSERT_EQ(a.mLayerInfoList.GetCount(), b.mLayerInfoList.GetCount());
    for (int i = 0; i < a.mLayerInfoList.GetCount(); ++i) {
        EXPECT_EQ(a.mLayerInfoList[i]->mName, b.mLayerInfoList[i]->mName);
        EXPECT_EQ(a.mLayerInfoList[i]->mId, b.mLayerInfoList[i]->mId);
    }
}

} // namespace

TEST(ZozTakeInfo, Defaults)
{
    ZozTakeInfo take;
    EXPECT_TRUE(take.mSelect);
    EXPECT_STREQ(take.mName, "");
    EXPECT_STREQ(take.mImportName, "");
    EXPECT_STREQ(take.mDescription, "");
    EXPECT_EQ(take.mLocalTimeSpan, ZozTimeSpan());
    EXPECT_EQ(take.mReferenceTimeSpan, ZozTimeSpan());
    EXPECT_EQ(take.mImportOffset, ZozTime(0));
    EXPECT_EQ(take.mImportOffsetType, ZozTakeInfo::eRelative);
    EXPECT_EQ(take.mLayerInfoList.GetCount(), 0);
    EXPECT_EQ(take.mCurrentLayer, -1);
}

TEST(ZozTakeInfo, CopiesAreDeep)
{
    ZozTakeInfo original = TakeWithLayers();
    {
        ZozTakeInfo copy(original);
        ExpectSameTake(copy, original);
        // Equal contents behind different pointers are what make the copy deep.
        EXPECT_NE(copy.mLayerInfoList[0], original.mLayerInfoList[0]);
    }
    // The copy is gone with its own records; the original's are intact.
    EXPECT_EQ(original.mLayerInfoList[1]->mName, "Upper");

    ZozTakeInfo assigned;
    // Gives the target a record of its own, so the assignment has old contents to get rid of.
    assigned.mLayerInfoList.Add(ZozNew<ZozTakeLayerInfo>());
    assigned = original;
    ExpectSameTake(assigned, original);
    assigned = ZozTakeInfo();
    EXPECT_EQ(assigned.mLayerInfoList.GetCount(), 0);
    EXPECT_EQ(assigned.mCurrentLayer, -1);

    ZozTakeInfo& self = original;
    // Assigns the take to itself. An operator that released its records before copying would lose
    // them, so the result is compared with a freshly built take.
    original = self;
    ExpectSameTake(original, TakeWithLayers());
}
