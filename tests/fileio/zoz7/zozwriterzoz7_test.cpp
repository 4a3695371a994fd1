/*
 * Writes small scenes through the ZOZ 7 writer into memory and checks the resulting bytes, either
 * by searching the text form for exact pieces or by turning a file into an outline of its records.
 * The fixture holds one manager, scene and exporter for each test, and its Write helper makes a
 * fresh writer per call. Options reach the writer through the exporter's settings, which last from
 * one write to the next within a test. Some tests drive a writer directly, where the order of
 * creating, writing and closing matters. A fixed creation time lets whole files be compared byte
 * for byte.
 */
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fileio/record_bytes.h"
#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::RecordOutline;

namespace {

// The exporter's status is shared by every writer made from it, so a test that uses a writer
// directly has to clear that status itself between steps that are meant to fail.
class ZozWriterZoz7Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        // mInit only serves to get the exporter initialised; documents go to the stream that each
        // write supplies.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        // The exporter was created from the manager, so it is destroyed while the manager still
        // exists.
        mExporter->Destroy();
        mManager->Destroy();
    }

    ZozIOSettings& Settings() { return *mExporter->GetIOSettings(); }

    // The document written through a fresh writer into memory, at the fixtures' creation time.
    std::string Write(ZozDocument* document, ZozWriterZoz7::EExportMode mode, const char* version = "",
                      ZozProgress* progress = nullptr)
    {
        // An error left by an earlier write would make the writer refuse this one, as
        // FailuresLeaveTheirMessages shows.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        // The string the writer kept can differ from the one asked for: "ZOZ299900" comes back as
        // "ZOZ202000".
        mVersionWritten = writer.GetFileExportVersion().Buffer();
        // The record stream is fetched after FileCreate. Pinning its creation time keeps the clock
        // out of the bytes, and without that two writes of one scene could not be compared.
        writer.GetRecordStream()->SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        writer.SetProgressHandler(progress);
        mResult = writer.Write(document);
        // Copied before FileClose, so that nothing closing does to the status can hide the outcome
        // of the write itself.
        mMessage = mExporter->GetStatus().GetErrorString();
        writer.FileClose();
        return stream.mBytes;
    }
    std::string Text(ZozDocument* document, const char* version = "")
    {
        return Write(document, ZozWriterZoz7::eASCII, version);
    }

    // Creating a node in the scene does not place it in the tree, so it is also added below the
    // parent, or below the root when none is given. The order of calls decides the ids that tests
    // look for: with plain nodes the document takes 1 and the first node 2.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }

    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    // These three describe the latest Write call only and are overwritten by the next, so they
    // have to be checked before writing again.
    bool mResult = false;
    std::string mMessage;
    std::string mVersionWritten;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// ---- Versions, modes, options

TEST_F(ZozWriterZoz7Test, VersionStringsChooseFileVersionAndRecordWidth)
{
    // mKept is the version string the writer reports back, and mWidth the record width the file
    // must be read with. In this table 7500 and above go with 64 bits and 7400 and below with 32,
    // while the header version is 1004 for 7700 and 1003 for the rest.
    struct Case
    {
        const char* mVersion;
        const char* mKept;
        int mFileVersion;
        ZozIO::BinaryType mWidth;
        int mHeaderVersion;
    };
    const Case kCases[] = {
        {"ZOZ202000", "ZOZ202000", 7700, ZozIO::eBinary64, 1004},
        {"ZOZ201900", "ZOZ201900", 7700, ZozIO::eBinary64, 1004},
        {"ZOZ201800", "ZOZ201800", 7500, ZozIO::eBinary64, 1003},
        {"ZOZ201600", "ZOZ201600", 7500, ZozIO::eBinary64, 1003},
        {"ZOZ201400", "ZOZ201400", 7400, ZozIO::eBinary32, 1003},
        {"ZOZ201300", "ZOZ201300", 7300, ZozIO::eBinary32, 1003},
        {"ZOZ201200", "ZOZ201200", 7200, ZozIO::eBinary32, 1003},
        {"ZOZ201100", "ZOZ201100", 7100, ZozIO::eBinary32, 1003},
        // Empty and unknown strings become the newest version; the earlier generations' strings stay.
        {"", "ZOZ202000", 7700, ZozIO::eBinary64, 1004},
        {"ZOZ299900", "ZOZ202000", 7700, ZozIO::eBinary64, 1004},
        {"ZOZ201000", "ZOZ201000", 7700, ZozIO::eBinary64, 1004},
        {"ZOZ60_MB60", "ZOZ60_MB60", 7700, ZozIO::eBinary64, 1004},
    };
    for (const Case& c : kCases) {
        // The free function maps a string without needing a writer: "ZOZ201600" gives 7500, the
        // number that the binary header and the text must then carry as well.
        EXPECT_EQ(ZozWriterZoz7FileVersion(ZozString(c.mVersion)),
                  c.mKept == std::string("ZOZ202000") && std::string(c.mVersion) != "ZOZ202000" ? 7700 : c.mFileVersion)
            << c.mVersion;
        std::string binary = Write(mScene, ZozWriterZoz7::eBINARY, c.mVersion);
        EXPECT_TRUE(mResult) << c.mVersion << ": " << mMessage;
        EXPECT_EQ(mVersionWritten, c.mKept) << c.mVersion;
        zudavi::ZozStatus status;
        // The reader is built with the width of the row, since the width is chosen by whoever
        // opens the file.
        ZozIO io(c.mWidth, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(binary.data(), unsigned(binary.size()), nullptr)) << c.mVersion;
        EXPECT_EQ(io.GetFileVersionNumber(), c.mFileVersion) << c.mVersion;
        EXPECT_FALSE(io.IsEncrypted());
        io.ProjectClose();

        std::string text = Text(mScene, c.mVersion);
        EXPECT_TRUE(Contains(text, "ZOZVersion: " + std::to_string(c.mFileVersion))) << c.mVersion;
        EXPECT_TRUE(Contains(text, "ZOZHeaderVersion: " + std::to_string(c.mHeaderVersion))) << c.mVersion;
    }
}

