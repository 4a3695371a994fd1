/*
 * Checks that a thumbnail's pixel buffer stays in step with its size code, data format and custom
 * dimensions. The byte count is height times width times 3 for RGB or 4 for RGBA. SetSize makes
 * the buffer and captures CustomHeight and CustomWidth at that moment, so changing those
 * properties later does nothing until SetSize is called again. Copy, by contrast, sizes the target
 * from the source's current properties, which may no longer fit the buffer the source holds.
 */
#include "tests/scenegraph/scene_fixture.h"

#include "zudavi/scenegraph/zozthumbnail.h"

#include <cstring>

using namespace zudavi;

namespace {

class ThumbnailTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because mManager comes from it.
        SceneTest::SetUp();
        mThumbnail = ZozThumbnail::Create(mManager, "thumb");
    }
    // Writes every byte the thumbnail claims, so the sanitizer sees any buffer shorter than the count.
    static void Fill(ZozThumbnail* thumbnail, unsigned char value)
    {
        // A thumbnail without a size has a null image, which must not reach memset.
        if (thumbnail->GetThumbnailImage())
            std::memset(thumbnail->GetThumbnailImage(), value, thumbnail->GetSizeInBytes());
    }
    ZozThumbnail* mThumbnail = nullptr;
};

} // namespace

TEST_F(ThumbnailTest, EveryFreshPictureIsBlack)
{
    // The custom size uses the default dimensions here: 100 x 100 x 3 = 30000 bytes.
    const ZozThumbnail::EImageSize sizes[] = {ZozThumbnail::e64x64, ZozThumbnail::e128x128, ZozThumbnail::eCustomSize};
    for (ZozThumbnail::EImageSize size : sizes) {
        // Dirties the old buffer, so pixels carried over into the next picture would show up as
        // non-zero. On the first pass there is no image yet and nothing is written.
        Fill(mThumbnail, 7);
        mThumbnail->SetSize(size);
        const unsigned char* image = mThumbnail->GetThumbnailImage();
        ASSERT_NE(image, nullptr) << size;
        unsigned long lit = 0;
        for (unsigned long i = 0; i < mThumbnail->GetSizeInBytes(); ++i)
            lit += image[i] != 0;
        EXPECT_EQ(lit, 0u) << size;
    }
}

TEST_F(ThumbnailTest, NewThumbnailHasNoSize)
{
    EXPECT_EQ(mThumbnail->GetSize(), ZozThumbnail::eNotSet);
    EXPECT_EQ(mThumbnail->GetDataFormat(), ZozThumbnail::eRGB_24);
    EXPECT_EQ(mThumbnail->GetThumbnailImage(), nullptr);
    EXPECT_EQ(mThumbnail->GetSizeInBytes(), 0u);
    EXPECT_EQ(mThumbnail->CustomHeight.Get(), 100);
    EXPECT_EQ(mThumbnail->CustomWidth.Get(), 100);
    unsigned char pixels[4] = {};
    // With no size there is no buffer to copy into, so even a non-null source is refused.
    EXPECT_FALSE(mThumbnail->SetThumbnailImage(pixels));
}

TEST_F(ThumbnailTest, SizesAndByteCounts)
{
    struct Case
    {
        ZozThumbnail::EDataFormat format;
        // An int, cast where it is used, so the table can pass 32, a code that is not accepted.
        // The rows with -1 use the custom size.
        int size;
        int height;
        int width;
        // What GetSize reports afterwards: the code passed in, or 0 when it was not accepted.
        int code;
        unsigned long bytes;
    };
    // The rows follow height x width x 3 or 4: 64 x 64 x 3 = 12288 and 20 x 10 x 4 = 800. The 100s
    // in the fixed-size rows play no part. For -20 by -10 the product would be a positive 800, yet
    // 0 is expected, so the sign of each dimension matters and not just that of the result.
    const Case kCases[] = {
        {ZozThumbnail::eRGB_24, 64, 100, 100, 64, 12288},
        {ZozThumbnail::eRGBA_32, 64, 100, 100, 64, 16384},
        {ZozThumbnail::eRGB_24, 128, 100, 100, 128, 49152},
        {ZozThumbnail::eRGBA_32, 128, 100, 100, 128, 65536},
        {ZozThumbnail::eRGB_24, -1, 20, 10, -1, 600},
        {ZozThumbnail::eRGBA_32, -1, 20, 10, -1, 800},
        {ZozThumbnail::eRGB_24, -1, 0, 10, -1, 0},
        {ZozThumbnail::eRGB_24, -1, -20, 10, -1, 0},
        {ZozThumbnail::eRGBA_32, -1, -20, -10, -1, 0},
        // 14.7 billion bytes: beyond the signed 32-bit count, so no buffer rather than a wrapped one.
        {ZozThumbnail::eRGB_24, -1, 70000, 70000, -1, 0},
        {ZozThumbnail::eRGB_24, 32, 100, 100, 0, 0},
    };
    for (const Case& c : kCases) {
        ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "t");
        thumbnail->SetDataFormat(c.format);
        // Both dimensions must be in place before SetSize, which is when they are read.
        thumbnail->CustomHeight.Set(c.height);
        thumbnail->CustomWidth.Set(c.width);
        thumbnail->SetSize(ZozThumbnail::EImageSize(c.size));
        EXPECT_EQ(thumbnail->GetSize(), c.code) << c.size << " " << c.height << "x" << c.width;
        EXPECT_EQ(thumbnail->GetSizeInBytes(), c.bytes) << c.size << " " << c.height << "x" << c.width;
        // A null image and a count of 0 go together, so testing either one is enough.
        EXPECT_EQ(thumbnail->GetThumbnailImage() != nullptr, c.bytes > 0);
        Fill(thumbnail, 7);
        thumbnail->Destroy();
    }
}

