/*
 * Writes small scenes to memory and checks the resulting bytes, either as plain text or as record
 * outlines read back through ZozIO. The fixture's Write makes a new writer for each call, while
 * the scene, the exporter and its settings last for the whole test, so one test can write the same
 * scene several times and see what an earlier write left behind. Write also keeps the answer,
 * message and version, which the tests read next to the bytes. The later tests compare the scene
 * before and after a write, because the writer changes it while preparing and must undo that.
 */
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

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
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::RecordOutline;

namespace {

// A stream that takes only its first bytes and then reports an error, as a full disk does.
class FullStream : public MemoryStream
{
public:
    // The room is counted in bytes from the start of the stream, so FullStream(100) accepts a
    // write that ends exactly at byte 100.
    explicit FullStream(size_t room) : mRoom(room) {}
    // Stands between the writer and MemoryStream: a block that fits is passed on unchanged, and
    // one that does not leaves an error code and the answer 0.
    int Write(const void* data, int size) override
    {
        // A block that would cross the limit is refused whole, not cut: with room 100 and position
        // 90, a block of 20 writes nothing. The test compares the position, not a running total,
        // so going back to overwrite earlier bytes is still possible once the stream is nearly
        // full.
        if (mPosition + size_t(size) > mRoom) {
            mError = 28;
            return 0;
        }
        return MemoryStream::Write(data, size);
    }
    size_t mRoom;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The position of part in text, or npos; for order checks.
size_t At(const std::string& text, const std::string& part)
{
    return text.find(part);
}

// The exporter is here for its settings and status, which the writers use; the tests never call
// its own export. Scene and exporter belong to one manager, made anew for each test.
class ZozWriterZoz6Test : public ::testing::Test
{
protected:
    // The exporter is initialized on a stream of its own, so what Initialize does to a stream
    // cannot mix with the bytes a test looks at.
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        // The exporter goes first, while the manager it was created with still exists.
        mExporter->Destroy();
        mManager->Destroy();
    }

    ZozIOSettings& Settings() { return *mExporter->GetIOSettings(); }

    // Runs one complete write and returns the bytes. The export goes to a local stream unless the
    // caller hands one in, as the full disk test does, and mResult, mVersionWritten and mMessage
    // are replaced on each call.
    std::string Write(ZozDocument* document, ZozWriterZoz6::EExportMode mode, const char* version = "",
                      MemoryStream* target = nullptr)
    {
        // The status is shared by all writes of a test, so an old error would otherwise show up as
        // this write's message.
        mExporter->GetStatus().Clear();
        MemoryStream own;
        MemoryStream& stream = target ? *target : own;
        // The mode argument decides the format here. The id stays 3 even for text and encrypted
        // files, whose registered ids are 4 and 5.
        ZozOwned<ZozWriter> writer(ZozCreateWriterZoz6(*mManager, *mExporter, int(mode), 3, mExporter->GetStatus()));
        writer->SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer->FileCreate(&stream, nullptr));
        mResult = writer->Write(document);
        // Version and message are taken before FileClose, so they tell what Write itself left. The
        // bytes are taken after it, so that they include whatever closing adds.
        mVersionWritten = writer->GetFileExportVersion().Buffer();
        mMessage = mExporter->GetStatus().GetErrorString();
        writer->FileClose();
        return stream.mBytes;
    }
    std::string Text(ZozDocument* document, const char* version = "")
    {
        return Write(document, ZozWriterZoz6::eASCII, version);
    }
    // The values outline of a binary file's main section.
    std::string Outline(const std::string& bytes) { return RecordOutline(bytes, ZozIO::eBinary32, true); }

    // The values outline of the first extension section, "" without one.
    std::string Summary(const std::string& bytes)
    {
        // Reads the file with a ZozIO of its own. "no file" marks bytes that would not open, which
        // keeps that failure apart from the empty answer for a file without an extension section.
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        // ProjectOpen takes a writable pointer, so it gets a copy, which has to live until
        // ProjectClose.
        std::string copy = bytes;
        if (!io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr))
            return "no file";
        std::string out;
        // The main section is closed before the extension section is opened, and that one is
        // closed again only if it did open.
        io.ProjectCloseSection();
        if (io.ProjectOpenExtensionSection(0)) {
            zudavi_test::WalkRecords(io, out, 0, true);
            io.ProjectCloseSection();
        }
        io.ProjectClose();
        return out;
    }

    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        // Creating a node in the scene does not place it in the tree, so it is added to a parent
        // here, the root when none is given.
        ZozNode* node = ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }

    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    // The outcome of the latest Write. A test that writes twice must check these before the second
    // call.
    bool mResult = false;
    std::string mMessage;
    std::string mVersionWritten;
};