// Ids 0 and 2 both open as 64-bit record files and differ in whether they report encryption, while
// id 1 starts with a comment line. The first id past these gives null instead of falling back to
// some default writer.
TEST_F(ZozWriterZoz7Test, RegistryIdsGiveBinaryTextAndEncipheredWriters)
{
    for (int id = 0; id < 3; ++id) {
        ZozOwned<ZozWriter> writer(CreateWriter_ZOZ_7(*mManager, *mExporter, id, id));
        ASSERT_NE(writer, nullptr) << id;
        MemoryStream stream;
        ASSERT_TRUE(writer->FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer->Write(mScene)) << mExporter->GetStatus().GetErrorString();
        // The stream is declared after the writer and so destroyed before it. Closing here ends
        // the writer's use of the stream while it still exists.
        writer->FileClose();
        if (id == 1) {
            EXPECT_EQ(stream.mBytes.compare(0, 6, "; ZOZ "), 0);
            continue;
        }
        zudavi::ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr)) << id;
        EXPECT_EQ(io.IsEncrypted(), id == 2);
        // Finding a named section shows that the records themselves can be read, which for id 2
        // means they were deciphered and not just flagged.
        EXPECT_TRUE(io.FieldReadBegin("Objects")) << id;
        io.ProjectClose();
    }
    EXPECT_EQ(CreateWriter_ZOZ_7(*mManager, *mExporter, 3, 3), nullptr);
}

TEST_F(ZozWriterZoz7Test, WriteOptionsAndCompressionSettings)
{
    ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
    // Both settings are switched off first, so the true values found further down can only come
    // from GetWriteOptions.
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", false);
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", false);
    writer.GetWriteOptions();
    // The second argument is the fallback for a missing setting. Passing false makes an absent
    // setting fail the check.
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", false));
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|COLLAPSE EXTERNALS", false));
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", false));
    ZozProperty skipped = Settings().GetProperty("Export|AdvOptGrp|Zoz|Embedded_Skipped_Properties");
    ASSERT_TRUE(skipped.IsValid());
    std::vector<std::string> names, values;
    // The children form a linked list: start at the first child and follow the siblings until the
    // handle gives an invalid property.
    for (ZozProperty child(skipped.GetPropertyHandle().GetChild()); child.IsValid();
         child = ZozProperty(child.GetPropertyHandle().GetSibling())) {
        names.push_back(child.GetName().Buffer());
        values.push_back(child.Get<ZozString>().Buffer());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"#0", "#1", "#2"}));
    EXPECT_EQ(values, (std::vector<std::string>{"thumbnail", "DescAbsoluteURL", "DescRelativeURL"}));
    // A second call replaces the children.
    writer.GetWriteOptions();
    // Adding to the list instead of replacing it would give six children here.
    int count = 0;
    for (ZozProperty child(skipped.GetPropertyHandle().GetChild()); child.IsValid();
         child = ZozProperty(child.GetPropertyHandle().GetSibling()))
        ++count;
    EXPECT_EQ(count, 3);

    // Compression from the settings, with 1024 bytes and level 1 where they are absent.
    MemoryStream stream;
    ASSERT_TRUE(writer.FileCreate(&stream, nullptr));
    ASSERT_TRUE(writer.Write(mScene));
    // The compression values belong to the record stream, so they are read after the write has
    // applied the settings and before FileClose ends the stream's use.
    ZozIO& io = *writer.GetRecordStream();
    EXPECT_TRUE(io.CompressArrays());
    EXPECT_EQ(io.CompressMinimumSize(), Settings().GetIntProp("Export|AdvOptGrp|Zoz|Compress_Minsize", 1024));
    EXPECT_EQ(io.CompressLevel(), Settings().GetIntProp("Export|AdvOptGrp|Zoz|Compress_Level", 1));
    writer.FileClose();
}

TEST_F(ZozWriterZoz7Test, FailuresLeaveTheirMessages)
{
    // One writer passes through every failing state in turn. Each message stays in the shared
    // status until it is cleared, and without the Clear calls a later check could see an older
    // message.
    ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
    EXPECT_FALSE(writer.IsFileOpen());
    EXPECT_FALSE(writer.FileClose());
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not opened");
    mExporter->GetStatus().Clear();
    EXPECT_FALSE(writer.Write(mScene, nullptr));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not created");
    mExporter->GetStatus().Clear();
    // No file is open at this point either, yet the message is about the document, so this call
    // checks the document before the file.
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "Invalid document handle");

    // An error already in the status: nothing is written.
    mExporter->GetStatus().Clear();
    MemoryStream stream;
    ASSERT_TRUE(writer.FileCreate(&stream, nullptr));
    EXPECT_TRUE(writer.IsFileOpen());
    // Measured after FileCreate, because creating the file may already have put header bytes into
    // the stream. Only the bytes Write adds count here.
    const size_t before = stream.mBytes.size();
    mExporter->GetStatus().SetCode(ZozStatus::eFailure, "earlier");
    EXPECT_FALSE(writer.Write(mScene));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "earlier");
    EXPECT_EQ(stream.mBytes.size(), before);
    writer.FileClose();
}

// ---- The write sequence

TEST_F(ZozWriterZoz7Test, SectionsComeInOrderWithTheirComments)
{
    // One node is enough to give both the object and the connection sections something to hold.
    Node("Hips");
    const std::string text = Text(mScene);
    ASSERT_TRUE(mResult) << mMessage;
    // The leading newline ties each match to the start of a line, so an indented record or a
    // section title in a comment is not taken for the section itself.
    const char* const kOrder[] = {"\nZOZHeaderExtension:", "\nGlobalSettings:", "\nDocuments:",   "\nReferences:",
                                  "\nDefinitions:",        "\nObjects:",        "\nConnections:", "\nTakes:"};
    size_t last = 0;
    for (const char* section : kOrder) {
        const size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        // Each position has to lie beyond the previous one, so the loop proves the order of the
        // sections as well as their presence.
        EXPECT_GT(at, last) << section;
        last = at;
    }
    const std::string dashes(66, '-');
    for (const char* title : {" Documents Description", " Document References", " Object definitions",
                              " Object properties", " Object connections"})
        EXPECT_TRUE(Contains(text, "\n;" + std::string(title) + "\n;" + dashes + "\n\n")) << title;
    // Takes has a style of its own: no space before the title, and 52 dashes instead of 66.
    EXPECT_TRUE(Contains(text, ";Takes section\n;" + std::string(52, '-') + "\n\nTakes:"));
}

