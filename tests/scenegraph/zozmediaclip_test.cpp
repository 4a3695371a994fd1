/*
 * Covers the video and audio clips and the audio layer: the order of their property pages, their
 * defaults, the file name setters, and what Reset and Copy touch. Both clip classes start with the
 * page of their common base and add their own properties after it, which is why the expected lists
 * are joined from kClipPage. Reset differs by class: audio clears its sound data but keeps its
 * file names, video clears its original file name but keeps the play speed, and the layer puts its
 * own properties back to their defaults.
 */
#include "zudavi/scenegraph/zozmediaclip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace {

class ZozMediaClipTest : public zudavi_test::NodeTest
{
};

// The names of the object's top-level properties, in page order.
std::vector<std::string> PageNames(ZozObject* object)
{
    std::vector<std::string> names;
    // Only siblings are followed, so properties nested in a compound are not listed. The handle
    // after the last sibling is invalid, which ends the walk.
    for (ZozPropertyHandle child = object->mRootProperty.GetPropertyHandle().GetChild(); child.Valid();
         child = child.GetSibling())
        names.push_back(child.GetName());
    return names;
}

// The part of the page that video and audio share. A property added to the base clip belongs here
// once, at its place in the creation order.
const std::vector<std::string> kClipPage = {"Path",      "RelPath",     "Color", "ClipIn", "ClipOut",   "Offset",
                                            "PlaySpeed", "FreeRunning", "Loop",  "Mute",   "AccessMode"};

// Takes head by value, so the shared kClipPage stays unchanged when the tail is appended.
std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