// What a write must leave as it found it: every object of the scene with its name, flags, properties (flags,
// value as a number where it has one) and connection counts.
std::string Snapshot(ZozScene& scene)
{
    // Builds one text from the whole scene, so two snapshots can be compared with a single string
    // comparison and gtest prints both when they differ. The order follows the scene's
    // connections, so a reordered object also counts as a change.
    std::string out;
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = scene.mRootProperty.GetSrcObject(i);
        // Connection counts are written as sources/destinations. They reveal a link left behind or
        // lost, but not a link moved to another object, which is why the tests also check some
        // ends directly.
        out += std::string(object->GetClassId().GetName()) + " " + object->GetName() + " " +
               std::to_string(object->GetAllObjectFlags()) + " " +
               std::to_string(object->mRootProperty.GetSrcObjectCount()) + "/" +
               std::to_string(object->mRootProperty.GetDstObjectCount()) + "\n";
        const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
        // The walk always continues from the root handle, passing the current one, so nested
        // properties are visited as well as the top ones.
        for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
             handle = root.GetNextDescendent(handle)) {
            ZozProperty property(handle);
            // A property that gives no number keeps this 0.0, so its line is the same in both
            // snapshots and not filled from the property before it.
            double value = 0.0;
            property.Get(&value, eZozDouble);
            out += std::string("  ") + property.GetHierarchicalName().Buffer() + " " +
                   std::to_string(unsigned(property.GetFlags())) + " " + std::to_string(value) + " " +
                   std::to_string(property.GetSrcObjectCount()) + "/" + std::to_string(property.GetDstObjectCount()) +
                   "/" + std::to_string(property.GetSrcPropertyCount()) + "\n";
        }
    }
    return out;
}

} // namespace

// ---- Versions, writers, layout and statuses

TEST_F(ZozWriterZoz6Test, VersionsByWriterGiveHeaderOrderBlockWordAndBanners)
{
    // One requested version: mVersion is what the writer is given, mKept what it reports
    // afterwards, and mV7 whether the file must have the "Properties70" blocks and templates.
    struct Case
    {
        const char* mVersion;
        const char* mKept;
        bool mV7;
    };
    // An empty request ends as "ZOZ201000". "ZOZ200900V7" is kept as spelled but gets
    // "Properties60" blocks, so the reported version alone does not tell which layout was written.
    const Case kCases[] = {
        {"ZOZ201000", "ZOZ201000", false},
        {"ZOZ200900", "ZOZ200900", false},
        {"ZOZ200611", "ZOZ200611", false},
        {"ZOZ200900v7", "ZOZ200900v7", true},
        {"", "ZOZ201000", false},
        // The variant's modes need its exact spelling.
        {"ZOZ200900V7", "ZOZ200900V7", false},
    };
    ZozIOPluginRegistry* registry = mManager->GetIOPluginRegistry();
    const char* const kDescriptions[] = {"ZOZ 6.0 binary (*.zoz)", "ZOZ 6.0 ascii (*.zoz)",
                                         "ZOZ 6.0 encrypted (*.zoz)"};
    // Runs parallel to kDescriptions: index w picks the description, the mode and the expected id
    // 3 + w, so the three must stay in the same order.
    const ZozWriterZoz6::EExportMode kModes[] = {ZozWriterZoz6::eBINARY, ZozWriterZoz6::eASCII,
                                                 ZozWriterZoz6::eENCRYPTED};
    Node("Hips");
    for (int w = 0; w < 3; ++w) {
        const int id = registry->FindWriterIDByDescription(kDescriptions[w]);
        EXPECT_EQ(id, 3 + w) << kDescriptions[w];
        ZozOwned<ZozWriter> made(registry->CreateWriter(*mManager, *mExporter, id));
        ASSERT_NE(made, nullptr) << id;
        // The registry hands back a plain ZozWriter, and the cast relies on these three ids making
        // a ZozWriterZoz6. The mode shows that the id led to the right kind.
        EXPECT_EQ(static_cast<ZozWriterZoz6*>(made.get())->GetExportMode(), kModes[w]);
        for (const Case& c : kCases) {
            const std::string bytes = Write(mScene, kModes[w], c.mVersion);
            ASSERT_TRUE(mResult) << c.mVersion << ": " << mMessage;
            EXPECT_EQ(mVersionWritten, c.mKept);
            if (kModes[w] == ZozWriterZoz6::eASCII) {
                EXPECT_TRUE(Contains(bytes, "ZOZVersion: 6100")) << c.mVersion;
                EXPECT_NE(At(bytes, "; Document Description\n;-----------------------------------------------------"
                                    "-------------\n"),
                          std::string::npos);
                for (const char* banner : {" Document References", " Object definitions", " Object properties",
                                           " Object connections", "Version 5 settings", "Takes and animation section"})
                    EXPECT_TRUE(Contains(bytes, banner)) << banner;
                EXPECT_EQ(Contains(bytes, "Properties70:"), c.mV7) << c.mVersion;
                EXPECT_EQ(Contains(bytes, "Properties60:"), !c.mV7) << c.mVersion;
                EXPECT_EQ(Contains(bytes, "PropertyTemplate:"), c.mV7) << c.mVersion;
                // A text file has no summary, while the binary one for the same version must have
                // it, as checked at the end of the loop.
                EXPECT_FALSE(Contains(bytes, "Summary")) << c.mVersion;
                // The leading newline ties each name to the start of a line, so a word inside a
                // banner or an indented record is not taken for the section.
                std::vector<size_t> order;
                for (const char* record : {"\nDocument:", "\nReferences:", "\nDefinitions:", "\nObjects:",
                                           "\nConnections:", "\nTakes:", "\nVersion5:"})
                    order.push_back(At(bytes, record));
                // A record missing before the last gives npos, the largest size_t, and so fails
                // the comparison with its successor.
                for (size_t i = 1; i < order.size(); ++i)
                    EXPECT_LT(order[i - 1], order[i]) << c.mVersion << " record " << i;
                continue;
            }
            ZozStatus status;
            ZozIO io(ZozIO::eBinary32, status);
            std::string copy = bytes;
            ASSERT_TRUE(io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr))
                << c.mVersion << status.GetErrorString() << " size " << copy.size() << " [" << copy.substr(0, 40)
                << "]";
            // The requested version changes only the layout; the number in the file header is 6100
            // for each case.
            EXPECT_EQ(io.GetFileVersionNumber(), 6100);
            EXPECT_EQ(io.IsEncrypted(), kModes[w] == ZozWriterZoz6::eENCRYPTED);
            io.ProjectClose();
            // The encrypted file is only opened and its header read; its records are not walked,
            // since Outline is made for plain binary files.
            if (kModes[w] != ZozWriterZoz6::eBINARY)
                continue;
            // The outline groups records by name; the order is the text file's, checked above.
            const std::string outline = Outline(bytes);
            for (const char* record : {"\nDocument\n", "\nReferences\n", "\nDefinitions\n", "\nObjects\n",
                                       "\nConnections\n", "\nTakes\n", "\nVersion5\n"})
                EXPECT_TRUE(Contains("\n" + outline, record)) << c.mVersion << record << outline;
            EXPECT_TRUE(Contains(outline, "  Name \"My Scene\"\n")) << outline;
            EXPECT_EQ(Contains(outline, "Properties70"), c.mV7) << c.mVersion;
            EXPECT_TRUE(Contains(Summary(bytes), "Summary")) << c.mVersion;
        }
    }
}