TEST_F(ZozWriterZoz7Test, AnimationSettingAndDocumentsThatAreNoScene)
{
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Animation", false);
    std::string text = Text(mScene);
    EXPECT_TRUE(mResult);
    EXPECT_FALSE(Contains(text, "Takes:"));
    // Switched on again before the library is written. Otherwise the setting, and not the kind of
    // document, could be the reason why Takes is missing below.
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Animation", true);

    ZozDocument* library = ZozDocument::Create(mManager, "Library");
    text = Text(library);
    EXPECT_TRUE(mResult) << mMessage;
    EXPECT_FALSE(Contains(text, "GlobalSettings"));
    EXPECT_FALSE(Contains(text, "RootNode"));
    EXPECT_FALSE(Contains(text, "Takes:"));
    // A plain document also takes id 1, but its record ends in "Document" where a scene has
    // "Scene".
    EXPECT_TRUE(Contains(text, "Document: 1, \"Library\", \"Document\""));
    library->Destroy();
}

TEST_F(ZozWriterZoz7Test, CancelDuringObjectsWritesPasswordButNoConnections)
{
    Node("A");
    Node("B");
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true);
    Settings().SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString("secret"));
    ZozProgress progress;
    // Returning false asks for a cancel. It happens when the status text names node A, so the
    // checks below can tell what was still written from what was skipped.
    progress.SetProgressCallback([](void*, float, const char* status) { return std::string(status) != "A"; }, nullptr);
    const std::string binary = Write(mScene, ZozWriterZoz7::eBINARY, "", &progress);
    EXPECT_FALSE(mResult);
    const std::string outline = RecordOutline(binary, ZozIO::eBinary64);
    // An outline that is not empty means the records can still be walked to the end: a cancelled
    // write leaves a well-formed file.
    ASSERT_FALSE(outline.empty()) << "the main section is still closed";
    const std::string values = RecordOutline(binary, ZozIO::eBinary64, true);
    // A's record is complete although the cancel came at its name, and B's was never begun. The
    // two spaces of indentation put the record directly inside a top-level section.
    EXPECT_TRUE(Contains(values, "\n  Model 2 \"Model::A\" \"Null\"\n"));
    EXPECT_FALSE(Contains(values, "Model::B"));
    EXPECT_FALSE(Contains(outline, "Connections"));
    EXPECT_FALSE(Contains(outline, "Takes"));
    zudavi::ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    // The copy is not const, so data() gives a writable pointer.
    std::string copy = binary;
    ASSERT_TRUE(io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr));
    EXPECT_TRUE(io.IsPasswordProtected());
    // The password is found although Connections and Takes were skipped, so it does not depend on
    // the object section finishing.
    EXPECT_TRUE(io.CheckPassword("secret"));
    io.ProjectClose();
}

// ---- The object section

namespace {

// Read at each allocation, so a test can change the pattern between writes without installing the
// handler again.
unsigned char gZoz7FillByte = 0;
// Fills each new block with the chosen byte, so that memory written out before being set shows up
// as a difference between two files. A request for zero bytes still allocates one and therefore
// returns a real block, but nothing in it is filled. The blocks come from std::malloc because only
// the allocating handler is replaced and not the one that frees.
void* Zoz7FillingMalloc(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block)
        std::memset(block, gZoz7FillByte, size);
    return block;
}

} // namespace

TEST_F(ZozWriterZoz7Test, IdsCountFromOneInOrderOfUseAndTheRootIsZero)
{
    ZozNode* a = Node("A");
    Node("B", a);
    const std::string text = Text(mScene);
    ASSERT_TRUE(mResult) << mMessage;
    EXPECT_TRUE(Contains(text, "Document: 1, \"My Scene\", \"Scene\""));
    EXPECT_TRUE(Contains(text, "RootNode: 0\n"));
    EXPECT_TRUE(Contains(text, "Model: 2, \"Model::A\", \"Null\" {"));
    EXPECT_TRUE(Contains(text, "Model: 3, \"Model::B\", \"Null\" {"));
    // The child comes first and its parent second: A (2) hangs below the root (0), and B (3) below
    // A (2). The root needs no Model record of its own, since 0 stands for it in connections.
    EXPECT_TRUE(Contains(text, "C: \"OO\",2,0\n"));
    EXPECT_TRUE(Contains(text, "C: \"OO\",3,2\n"));
    EXPECT_FALSE(Contains(text, "Model: 0,"));
}

TEST_F(ZozWriterZoz7Test, IdenticalScenesGiveIdenticalFiles)
{
    // The lambda captures this and reads mScene when it is called, so the second call builds into
    // the replacement scene. It mixes nodes, an attribute, user properties, a blob, animation keys
    // and document info, so that many kinds of record take part in the comparison.
    auto build = [this] {
        ZozNode* hips = Node("Hips");
        ZozNode* spine = Node("Spine", hips);
        spine->LclTranslation.Set(ZozDouble3(1, 2, 3));
        spine->SetNodeAttribute(ZozNull::Create(mScene, "SpineNull"));
        ZozProperty::Create(spine, ZozDoubleDT, "Custom").Set(4.5);
        ZozProperty::Create(spine, ZozBlobDT, "Bytes").Set(ZozBlob("\x01\x02\x03", 3));
        ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take 1");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
        // The last argument asks for the curve to be created, since a new layer has none yet.
        ZozAnimCurve* curve = spine->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
        curve->KeyModifyBegin();
        for (int k = 0; k < 200; ++k)
            curve->KeySet(curve->KeyAdd(ZozTime(k * 1000000LL)), ZozTime(k * 1000000LL), float(k % 7));
        curve->KeyModifyEnd();
        ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "Info");
        info->mTitle = "Same";
        mScene->SetDocumentInfo(info);
    };
    build();
    const std::string binary = Write(mScene, ZozWriterZoz7::eBINARY);
    const std::string text = Text(mScene);
    // A second scene of the same build: other addresses.
    mExporter->Destroy();
    // The exporter goes before the scene, and both members are then assigned again so that Write
    // and TearDown work with the new objects.
    mScene->Destroy();
    mScene = ZozScene::Create(mManager, "My Scene");
    mExporter = ZozExporter::Create(mManager, "");
    ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    build();
    EXPECT_EQ(Write(mScene, ZozWriterZoz7::eBINARY), binary);
    EXPECT_EQ(Text(mScene), text);

    // Whatever new blocks hold before they are written.
    ZozMallocProc saved = ZozGetMallocHandler();
    // With the same scene written under two fill patterns, any byte that comes from memory nobody
    // set would be 00 in one file and FF in the other.
    ZozSetMallocHandler(&Zoz7FillingMalloc);
    gZoz7FillByte = 0x00;
    const std::string zeros = Write(mScene, ZozWriterZoz7::eBINARY);
    const std::string textZeros = Text(mScene);
    gZoz7FillByte = 0xFF;
    const std::string ones = Write(mScene, ZozWriterZoz7::eBINARY);
    const std::string textOnes = Text(mScene);
    // Put back before the comparisons. No ASSERT stands between installing and restoring the
    // handler, because a failing one would return with the filling handler still in place.
    ZozSetMallocHandler(saved);
    EXPECT_EQ(zeros, binary);
    EXPECT_EQ(ones, binary);
    EXPECT_EQ(textZeros, text);
    EXPECT_EQ(textOnes, text);
}