TEST_F(ZozMediaClipTest, PagesInCreationOrder)
{
    struct Row
    {
        ZozObject* object;
        std::vector<std::string> names;
    };
    // The layer's list stands alone because its page does not begin with the clip properties.
    const Row rows[] = {
        {New<ZozVideo>("video"), Join(kClipPage, {"ImageSequence", "ImageSequenceOffset", "FrameRate", "LastFrame",
                                                  "Width", "Height", "StartFrame", "StopFrame", "InterlaceMode"})},
        {New<ZozAudio>("audio"), Join(kClipPage, {"BitRate", "SampleRate", "Channels", "Duration", "AnimFX"})},
        {New<ZozAudioLayer>("layer"), {"Mute", "Solo", "Lock", "Volume", "Color"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PageNames(row.object), row.names) << row.object->GetName();
}

TEST_F(ZozMediaClipTest, NewVideoDefaults)
{
    ZozVideo* video = New<ZozVideo>("video");
    EXPECT_EQ(video->GetPlaySpeed(), 0.0);
    const ZozColor color = video->GetColor();
    EXPECT_EQ(color.mRed, 0.8);
    EXPECT_EQ(color.mGreen, 0.8);
    EXPECT_EQ(color.mBlue, 0.8);
    EXPECT_EQ(color.mAlpha, 1.0);
    EXPECT_EQ(video->GetAccessMode(), ZozMediaClip::eDisk);
    EXPECT_EQ(video->GetInterlaceMode(), ZozVideo::eNone);
    EXPECT_EQ(video->GetLastFrame(), 0);
    EXPECT_EQ(video->GetStartFrame(), 0);
    EXPECT_FALSE(video->ImageTextureGetMipMap());
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFilename(), "");
    EXPECT_EQ(video->Path.GetPropertyDataType(), ZozXRefUrlDT);

    const char* const kAccess[] = {"Disk", "Memory", "DiskAsync"};
    ASSERT_EQ(video->AccessMode.GetEnumCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(video->AccessMode.GetEnumValue(i), kAccess[i]);
    const char* const kInterlace[] = {"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd", "FullEvenOdd"};
    ASSERT_EQ(video->InterlaceMode.GetEnumCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(video->InterlaceMode.GetEnumValue(i), kInterlace[i]);

    // The casts give both list elements one type, as a braced list in a range loop requires. They
    // also make the calls go through the base class.
    for (ZozMediaClip* clip : {static_cast<ZozMediaClip*>(video), static_cast<ZozMediaClip*>(New<ZozAudio>("a"))}) {
        ZozStringList flags = clip->GetTypeFlags();
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags[0].Buffer(), "Clip");
    }
    // The base clip cannot be made by itself; creation answers null instead of an object.
    EXPECT_EQ(ZozMediaClip::Create(mManager, "abstract"), nullptr);
    ZozScene* scene = ZozScene::Create(mManager, "scene");
    ZozAudio* inScene = ZozAudio::Create(scene, "sound");
    ASSERT_NE(inScene, nullptr);
    // Creating the audio with a scene as its container also connects it to that scene.
    EXPECT_TRUE(scene->mRootProperty.IsConnectedSrcObject(inScene));
    // The cast states which kind of container the null stands for, since Create accepts a manager
    // as well as a scene.
    EXPECT_EQ(ZozAudio::Create(static_cast<ZozScene*>(nullptr), "none"), nullptr);
    EXPECT_EQ(ZozVideo::Create(static_cast<ZozObject*>(nullptr), "orphan"), nullptr);
}

TEST_F(ZozMediaClipTest, BaseNameSettersRefuseEmptyAndKeepBytes)
{
    ZozAudio* audio = New<ZozAudio>("audio");
    struct Row
    {
        const char* name;
        bool result;
        const char* stored;
    };
    // The rows run in order on one audio, so stored is the state after each row: null and the
    // empty name are refused and leave the name from the first row. The last row shows that blanks
    // at either end are not trimmed.
    const Row rows[] = {
        {"../x.wav", true, "../x.wav"}, // kept as given, never resolved
        {nullptr, false, "../x.wav"},
        {"", false, "../x.wav"},
        {" spaced name.wav ", true, " spaced name.wav "},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(audio->SetFileName(row.name), row.result) << (row.name ? row.name : "null");
        EXPECT_STREQ(audio->GetFileName().Buffer(), row.stored);
        // The relative name is kept apart from the file name but follows the same rules, so it is
        // checked against the same row.
        EXPECT_EQ(audio->SetRelativeFileName(row.name), row.result);
        EXPECT_STREQ(audio->GetRelativeFileName().Buffer(), row.stored);
    }
    // A video answers true even for an empty name, and keeps what it had.
    ZozVideo* video = New<ZozVideo>("video");
    EXPECT_TRUE(video->SetFileName("clip.mov"));
    EXPECT_TRUE(video->SetFileName(""));
    EXPECT_TRUE(video->SetFileName(nullptr));
    // The two calls that answered true have not replaced the name, so the result of a video's
    // setter does not tell whether anything was stored.
    EXPECT_STREQ(video->GetFileName().Buffer(), "clip.mov");
}

TEST_F(ZozMediaClipTest, AudioVolumeAndReset)
{
    ZozAudio* audio = New<ZozAudio>("audio");
    // Volume is a call that returns a property handle, not a member like Channels, so it has to be
    // asked again after a reset.
    ZozPropertyT<double> volume = audio->Volume();
    ASSERT_TRUE(volume.IsValid());
    EXPECT_EQ(volume.Get(), 0.0);
    EXPECT_TRUE(volume.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_EQ(audio->Channels.GetPropertyDataType(), ZozUCharDT);
    volume.Set(0.5);
    // Something drives the volume; the reset makes a fresh one that has lost it.
    ZozObject* driver = ZozObject::Create(mManager, "driver");
    // Asserted because a source count of 0 after the reset would prove nothing if the connection
    // had never been made.
    ASSERT_TRUE(volume.ConnectSrcObject(driver));
    audio->SetBitRate(128);
    audio->SetSampleRate(44100);
    audio->SetChannels(2);
    audio->SetDuration(ZozTime(1000));
    audio->SetFileName("voice.wav");
    audio->SetOriginalFilename("orig.wav");
    audio->Reset();
    EXPECT_EQ(audio->GetBitRate(), 0);
    EXPECT_EQ(audio->GetSampleRate(), 0);
    EXPECT_EQ(audio->GetChannels(), 0);
    EXPECT_EQ(audio->GetDuration(), ZozTime(0));
    // Fetched again because the handle in volume was taken before the reset replaced the property.
    ZozPropertyT<double> fresh = audio->Volume();
    ASSERT_TRUE(fresh.IsValid());
    EXPECT_EQ(fresh.Get(), 0.0);
    // A reset that only wrote 0.0 into the old property would pass the value check but still show
    // the driver here.
    EXPECT_EQ(fresh.GetSrcObjectCount(), 0);
    // The audio reset leaves the clip's own members and properties.
    EXPECT_STREQ(audio->GetFileName().Buffer(), "voice.wav");
    EXPECT_STREQ(audio->GetOriginalFilename(), "orig.wav");
}

TEST_F(ZozMediaClipTest, ResetsAndCopies)
{
    ZozVideo* source = New<ZozVideo>("source");
    // Each value set on the source differs from what a new video holds, so the copy can only have
    // got it from the source.
    source->ImageTextureSetMipMap(true);
    source->SetOriginalFormat(false);
    source->SetOriginalFilename("C:/media/a.avi");
    source->SetPlaySpeed(2.0);
    ZozVideo* copy = New<ZozVideo>("copy");
    copy->Copy(*source);
    EXPECT_TRUE(copy->ImageTextureGetMipMap());
    EXPECT_FALSE(copy->GetOriginalFormat());
    EXPECT_STREQ(copy->GetOriginalFilename(), "C:/media/a.avi");
    EXPECT_EQ(copy->GetPlaySpeed(), 2.0);
    // Another class copies nothing.
    ZozAudio* audio = New<ZozAudio>("audio");
    audio->Copy(*source);
    // The source holds false and a speed of 2.0; the audio still shows its own defaults, true and
    // 0.0.
    EXPECT_TRUE(audio->GetOriginalFormat());
    EXPECT_EQ(audio->GetPlaySpeed(), 0.0);
    source->Reset();
    EXPECT_FALSE(source->ImageTextureGetMipMap());
    EXPECT_TRUE(source->GetOriginalFormat());
    EXPECT_STREQ(source->GetOriginalFilename(), "");
    // The play speed belongs to the base clip's page, and the video's reset does not touch it.
    EXPECT_EQ(source->GetPlaySpeed(), 2.0);

    ZozAudioLayer* layer = New<ZozAudioLayer>("layer");
    EXPECT_TRUE(layer->Volume.GetFlag(ZozPropertyFlags::eAnimatable));
    // Moves four of the layer's properties off their defaults so that the reset has something to
    // undo; Lock is not covered.
    layer->Mute.Set(true);
    layer->Solo.Set(true);
    layer->Volume.Set(0.7);
    layer->Color.Set(ZozDouble3(0.1, 0.2, 0.3));
    layer->Reset();
    EXPECT_FALSE(layer->Mute.Get());
    EXPECT_FALSE(layer->Solo.Get());
    EXPECT_EQ(layer->Volume.Get(), 0.0);
    // One component is enough to see the change: green was set to 0.2 and returns to 0.8.
    EXPECT_EQ(layer->Color.Get()[1], 0.8);
}
