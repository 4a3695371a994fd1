// References between documents through a ZOZ 7 file: internal ones by id, external ones by document path and
// name against the documents loaded, and the collapse that carries external objects inside the file.

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozreference.h"

using namespace zudavi;
using zudavi_test::Zoz7File;

namespace {

// Most of these tests hang a reference clone on the node "Box", write the scene, read it back and
// ask the material on "Box" what it refers to. With the collapse off the answer must be the
// material in the loaded library; with it on, the copy that travelled in the file. Further tests
// check that mScene and the library are left as they were when a write fails, that references
// inside one file need no loaded source, and that hand-written reference records are read. Tests
// using mLibrary or mClay must call BuildLibraryScene first.
const Zoz7File kFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"},
    {ZozWriterZoz7::eASCII, "ZOZ202000"},
    {ZozWriterZoz7::eBINARY, "ZOZ201100"},
    {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

std::string Where(const Zoz7File& file)
{
    return std::string(file.mVersion) + (file.mMode == ZozWriterZoz7::eASCII ? " ascii" : " binary");
}

// Sees only the objects connected to this document's own root property, which is why the tests
// step from scene to "Externals" to "Lib" one call at a time. The class may be a base: asking for
// ZozSurfaceMaterial finds a ZozSurfaceLambert. The first exact name match wins, and null means
// none.
ZozObject* FindIn(ZozDocument& document, const ZozClassId& classId, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(classId);
    for (int i = 0; i < document.mRootProperty.GetSrcObjectCount(criteria); ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(criteria, i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// mLibrary and mClay stay null until BuildLibraryScene runs. BoxMaterial doesn't need them, only a
// node named "Box".
class Zoz7ReferencesTest : public zudavi_test::Zoz7RoundTripTest
{
protected:
    // A library loaded from its own file, with a material; a node of the scene uses a reference clone of it.
    void BuildLibraryScene()
    {
        // Created under the manager and not in mScene, which is what makes its objects external to
        // the scene being written.
        mLibrary = Tolvane::Create(mManager, "Lib");
        ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "");
        // This URL is what the file records for the library; the tests look for the same string in
        // FilePathUrl and in Original_SrcDocumentUrl.
        info->SrcDocumentUrl.Set(ZozString("/libraries/lib.zoz"));
        mLibrary->SetDocumentInfo(info);
        mClay = ZozSurfaceLambert::Create(mLibrary, "Clay");
        mClay->Diffuse.Set(ZozDouble3(0.25, 0.5, 0.75));
        // A reference clone keeps a link to mClay, the link under test. It gets another name so
        // that a search for "Clay" can't return the clone, and it is connected to the scene by
        // hand so that it is found among the scene's objects.
        auto* clone = static_cast<ZozSurfaceLambert*>(mClay->Clone(ZozObject::eReferenceClone));
        clone->SetName("ClayRef");
        mScene->mRootProperty.ConnectSrcObject(clone);
        Node("Box")->AddMaterial(clone);
    }
    // Returns null unless "Box" has exactly one material, so a material connected twice fails the
    // test just as a missing one does.
    ZozSurfaceMaterial* BoxMaterial(ZozScene& scene)
    {
        auto* box = static_cast<ZozNode*>(FindIn(scene, ZozNode::ClassId, "Box"));
        return box && box->GetMaterialCount() == 1 ? box->GetMaterial(0) : nullptr;
    }
    Tolvane* mLibrary = nullptr;
    ZozSurfaceLambert* mClay = nullptr;
};

TEST_F(Zoz7ReferencesTest, ExternalReferencesResolveAgainstTheLoadedLibrary)
{
    BuildLibraryScene();
    // Has to be set before the first Write: with the collapse on, the file would carry the
    // material itself and there would be no external reference to resolve.
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|COLLAPSE EXTERNALS", false);
    for (const Zoz7File& file : kFiles) {
        const std::string bytes = Write(file);
        // The outline walker must be told the record layout: 32-bit for ZOZ201100 and 64-bit for
        // ZOZ202000. mVersion is compared through a std::string because comparing it with a
        // literal directly would compare addresses. Only the binary branch inspects the result;
        // the text form is searched directly.
        const std::string outline = zudavi_test::RecordOutline(
            bytes, file.mVersion == std::string("ZOZ201100") ? ZozIO::eBinary32 : ZozIO::eBinary64, true);
        if (file.mMode == ZozWriterZoz7::eBINARY) {
            EXPECT_NE(outline.find("FilePathUrl \"/libraries/lib.zoz\""), std::string::npos) << outline;
            EXPECT_NE(outline.find("Reference \"Reference_1\" \"External\""), std::string::npos) << outline;
            EXPECT_NE(outline.find("ObjectType \"Library\""), std::string::npos);
        } else {
            EXPECT_NE(bytes.find(" Document References"), std::string::npos);
        }
        ZozScene* back = Read(bytes, Where(file));
        ZozSurfaceMaterial* material = BoxMaterial(*back);
        ASSERT_TRUE(material) << Where(file);
        // The same object and not an equal one: the read has to find the library already loaded in
        // this manager.
        EXPECT_EQ(material->GetReferenceTo(), mClay) << Where(file);
        // Nothing sets Diffuse on the clone, so 0.5 is the middle value of the library's "Clay".
        EXPECT_DOUBLE_EQ(static_cast<ZozSurfaceLambert*>(material)->Diffuse.Get()[1], 0.5) << Where(file);
        back->Destroy();
    }
    // Without the library the read goes on, with the failure said.
    const std::string bytes = Write(kFiles[0]);
    // A fresh manager has no document "Lib", so the recorded path leads nowhere. The importer and
    // the scene are made under it for the same reason.
    ZozManager* other = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(other, "Elsewhere");
    zudavi_test::MemoryStream stream(bytes);
    ZozImporter* importer = ZozImporter::Create(other, "");
    ASSERT_TRUE(importer->Initialize(&stream, nullptr, 0));
    EXPECT_TRUE(importer->Import(scene));
    // Import returns true here, so a caller that checks only the return value misses this; the
    // status is where it shows.
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Unresolved external references");
    ZozSurfaceMaterial* material = BoxMaterial(*scene);
    ASSERT_TRUE(material);
    // The material itself is read and sits on "Box"; only its reference is missing.
    EXPECT_EQ(material->GetReferenceTo(), nullptr);
    importer->Destroy();
    other->Destroy();
}

// The collapse moves library objects into a document "Externals" inside the scene for the time of
// the write. The originals are checked after each write, as the next pass builds on the same scene
// and library.
TEST_F(Zoz7ReferencesTest, TheCollapseCarriesExternalsInsideAndPutsThemBack)
{
    BuildLibraryScene();
    for (const Zoz7File& file : kFiles) {
        const std::string bytes = Write(file);
        // Every moved object is back and "Externals" is gone.
        EXPECT_EQ(mClay->GetDocument(), mLibrary) << Where(file);
        EXPECT_EQ(FindIn(*mScene, ZozDocument::ClassId, "Externals"), nullptr) << Where(file);
        ZozScene* back = Read(bytes, Where(file));
        auto* externals = static_cast<ZozDocument*>(FindIn(*back, ZozDocument::ClassId, "Externals"));
        ASSERT_TRUE(externals) << Where(file);
        auto* mirror = static_cast<ZozDocument*>(FindIn(*externals, ZozDocument::ClassId, "Lib"));
        ASSERT_TRUE(mirror) << Where(file);
        ZozObject* clay = FindIn(*mirror, ZozSurfaceMaterial::ClassId, "Clay");
        ASSERT_TRUE(clay) << Where(file);
        ZozSurfaceMaterial* material = BoxMaterial(*back);
        ASSERT_TRUE(material);
        // "Lib" is still loaded in this manager, so this also shows that the copy in the file is
        // preferred to the original mClay.
        EXPECT_EQ(material->GetReferenceTo(), clay) << Where(file);
        // The mirror stands where the written file is, its origin's URL kept beside.
        ZozDocumentInfo* info = mirror->GetDocumentInfo();
        ASSERT_TRUE(info);
        ZozProperty original(info->mRootProperty.GetPropertyHandle().Find("Original_SrcDocumentUrl", true));
        ASSERT_TRUE(original.IsValid()) << Where(file);
        EXPECT_STREQ(original.Get<ZozString>().Buffer(), "/libraries/lib.zoz");
        back->Destroy();
    }
}

// A stream that takes the first bytes only, as a full disk would.
class ReferencesFullStream : public zudavi_test::MemoryStream
{
public:
    // A write that would go past 512 bytes is refused as a whole: with 500 bytes held, 12 more are
    // taken and 13 are not. Returning 0 is how the caller learns of it. Since nothing of a refused
    // write is kept, a later, shorter one may still fit.
    int Write(const void* data, int size) override
    {
        if (mBytes.size() + size_t(size) > 512)
            return 0;
        return MemoryStream::Write(data, size);
    }
};

TEST_F(Zoz7ReferencesTest, AFailedOrCancelledWriteStillPutsTheExternalsBack)
{
    BuildLibraryScene();
    // Two ways to fail, each alone: the cancelled run gets the roomy stream, so lack of space
    // can't be the cause, and the other run has a progress that is never cancelled.
    for (const bool cancel : {true, false}) {
        const std::string where = cancel ? "cancelled" : "stream full";
        // The writer is handed the exporter's status, so an error left by the cancelled run would
        // otherwise be present when the second run starts.
        mExporter->GetStatus().Clear();
        ZozProgress progress;
        if (cancel)
            progress.Cancel();
        ReferencesFullStream full;
        zudavi_test::MemoryStream roomy;
        ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
        // Already cancelled at this point, and set before Write, so the cancel is in force from
        // the start.
        writer.SetProgressHandler(&progress);
        ASSERT_TRUE(cancel ? writer.FileCreate(&roomy, nullptr) : writer.FileCreate(&full, nullptr)) << where;
        const bool wrote = writer.Write(mScene);
        const bool closed = writer.FileClose();
        // FileClose is called whatever Write returned, and the failure may surface in either, so
        // it is enough that one of them reports it.
        EXPECT_FALSE(wrote && closed) << where;
        EXPECT_EQ(mClay->GetDocument(), mLibrary) << where;
        EXPECT_EQ(FindIn(*mScene, ZozDocument::ClassId, "Externals"), nullptr) << where;
    }
}

// With no reference out of the scene, not even an empty "Externals" may show up, neither in the
// file nor in the scene.
TEST_F(Zoz7ReferencesTest, ACollapseThatMovesNothingLeavesNoExternals)
{
    Node("Plain");
    const std::string bytes = Write(kFiles[0]);
    EXPECT_EQ(zudavi_test::RecordOutline(bytes, ZozIO::eBinary64, true).find("Externals"), std::string::npos);
    EXPECT_EQ(FindIn(*mScene, ZozDocument::ClassId, "Externals"), nullptr);
}

TEST_F(Zoz7ReferencesTest, InternalReferencesIntoANestedDocumentResolveById)
{
    ZozDocument* nested = ZozDocument::Create(mManager, "Inner");
    // Places the document inside the scene, so that the source and its clone are both part of what
    // is written.
    nested->SetDocument(mScene);
    ZozSurfaceLambert* clay = ZozSurfaceLambert::Create(nested, "Clay");
    auto* clone = static_cast<ZozSurfaceLambert*>(clay->Clone(ZozObject::eReferenceClone));
    clone->SetName("ClayRef");
    mScene->mRootProperty.ConnectSrcObject(clone);
    Node("Box")->AddMaterial(clone);
    for (const Zoz7File& file : kFiles) {
        // Read where the source is not loaded: the id alone finds the object.
        const std::string bytes = Write(file);
        ZozManager* other = ZozManager::Create();
        ZozScene* back = ZozScene::Create(other, "Back");
        zudavi_test::MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(other, "");
        ASSERT_TRUE(importer->Initialize(&stream, nullptr, 0));
        EXPECT_TRUE(importer->Import(back)) << Where(file);
        EXPECT_FALSE(importer->GetStatus().Error()) << importer->GetStatus().GetErrorString();
        // The checks that follow look only at the scene, so the importer is no longer needed; the
        // manager must outlive them.
        importer->Destroy();
        auto* inner = static_cast<ZozDocument*>(FindIn(*back, ZozDocument::ClassId, "Inner"));
        ASSERT_TRUE(inner) << Where(file);
        ZozObject* readClay = FindIn(*inner, ZozSurfaceMaterial::ClassId, "Clay");
        ZozSurfaceMaterial* material = BoxMaterial(*back);
        ASSERT_TRUE(readClay && material) << Where(file);
        EXPECT_EQ(material->GetReferenceTo(), readClay) << Where(file);
        other->Destroy();
    }
}

// Scene references are counted by the manager and not by the scene, so a read shows as one more
// there. The count is taken anew in each pass, which keeps the test independent of what destroying
// the scene does to it.
TEST_F(Zoz7ReferencesTest, SceneReferencesComeBackWithTheManager)
{
    ZozSceneReference* reference = ZozSceneReference::Create(mScene, "Ref");
    reference->ReferenceFilePath.Set(ZozString("/scenes/other.zoz"));
    reference->ReferenceDepth.Set(2);
    reference->IsLocked.Set(true);
    for (const Zoz7File& file : kFiles) {
        const int before = mManager->GetReferenceCount();
        ZozScene* back = Read(Write(file), Where(file));
        ASSERT_EQ(mManager->GetReferenceCount(), before + 1) << Where(file);
        // The count before the read is also the index of the reference that the read added.
        ZozSceneReference* read = mManager->GetReference(before);
        EXPECT_STREQ(read->ReferenceFilePath.Get().Buffer(), "/scenes/other.zoz");
        EXPECT_EQ(read->ReferenceDepth.Get(), 2);
        EXPECT_TRUE(read->IsLocked.Get());
        back->Destroy();
    }
}

class Zoz7ReferencesReadTest : public zudavi_test::Zoz7ReadTest
{
};

// The older path form nests one "Document" record per level: a deep chain from a file is read in a loop.
TEST_F(Zoz7ReferencesReadTest, ADeepDocumentChainEndsWithoutExhaustingTheStack)
{
    // Opening and closing lines are collected apart and joined later, which gives 10000 properly
    // closed levels. A reader that called itself once per level would need as many stack frames.
    std::string chain, closing;
    for (int i = 0; i < 10000; ++i) {
        chain += "Document: \"D\" {\n";
        closing += "}\n";
    }
    const std::string records = zudavi_test::Zoz7AsciiPreamble("Model") +
                                "References:  {\n\tReference: \"Reference_1\", \"External\" {\n\t\tObject: "
                                "\"Thing\"\n" +
                                chain + closing + "\t}\n}\nObjects:  {\n}\n";
    EXPECT_TRUE(Import(zudavi_test::Zoz7Ascii(records))) << Message();
    // The chain leads to no loaded document, so after a complete read the reference is reported as
    // unresolved and the import still succeeds.
    EXPECT_STREQ(Message().c_str(), "Unresolved external references");
}

// An object of a class only the file names refers to another of that class: it is cloned from it like any
// other, and keeps the runtime class.
TEST_F(Zoz7ReferencesReadTest, AReferenceToARuntimeClassObjectClonesIt)
{
    // The record of "B" names Reference_1, and that entry points to id 5, which is "A". The
    // References block stands before Objects, so the entry is met before "A" exists.
    const std::string records =
        "Documents:  {\n\tCount: 1\n\tDocument: 1000, \"Scene\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n}\n"
        "References:  {\n\tReference: \"Reference_1\", \"Internal\" {\n\t\tObject: 5, \"A\"\n\t\t"
        "DocumentPath: \"Scene\"\n\t}\n}\n"
        "Definitions:  {\n\tVersion: 100\n\tObjectType: \"Widget\" {\n\t\tCount: 2\n\t}\n}\n"
        "Objects:  {\n\tWidget: 5, \"Widget::A\", \"Gadget\" {\n\t\tProperties70:  {\n\t\t\tP: \"Size\", "
        "\"int\", \"Integer\", \"U\", 7\n\t\t}\n\t}\n\tWidget: 6, \"Widget::B\", \"Gadget\", "
        "\"ReferenceTo\", \"Reference_1\" {\n\t}\n}\n";
    ASSERT_TRUE(Import(zudavi_test::Zoz7Ascii(records))) << Message();
    ZozObject* a = FindIn(*mScene, ZozObject::ClassId, "A");
    ZozObject* b = FindIn(*mScene, ZozObject::ClassId, "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetReferenceTo(), a);
    EXPECT_TRUE(b->GetRuntimeClassId() == a->GetRuntimeClassId());
    // Without this the check above could pass for the wrong reason, with both objects fallen back
    // to the plain base class.
    EXPECT_FALSE(a->GetRuntimeClassId() == ZozObject::ClassId);
}

} // namespace