TEST_F(ZozWriterZoz7Test, ReferenceClonesFollowTheirSourcesAndUnlistedOnesStayComplete)
{
    ZozNode* source = Node("Source");
    // The clone is not part of the scene by itself, which is why it is connected to the scene and
    // also added below the root.
    auto* clone = static_cast<ZozNode*>(source->Clone(ZozObject::eReferenceClone));
    ASSERT_NE(clone, nullptr);
    clone->SetName("Clone");
    mScene->mRootProperty.ConnectSrcObject(clone);
    mScene->GetRootNode()->AddChild(clone);
    // The source moves behind the clone in the scene's order; depth still puts it first.
    mScene->mRootProperty.DisconnectSrcObject(source);
    mScene->mRootProperty.ConnectSrcObject(source);
    const std::string binary = Write(mScene, ZozWriterZoz7::eBINARY);
    ASSERT_TRUE(mResult) << mMessage;
    const std::string values = RecordOutline(binary, ZozIO::eBinary64, true);
    // The ids show the order too: the source takes 2 and the clone 3, although the clone now
    // stands first in the scene.
    const size_t sourceAt = values.find("\n  Model 2 \"Model::Source\" \"Null\"\n");
    const size_t cloneAt = values.find("\"Model::Clone\" \"Null\"");
    ASSERT_NE(sourceAt, std::string::npos) << values.substr(0, 4000);
    ASSERT_NE(cloneAt, std::string::npos);
    EXPECT_LT(sourceAt, cloneAt);
    // The source is listed as an internal reference, which the clone's header names.
    EXPECT_TRUE(Contains(values, "\n  Model 3 \"Model::Clone\" \"Null\" \"ReferenceTo\" \"Reference_1\"\n"));
    EXPECT_TRUE(Contains(values, "\n  Reference \"Reference_1\" \"Internal\"\n"));

    // A source in no document is listed nowhere (and, without the collapse, the write goes on): the clone's
    // header has its three values only, and its record is closed before the next one.
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|COLLAPSE EXTERNALS", false);
    // Only the membership in the scene ends here. The source still hangs below the root node, and
    // the clone still refers to it.
    mScene->mRootProperty.DisconnectSrcObject(source);
    const std::string unlisted = Write(mScene, ZozWriterZoz7::eBINARY);
    ASSERT_TRUE(mResult) << mMessage;
    const std::string outline = RecordOutline(unlisted, ZozIO::eBinary64, true);
    // The clone's header ends after "Null", with no reference name, and the next line is a child
    // record four spaces deep. This shows that the short header still leads into a complete block.
    EXPECT_TRUE(Contains(outline, "\"Model::Clone\" \"Null\"\n    Culling")) << outline;
}

TEST_F(ZozWriterZoz7Test, UnsavableObjectsAndTheModelSetting)
{
    ZozNode* kept = Node("Kept");
    kept->SetNodeAttribute(ZozNull::Create(mScene, "KeptNull"));
    ZozNode* dropped = Node("Dropped");
    // Clearing this flag on the node is enough to keep its name out of the whole file, connections
    // and comments included.
    dropped->SetObjectFlags(ZozObject::eSavable, false);
    std::string text = Text(mScene);
    EXPECT_TRUE(Contains(text, "\"Model::Kept\""));
    EXPECT_FALSE(Contains(text, "Dropped"));
    // The attribute takes 2, the first id after the document's, so a node with an attribute is
    // numbered after that attribute.
    EXPECT_TRUE(Contains(text, "NodeAttribute: 2, \"NodeAttribute::KeptNull\", \"Null\" {"));
    EXPECT_TRUE(Contains(text, "TypeFlags: \"Null\""));
    EXPECT_TRUE(Contains(text, ";NodeAttribute::KeptNull, Model::Kept\n"));

    // This setting removes the attribute's record along with its connection, while the node that
    // held it is still written.
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Model", false);
    text = Text(mScene);
    EXPECT_TRUE(Contains(text, "\"Model::Kept\""));
    EXPECT_FALSE(Contains(text, "NodeAttribute:"));
    EXPECT_FALSE(Contains(text, ";NodeAttribute::KeptNull, Model::Kept\n"));
}

// ---- Property blocks, definitions, connections