// Goes through the refusals in the order a careless caller meets them: no document, no file
// created, and closing what was never opened. The status is cleared in between so that each
// message comes from the call just made.
TEST_F(ZozWriterZoz6Test, StatusesAndAnswers)
{
    ZozWriterZoz6 writer(*mManager, *mExporter, 3, mExporter->GetStatus());
    EXPECT_FALSE(writer.IsFileOpen());
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "Invalid document handle");
    mExporter->GetStatus().Clear();
    // Without a file nothing is written, and the answer says so.
    EXPECT_FALSE(writer.Write(mScene));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not created");
    mExporter->GetStatus().Clear();
    EXPECT_FALSE(writer.FileClose());
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not opened");
    EXPECT_EQ(mExporter->GetStatus().GetCode(), ZozStatus::eFailure);
    // The third argument is the export mode as an int. A number outside the known modes gives
    // null, not a writer in some default mode.
    EXPECT_EQ(ZozCreateWriterZoz6(*mManager, *mExporter, 3, 3, mExporter->GetStatus()), nullptr);
}

// Writes once without a limit to learn the size, then again with a third of that room, so the
// failure comes in the middle of the file, after the scene was prepared and with much still to be
// written.
TEST_F(ZozWriterZoz6Test, FullDiskFailsTheWriteAndRestoresLocale)
{
    for (int i = 0; i < 40; ++i)
        Node(("Node" + std::to_string(i)).c_str());
    const size_t size = Write(mScene, ZozWriterZoz6::eBINARY).size();
    ASSERT_TRUE(mResult) << mMessage;
    // A locale whose name differs from "C" is needed to see that it is put back. Where it is not
    // installed, setlocale returns null and changes nothing, and the comparison runs on the
    // current name.
    const bool haveLocale = std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr;
    // Copied into a string because the buffer setlocale returns may be overwritten by a later
    // call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    FullStream full(size / 3);
    Write(mScene, ZozWriterZoz6::eBINARY, "", &full);
    EXPECT_FALSE(mResult);
    EXPECT_EQ(mMessage, "Out of disk space");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    if (haveLocale)
        std::setlocale(LC_NUMERIC, "C");
    // The scene came back whole: the next write succeeds and matches the first.
    EXPECT_EQ(Write(mScene, ZozWriterZoz6::eBINARY).size(), size);
}

// ---- Property rows