TEST_F(ThumbnailTest, CustomSizeIsCapturedAtSetSize)
{
    mThumbnail->CustomWidth.Set(10);
    mThumbnail->CustomHeight.Set(20);
    mThumbnail->SetSize(ZozThumbnail::eCustomSize);
    EXPECT_EQ(mThumbnail->GetSizeInBytes(), 600u);
    // Changes only the property. The count stays 20 x 10 x 3 = 600 until the next SetSize makes it
    // 20 x 30 x 3 = 1800.
    mThumbnail->CustomWidth.Set(30);
    EXPECT_EQ(mThumbnail->GetSizeInBytes(), 600u);
    mThumbnail->SetSize(ZozThumbnail::eCustomSize);
    EXPECT_EQ(mThumbnail->GetSizeInBytes(), 1800u);

    // As long as the byte count of the thumbnail, because SetThumbnailImage is given no length.
    std::vector<unsigned char> pixels(1800, 9);
    EXPECT_TRUE(mThumbnail->SetThumbnailImage(pixels.data()));
    // A refused null leaves the stored picture alone: the last byte, at index 1799, still reads 9
    // below.
    EXPECT_FALSE(mThumbnail->SetThumbnailImage(nullptr));
    EXPECT_EQ(mThumbnail->GetThumbnailImage()[1799], 9);
    // An unknown code drops the size and the image.
    mThumbnail->SetSize(ZozThumbnail::EImageSize(32));
    EXPECT_EQ(mThumbnail->GetSize(), ZozThumbnail::eNotSet);
    EXPECT_EQ(mThumbnail->GetThumbnailImage(), nullptr);
}

TEST_F(ThumbnailTest, FormatChangeKeepsTheBufferInStep)
{
    // A code that is neither of the two formats is ignored, and RGB stays.
    mThumbnail->SetDataFormat(ZozThumbnail::EDataFormat(2));
    EXPECT_EQ(mThumbnail->GetDataFormat(), ZozThumbnail::eRGB_24);
    mThumbnail->SetSize(ZozThumbnail::e64x64);
    Fill(mThumbnail, 1);
    // Going from 3 to 4 bytes a pixel must replace the buffer as well as the count, 12288 to
    // 16384. If only the count grew, the Fill below would write past the end.
    mThumbnail->SetDataFormat(ZozThumbnail::eRGBA_32);
    EXPECT_EQ(mThumbnail->GetSizeInBytes(), 16384u);
    Fill(mThumbnail, 2);

    // A custom size keeps its captured dimensions, not the properties changed since.
    mThumbnail->CustomHeight.Set(4);
    mThumbnail->CustomWidth.Set(5);
    mThumbnail->SetSize(ZozThumbnail::eCustomSize);
    mThumbnail->CustomHeight.Set(50);
    mThumbnail->SetDataFormat(ZozThumbnail::eRGB_24);
    // Captured height 4 x width 5 x 3 = 60; the property's new height of 50 would have given 750.
    EXPECT_EQ(mThumbnail->GetSizeInBytes(), 60u);
    Fill(mThumbnail, 3);
}

TEST_F(ThumbnailTest, CopyReadsNoMoreThanTheSourceHolds)
{
    mThumbnail->SetDataFormat(ZozThumbnail::eRGBA_32);
    mThumbnail->CustomHeight.Set(2);
    mThumbnail->CustomWidth.Set(3);
    mThumbnail->SetSize(ZozThumbnail::eCustomSize);
    Fill(mThumbnail, 5);
    ZozThumbnail* copy = ZozThumbnail::Create(mManager, "copy");
    copy->Copy(*mThumbnail);
    ASSERT_EQ(copy->GetSizeInBytes(), 24u);
    EXPECT_EQ(copy->GetDataFormat(), ZozThumbnail::eRGBA_32);
    EXPECT_EQ(std::memcmp(copy->GetThumbnailImage(), mThumbnail->GetThumbnailImage(), 24), 0);

    // The source's dimensions grew after its buffer was made: the copy sizes from them, takes the 24 bytes
    // there are and zero-fills the rest.
    mThumbnail->CustomWidth.Set(6);
    copy->Copy(*mThumbnail);
    // 2 x 6 x 4 = 48 bytes are wanted while the source still holds 24, so the number of bytes
    // copied must be the smaller of the two.
    ASSERT_EQ(copy->GetSizeInBytes(), 48u);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(copy->GetThumbnailImage()[i], i < 24 ? 5 : 0) << i;

    // And when they shrank, it reads only what it holds.
    mThumbnail->CustomWidth.Set(1);
    copy->Copy(*mThumbnail);
    // 2 x 1 x 4 = 8, fewer than the 24 the source still holds, so here the target sets the limit.
    EXPECT_EQ(copy->GetSizeInBytes(), 8u);

    ZozThumbnail* empty = ZozThumbnail::Create(mManager, "empty");
    // Copying a thumbnail that has no size takes away the picture the target had.
    copy->Copy(*empty);
    EXPECT_EQ(copy->GetSize(), ZozThumbnail::eNotSet);
    EXPECT_EQ(copy->GetThumbnailImage(), nullptr);
}