TEST_F(ZozWriterZoz7Test, PropertyRecordsByStorageTypeAndFlags)
{
    ZozNode* node = Node("Props");
    // Adds the flags to whatever the new property already has. The returned object is a handle to
    // the same property, so calling Set on the copy changes the node's own value.
    auto user = [node](const ZozDataType& type, const char* name, ZozPropertyFlags::EFlags flags) {
        ZozProperty property = ZozProperty::Create(node, type, name);
        property.ModifyFlag(flags, true);
        return property;
    };
    const auto A = ZozPropertyFlags::eAnimatable;
    const auto U = ZozPropertyFlags::eUserDefined;
    ZozProperty userInt = user(ZozIntDT, "UserInt", A | U);
    userInt.Set(7);
    // The two raw masks end up as hexadecimal digits behind L and M in the flag text: 0x280
    // shifted right by 7 is 5, and 0x5000 shifted right by 11 is 10, written as a. That gives
    // "L5Ma" in the expected line.
    user(ZozDoubleDT, "Flagged", A | ZozPropertyFlags::eAnimated | U | ZozPropertyFlags::EFlags(0x280 | 0x5000))
        .Set(1.5);
    // With eLockedAll the L stands alone, without a digit, and H comes before it.
    user(ZozBoolDT, "LockedAll", ZozPropertyFlags::eLockedAll | ZozPropertyFlags::eHidden).Set(true);
    ZozProperty quality = user(ZozEnumDT, "Quality", U);
    quality.AddEnumValue("Low");
    // Entries count from 0, so the value 1 selects "High". The record carries the number and then
    // the whole list joined by a tilde.
    quality.AddEnumValue("High");
    quality.Set(1);
    // Without the animatable flag this type is written as "ColorRGB", with "Lcl Translation" moved
    // into the second type string. With the flag, as in the next property, the type keeps its own
    // name in first place.
    user(ZozLocalTranslationDT, "Offset", ZozPropertyFlags::eNone).Set(ZozDouble3(1, 2, 3));
    user(ZozLocalTranslationDT, "AnimatedOffset", A).Set(ZozDouble3(4, 5, 6));
    user(ZozStringDT, "Text", U).Set(ZozString("hello"));
    user(ZozBlobDT, "Data", U).Set(ZozBlob("abc", 3));
    user(ZozBlobDT, "NoData", U);
    user(ZozDateTimeDT, "When", U).Set(ZozDateTime(4, 3, 2021, 5, 6, 7, 8));
    user(ZozDistanceDT, "Far", U).Set(ZozDistance(2.5f, "m"));
    user(ZozFloatDT, "Ratio", A | U).Set(0.25f);
    // 1LL << 40 is 1099511627776, which does not fit 32 bits, so a narrowing conversion anywhere
    // on the way to the file would show in the expected line.
    user(ZozLongLongDT, "Big", A | U).Set(1LL << 40);
    user(ZozDoubleDT, "Secret", ZozPropertyFlags::eNotSavable).Set(9.0);

    const std::string text = Text(mScene);
    ASSERT_TRUE(mResult) << mMessage;
    const char* const kLines[] = {
        "P: \"UserInt\", \"Integer\", \"\", \"AU\",7,7,7\n",
        "P: \"Flagged\", \"Number\", \"\", \"A+UL5Ma\",1.5,1.5,1.5\n",
        "P: \"LockedAll\", \"bool\", \"\", \"HL\",1\n",
        "P: \"Quality\", \"enum\", \"\", \"U\",1, \"Low~High\"\n",
        "P: \"Offset\", \"ColorRGB\", \"Lcl Translation\", \"\",1,2,3\n",
        "P: \"AnimatedOffset\", \"Lcl Translation\", \"\", \"A\",4,5,6\n",
        "P: \"Text\", \"KString\", \"\", \"U\", \"hello\"\n",
        // Limits go only with the integer and double types.
        "P: \"Ratio\", \"Float\", \"\", \"AU\",0.25\n",
        "P: \"Big\", \"LongLong\", \"\", \"AU\",1099511627776,1099511627776,1099511627776\n",
    };
    for (const char* line : kLines)
        EXPECT_TRUE(Contains(text, line)) << line;
    EXPECT_FALSE(Contains(text, "Secret"));
    // The write gave the limitless animatable user integer its value as both limits.
    EXPECT_TRUE(userInt.HasMinLimit());
    EXPECT_EQ(userInt.GetMinLimit(), 7.0);
    EXPECT_EQ(userInt.GetMaxLimit(), 7.0);

    const std::string values = RecordOutline(Write(mScene, ZozWriterZoz7::eBINARY), ZozIO::eBinary64, true);
    EXPECT_TRUE(Contains(values, "P \"Data\" \"Blob\" \"\" \"U\" 3\n        BinaryData R\n"));
    // A blob with content has its length in the P record and its bytes in a nested BinaryData.
    // With length 0, the next line is again a P at six spaces, the depth of its siblings, so no
    // nested record was written.
    EXPECT_TRUE(Contains(values, "P \"NoData\" \"Blob\" \"\" \"U\" 0\n      P"));
    EXPECT_TRUE(Contains(values, "P \"Far\" \"Distance\" \"\" \"U\" 2.5 \"m\"\n"));
    EXPECT_TRUE(Contains(values, "P \"When\" \"DateTime\" \"\" \"U\" \"" +
                                     std::string(ZozDateTime(4, 3, 2021, 5, 6, 7, 8).toString().Buffer()) + "\"\n"));
}

TEST_F(ZozWriterZoz7Test, TemplatesCarryClassDefaultsThatObjectBlocksLeaveOut)
{
    ZozNode* node = Node("Plain");
    std::string text = Text(mScene);
    // The templates come before this point and do contain "Show", so the search for the missing
    // property has to start at the object section.
    const std::string objects = text.substr(text.find("\nObjects:"));
    EXPECT_TRUE(Contains(text, "PropertyTemplate: \"ZozNode\" {"));
    EXPECT_TRUE(Contains(text, "P: \"Show\", \"bool\", \"\", \"\",1\n"));
    // The value equals the class default, so it stands only in the template and the object's block
    // leaves it out.
    EXPECT_FALSE(Contains(objects, "\"Show\""));
    // A locked member is written even at its default.
    node->Show.ModifyFlag(ZozPropertyFlags::eLockedMember0, true);
    text = Text(mScene);
    EXPECT_TRUE(Contains(text.substr(text.find("\nObjects:")), "P: \"Show\", \"bool\", \"\", \"L1\",1\n"));
    // No templates for settings and documents.
    EXPECT_TRUE(Contains(text, "ObjectType: \"GlobalSettings\" {\n\t\tCount: 1\n\t}"));
}

TEST_F(ZozWriterZoz7Test, DefinitionsCountObjectsByTypeWordInOrderOfFirstUse)
{
    ZozDocument* library = ZozDocument::Create(mManager, "Library");
    ZozMesh::Create(library, "m1");
    // Created between the first two meshes. The meshes are still counted together, and their type
    // is listed first because m1 was used first.
    ZozCamera::Create(library, "camera");
    ZozMesh::Create(library, "m2");
    ZozMesh::Create(library, "m3");
    const std::string text = Text(library);
    ASSERT_TRUE(mResult) << mMessage;
    const std::string definitions =
        text.substr(text.find("\nDefinitions:"), text.find("\nObjects:") - text.find("\nDefinitions:"));
    // The 4 is made up of three meshes and one camera; the document itself is not counted.
    EXPECT_TRUE(Contains(definitions, "\tVersion: 100\n\tCount: 4\n\tObjectType: \"Geometry\" {\n\t\tCount: 3\n"
                                      "\t\tPropertyTemplate: \"ZozMesh\" {"));
    const size_t geometry = definitions.find("ObjectType: \"Geometry\"");
    const size_t attribute = definitions.find("ObjectType: \"NodeAttribute\" {\n\t\tCount: 1\n");
    ASSERT_NE(attribute, std::string::npos);
    EXPECT_LT(geometry, attribute);
    // The node attributes are written by their own writer: the meshes as "Geometry" records with their
    // properties, and nothing twice.
    const std::string objects = text.substr(text.find("\nObjects:"));
    EXPECT_TRUE(Contains(objects, "\"Geometry::m1\", \"Mesh\""));
    EXPECT_TRUE(Contains(objects, "NodeAttribute: "));
    // The first and the last match are the same position, so the name occurs exactly once.
    EXPECT_EQ(objects.find("Geometry::m1"), objects.rfind("Geometry::m1"));
    library->Destroy();
}