TEST_F(ZozWriterZoz6Test, PropertyRowsByStorageTypeFlagsLimitsEnumsAndBlobs)
{
    // Each property stands for one rule of the row format. The name ties it to its expected row
    // below, so a new property needs both.
    ZozNode* node = Node("Rows");
    const ZozPropertyFlags::EFlags animUser =
        ZozPropertyFlags::EFlags(ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eUserDefined);
    // User-defined and animatable together make the row carry limits. None is set here, so 2.5 is
    // written three times, as value, minimum and maximum.
    ZozProperty number = ZozProperty::Create(node, ZozDoubleDT, "Num");
    number.ModifyFlag(animUser, true);
    number.Set(2.5);
    ZozProperty small = ZozProperty::Create(node, ZozUCharDT, "Small");
    small.ModifyFlag(animUser, true);
    small.Set<unsigned char>(7);
    // The row holds value, minimum, maximum: the minimum 1 is the one set, and the maximum falls
    // back to the value, giving "5 1 5".
    ZozProperty bounded = ZozProperty::Create(node, ZozIntDT, "Bounded");
    bounded.ModifyFlag(animUser, true);
    bounded.Set(5);
    bounded.SetMinLimit(1.0);
    // Animatable but not user-defined, so the row ends after the value and has no limits.
    ZozProperty plain = ZozProperty::Create(node, ZozDoubleDT, "Plain");
    plain.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    plain.Set(1.5);
    // A user-defined enum carries its words in the row, joined by "~" after the index, since a
    // reader could not know them otherwise: index 1 with "one~two" means "two".
    ZozProperty choice = ZozProperty::Create(node, ZozEnumDT, "Choice");
    choice.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
    choice.AddEnumValue("one");
    choice.AddEnumValue("two");
    choice.Set(1);
    ZozProperty hidden = ZozProperty::Create(node, ZozBoolDT, "Hid");
    hidden.ModifyFlag(ZozPropertyFlags::eHidden, true);
    ZozProperty::Create(node, ZozBlobDT, "Empty");
    // The row names only the size, 2000; the bytes go into BinaryData records.
    ZozProperty big = ZozProperty::Create(node, ZozBlobDT, "Big");
    big.Set(ZozBlob(std::string(2000, 'x').data(), 2000));
    // Not savable, so neither its row nor its name may turn up in the outline.
    ZozProperty::Create(node, ZozDoubleDT, "Gone").ModifyFlag(ZozPropertyFlags::eNotSavable, true);
    // The null has no record of its own: its properties are written among the node's rows, told
    // apart by the "N" flag.
    node->SetNodeAttribute(ZozNull::Create(mScene, "RowsNull"));

    const std::string outline = Outline(Write(mScene, ZozWriterZoz6::eBINARY));
    ASSERT_TRUE(mResult) << mMessage;
    const char* const kRows[] = {
        // Without limits the value stands for both, and the property keeps them.
        "Property \"Num\" \"Number\" \"AU\" 2.5 2.5 2.5\n",
        // The IO word of a storage type with one "Z" value and two "Z" limits.
        "Property \"Small\" \"UByte\" \"AU\" 7 7 7\n",
        // One limit: the value stands for the missing one.
        "Property \"Bounded\" \"Integer\" \"AU\" 5 1 5\n",
        "Property \"Plain\" \"Number\" \"A\" 1.5\n",
        "Property \"Choice\" \"enum\" \"U\" 1 \"one~two\"\n",
        "Property \"Hid\" \"bool\" \"H\" 0\n",
        "Property \"Empty\" \"Blob\" \"\" 0\n",
        "Property \"Big\" \"Blob\" \"\" 2000\n",
        // The attribute's rows follow with "N".
        "Property \"Look\" \"enum\" \"N\"",
    };
    for (const char* row : kRows)
        EXPECT_TRUE(Contains(outline, row)) << row << "\n" << outline;
    EXPECT_FALSE(Contains(outline, "\"Gone\""));
    EXPECT_TRUE(Contains(outline, "BinaryData R")) << outline;
    EXPECT_DOUBLE_EQ(number.GetMinLimit(), 2.5);
    EXPECT_DOUBLE_EQ(number.GetMaxLimit(), 2.5);

    // The variant's label: empty where it equals the type word, else the registered name.
    const std::string v7 = Outline(Write(mScene, ZozWriterZoz6::eBINARY, "ZOZ200900v7"));
    EXPECT_TRUE(Contains(v7, "Property \"Plain\" \"Number\" \"\" \"A\" 1.5\n")) << v7;
    EXPECT_TRUE(Contains(v7, "Property \"Hid\" \"bool\" \"\" \"H\" 0\n")) << v7;
    EXPECT_TRUE(Contains(v7, "PropertyTemplate \"ZozNode\"\n")) << v7;
    EXPECT_TRUE(Contains(v7, "PropertyTemplate \"ZozNull\"\n")) << v7;
}

// ---- Definitions, connections, global sections, takes

