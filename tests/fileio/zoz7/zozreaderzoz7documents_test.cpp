// "Documents", "SceneInfo", thumbnails, nested document names, and the connections between what they hold.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// Looks only at the direct sources of the document's root property and returns the first match, or
// null. Finding an object this way therefore also shows which document it was placed in.
ZozObject* Named(ZozDocument& document, const char* name)
{
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// The thumbnail is declared with size 64 but its array holds only three bytes, 7, 8 and 9, so most
// of the image has to be filled by the reader.
const char kSceneInfo[] = "\t\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
                          "\t\t\tType: \"UserData\"\n\t\t\tVersion: 100\n"
                          "\t\t\tThumbnail:  {\n\t\t\t\tVersion: 100\n\t\t\t\tFormat: 0\n\t\t\t\tSize: 64\n"
                          "\t\t\t\tImageEncoding: 0\n\t\t\t\tImageData: *3 {\n\t\t\t\t\ta: 7,8,9\n\t\t\t\t}\n\t\t\t}\n"
                          "\t\t\tMetaData:  {\n\t\t\t\tVersion: 100\n\t\t\t\tTitle: \"T\"\n\t\t\t\tAuthor: \"Me\"\n"
                          "\t\t\t}\n\t\t}\n";

} // namespace

TEST_F(Zoz7ReadTest, NestedDocumentsAreRecreatedWithTheirInfo)
{
    // Lib (101) is linked into Top (100), and Sub (102) into Lib. Objects 7 and 8 name document
    // 101 in their own records. Id 55 is the root node Sub declares, kept apart from the 0 of Top,
    // so the last link leads to Sub's root.
    std::string text = std::string("Documents:  {\n\tCount: 3\n"
                                   "\tDocument: 100, \"Top\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n"
                                   "\tDocument: 101, \"Lib\", \"NoSuchDocumentWord\" {\n") +
                       kSceneInfo +
                       "\t}\n"
                       "\tDocument: 102, \"Sub\", \"NoSuchDocumentWord\" {\n\t\tRootNode: 55\n\t}\n}\n" +
                       "Definitions:  {\n\tObjectType: \"GenericNode\" {\n\t}\n}\n"
                       "Objects:  {\n\tGenericNode: 7, \"GenericNode::Lib::Thing\", \"\", \"Doc\", 101 {\n\t}\n"
                       "\tGenericNode: 8, \"GenericNode::Other\", \"\", \"Doc\", 101 {\n\t}\n}\n"
                       "Connections:  {\n\tC: \"OO\",101,100\n\tC: \"OO\",102,101\n\tC: \"OO\",7,55\n}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    EXPECT_STREQ(mScene->GetName(), "Top");
    // A null result stays null through static_cast, so the check that follows still catches a
    // missing Lib.
    ZozDocument* lib = static_cast<ZozDocument*>(Named(*mScene, "Lib"));
    ASSERT_TRUE(lib);
    // Unknown words: a document without a root node, a scene with one.
    EXPECT_TRUE(lib->GetClassId() == ZozDocument::ClassId);
    ZozObject* sub = Named(*lib, "Sub");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->GetClassId().Is(ZozScene::ClassId));
    ZozDocumentInfo* info = lib->GetDocumentInfo();
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->mTitle.Buffer(), "T");
    EXPECT_STREQ(info->mAuthor.Buffer(), "Me");
    ZozThumbnail* thumbnail = info->GetSceneThumbnail();
    ASSERT_TRUE(thumbnail);
    // 64 by 64 pixels of three bytes each make 12288 bytes, although the file gave only three.
    ASSERT_EQ(thumbnail->GetSizeInBytes(), 64u * 64u * 3u);
    const unsigned char* image = thumbnail->GetThumbnailImage();
    EXPECT_EQ(image[0], 7);
    EXPECT_EQ(image[2], 9);
    // The bytes the array does not hold are zero.
    EXPECT_EQ(image[3], 0);
    // The last index, 12287, shows that the filling reaches the end of the buffer.
    EXPECT_EQ(image[thumbnail->GetSizeInBytes() - 1], 0);
    // Objects of the nested document lose its name as a prefix; others keep theirs.
    EXPECT_TRUE(Named(*lib, "Thing"));
    // "GenericNode::Lib::Thing" loses the type prefix and then "Lib::", giving "Thing".
    // "GenericNode::Other" has only the type prefix to lose.
    EXPECT_TRUE(Named(*lib, "Other"));
}

TEST_F(Zoz7ReadTest, DocumentsThatNameEachOtherAreRenamedOnce)
{
    // Two documents each a source of the other: the renaming walk must end.
    std::string text = std::string("Documents:  {\n\tCount: 3\n"
                                   "\tDocument: 100, \"Top\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n"
                                   "\tDocument: 101, \"A\", \"\" {\n\t}\n\tDocument: 102, \"B\", \"\" {\n\t}\n}\n") +
                       "Connections:  {\n\tC: \"OO\",101,100\n\tC: \"OO\",102,101\n\tC: \"OO\",101,102\n}\n";
    // That Import returns at all is part of the test: a walk following 101 to 102 and back without
    // a stop would not end.
    EXPECT_TRUE(Import(Zoz7Ascii(text))) << Message();
    int found = 0;
    for (int i = 0; i < mManager->GetDocumentCount(); ++i) {
        const char* name = mManager->GetDocument(i)->GetName();
        // Each match adds 1, since a bool counts as 0 or 1 in the sum. Going through the manager
        // finds both documents wherever the loop of links has placed them.
        found += std::strcmp(name, "A") == 0 || std::strcmp(name, "B") == 0;
    }
    EXPECT_EQ(found, 2);
}