TEST_F(ZozWriterZoz7Test, ConnectionRecordsOfEveryKind)
{
    ZozNode* a = Node("A");
    ZozNode* b = Node("B");
    ZozProperty driver = ZozProperty::Create(a, ZozDoubleDT, "Driver");
    ZozProperty driven = ZozProperty::Create(b, ZozDoubleDT, "Driven");
    // Three kinds follow: property into property gives "PP", object into property "OP", and
    // property into an object's root property "PO". In the record the source comes before the
    // destination, and a property's name follows the id of the object that holds it.
    ASSERT_TRUE(driven.ConnectSrcProperty(driver));
    ASSERT_TRUE(b->LookAtProperty.ConnectSrcObject(a));
    ASSERT_TRUE(b->mRootProperty.ConnectSrcProperty(driver));
    ZozProperty hidden = ZozProperty::Create(b, ZozDoubleDT, "Hidden");
    hidden.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
    // The source could be saved but the destination cannot, and that alone drops the connection
    // from the file.
    hidden.ConnectSrcProperty(driver);
    const std::string text = Text(mScene);
    ASSERT_TRUE(mResult) << mMessage;
    EXPECT_TRUE(Contains(text, "\n\t;Model::A, Model::B\n\tC: \"PP\",2, \"Driver\",3, \"Driven\"\n"));
    EXPECT_TRUE(Contains(text, "\tC: \"OP\",2,3, \"LookAtProperty\"\n"));
    EXPECT_TRUE(Contains(text, "\tC: \"PO\",2, \"Driver\",3\n"));
    EXPECT_FALSE(Contains(text, "\"Hidden\""));

    // The same connections through the binary form, whose values the walker reads back.
    const std::string values = RecordOutline(Write(mScene, ZozWriterZoz7::eBINARY), ZozIO::eBinary64, true);
    EXPECT_TRUE(Contains(values, "  C \"PP\" 2 \"Driver\" 3 \"Driven\"\n"));
    EXPECT_TRUE(Contains(values, "  C \"OP\" 2 3 \"LookAtProperty\"\n"));
    EXPECT_TRUE(Contains(values, "  C \"PO\" 2 \"Driver\" 3\n"));
}

TEST_F(ZozWriterZoz7Test, TextAndBinaryFilesHoldTheSameRecords)
{
    ZozNode* hips = Node("Hips");
    hips->SetNodeAttribute(ZozNull::Create(mScene, "HipsNull"));
    Node("Spine", hips);
    // The comma matters: it separates values in the text form, so without proper quoting this one
    // string would read back as two values.
    ZozProperty::Create(hips, ZozStringDT, "Note").Set(ZozString("a, b"));
    const std::string binary = RecordOutline(Write(mScene, ZozWriterZoz7::eBINARY), ZozIO::eBinary64);
    const std::string text = RecordOutline(Write(mScene, ZozWriterZoz7::eASCII), ZozIO::eBinary64);
    // These outlines are taken without values, since a value such as the file version differs
    // between files (7400 here, 7700 in the others). The structure of the records has to match
    // even with the narrower record width.
    const std::string old = RecordOutline(Write(mScene, ZozWriterZoz7::eBINARY, "ZOZ201400"), ZozIO::eBinary32);
    const std::string enciphered = RecordOutline(Write(mScene, ZozWriterZoz7::eENCRYPTED), ZozIO::eBinary64);
    ASSERT_FALSE(binary.empty());
    EXPECT_EQ(text, binary);
    EXPECT_EQ(old, binary);
    EXPECT_EQ(enciphered, binary);
}

TEST_F(ZozWriterZoz7Test, TheLongestFlagTextIsWrittenWhole)
{
    ZozNode* node = Node("Flags");
    ZozProperty all = ZozProperty::Create(node, ZozDoubleDT, "All");
    // Sets every letter at once, with two masks that both end up as 5: 0x280 shifted right by 7
    // and 0x2800 shifted right by 11. The result "A+UHL5M5" has eight characters.
    all.ModifyFlag(ZozPropertyFlags::EFlags(ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eAnimated |
                                            ZozPropertyFlags::eUserDefined | ZozPropertyFlags::eHidden | 0x280 |
                                            0x2800),
                   true);
    // With limits already set, the write uses them, giving 0.5,0,1. The animatable user property
    // without limits in the test of storage types had its value repeated for both instead.
    all.SetLimits(0.0, 1.0);
    all.Set(0.5);
    EXPECT_TRUE(Contains(Text(mScene), "P: \"All\", \"Number\", \"\", \"A+UHL5M5\",0.5,0,1\n"));
}

// Every write counts ids from 1 again, also on a writer that writes twice into streams it is lent.
TEST_F(ZozWriterZoz7Test, EveryWriteCountsItsIdsAfresh)
{
    Node("A");
    ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eBINARY, 0, mExporter->GetStatus());
    // Gives the writer an open file of its own. The documents below go to the streams lent to
    // Write, and the content of this one is never looked at.
    MemoryStream own;
    ASSERT_TRUE(writer.FileCreate(&own, nullptr));
    std::string written[2];
    for (std::string& bytes : written) {
        MemoryStream stream;
        ZozIO io(ZozIO::eBinary64, mExporter->GetStatus());
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, &writer, 7700, true, false));
        io.SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        EXPECT_TRUE(writer.Write(mScene, &io)) << mExporter->GetStatus().GetErrorString();
        // When the stream is lent, closing the section and the project is left to the lender. The
        // bytes are taken only after both calls.
        io.ProjectCloseSection();
        io.ProjectClose();
        bytes = stream.mBytes;
    }
    writer.FileClose();
    EXPECT_EQ(written[0], written[1]);
    // If counting went on from the first write, the first node of the second file could not have
    // id 2.
    EXPECT_TRUE(Contains(RecordOutline(written[1], ZozIO::eBinary64, true), "\n  Model 2 \"Model::A\" \"Null\"\n"));
}

// ---- Structure, compression, connection order