TEST_F(ZozWriterZoz6Test, DefinitionsConnectionsAndGlobalSections)
{
    ZozNode* parent = Node("RootChild");
    ZozNode* meshNode = Node("MeshNode", parent);
    meshNode->SetNodeAttribute(ZozMesh::Create(mScene, "Body"));
    ZozSurfaceLambert::Create(mScene, "Skin");
    ZozCharacter::Create(mScene, "Hero");
    ZozNode* marker = Node("~zozexport~");
    (void)marker;
    // The root gets a name other than "Scene" so the test can tell that "Model::Scene" in the file
    // comes from the writer, and that the name is back afterwards.
    mScene->GetRootNode()->SetName("RootNode");
    ZozGlobalLightSettings& light = mScene->GetLightSettings();
    // The alpha of 0.5 is there to show that it is not written: the file gets 1 as the fourth
    // number whatever the colour holds.
    light.SetFogColor(ZozColor(0.2, 0.3, 0.4, 0.5));
    // The span runs from 1 to 2 seconds. One second is 141120000 time units, so the stop is twice
    // that, 282240000, and both appear in Version5 as plain numbers.
    ZozTimeSpan timeline;
    ZozTime second;
    second.SetSecondDouble(1.0);
    timeline.Set(second, ZozTime(2 * second.Get()));
    mScene->GetGlobalSettings()->SetTimelineDefaultTimeSpan(timeline);

    const std::string bytes = Write(mScene, ZozWriterZoz6::eBINARY);
    ASSERT_TRUE(mResult) << mMessage;
    const std::string outline = Outline(bytes);
    // Definitions: "Model" first, "Material" second, the character under its own word, the mesh not counted.
    const size_t model = At(outline, "ObjectType \"Model\"");
    EXPECT_NE(model, std::string::npos) << outline;
    EXPECT_LT(model, At(outline, "ObjectType \"Material\""));
    EXPECT_TRUE(Contains(outline, "ObjectType \"Character\"")) << outline;
    // The mesh is written inside its node's record, so it must neither be counted as a type nor,
    // below, get a connection to that node.
    EXPECT_FALSE(Contains(outline, "ObjectType \"Geometry\"")) << outline;
    EXPECT_TRUE(Contains(outline, "\n  Version 100\n")) << outline;
    // Every object keeps a record.
    EXPECT_TRUE(Contains(outline, "Model \"Model::MeshNode\" \"Mesh\"\n")) << outline;
    // The last word comes from the node's attribute: "Mesh" for the node with a mesh, "Null" for
    // one without an attribute.
    EXPECT_TRUE(Contains(outline, "Model \"Model::RootChild\" \"Null\"\n")) << outline;
    EXPECT_TRUE(Contains(outline, "Constraint \"Constraint::Hero\" \"Character\"\n")) << outline;
    // Connections: the root as "Model::Scene", no record for the mesh in its node.
    EXPECT_TRUE(Contains(outline, "Connect \"OO\" \"Model::RootChild\" \"Model::Scene\"\n")) << outline;
    EXPECT_TRUE(Contains(outline, "Connect \"OO\" \"Model::MeshNode\" \"Model::RootChild\"\n")) << outline;
    EXPECT_FALSE(Contains(outline, "Geometry::Body\" \"Model::MeshNode")) << outline;
    EXPECT_STREQ(mScene->GetRootNode()->GetName(), "RootNode");
    // Version5.
    EXPECT_TRUE(Contains(outline, "FlogEnable 0\n")) << outline;
    EXPECT_TRUE(Contains(outline, "FogColor 0.2 0.3 0.4 1\n")) << outline;
    EXPECT_TRUE(Contains(outline, "TimeLineStartTime 141120000\n")) << outline;
    EXPECT_TRUE(Contains(outline, "TimeLineStopTime 282240000\n")) << outline;
    // The global settings' ambient colour (black, opaque), not the light settings' default.
    EXPECT_TRUE(Contains(outline, "AmbientRenderSettings\n    AmbientLightColor 0 0 0 1\n    Version 101\n"))
        << outline;
    EXPECT_FALSE(Contains(outline, "ShadowPlanes")) << outline;
    EXPECT_TRUE(Contains(outline, "    Version 1000\n")) << outline;
    EXPECT_TRUE(Contains(outline, "SceneInfo \"SceneInfo::GlobalInfo\" \"UserData\"\n")) << outline;
    // Summary: content counts and the template flag, which the settings keep.
    const std::string summary = Summary(bytes);
    EXPECT_TRUE(Contains(summary, "    Model 3\n    Version \"100\"\n")) << summary;
    EXPECT_TRUE(Contains(summary, "  Template 1\n")) << summary;
    EXPECT_TRUE(Contains(summary, "    Character 1\n")) << summary;
    // The fallback given is false, so true can only be the value the write left in the settings.
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|Template", false));
}

TEST_F(ZozWriterZoz6Test, TakesWriteFileNamesSpansAndTransformChannels)
{
    ZozNode* node = Node("Spinner");
    // The tab and the slash cannot stay in a file name. Each becomes "_", giving
    // "Walk_fast_slow.tak", while the stack keeps its name.
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Walk\tfast/slow");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    // The last argument has the curve made if the property has none on this layer. Only rotation
    // gets a curve, so the take must have an "R" channel and no "T".
    ZozAnimCurve* curve = node->LclRotation.GetCurve(layer, "Lcl Rotation", "Y", true);
    ASSERT_NE(curve, nullptr);
    curve->KeyModifyBegin();
    curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), 1.0f);
    curve->KeyModifyEnd();
    // Has a layer but no keys, so there is no span to take from curves. This is the case that
    // falls back to 0 to 1 second.
    ZozAnimStack* still = ZozAnimStack::Create(mScene, "Still");
    ZozAnimLayer::Create(still, "Base");
    ZozAnimStack::Create(mScene, "Default");

    const std::string bytes = Write(mScene, ZozWriterZoz6::eBINARY);
    ASSERT_TRUE(mResult) << mMessage;
    const std::string outline = Outline(bytes);
    EXPECT_TRUE(Contains(outline, "  FileName \"Walk_fast_slow.tak\"\n")) << outline;
    EXPECT_FALSE(Contains(outline, "Take \"Default\"")) << outline;
    EXPECT_TRUE(Contains(outline, "Model \"Model::Spinner\"\n      Channel \"Transform\"\n        Channel \"R\"\n"))
        << outline;
    EXPECT_FALSE(Contains(outline, "Channel \"T\"")) << outline;
    // A take without keys gets 0 to 1 second, stored in its take record.
    const ZozTakeInfo* info = mScene->GetTakeInfo(ZozString("Still"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeSpan.GetStart().Get(), 0);
    EXPECT_DOUBLE_EQ(info->mLocalTimeSpan.GetStop().GetSecondDouble(), 1.0);
    EXPECT_DOUBLE_EQ(info->mReferenceTimeSpan.GetStop().GetSecondDouble(), 1.0);
    // Summary lists the takes but "Default".
    const std::string summary = Summary(bytes);
    EXPECT_TRUE(Contains(summary, "Take \"Still\"")) << summary;
    EXPECT_FALSE(Contains(summary, "Take \"Default\"")) << summary;

    // An unselected take is left out of both lists.
    mScene->GetTakeInfo(ZozString("Still"))->mSelect = false;
    const std::string again = Write(mScene, ZozWriterZoz6::eBINARY);
    EXPECT_FALSE(Contains(Outline(again), "Take \"Still\""));
    EXPECT_FALSE(Contains(Summary(again), "Take \"Still\""));

    // A stack without a layer ends the section with its own record complete; the file stays whole.
    ZozAnimStack::Create(mScene, "Bare");
    const std::string bare = Outline(Write(mScene, ZozWriterZoz6::eBINARY));
    EXPECT_TRUE(mResult) << mMessage;
    EXPECT_TRUE(Contains(bare, "Take \"Bare\"\n    FileName \"Bare.tak\"\n")) << bare;
    EXPECT_TRUE(Contains(bare, "\nVersion5\n")) << bare;
}

