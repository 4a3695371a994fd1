// A video's names and what it feeds: the first file texture on a rename, a texture, a light or a binding-table
// description on connection, and the videos a document makes before writing.

#include <gtest/gtest.h>

#include <string>

#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own manager and no
// names carry over. The tests create their objects through mManager and destroy none of them one
// by one.
class VideoSyncTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    // Both names are set before the video is returned, so a later connection finds them in place.
    // The relative name is passed separately and is not worked out from the path.
    ZozVideo* Video(const char* name, const char* path, const char* relative)
    {
        ZozVideo* video = ZozVideo::Create(mManager, name);
        video->SetFileName(path);
        video->SetRelativeFileName(relative);
        return video;
    }
    ZozFileTexture* Texture(const char* name) { return ZozFileTexture::Create(mManager, name); }

    ZozManager* mManager = nullptr;
};

// Copies the characters out, so EXPECT_EQ compares text and not pointers. The buffer must not be
// null, because std::string cannot be built from a null pointer.
std::string S(const ZozString& s)
{
    return s.Buffer();
}

} // namespace

TEST_F(VideoSyncTest, ConnectingCopiesTheNames)
{
    ZozVideo* video = Video("clip", "/abs/wood.png", "../x/wood.png");
    ZozFileTexture* texture = Texture("wood");
    ASSERT_TRUE(texture->mRootProperty.ConnectSrcObject(video));
    EXPECT_STREQ(texture->GetFileName(), "/abs/wood.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "../x/wood.png");
    // The media name comes from the video's object name, "clip", and not from either path.
    EXPECT_STREQ(texture->GetMediaName().Buffer(), "clip");

    ZozLight* light = ZozLight::Create(mManager, "gobo");
    light->mRootProperty.ConnectSrcObject(video);
    EXPECT_EQ(S(light->FileName.Get()), "/abs/wood.png");

    // Only the absolute description URL of a binding table takes the names.
    ZozBindingTable* table = ZozBindingTable::Create(mManager, "table");
    // This connection has to come before the one to DescAbsoluteURL: once that one has filled the
    // URL, an empty result could no longer show that DescTAG passes nothing on.
    table->DescTAG.ConnectSrcObject(video);
    EXPECT_EQ(S(table->DescAbsoluteURL.Get()), "");
    table->DescAbsoluteURL.ConnectSrcObject(video);
    EXPECT_EQ(S(table->DescAbsoluteURL.Get()), "/abs/wood.png");
    // The single connection to the absolute property fills the relative URL as well.
    EXPECT_EQ(S(table->DescRelativeURL.Get()), "../x/wood.png");

    // Made from the video's side, the connection leaves the texture alone.
    ZozFileTexture* other = Texture("other");
    video->mRootProperty.ConnectDstObject(other);
    EXPECT_STREQ(other->GetFileName(), "");
}

// Two textures share one video. Renames start at the video or at the second texture and are read
// back on the video and the first texture, so a name set on the second can reach the first only by
// way of the video.
TEST_F(VideoSyncTest, RenamesCrossOnceEitherWay)
{
    ZozVideo* video = Video("clip", "a.png", "rel/a.png");
    ZozFileTexture* first = Texture("first");
    ZozFileTexture* second = Texture("second");
    first->mRootProperty.ConnectSrcObject(video);
    second->mRootProperty.ConnectSrcObject(video);
    // One rename and what must be read afterwards. The relative flag picks the pair of setters and
    // getters, so each row checks just the name it changed.
    struct Row
    {
        const char* what;
        bool fromVideo;
        bool relative;
        const char* name;
        const char* videoName;
        const char* firstName;
    };
    // The rows run in order on the same objects, so each starts from the names the last one left.
    // The two empty names expect "c.png" because the third row set it and the fourth changed only
    // the relative name; moving a row changes what the later ones must expect.
    const Row rows[] = {
        {"video renamed", true, false, "b.png", "b.png", "b.png"},
        {"video renamed relative", true, true, "rel/b.png", "rel/b.png", "rel/b.png"},
        {"texture renamed", false, false, "c.png", "c.png", "c.png"},
        {"texture renamed relative", false, true, "rel/c.png", "rel/c.png", "rel/c.png"},
        {"empty name on the video", true, false, "", "c.png", "c.png"},
        {"empty name on the texture", false, false, "", "c.png", "c.png"},
    };
    for (const Row& row : rows) {
        // The video's setters must report true even for the empty name that leaves the old one
        // standing. The texture's result is not checked.
        if (row.fromVideo)
            EXPECT_TRUE(row.relative ? video->SetRelativeFileName(row.name) : video->SetFileName(row.name));
        else
            (row.relative ? second->SetRelativeFileName(row.name) : second->SetFileName(row.name));
        const ZozString videoName = row.relative ? video->GetRelativeFileName() : video->GetFileName();
        EXPECT_EQ(S(videoName), row.videoName) << row.what;
        EXPECT_STREQ(row.relative ? first->GetRelativeFileName() : first->GetFileName(), row.firstName) << row.what;
    }
    // A texture that sets the name the video already has does not call it, so the first texture keeps its own.
    video->Path.Set(ZozString("direct.png"));
    second->SetFileName("direct.png");
    EXPECT_STREQ(first->GetFileName(), "c.png");
    // The counterpart: "d.png" differs from the video's "direct.png", so it goes through and
    // reaches the first texture. This shows that the link still works and that only the equal name
    // held the last one back.
    second->SetFileName("d.png");
    EXPECT_STREQ(first->GetFileName(), "d.png");
}

TEST_F(VideoSyncTest, DocumentVideosBeforeWriting)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ZozFileTexture* texture = Texture("wood");
    // The path keeps a parent step, so any clean-up or resolving on the way to the video would
    // show in the comparison below.
    texture->SetFileName("../x.png");
    texture->SetMediaName("woodClip");
    ZozFileTexture* bare = Texture("bare");
    ZozFileTexture* known = Texture("known");
    known->SetFileName("known.png");
    // This video is connected before the pass and carries the texture's own file name, so the pass
    // must keep it and add no second one.
    ZozVideo* existing = Video("existing", "known.png", "known.png");
    known->mRootProperty.ConnectSrcObject(existing);
    ZozNode* node = ZozNode::Create(mManager, "lamp");
    ZozLight* light = ZozLight::Create(mManager, "lampLight");
    // Only the node goes into the member list below; the light is reached through it.
    node->SetNodeAttribute(light);
    light->FileName.Set(ZozString("maps/gobo.tif"));
    ZozBindingTable* table = ZozBindingTable::Create(mManager, "table");
    table->DescAbsoluteURL.Set(ZozString("/shaders/desc.xml"));
    table->DescRelativeURL.Set(ZozString("desc.xml"));
    // The casts give the braced list a single element type, without which the range-for could not
    // deduce one from the mixed pointers.
    for (ZozObject* member :
         {static_cast<ZozObject*>(texture), static_cast<ZozObject*>(bare), static_cast<ZozObject*>(known),
          static_cast<ZozObject*>(node), static_cast<ZozObject*>(table)})
        document->AddMember(member);

    document->ConnectVideos();
    document->ConnectVideos(); // a second pass finds every video in place

    // One video after two passes shows that the second pass added none. The count is asserted
    // because the next lines use the video at index 0.
    ASSERT_EQ(texture->mRootProperty.GetSrcObjectCount<ZozVideo>(), 1);
    ZozVideo* video = texture->mRootProperty.GetSrcObject<ZozVideo>(0);
    // The media name wins over the texture's own name, "wood".
    EXPECT_STREQ(video->GetName(), "woodClip");
    EXPECT_EQ(S(video->GetFileName()), "../x.png"); // byte for byte, never resolved
    // A texture with no file name has nothing to make a video from.
    EXPECT_EQ(bare->mRootProperty.GetSrcObjectCount<ZozVideo>(), 0);
    EXPECT_EQ(known->mRootProperty.GetSrcObjectCount<ZozVideo>(), 1);
    EXPECT_EQ(known->mRootProperty.GetSrcObject<ZozVideo>(0), existing);

    // The gobo's video hangs on the node, named after the file part.
    EXPECT_EQ(light->mRootProperty.GetSrcObjectCount<ZozVideo>(), 0);
    ASSERT_EQ(node->mRootProperty.GetSrcObjectCount<ZozVideo>(), 1);
    ZozVideo* gobo = node->mRootProperty.GetSrcObject<ZozVideo>(0);
    EXPECT_STREQ(gobo->GetName(), "gobo.tif");
    EXPECT_EQ(S(gobo->GetFileName()), "maps/gobo.tif");

    // The video is connected to the URL property and not to the table's root, and it takes the
    // table's name.
    ASSERT_EQ(table->DescAbsoluteURL.GetSrcObjectCount<ZozVideo>(), 1);
    ZozVideo* description = table->DescAbsoluteURL.GetSrcObject<ZozVideo>(0);
    EXPECT_STREQ(description->GetName(), "table");
    EXPECT_EQ(S(description->GetRelativeFileName()), "desc.xml");
    // A video made by the pass joins the document too, though the test never added it.
    EXPECT_TRUE(document->IsMember(description));
}