namespace {

// For each record name the walker meets: the records its block must hold and those it may hold besides.
struct Zoz7RecordShape
{
    const char* mName;
    // Each of these has to occur at least once among the direct children; neither their order nor
    // their number is checked.
    std::vector<std::string> mRequired;
    // Allowed but not needed. A child found in neither list counts as a problem, so a record that
    // newly appears in a block has to be entered here.
    std::vector<std::string> mOptional;
};

// A row applies to every record with its name, at any depth. Names without a row, such as
// "Objects", are passed over. Each name may have only one row, because the search keeps the last
// match.
const Zoz7RecordShape kZoz7Shapes[] = {
    {"Documents", {"Count", "Document"}, {}},
    // Scenes have a root node, other documents not.
    {"Document", {}, {"Properties70", "RootNode", "SceneInfo"}},
    {"References", {}, {"FilePathUrl", "Reference"}},
    {"Definitions", {"Version", "Count", "ObjectType"}, {}},
    {"ObjectType", {"Count"}, {"PropertyTemplate"}},
    {"PropertyTemplate", {"Properties70"}, {}},
    {"Properties70", {}, {"P"}},
    {"GlobalSettings", {"Version", "Properties70"}, {}},
    {"SceneInfo", {"Type", "Version", "MetaData"}, {"Thumbnail", "Properties70"}},
    {"MetaData", {"Version", "Title", "Subject", "Author", "Keywords", "Revision", "Comment"}, {}},
    {"Thumbnail", {"Version", "Format", "Size", "ImageEncoding", "ImageData"}, {"Properties70"}},
    {"Model", {"Version"}, {"Properties70", "Shading", "Culling"}},
    {"AnimationStack", {}, {"Properties70", "Thumbnail"}},
    {"AnimationLayer", {}, {"Properties70"}},
    {"AnimationCurveNode", {}, {"Properties70"}},
    {"AnimationCurve",
     {"Default", "KeyVer", "KeyTime", "KeyValueFloat", "KeyAttrFlags", "KeyAttrDataFloat", "KeyAttrRefCount"},
     {"Properties70"}},
    {"Connections", {}, {"C"}},
    {"Takes", {"Current"}, {"Take"}},
    {"Take", {"FileName", "LocalTime", "ReferenceTime"}, {"Comments", "Thumbnail"}},
};

// Every record of the outline whose name the table lists holds what its row asks; the first problem found.
std::string Zoz7CheckShapes(const std::string& outline)
{
    // Splits the outline into lines. Every line, the last included, must end in a newline, since
    // each step moves to the character behind it. An empty outline gives no lines and so no
    // problems, which is why the caller asserts first that it is not empty.
    std::vector<std::string> lines;
    for (size_t at = 0; at < outline.size();) {
        size_t end = outline.find('\n', at);
        lines.push_back(outline.substr(at, end - at));
        at = end + 1;
    }
    // The depth is the number of leading spaces, two for each level.
    auto depthOf = [](const std::string& line) { return line.find_first_not_of(' '); };
    // The name runs from the first character that is not a space to the next space. If none
    // follows, the length becomes very large and substr stops at the end of the line.
    auto nameOf = [&](const std::string& line) {
        const size_t depth = depthOf(line);
        return line.substr(depth, line.find(' ', depth) - depth);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string name = nameOf(lines[i]);
        const size_t depth = depthOf(lines[i]);
        const Zoz7RecordShape* shape = nullptr;
        for (const Zoz7RecordShape& row : kZoz7Shapes)
            if (name == row.mName)
                shape = &row;
        if (!shape)
            continue;
        std::vector<std::string> children;
        // Walks the lines that belong to this record's block. For a record at depth 2, lines at 4
        // are its children, lines at 6 belong to those children and are skipped, and the first
        // line at 2 or less ends the block.
        for (size_t j = i + 1; j < lines.size() && depthOf(lines[j]) > depth; ++j)
            if (depthOf(lines[j]) == depth + 2)
                children.push_back(nameOf(lines[j]));
        // Missing children are reported before unexpected ones, and the function returns at the
        // first problem, so repairing one may bring up another.
        for (const std::string& required : shape->mRequired)
            if (std::find(children.begin(), children.end(), required) == children.end())
                return name + " without " + required;
        for (const std::string& child : children)
            if (std::find(shape->mRequired.begin(), shape->mRequired.end(), child) == shape->mRequired.end() &&
                std::find(shape->mOptional.begin(), shape->mOptional.end(), child) == shape->mOptional.end())
                return name + " holding " + child;
    }
    return std::string();
}

} // namespace

TEST_F(ZozWriterZoz7Test, RecordsHoldWhatTheirTablesAsk)
{
    // The scene is built to bring in records that a bare one would lack: document info with a
    // thumbnail, a second document inside the scene, and an animated node.
    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "Info");
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "Thumb");
    thumbnail->SetSize(ZozThumbnail::e64x64);
    info->SetSceneThumbnail(thumbnail);
    mScene->SetDocumentInfo(info);
    // Created inside the scene, so one file holds a Document record with a root node and another
    // without. This is why the table lists RootNode as optional.
    ZozDocument* library = ZozDocument::Create(mScene, "Library");
    library->SetDocumentInfo(ZozDocumentInfo::Create(mManager, "LibraryInfo"));
    ZozNode* node = Node("Animated");
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take 1");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    ZozAnimCurve* curve = node->LclTranslation.GetCurve(layer, "Lcl Translation", "Y", true);
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    curve->KeyAdd(ZozTime(0));
    curve->KeyModifyEnd();
    // These strings stand for file versions 7700, 7400 and 7100. Only the first uses 64-bit
    // records, so the outline has to be read with a width that fits.
    for (const char* version : {"ZOZ202000", "ZOZ201400", "ZOZ201100"}) {
        const std::string binary = Write(mScene, ZozWriterZoz7::eBINARY, version);
        ASSERT_TRUE(mResult) << mMessage;
        const std::string outline =
            RecordOutline(binary, std::string(version) == "ZOZ202000" ? ZozIO::eBinary64 : ZozIO::eBinary32);
        ASSERT_FALSE(outline.empty()) << version;
        EXPECT_EQ(Zoz7CheckShapes(outline), "") << version << "\n" << outline;
        // The top level holds the sections only.
        for (const char* section : {"Documents 0\n", "References 0\n", "Definitions 0\n", "Objects 0\n",
                                    "GlobalSettings 0\n", "Connections 0\n", "Takes 0\n"})
            EXPECT_TRUE(Contains("\n" + outline, std::string("\n") + section)) << version << " " << section;
    }
}