TEST_F(ZozWriterZoz6Test, SettingsPasswordAndDocumentsChooseSections)
{
    Node("Hips");
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Animation", false);
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Global_Settings", false);
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true);
    Settings().SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString("secret"));
    const std::string bytes = Write(mScene, ZozWriterZoz6::eBINARY);
    ASSERT_TRUE(mResult) << mMessage;
    // Read with the password, and with a newline put in front so that the first record can also be
    // matched at the start of a line.
    const std::string outline = "\n" + RecordOutline(bytes, ZozIO::eBinary32, false, "secret");
    EXPECT_FALSE(Contains(outline, "\nTakes ")) << outline;
    EXPECT_FALSE(Contains(outline, "\nVersion5 ")) << outline;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    std::string copy = bytes;
    ASSERT_TRUE(io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr));
    EXPECT_TRUE(io.IsPasswordProtected());
    EXPECT_TRUE(io.CheckPassword("secret"));
    io.ProjectClose();
    // Summary gives no password, so the extension section has to be readable without one, even
    // though the main section is protected.
    EXPECT_TRUE(Contains(Summary(bytes), "PasswordProtection 1")) << Summary(bytes);
    // A text file carries no password record.
    EXPECT_FALSE(Contains(Text(mScene), "NodeId"));
    EXPECT_FALSE(Contains(Text(mScene), "secret"));

    // A document that is not a scene: no "Version5", no "Summary", and its objects still get records.
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Global_Settings", true);
    Settings().SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString());
    ZozDocument* library = ZozDocument::Create(mManager, "Library");
    ZozSurfaceLambert::Create(library, "Mat");
    const std::string document = Write(library, ZozWriterZoz6::eBINARY);
    ASSERT_TRUE(mResult) << mMessage;
    const std::string values = Outline(document);
    EXPECT_FALSE(Contains(values, "Version5")) << values;
    EXPECT_TRUE(Contains(values, "Material \"Material::Mat\"")) << values;
    EXPECT_EQ(Summary(document), "");
}

// ---- Preparation and restoration