TEST_F(VideoSyncTest, ConnectVideoToNodeUsing)
{
    ZozObject* object = ZozObject::Create(mManager, "holder");
    // Without a path no video is made, even though the other names are given. The object stays
    // empty, so it can serve the next call.
    ConnectVideoToNodeUsing(object, nullptr, "rel", "media", "default", mManager);
    EXPECT_EQ(object->mRootProperty.GetSrcObjectCount<ZozVideo>(), 0);
    // The null relative name ends up as an empty string, and the empty media name gives way to
    // "default".
    ConnectVideoToNodeUsing(object, "/a/b.mov", nullptr, "", "default", mManager);
    ASSERT_EQ(object->mRootProperty.GetSrcObjectCount<ZozVideo>(), 1);
    ZozVideo* video = object->mRootProperty.GetSrcObject<ZozVideo>(0);
    EXPECT_STREQ(video->GetName(), "default");
    EXPECT_EQ(S(video->GetRelativeFileName()), "");
    // The object already has a video, so a call with a different path and name adds no second one.
    ConnectVideoToNodeUsing(object, "/other.mov", "x", "m", "d", mManager);
    EXPECT_EQ(object->mRootProperty.GetSrcObjectCount<ZozVideo>(), 1);
    // With no object there is nothing to count: the check is that the call returns.
    ConnectVideoToNodeUsing(nullptr, "/a.mov", nullptr, "", "d", mManager);

    // A media name with its clip prefix names the video by what follows the prefix, once.
    ZozObject* prefixed = ZozObject::Create(mManager, "prefixed");
    ConnectVideoToNodeUsing(prefixed, "/c.mov", nullptr, "Video::Clip", "default", mManager);
    ASSERT_EQ(prefixed->mRootProperty.GetSrcObjectCount<ZozVideo>(), 1);
    EXPECT_STREQ(prefixed->mRootProperty.GetSrcObject<ZozVideo>(0)->GetName(), "Clip");
}