// With the default settings an array of 1024 bytes is deflated and one of 1023 is not.
TEST_F(ZozWriterZoz7Test, ArraysFromTheMinimumSizeOnAreCompressed)
{
    // Writes the scene with a thumbnail one pixel high and returns the size of the whole file.
    // Each call replaces the document info of the scene, so the two results differ only by the
    // thumbnail's format and width.
    auto sized = [this](ZozThumbnail::EDataFormat format, int width) {
        ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "Info");
        ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "Thumb");
        thumbnail->SetDataFormat(format);
        thumbnail->CustomWidth.Set(width);
        thumbnail->CustomHeight.Set(1);
        thumbnail->SetSize(ZozThumbnail::eCustomSize);
        info->SetSceneThumbnail(thumbnail);
        mScene->SetDocumentInfo(info);
        EXPECT_EQ(thumbnail->GetSizeInBytes(), format == ZozThumbnail::eRGB_24 ? 1023u : 1024u);
        return Write(mScene, ZozWriterZoz7::eBINARY).size();
    };
    const size_t below = sized(ZozThumbnail::eRGB_24, 341);
    const size_t at = sized(ZozThumbnail::eRGBA_32, 256);
    // Four thumbnails go out each time (header, and none elsewhere): the zero bytes of the compressed ones
    // shrink to a few.
    EXPECT_LT(at + 900, below);
}

TEST_F(ZozWriterZoz7Test, PlugsThenCharactersLeadTheConnections)
{
    ZozNode* first = Node("First");
    ZozNode* controlled = Node("Controlled");
    // The call returns an index, and a negative one means failure. The object itself is looked up
    // by name further down. The character is made before the plug, so the order expected below
    // cannot come from the order of creation.
    ASSERT_GE(mScene->CreateCharacter("Hero"), 0);
    ASSERT_GE(mScene->CreateControlSetPlug("Plug"), 0);
    ZozObject* hero = mScene->mRootProperty.FindSrcObject("Hero");
    ZozObject* plug = mScene->mRootProperty.FindSrcObject("Plug");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(plug, nullptr);
    ASSERT_TRUE(hero->mRootProperty.ConnectSrcObject(controlled));
    ASSERT_TRUE(plug->mRootProperty.ConnectSrcObject(first));
    // Collects the comment lines of the connection section in file order. Each match starts at a
    // newline followed by a tab and a semicolon, so the text begins three characters on and runs
    // to the next newline.
    auto order = [this] {
        const std::string text = Text(mScene);
        const std::string connections = text.substr(text.find("\nConnections:"));
        std::vector<std::string> comments;
        for (size_t at = connections.find("\n\t;"); at != std::string::npos; at = connections.find("\n\t;", at + 1))
            comments.push_back(connections.substr(at + 3, connections.find('\n', at + 3) - at - 3));
        return comments;
    };
    std::vector<std::string> comments = order();
    ASSERT_GE(comments.size(), 2u);
    EXPECT_EQ(comments[0], "Model::First, ControlSetPlug::Plug");
    // The comment calls the character a "Constraint", while the definitions count it under
    // "Character"; the two words come from different places.
    EXPECT_EQ(comments[1], "Model::Controlled, Constraint::Hero");
    const std::string definitions = Text(mScene);
    EXPECT_TRUE(Contains(definitions, "ObjectType: \"Character\" {"));

    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Character", false);
    comments = order();
    // Other connections are still written with the setting off. This check also guards the access
    // to the first element.
    ASSERT_FALSE(comments.empty());
    EXPECT_NE(comments[0], "Model::First, ControlSetPlug::Plug");
}

// A take without curve nodes spans the timeline's default, (0, 1 s) when that runs backwards; time
// properties of the stack's own replace the interval.
TEST_F(ZozWriterZoz7Test, TakeSpansWithoutCurves)
{
    // Files count time in their own ticks.
    const long long second = 46186158000LL;
    auto at = [](double seconds) {
        ZozTime time;
        time.SetSecondDouble(seconds);
        return time;
    };
    // Has a layer but no curves, so nothing in the stack itself gives an interval and the
    // timeline's default of 2 to 5 seconds is used.
    ZozAnimStack* still = ZozAnimStack::Create(mScene, "Still");
    ZozAnimLayer::Create(still, "Base");
    ZozAnimStack* timed = ZozAnimStack::Create(mScene, "Timed");
    ZozTimeSpan own(at(3), at(4));
    // Only the local span is set. The reference span stays unset and is therefore still taken from
    // the timeline, so the two lines of this take differ.
    timed->SetLocalTimeSpan(own);
    mScene->GetGlobalSettings()->SetTimelineDefaultTimeSpan(ZozTimeSpan(at(2), at(5)));
    std::string text = Text(mScene);
    const std::string timeline = std::to_string(2 * second) + "," + std::to_string(5 * second);
    EXPECT_TRUE(Contains(text, "Take: \"Still\" {\n\t\tFileName: \"Still.tak\"\n\t\tLocalTime: " + timeline +
                                   "\n\t\tReferenceTime: " + timeline + "\n"))
        << text.substr(text.find("\nTakes:"));
    EXPECT_TRUE(Contains(text, "\t\tLocalTime: " + std::to_string(3 * second) + "," + std::to_string(4 * second) +
                                   "\n\t\tReferenceTime: " + timeline + "\n"));

    // Running from 5 back to 2 makes the span unusable, and the take then gets 0 to one second,
    // written as 0,46186158000.
    mScene->GetGlobalSettings()->SetTimelineDefaultTimeSpan(ZozTimeSpan(at(5), at(2)));
    text = Text(mScene);
    EXPECT_TRUE(Contains(text, "Take: \"Still\" {\n\t\tFileName: \"Still.tak\"\n\t\tLocalTime: 0," +
                                   std::to_string(second) + "\n"))
        << text.substr(text.find("\nTakes:"));
}

TEST_F(ZozWriterZoz7Test, PasswordOnlyWhenEnabledAndGiven)
{
    struct Case
    {
        bool mEnable;
        const char* mPassword;
        bool mProtected;
    };
    for (const Case& c : {Case{true, "secret", true}, Case{false, "secret", false}, Case{true, "", false}}) {
        // Both settings are assigned in every pass because they last between writes; otherwise a
        // row could inherit the state of the one before it.
        Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", c.mEnable);
        Settings().SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString(c.mPassword));
        std::string binary = Write(mScene, ZozWriterZoz7::eBINARY);
        EXPECT_TRUE(mResult) << mMessage;
        zudavi::ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        // A password does not keep the file from being opened here: this succeeds for the
        // protected row as well, and the protection is asked for afterwards.
        ASSERT_TRUE(io.ProjectOpen(binary.data(), unsigned(binary.size()), nullptr));
        EXPECT_EQ(io.IsPasswordProtected(), c.mProtected) << c.mEnable << " " << c.mPassword;
        io.ProjectClose();
    }
}