TEST_F(ZozWriterZoz6Test, PreparedSceneIsWrittenPerTargetAndRestored)
{
    // The scene collects one object for each change the preparation makes: a light type to
    // replace, a link to turn round, nodes to leave out, objects to name and a nested document to
    // flatten. Every target version must undo them all.
    ZozNode* lamp = Node("Lamp");
    ZozLight* light = ZozLight::Create(mScene, "LampLight");
    light->LightType.Set(ZozLight::eArea);
    light->InnerAngle.Set(20.0);
    light->OuterAngle.Set(40.0);
    lamp->SetNodeAttribute(light);
    ZozNode* target = Node("Target");
    ZozConstraintPosition* constraint = ZozConstraintPosition::Create(mScene, "Pos");
    // In the scene the target is a source of the constraint's property, but in the file it is the
    // destination, so the write has to turn the link round and then back.
    constraint->SetConstrainedObject(target);
    ZozCharacter::Create(mScene, "Hero");
    // The two nodes differ in the "ns:" prefix and the number, and both have an FK effector
    // marker. The one with the prefix must be left out and the other kept.
    for (const char* name : {"ns:LeafLeftLegRoll2", "LeafLeftLegRoll3"}) {
        ZozMarker* marker = ZozMarker::Create(mScene, (std::string(name) + "Marker").c_str());
        marker->SetType(ZozMarker::eEffectorFK);
        Node(name)->SetNodeAttribute(marker);
    }
    ZozNode* body = Node("Body");
    // The mesh, skin, cluster and loose null are created without names, so the write has to find
    // names for them: the skin's comes from the mesh, the cluster's from its linked bone.
    ZozMesh* mesh = ZozMesh::Create(mScene, "");
    body->SetNodeAttribute(mesh);
    ZozSkin* skin = ZozSkin::Create(mScene, "");
    mesh->AddDeformer(skin);
    ZozNode* bone = Node("Bone");
    ZozCluster* cluster = ZozCluster::Create(mScene, "");
    cluster->SetLink(bone);
    skin->AddCluster(cluster);
    ZozNull* loose = ZozNull::Create(mScene, "");
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take 1");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    ZozAnimCurve* curve = bone->LclRotation.GetCurve(layer, "Lcl Rotation", "X", true);
    curve->KeyModifyBegin();
    curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), 3.0f);
    curve->KeyModifyEnd();
    ZozDocument* library = ZozDocument::Create(mScene, "Library");
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(library, "Mat");

    // The first write gives the unnamed objects names that last.
    Write(mScene, ZozWriterZoz6::eASCII);
    ASSERT_TRUE(mResult) << mMessage;
    // The encoding that follows the naming tells the mesh from its node of the same name.
    EXPECT_EQ(std::string(mesh->GetName()).rfind("Body", 0), 0u) << mesh->GetName();
    EXPECT_STREQ(skin->GetName(), "Skin Body");
    EXPECT_STREQ(cluster->GetName(), "Cluster Bone");
    EXPECT_EQ(std::string(loose->GetName()).rfind("NodeAttribute ", 0), 0u) << loose->GetName();
    // Taken after the first write, since the names given there stay. A snapshot from before it
    // would differ in every comparison.
    const std::string before = Snapshot(*mScene);

    for (const char* version : {"ZOZ201000", "ZOZ200900", "ZOZ200611", "ZOZ200900v7"}) {
        const bool v7 = std::strcmp(version, "ZOZ200900v7") == 0;
        const std::string text = Text(mScene, version);
        ASSERT_TRUE(mResult) << version << ": " << mMessage;
        // The area light goes out as a point light with the legacy angle names.
        EXPECT_TRUE(Contains(text, "Property: \"HotSpot\", \"Number\", ")) << version;
        EXPECT_TRUE(Contains(text, "Property: \"Cone angle\", \"Number\", ")) << version;
        // The older targets replace "InnerAngle" by the legacy name, while the variant writes
        // both.
        EXPECT_EQ(Contains(text, "Property: \"InnerAngle\""), v7) << version;
        EXPECT_EQ(Contains(text, "\"Visibility Inheritance\""), v7) << version;
        // The leaf roll under a name space is not written; the one without is.
        EXPECT_FALSE(Contains(text, "Model: \"Model::ns")) << version;
        EXPECT_TRUE(Contains(text, "Model: \"Model::LeafLeftLegRoll3\"")) << version;
        // The constrained object is the link's destination in the file.
        EXPECT_TRUE(Contains(text, "Connect: \"PO\", \"Constraint::Pos\", \"Constrained Object\", "
                                   "\"Model::Target\""))
            << version;
        // The nested document's material under its document's path, and its document named.
        EXPECT_TRUE(Contains(text, "\"Material::Library::Mat\"")) << version;
        EXPECT_TRUE(Contains(text, "Connect: \"OD\", \"Material::Library::Mat\"")) << version;
        // Animation goes in the take, not as objects.
        EXPECT_FALSE(Contains(text, "AnimationStack")) << version;
        EXPECT_TRUE(Contains(text, "Model: \"Model::Bone\" {")) << version;

        // Compared after each version and not just at the end, so a change that one target leaves
        // behind is reported with its version.
        EXPECT_EQ(Snapshot(*mScene), before) << version;
        EXPECT_EQ(light->LightType.Get(), ZozLight::eArea);
        // Snapshot has only connection counts and would miss a link put back to the wrong node.
        // The material's name and membership are checked for a similar reason, as it belongs to
        // the nested document.
        EXPECT_EQ(constraint->GetConstrainedObject(), target);
        EXPECT_STREQ(material->GetName(), "Mat");
        EXPECT_TRUE(library->IsMember(material));
    }
}

TEST_F(ZozWriterZoz6Test, ReferencesNameTheirTargetsAndLeaveEqualRowsOut)
{
    // Made on the manager and not in the scene, so the clone below points out of the document
    // being written and needs an external reference with an address.
    ZozDocument* library = ZozDocument::Create(mManager, "Shelf");
    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "ShelfInfo");
    info->SrcDocumentUrl.Set(ZozString("shelf.zoz"));
    library->SetDocumentInfo(info);
    ZozSurfaceLambert* original = ZozSurfaceLambert::Create(library, "Orig");
    original->Diffuse.Set(ZozDouble3(0.5, 0.25, 0.125));
    // A reference clone takes its values from the original until it gets its own. Diffuse stays
    // shared and must be left out, while Emissive is set on the clone and must be written.
    auto* clone = static_cast<ZozSurfaceLambert*>(original->Clone(ZozObject::eReferenceClone, mScene));
    ASSERT_NE(clone, nullptr);
    clone->Emissive.Set(ZozDouble3(1, 1, 1));

    const std::string outline = Outline(Write(mScene, ZozWriterZoz6::eBINARY));
    ASSERT_TRUE(mResult) << mMessage;
    // The address is made relative to the written file, which a memory stream has none of.
    EXPECT_TRUE(Contains(outline, "shelf.zoz\"\n    Document \"Shelf\"\n    ObjectType \"Document\"\n")) << outline;
    EXPECT_TRUE(Contains(outline, "Reference \"Reference_1\" \"External\"\n")) << outline;
    EXPECT_TRUE(Contains(outline, "Object \"Material::Orig\"\n")) << outline;
    // The clone's name is asked for, not assumed, since the test does not choose it when cloning.
    const std::string header = std::string("Material \"") + clone->GetNameWithNameSpacePrefix().Buffer() +
                               "\" \"\" \"ReferenceTo\" \"Reference_1\"\n";
    EXPECT_TRUE(Contains(outline, header)) << outline;
    // The clone's own value is written; the one it shares with its target is not.
    EXPECT_TRUE(Contains(outline, "Property \"EmissiveColor\"")) << outline;
    EXPECT_FALSE(Contains(outline, "Property \"DiffuseColor\"")) << outline;
}