TEST_F(Zoz7ReadTest, ConnectionsRepeatOnlyForTexturesAndMaterials)
{
    std::string text = Zoz7AsciiPreamble("Model,Texture,LayeredTexture,GenericNode") +
                       "Objects:  {\n\tModel: 1, \"Model::N\", \"Null\" {\n\t}\n"
                       "\tTexture: 2, \"Texture::T\", \"\" {\n\t}\n"
                       "\tLayeredTexture: 3, \"LayeredTexture::L\", \"\" {\n\t}\n"
                       "\tGenericNode: 4, \"GenericNode::G\", \"\" {\n\t}\n}\n"
                       "Connections:  {\n\tC: \"OO\",1,0\n"
                       "\tC: \"OO\",2,3\n\tC: \"OO\",2,3\n"
                       "\tC: \"OO\",4,1\n\tC: \"OO\",4,1\n"
                       "\tC: \"OP\",4,1,\"Visibility\"\n\tC: \"OP\",4,1,\"NoSuchProperty\"\n"
                       "\tC: \"PP\",1,\"Visibility\",1,\"Lcl Translation\"\n"
                       "\tC: \"PP\",1,\"Nope\",1,\"Visibility\"\n"
                       "\tC: \"EP\",1,\"Lcl Rotation\"\n\tC: \"QQ\",1,2\n}\n";
    // The records naming "NoSuchProperty", "Nope" and the link type "QQ" cannot be made, yet the
    // read as a whole must succeed.
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    ZozNode* node = mScene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(node);
    ZozObject* layered = Named(*mScene, "L");
    ZozObject* texture = Named(*mScene, "T");
    ZozObject* generic = Named(*mScene, "G");
    ASSERT_TRUE(layered && texture && generic);
    // The link from texture 2 to layered texture 3 stands twice in the file, and both are kept.
    EXPECT_EQ(layered->mRootProperty.GetSrcObjectCount(), 2);
    // Counts by pointer, so other sources of the node do not matter. The generic node is also
    // linked twice, but only one link may remain.
    int fromGeneric = 0;
    for (int i = 0; i < node->mRootProperty.GetSrcObjectCount(); ++i)
        fromGeneric += node->mRootProperty.GetSrcObject(i) == generic;
    EXPECT_EQ(fromGeneric, 1);
    EXPECT_TRUE(node->Visibility.IsConnectedSrcObject(generic));
    // In a "PP" record the source comes first: Visibility feeds Lcl Translation, not the other way
    // round.
    EXPECT_TRUE(node->LclTranslation.IsConnectedSrcProperty(node->Visibility));
    // The only record with Visibility as the destination of a property names "Nope" as its source,
    // which does not exist, so nothing was connected.
    EXPECT_EQ(node->Visibility.GetSrcPropertyCount(), 0);
    // An "EP" record gives only a destination, and the scene being read stands in as the source.
    EXPECT_TRUE(node->LclRotation.IsConnectedSrcObject(mScene));
}

// Tokens are separated by "|" and counted from 0, so index 1 of "a|b|c" is "b". An index past the
// last token leaves the string as it was, and an empty string has no token 0 to replace.
TEST(Zoz7ReplaceStringToken, ReplacesOneToken)
{
    EXPECT_STREQ(ReplaceStringToken(ZozString("a|b|c"), 1, ZozString("x")).Buffer(), "a|x|c");
    EXPECT_STREQ(ReplaceStringToken(ZozString("a|b"), 5, ZozString("x")).Buffer(), "a|b");
    EXPECT_STREQ(ReplaceStringToken(ZozString(""), 0, ZozString("x")).Buffer(), "");
}

// A nested document no connection places goes below the document read: re-reading into the scene replaces it and
// destroying the scene takes it along, instead of one more root document a read.
TEST_F(Zoz7ReadTest, UnplacedNestedDocumentGoesWithTheDocumentRead)
{
    // Loose gets no link to Top, because the "Connections" block is empty.
    const std::string text = Zoz7Ascii("Documents:  {\n\tCount: 2\n"
                                       "\tDocument: 100, \"Top\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n"
                                       "\tDocument: 101, \"Loose\", \"NoSuchDocumentWord\" {\n\t}\n}\n"
                                       "Connections:  {\n}\n");
    // The fixture's scene already exists and is part of this count.
    const int before = mManager->GetDocumentCount();
    for (int read = 0; read < 3; ++read) {
        ASSERT_TRUE(Import(text)) << Message();
        ZozObject* loose = Named(*mScene, "Loose");
        ASSERT_TRUE(loose);
        // Stays at one more on all three reads. If the Loose of an earlier read survived, the
        // second read would give before + 2 and the third before + 3.
        EXPECT_EQ(mManager->GetDocumentCount(), before + 1) << "read " << read;
    }
    mScene->Destroy();
    // The pointer is dead after Destroy and is cleared so that nothing uses it later.
    mScene = nullptr;
    // Both the scene and the Loose below it are gone: the count was before + 1, and two documents
    // fewer make before - 1.
    EXPECT_EQ(mManager->GetDocumentCount(), before - 1);
}