TEST_F(ZozWriterZoz6Test, RestorationRemovesOnlyWhatPreparationMade)
{
    // A light that has its own "HotSpot" keeps it; the weight property made for a shape goes, also without a
    // stack.
    ZozLight* light = ZozLight::Create(mScene, "Spot");
    Node("Lamp")->SetNodeAttribute(light);
    // Made before the write under the very name that the preparation uses for a light. Afterwards
    // this one must still be there, while "Cone angle", which the light did not have, must be
    // gone.
    ZozProperty own = ZozProperty::Create(light, ZozDoubleDT, "HotSpot");
    own.Set(5.0);
    ZozMesh* mesh = ZozMesh::Create(mScene, "Face");
    Node("Head")->SetNodeAttribute(mesh);
    ZozBlendShape* blend = ZozBlendShape::Create(mScene, "Blend");
    mesh->AddDeformer(blend);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "Smile");
    blend->AddBlendShapeChannel(channel);
    channel->AddTargetShape(ZozShape::Create(mScene, "SmileShape"));
    // The weight goes out as a row named after the target shape, with the value 40 among the
    // mesh's "N" rows. The property made on the mesh for that has to vanish again.
    channel->DeformPercent.Set(40.0);

    const std::string text = Text(mScene);
    ASSERT_TRUE(mResult) << mMessage;
    EXPECT_TRUE(Contains(text, "Property: \"SmileShape\", \"Number\", \"AN\",40")) << text;
    EXPECT_FALSE(Contains(text, "BlendShape")) << text;
    EXPECT_TRUE(ZozProperty(light->mRootProperty.GetPropertyHandle().Find("HotSpot", "|", true)).IsValid());
    EXPECT_FALSE(ZozProperty(light->mRootProperty.GetPropertyHandle().Find("Cone angle", "|", true)).IsValid());
    EXPECT_FALSE(ZozProperty(mesh->mRootProperty.GetPropertyHandle().Find("SmileShape", "|", true)).IsValid());
    // The deformer is kept out of the file by taking its savable flag away for the time of the
    // write. If the flag stayed off, later writes would skip it too.
    EXPECT_TRUE(blend->GetObjectFlags(ZozObject::eSavable));
}

TEST_F(ZozWriterZoz6Test, StorableAttributesAndTimeWarps)
{
    // A curve attribute has a record and a connection of its own; a mesh in its node's record has neither.
    ZozNurbsCurve* curveShape = ZozNurbsCurve::Create(mScene, "Path");
    Node("PathNode")->SetNodeAttribute(curveShape);
    ZozNode* spinner = Node("Spinner");
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take 1");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    ZozAnimCurve* rotation = spinner->LclRotation.GetCurve(layer, "Lcl Rotation", "Z", true);
    rotation->KeyModifyBegin();
    rotation->KeySet(rotation->KeyAdd(ZozTime(0)), ZozTime(0), 2.0f);
    rotation->KeyModifyEnd();
    // The warp belongs to the scene and to no property, so the time warp set below is what leads
    // the writer to it.
    ZozAnimCurve* warp = ZozAnimCurve::Create(mScene, "Warp");
    warp->KeyModifyBegin();
    warp->KeySet(warp->KeyAdd(ZozTime(0)), ZozTime(0), 0.0f);
    warp->KeyModifyEnd();
    // The set stores the curve's address as a number under the id 7, which appears in the file as
    // "TW 7". The number does not keep the curve alive, so the curve must outlast each write.
    mScene->AddTakeTimeWarpSet("Take 1")->Add(7, uint64_t(reinterpret_cast<uintptr_t>(warp)));

    // The second pass shows that the first one left the curve attribute, its connection and the
    // time warp set ready to be written again.
    for (int pass = 0; pass < 2; ++pass) {
        const std::string outline = Outline(Write(mScene, ZozWriterZoz6::eBINARY));
        ASSERT_TRUE(mResult) << mMessage;
        EXPECT_TRUE(Contains(outline, "ObjectType \"Geometry\"\n")) << outline;
        EXPECT_TRUE(Contains(outline, "Geometry \"Geometry::Path\" \"NurbsCurve\"\n")) << outline;
        EXPECT_TRUE(Contains(outline, "Connect \"OO\" \"Geometry::Path\" \"Model::PathNode\"\n")) << outline;
        EXPECT_TRUE(Contains(outline, "TimeWarps\n      TW 7\n")) << outline;
    }
}
