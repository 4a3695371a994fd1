// Files of the ZOZ 7 writer read back through the importer: classes, names, property values and flags, and
// connections survive every version string in every form; animation, takes, templates and nested documents
// come back as they were built.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/fileio/record_bytes.h"
#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::RecordOutline;

namespace {

// Ordered newest to oldest. All labels have the same length and differ just in digits, so
// comparing them as strings also orders them by year; the first test relies on that to choose
// which files it checks for undeclared ids.
const char* const kZoz7RoundTripVersions[] = {"ZOZ202000", "ZOZ201900", "ZOZ201800", "ZOZ201600",
                                              "ZOZ201400", "ZOZ201300", "ZOZ201200", "ZOZ201100"};

// The flags a file carries: animatable, animated, user-defined, hidden, locked and muted members.
constexpr unsigned kZoz7FileFlags = 0x2 | 0x4 | 0x10 | 0x20 | 0x780 | 0x7800;

// Expected times and key times both go through this conversion, so tests can compare ZozTime
// values for exact equality instead of allowing a tolerance in seconds.
ZozTime Zoz7Seconds(double seconds)
{
    ZozTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Linear search over the sources connected to the document's root property, restricted to the
// given class. The first exact, case-sensitive match wins, so test objects of one class need
// distinct names within a document. Callers static_cast the result, so the class id passed has to
// fit the cast, and they check for null where the object comes from a file.
ZozObject* Zoz7Named(ZozDocument& document, const ZozClassId& classId, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(classId);
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(criteria, i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// The ids that "C" records of a binary file name and that no "Document", "RootNode" or object record declares.
std::vector<long long> Zoz7UndeclaredConnectionIds(const std::string& bytes)
{
    // The bytes are walked as 64-bit binary records, so the caller must pass a binary file of a
    // version that uses them. The last argument asks for the values too, without which the ids
    // could not be parsed from the lines.
    const std::string values = RecordOutline(bytes, ZozIO::eBinary64, true);
    // Id 0 counts as declared from the start, so a connection to it is not reported even though no
    // parsed record introduces it.
    std::vector<long long> declared{0};
    std::vector<long long> named;
    size_t at = 0;
    while (at < values.size()) {
        size_t end = values.find('\n', at);
        // A last line without a newline is still taken: it ends at the end of the text, and the
        // step past it then stops the loop.
        if (end == std::string::npos)
            end = values.size();
        const std::string line = values.substr(at, end - at);
        at = end + 1;
        char word[64] = {};
        long long first = 0, second = 0, third = 0;
        // The result is 2 only when both the tag and the first id were converted. Whitespace in a
        // scanf format matches any run of blanks, so the indentation in the pattern documents the
        // layout rather than enforcing it.
        if (std::sscanf(line.c_str(), "  C \"%2[A-Z]\" %lld", word, &first) == 2) {
            const std::string tag = word;
            if (tag == "OO" || tag == "OD" || tag == "OP") {
                // Both ends are objects here. The starred conversion skips the tag already read,
                // and a property name that follows in an "OP" line is simply left unread.
                std::sscanf(line.c_str(), "  C \"%*2[A-Z]\" %lld %lld", &first, &second);
                named.insert(named.end(), {first, second});
            } else if (tag == "EP") {
                // Only the first id is collected for this tag, so the other end of such a
                // connection is not checked.
                named.push_back(first);
            } else if (tag == "PO") {
                // The property name stands between the two ids and is skipped up to its closing
                // quote. For C "PO" 5 "Size" 7 this gives first = 5 and third = 7.
                std::sscanf(line.c_str(), "  C \"PO\" %lld \"%*[^\"]\" %lld", &first, &third);
                named.insert(named.end(), {first, third});
            } else if (tag == "PP") {
                // Has a property name after each id. The first name is skipped to reach the second
                // id, and the second name is ignored because parsing stops before it.
                std::sscanf(line.c_str(), "  C \"PP\" %lld \"%*[^\"]\" %lld", &first, &third);
                named.insert(named.end(), {first, third});
            }
        } else if (int used = 0; line.rfind("   ", 0) != 0 &&
                                 std::sscanf(line.c_str(), "  %63s %lld \"%*[^\"]\" \"%n", word, &first, &used) == 2 &&
                                 used > 0) {
            // Reached for lines indented by fewer than three spaces that hold a word, an id and
            // two quoted strings. The %n conversion is not counted in sscanf's result, so used > 0
            // is what proves the second string was reached. For example, Document 2 "Library"
            // "Document" declares 2.
            declared.push_back(first);
        } else if (std::sscanf(line.c_str(), "    RootNode %lld", &first) == 1) {
            // A root node record sits deeper than the object records, so the branch above rejects
            // it by its indentation. Without this case, connections to a nested document's root
            // would be reported as undeclared.
            declared.push_back(first);
        }
    }
    // Results keep the order of the connections, and an id named twice is listed twice. An empty
    // result means that each id collected has a declaration.
    std::vector<long long> undeclared;
    for (long long id : named)
        if (std::find(declared.begin(), declared.end(), id) == declared.end())
            undeclared.push_back(id);
    return undeclared;
}

// Fixture that keeps the written and the read side apart: the source scene and exporter live in
// one manager, the importer and the scenes it fills in another. A comparison between the two sides
// therefore can't succeed by looking at the same object twice. Tests build into mScene, turn it
// into bytes with Write, hand those to Read and compare. One importer exists at a time, and it is
// replaced by the next read.
class ZozWriterZoz7RoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        // The exporter is opened on mInit, but Write does not produce its files there. It gives
        // each writer a stream of its own and takes the manager and the status from here.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
        mReadManager = ZozManager::Create();
    }
    void TearDown() override
    {
        // No importer exists if the test read nothing or already released its own. It goes before
        // its manager does, and mReadStream is still alive at this point because fixture members
        // are destroyed after TearDown.
        if (mImporter)
            mImporter->Destroy();
        mExporter->Destroy();
        mManager->Destroy();
        mReadManager->Destroy();
    }

    // Runs one complete write on a local stream and returns the bytes by value. Failures are
    // recorded with EXPECT, so the bytes come back even after a failed write and the caller's read
    // or comparison then reports as well.
    std::string Write(ZozDocument* document, ZozWriterZoz7::EExportMode mode, const char* version = "")
    {
        // The exporter is shared by all writes of a test. Clearing its status keeps the error text
        // printed below from being left over from an earlier write.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        // Fixing the creation time keeps the clock out of the bytes. It goes between FileCreate,
        // which precedes the use of the record stream, and Write, which produces the content.
        writer.GetRecordStream()->SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        EXPECT_TRUE(writer.Write(document)) << version << ": " << mExporter->GetStatus().GetErrorString();
        // The bytes are taken after closing, so whatever the writer puts out on close is part of
        // them.
        writer.FileClose();
        return stream.mBytes;
    }

    // A fresh scene of the second manager with the bytes imported into it; null when the import fails.
    ZozScene* Read(const std::string& bytes)
    {
        // The old importer was initialised with a pointer to the old stream, so it has to go
        // before mReadStream is replaced.
        if (mImporter)
            mImporter->Destroy();
        mImporter = nullptr;
        // The importer is given a bare pointer to this stream, so the stream is a member and
        // outlives the call.
        mReadStream = std::make_unique<MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mReadManager, "");
        // An unrecognised or damaged header ends here with a null result and no failure recorded;
        // the caller's ASSERT_NE reports it. A failed import, by contrast, adds the importer's own
        // error text.
        if (!mImporter->Initialize(mReadStream.get(), nullptr, 0))
            return nullptr;
        ZozScene* scene = ZozScene::Create(mReadManager, "Read");
        if (!mImporter->Import(scene)) {
            ADD_FAILURE() << mImporter->GetStatus().GetErrorString();
            return nullptr;
        }
        return scene;
    }

    // Creates a node in mScene and hangs it below the given parent, or below the scene's root node
    // when the parent is null.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }
    // Builds a node and an attribute of type T and returns the attribute, since that is what tests
    // adjust; the node stays reachable through GetNode(). The attribute is named after the node
    // plus "Attr", so a mix-up of the two names in the file would show: "LightNode" carries
    // "LightNodeAttr".
    template <class T> T* Attributed(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = Node(name, parent);
        T* attribute = T::Create(mScene, (std::string(name) + "Attr").c_str());
        node->SetNodeAttribute(attribute);
        return attribute;
    }

    // Every savable property of the source object is on the read one with its type, file flags and value.
    static void ExpectSameProperties(ZozObject& source, ZozObject& read, const std::string& context)
    {
        // The walk covers descendants at all depths, so children of compounds are compared too. It
        // runs over the source alone: a property that exists only on the read object is not
        // reported.
        const ZozPropertyHandle root = source.mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
             handle = root.GetNextDescendent(handle)) {
            ZozProperty property(handle);
            if (property.GetFlag(ZozPropertyFlags::eNotSavable))
                continue;
            const ZozString name = property.GetHierarchicalName();
            // The lookup uses the full path with "|" between levels, as in "Group|Inner", so equal
            // names under different parents stay distinct.
            ZozProperty other(read.mRootProperty.GetPropertyHandle().Find(name.Buffer(), "|", true));
            // A fatal assertion leaves only this helper. The remaining properties of the object
            // are skipped while the calling test carries on.
            ASSERT_TRUE(other.IsValid()) << context << " " << name.Buffer();
            EXPECT_STREQ(other.GetPropertyDataType().GetName(), property.GetPropertyDataType().GetName())
                << context << " " << name.Buffer();
            // Both sides are masked first, because flags outside the mask are not stored in the
            // file and may differ after a read.
            EXPECT_EQ(unsigned(other.GetFlags()) & kZoz7FileFlags, unsigned(property.GetFlags()) & kZoz7FileFlags)
                << context << " " << name.Buffer();
            // References hold objects of their own file; connections carry them.
            // Compounds and events hold no value.
            const EZozType type = property.GetPropertyDataType().GetType();
            if (type != eZozReference && type != eZozUndefined) {
                EXPECT_TRUE(property.CompareValue(other)) << context << " " << name.Buffer();
            }
        }
    }

    // The names of the savable objects connected to the object, in connection order.
    static std::vector<std::string> SourceNames(ZozObject& object)
    {
        // Order is kept on purpose: comparing two such lists checks the sequence of the
        // connections as well as their presence.
        std::vector<std::string> names;
        for (int i = 0, count = object.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
            ZozObject* source = object.mRootProperty.GetSrcObject(i);
            if (source && source->GetObjectFlags(ZozObject::eSavable))
                names.push_back(source->GetName());
        }
        return names;
    }

    // Backs the exporter's Initialize call in SetUp and has to live as long as the exporter.
    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    ZozManager* mReadManager = nullptr;
    ZozImporter* mImporter = nullptr;
    // Input of the current mImporter, which points to it; replace it only after that importer is
    // destroyed.
    std::unique_ptr<MemoryStream> mReadStream;
};

} // namespace

// ---- Every version in every form

TEST_F(ZozWriterZoz7RoundTripTest, NodesOfEveryAttributeKindInEveryVersionAndForm)
{
    // Top keeps no attribute, which exercises the branch below for nodes without one. Marker,
    // camera, light and skeletons are given explicit values, so a reader that merely creates
    // objects of the right class would not pass the property comparison.
    ZozNode* top = Node("Top");
    Attributed<ZozNull>("NullNode", top);
    Attributed<ZozMarker>("MarkerNode", top)->SetType(ZozMarker::eOptical);
    ZozCamera* camera = Attributed<ZozCamera>("CameraNode", top);
    camera->FocalLength.Set(42.0);
    Attributed<ZozCameraSwitcher>("SwitcherNode", top);
    ZozLight* light = Attributed<ZozLight>("LightNode");
    light->Intensity.Set(55.0);
    ZozSkeleton* root = Attributed<ZozSkeleton>("SkelRoot");
    root->SetSkeletonType(ZozSkeleton::eRoot);
    // The skeleton nodes form a chain two levels below SkelRoot, with SkelLimb and SkelEffector as
    // siblings at its end, so parent links are tested below the first level too.
    ZozSkeleton* limb = Attributed<ZozSkeleton>("SkelLimbNode", root->GetNode());
    limb->SetSkeletonType(ZozSkeleton::eLimbNode);
    Attributed<ZozSkeleton>("SkelLimb", limb->GetNode())->SetSkeletonType(ZozSkeleton::eLimb);
    Attributed<ZozSkeleton>("SkelEffector", limb->GetNode())->SetSkeletonType(ZozSkeleton::eEffector);
    top->LclTranslation.Set(ZozDouble3(1, 2, 3));
    // Locks one member of the visibility property. Locked members belong to the masked file flags,
    // so the flag has to survive in the file.
    top->Visibility.ModifyFlag(ZozPropertyFlags::eLockedMember0, true);
    // Commas and quotes also delimit fields in the text form, so this value comes back intact only
    // if the writer protects them and the reader undoes it.
    ZozProperty::Create(top, ZozStringDT, "Note").Set(ZozString("a, b; \"c\""));

    const char* const kNames[] = {"Top",       "NullNode", "MarkerNode",   "CameraNode", "SwitcherNode",
                                  "LightNode", "SkelRoot", "SkelLimbNode", "SkelLimb",   "SkelEffector"};
    // Eight versions times three forms give 24 complete round trips of the same scene.
    for (const char* version : kZoz7RoundTripVersions) {
        for (ZozWriterZoz7::EExportMode mode :
             {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII, ZozWriterZoz7::eENCRYPTED}) {
            const std::string context = std::string(version) + " mode " + std::to_string(int(mode));
            const std::string bytes = Write(mScene, mode, version);
            // The id check walks 64-bit records, and files up to ZOZ201400 are walked with the
            // 32-bit width elsewhere in these tests, so older versions are left out here.
            if (mode == ZozWriterZoz7::eBINARY && std::string(version) >= "ZOZ201600") {
                EXPECT_EQ(Zoz7UndeclaredConnectionIds(bytes), std::vector<long long>{}) << context;
            }
            ZozScene* read = Read(bytes);
            ASSERT_NE(read, nullptr) << context;
            for (const char* name : kNames) {
                auto* source = static_cast<ZozNode*>(Zoz7Named(*mScene, ZozNode::ClassId, name));
                auto* node = static_cast<ZozNode*>(Zoz7Named(*read, ZozNode::ClassId, name));
                ASSERT_NE(node, nullptr) << context << " " << name;
                // A node directly below the source's root is compared with the name of the read
                // scene's own root, because the two roots need not share a name. LightNode and
                // SkelRoot take that path; MarkerNode, for instance, is expected below "Top".
                EXPECT_STREQ(node->GetParent()->GetName(), source->GetParent() == mScene->GetRootNode()
                                                               ? read->GetRootNode()->GetName()
                                                               : source->GetParent()->GetName())
                    << context << " " << name;
                ExpectSameProperties(*source, *node, context + " " + name);
                ZozNodeAttribute* attribute = source->GetNodeAttribute();
                if (!attribute) {
                    EXPECT_EQ(node->GetNodeAttribute(), nullptr) << context << " " << name;
                    continue;
                }
                ZozNodeAttribute* readAttribute = node->GetNodeAttribute();
                ASSERT_NE(readAttribute, nullptr) << context << " " << name;
                // The class is compared before the properties, so an attribute read back as some
                // other class is named as such instead of showing up as a list of missing
                // properties.
                EXPECT_TRUE(readAttribute->GetClassId() == attribute->GetClassId()) << context << " " << name;
                EXPECT_STREQ(readAttribute->GetName(), attribute->GetName()) << context;
                EXPECT_EQ(readAttribute->GetAttributeType(), attribute->GetAttributeType()) << context << " " << name;
                ExpectSameProperties(*attribute, *readAttribute, context + " " + attribute->GetName());
            }
            // Checks that Top's children come back in the same order. Both lookups can be
            // dereferenced, since the loop above has already asserted that Top exists in the read
            // scene.
            EXPECT_EQ(SourceNames(*Zoz7Named(*read, ZozNode::ClassId, "Top")),
                      SourceNames(*Zoz7Named(*mScene, ZozNode::ClassId, "Top")))
                << context;
        }
    }
}

// ---- Properties

TEST_F(ZozWriterZoz7RoundTripTest, PropertiesOfEveryStorageTypeComeBack)
{
    ZozNode* node = Node("Props");
    const auto A = ZozPropertyFlags::eAnimatable;
    const auto U = ZozPropertyFlags::eUserDefined;
    // Flags are added to the ones the property has on creation. They decide how the value is
    // stored: numbers that are both animatable and user-defined are written with their limits,
    // others with the value alone.
    auto make = [node](const ZozDataType& type, const char* name, ZozPropertyFlags::EFlags flags) {
        ZozProperty property = ZozProperty::Create(node, type, name);
        property.ModifyFlag(flags, true);
        return property;
    };
    // The numbers from here on are chosen to expose a wrong width or sign. 200 and 60000 do not
    // fit the signed types of their size, 4000000000 exceeds the largest signed 32-bit value, and
    // the two 64-bit values would be lost in 32 bits.
    make(ZozCharDT, "Char", A | U).Set<signed char>(-5);
    make(ZozUCharDT, "UChar", A | U).Set<unsigned char>(200);
    make(ZozShortDT, "Short", A | U).Set<short>(-3000);
    make(ZozUShortDT, "UShort", A | U).Set<unsigned short>(60000);
    make(ZozUIntDT, "UInt", A | U).Set<unsigned int>(4000000000u);
    make(ZozLongLongDT, "LongLong", U).Set<long long>(-(1LL << 50));
    make(ZozULongLongDT, "ULongLong", A | U).Set<unsigned long long>(1ULL << 60);
    // 0.5, like 0.125 and 2.5 below, has an exact binary representation, so the comparison after
    // the round trip can be exact even at half precision.
    make(ZozHalfFloatDT, "Half", U).Set(ZozHalfFloat(0.5f));
    make(ZozBoolDT, "Bool", ZozPropertyFlags::eHidden).Set(true);
    make(ZozIntDT, "Int", A | U).Set(-77);
    make(ZozFloatDT, "Float", U).Set(0.125f);
    // Marked as animated although no curve drives it, which shows that the flag itself is stored
    // and not derived from a connected curve.
    make(ZozDoubleDT, "Double", A | ZozPropertyFlags::eAnimated | U).Set(2.5);
    make(ZozDouble2DT, "Double2", U).Set(ZozDouble2(1, -2));
    make(ZozColor3DT, "Colour", A).Set(ZozDouble3(0.25, 0.5, 0.75));
    make(ZozDouble4DT, "Double4", U).Set(ZozDouble4(1, 2, 3, 4));
    ZozVectorTemplate4<ZozDouble4> matrix;
    // Each element gets a value of its own, from 0.5 to 15.5. Swapping rows and columns would be
    // noticed: element [2][1] is 9.5 while [1][2] is 6.5.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = r * 4 + c + 0.5;
    make(ZozDouble4x4DT, "Matrix", U).Set(matrix);
    ZozProperty quality = make(ZozEnumDT, "Quality", A | U);
    quality.AddEnumValue("Low");
    quality.AddEnumValue("Middle");
    quality.AddEnumValue("High");
    // Selects "High" by its index, as values are numbered from 0 in the order they were added. The
    // list of names has to travel with the number for the index to keep its meaning.
    quality.Set(2);
    // A line break inside the value, along with a comma and quotes, tests the escaping in the
    // line-based text form.
    make(ZozStringDT, "Text", U).Set(ZozString("two\nlines, \"quoted\""));
    make(ZozTimeDT, "When", U).Set(Zoz7Seconds(2.5));
    // 70000 bytes are more than a 16-bit length can express, so the blob also tests long data.
    std::string bytes(70000, '\0');
    // The pattern steps by 7 modulo 256 and so passes through every byte value, zero and line
    // breaks included: byte 36 is 252 and byte 37 wraps to 3.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    make(ZozBlobDT, "Data", U).Set(ZozBlob(bytes.data(), int(bytes.size())));
    // No value is set, so the blob keeps its initial state and the file has to carry a blob
    // without content.
    make(ZozBlobDT, "Empty", U);
    make(ZozDistanceDT, "Far", U).Set(ZozDistance(2.5f, "cm"));
    // All seven components differ, so a reader that swaps two of them is caught.
    make(ZozDateTimeDT, "Date", U).Set(ZozDateTime(4, 3, 2021, 5, 6, 7, 8));
    ZozProperty locked = make(ZozDoubleDT, "Locked", A | U);
    locked.SetLimits(-1.0, 10.0);
    locked.Set(3.0);
    // Two locked and two muted members. Within the locked bits 0x780, 0x280 selects the first and
    // third, giving 5; within the muted bits 0x7800, 0x5000 selects the second and fourth, giving
    // 10 or hex a. The binary record below therefore shows "AUL5Ma".
    locked.ModifyFlag(ZozPropertyFlags::EFlags(0x280 | 0x5000), true);
    // A compound and a child below it.
    ZozProperty group = make(ZozCompoundDT, "Group", U);
    // Created below the compound and not below the node, so it is found again only under the path
    // "Group|Inner".
    ZozProperty::Create(group, ZozIntDT, "Inner").Set(12);

    for (ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII, ZozWriterZoz7::eENCRYPTED}) {
        const std::string context = "mode " + std::to_string(int(mode));
        const std::string written = Write(mScene, mode);
        if (mode == ZozWriterZoz7::eBINARY) {
            // Looks at the stored records directly. Animatable user-defined numbers are followed
            // by value, minimum and maximum: "Char" without limits gives -5 -5 -5, "Locked" gives
            // 3 -1 10, and "Float", which is not animatable, has just its value.
            const std::string values = RecordOutline(written, ZozIO::eBinary64, true);
            for (const char* line :
                 {"P \"Char\" \"Byte\" \"\" \"AU\" -5 -5 -5\n", "P \"Int\" \"Integer\" \"\" \"AU\" -77 -77 -77\n",
                  "P \"Locked\" \"Number\" \"\" \"AUL5Ma\" 3 -1 10\n",
                  "P \"Quality\" \"Enum\" \"\" \"AU\" 2 \"Low~Middle~High\"\n",
                  "P \"Float\" \"float\" \"\" \"U\" 0.125\n"})
                EXPECT_NE(values.find(line), std::string::npos) << line;
        }
        ZozScene* read = Read(written);
        ASSERT_NE(read, nullptr) << context;
        ZozObject* props = Zoz7Named(*read, ZozNode::ClassId, "Props");
        ASSERT_NE(props, nullptr) << context;
        ExpectSameProperties(*node, *props, context);
        // Looks a property up by its "|" path on the read node, as ExpectSameProperties does.
        auto find = [props](const char* name) {
            return ZozProperty(props->mRootProperty.GetPropertyHandle().Find(name, "|", true));
        };
        // The animatable user-defined numbers carry their limits; one without limits has its value as both.
        EXPECT_EQ(find("Locked").GetMinLimit(), -1.0) << context;
        EXPECT_EQ(find("Locked").GetMaxLimit(), 10.0) << context;
        if (mode == ZozWriterZoz7::eASCII) {
            // The binary reader takes integer limits as doubles, which a binary integer value does not give;
            // the records below show what the binary files hold.
            EXPECT_EQ(find("Int").GetMinLimit(), -77.0) << context;
            EXPECT_EQ(find("Int").GetMaxLimit(), -77.0) << context;
            EXPECT_EQ(find("UChar").GetMaxLimit(), 200.0) << context;
        }
        ZozProperty readQuality = find("Quality");
        // Fatal, because the next line asks for the enum value at index 1.
        ASSERT_EQ(readQuality.GetEnumCount(), 3) << context;
        EXPECT_STREQ(readQuality.GetEnumValue(1), "Middle") << context;
        EXPECT_EQ(readQuality.Get<int>(), 2) << context;
        EXPECT_EQ(find("Data").Get<ZozBlob>().Size(), int(bytes.size())) << context;
        // The blob returned by Get is a temporary that lives until the end of the full expression,
        // so the pointer from Access stays valid for the comparison.
        EXPECT_EQ(std::memcmp(find("Data").Get<ZozBlob>().Access(), bytes.data(), bytes.size()), 0) << context;
        EXPECT_EQ(find("Group|Inner").Get<int>(), 12) << context;
    }
}

// A value still at its class default is left to the template, and the reader gets it from there.
TEST_F(ZozWriterZoz7RoundTripTest, TemplatesCarryTheDefaultsBack)
{
    ZozNode* plain = Node("Plain");
    ZozNode* changed = Node("Changed");
    // Show and scaling move away from the values Plain keeps, so the same two properties are
    // tested once as left out and once as written.
    changed->Show.Set(false);
    changed->LclScaling.Set(ZozDouble3(2, 2, 2));
    const std::string text = Write(mScene, ZozWriterZoz7::eASCII);
    // Cuts off everything before the objects, because the template section also lists property
    // values and would satisfy or spoil the searches below. If the section is absent, find returns
    // npos and substr throws, which fails the test.
    const std::string objects = text.substr(text.find("\nObjects:"));
    EXPECT_NE(text.find("PropertyTemplate: \"ZozNode\" {"), std::string::npos);
    // Plain still has the default 1, so no object may spell it out. The next check is the
    // counterpart: Changed differs from the default and has to be written with 0.
    EXPECT_EQ(objects.find("P: \"Show\", \"bool\", \"\", \"\",1"), std::string::npos);
    EXPECT_NE(objects.find("P: \"Show\", \"bool\", \"\", \"\",0"), std::string::npos);
    for (ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII}) {
        // The text already checked above is the one that is read, so the findings about its
        // content apply to this read; the binary form is written afresh.
        ZozScene* read = Read(mode == ZozWriterZoz7::eASCII ? text : Write(mScene, mode));
        ASSERT_NE(read, nullptr);
        auto* readPlain = static_cast<ZozNode*>(Zoz7Named(*read, ZozNode::ClassId, "Plain"));
        auto* readChanged = static_cast<ZozNode*>(Zoz7Named(*read, ZozNode::ClassId, "Changed"));
        ASSERT_NE(readPlain, nullptr);
        ASSERT_NE(readChanged, nullptr);
        // Passes only if the reader applies the template, as the object record holds no Show value
        // for this node.
        ExpectSameProperties(*plain, *readPlain, "Plain");
        ExpectSameProperties(*changed, *readChanged, "Changed");
        EXPECT_TRUE(readPlain->Show.Get());
        EXPECT_FALSE(readChanged->Show.Get());
    }
}

// ---- Documents

TEST_F(ZozWriterZoz7RoundTripTest, NestedLibraryWithSceneInfoAndThumbnail)
{
    ZozDocumentInfo* topInfo = ZozDocumentInfo::Create(mManager, "TopInfo");
    topInfo->mTitle = "The scene";
    topInfo->mAuthor = "Someone";
    mScene->SetDocumentInfo(topInfo);
    Node("InScene");

    // Created inside mScene, which makes it a nested document of the scene that is written and not
    // a separate file.
    ZozDocument* library = ZozDocument::Create(mScene, "Library");
    ASSERT_NE(library, nullptr);
    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "LibraryInfo");
    info->mTitle = "Library title";
    info->mSubject = "Subject";
    info->mKeywords = "one two";
    info->mRevision = "7";
    info->mComment = "A comment";
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "Thumb");
    // Format and size come first because together they determine the size of the image, which is
    // filled only afterwards.
    thumbnail->SetDataFormat(ZozThumbnail::eRGB_24);
    thumbnail->SetSize(ZozThumbnail::e64x64);
    // 64 by 64 pixels at 3 bytes each make 12288 bytes, the same number the ImageData record is
    // expected to show below.
    ASSERT_EQ(thumbnail->GetSizeInBytes(), 12288u);
    // A varying pattern instead of a uniform fill, so a shifted or shortened image would differ
    // from the source.
    for (unsigned long i = 0; i < thumbnail->GetSizeInBytes(); ++i)
        thumbnail->GetThumbnailImage()[i] = static_cast<unsigned char>(i * 13);
    info->SetSceneThumbnail(thumbnail);
    library->SetDocumentInfo(info);
    // Belongs to the library, not to mScene, so its record has to say which document holds it.
    ZozNode* held = ZozNode::Create(library, "Held");
    ZozProperty::Create(held, ZozIntDT, "Number").Set(5);

    for (ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII, ZozWriterZoz7::eENCRYPTED}) {
        const std::string context = "mode " + std::to_string(int(mode));
        const std::string bytes = Write(mScene, mode);
        if (mode == ZozWriterZoz7::eBINARY) {
            const std::string outline = RecordOutline(bytes, ZozIO::eBinary64, true);
            // The library's record carries id 2, and the record of Held further down ends in "Doc"
            // 2. The two numbers must agree, since that is how the node is tied to the nested
            // document.
            EXPECT_NE(outline.find("  Document 2 \"Library\" \"Document\"\n"), std::string::npos) << outline;
            EXPECT_NE(outline.find("    SceneInfo \"SceneInfo::GlobalInfo\" \"UserData\"\n"), std::string::npos);
            // The walker lists records by name.
            EXPECT_NE(outline.find("        ImageData [12288]\n        ImageEncoding 0\n"), std::string::npos);
            EXPECT_NE(outline.find("\"Model::Held\" \"Null\" \"Doc\" 2\n"), std::string::npos);
        }
        ZozScene* read = Read(bytes);
        ASSERT_NE(read, nullptr) << context;
        ASSERT_NE(read->GetDocumentInfo(), nullptr) << context;
        EXPECT_STREQ(read->GetDocumentInfo()->mTitle.Buffer(), "The scene") << context;
        EXPECT_STREQ(read->GetDocumentInfo()->mAuthor.Buffer(), "Someone") << context;
        EXPECT_NE(Zoz7Named(*read, ZozNode::ClassId, "InScene"), nullptr) << context;

        auto* readLibrary = static_cast<ZozDocument*>(Zoz7Named(*read, ZozDocument::ClassId, "Library"));
        ASSERT_NE(readLibrary, nullptr) << context;
        // An exact comparison on top of the lookup by type, so an object of a class derived from
        // the document class would not pass.
        EXPECT_TRUE(readLibrary->GetClassId() == ZozDocument::ClassId) << context;
        ZozDocumentInfo* readInfo = readLibrary->GetDocumentInfo();
        ASSERT_NE(readInfo, nullptr) << context;
        EXPECT_STREQ(readInfo->mTitle.Buffer(), "Library title") << context;
        EXPECT_STREQ(readInfo->mSubject.Buffer(), "Subject") << context;
        EXPECT_STREQ(readInfo->mKeywords.Buffer(), "one two") << context;
        EXPECT_STREQ(readInfo->mRevision.Buffer(), "7") << context;
        EXPECT_STREQ(readInfo->mComment.Buffer(), "A comment") << context;
        ZozThumbnail* readThumbnail = readInfo->GetSceneThumbnail();
        ASSERT_NE(readThumbnail, nullptr) << context;
        EXPECT_EQ(readThumbnail->GetSize(), ZozThumbnail::e64x64) << context;
        EXPECT_EQ(readThumbnail->GetDataFormat(), ZozThumbnail::eRGB_24) << context;
        // The source's size bounds the comparison; read format and size were compared just before,
        // and these determine how large the read image is.
        EXPECT_EQ(std::memcmp(readThumbnail->GetThumbnailImage(), thumbnail->GetThumbnailImage(),
                              thumbnail->GetSizeInBytes()),
                  0)
            << context;
        // Searched in the library rather than in the scene, which proves that the node came back
        // inside its own document.
        auto* readHeld = static_cast<ZozNode*>(Zoz7Named(*readLibrary, ZozNode::ClassId, "Held"));
        ASSERT_NE(readHeld, nullptr) << context;
        ExpectSameProperties(*held, *readHeld, context);
    }
}

// ---- Animation and takes

namespace {

// Keys of the X channel of the node's translation in the layer, at the given seconds with the given values.
ZozAnimCurve* Zoz7KeyTranslation(ZozNode& node, ZozAnimLayer& layer,
                                 std::initializer_list<std::pair<double, float>> keys)
{
    // The last argument asks for the curve to be created when the channel has none. Callers have
    // to check for null, since that is passed on to them.
    ZozAnimCurve* curve = node.LclTranslation.GetCurve(&layer, "Lcl Translation", "X", true);
    if (!curve)
        return nullptr;
    // Begin and end bracket the whole batch of edits; an early exit between them would leave the
    // curve in its editing state.
    curve->KeyModifyBegin();
    for (const auto& [seconds, value] : keys) {
        // KeyAdd makes the key and reports its index, and KeySet then fills that key with its time
        // and value.
        const int index = curve->KeyAdd(Zoz7Seconds(seconds));
        curve->KeySet(index, Zoz7Seconds(seconds), value);
    }
    curve->KeyModifyEnd();
    return curve;
}

// The lines of the outline's record that begins with the line given, down to the next record at its depth.
std::string Zoz7OutlineBlock(const std::string& outline, const std::string& line)
{
    const size_t start = outline.find(line);
    // An empty block lets a caller's search for a nested record fail in the ordinary way instead
    // of reading unrelated lines.
    if (start == std::string::npos)
        return std::string();
    // Nesting is expressed by leading spaces, so the indentation of the given line tells where its
    // record ends.
    const size_t depth = line.find_first_not_of(' ');
    size_t end = start + line.size();
    while (end < outline.size()) {
        // For a record at depth 2, lines indented by 4 or more belong to it, and the next line
        // with 2 or fewer closes it.
        const size_t indent = outline.find_first_not_of(' ', end) - end;
        if (indent <= depth)
            break;
        // Moves to the start of the next line; a last line without a newline leads to the end of
        // the text and ends the loop.
        end = outline.find('\n', end);
        end = end == std::string::npos ? outline.size() : end + 1;
    }
    return outline.substr(start, end - start);
}

} // namespace

// Covers three kinds of stack content: keyed curves, a curve without keys, and a stack with
// nothing but an empty layer. The written text and records are inspected first, then each form is
// read back.
TEST_F(ZozWriterZoz7RoundTripTest, TwoAnimatedStacksAndADefaultOne)
{
    ZozNode* mover = Node("Mover");
    ZozAnimStack* walk = ZozAnimStack::Create(mScene, "Walk");
    ZozAnimLayer* walkLayer = ZozAnimLayer::Create(walk, "WalkBase");
    ASSERT_NE(Zoz7KeyTranslation(*mover, *walkLayer, {{0.0, 0.0f}, {1.0, 10.0f}}), nullptr);
    // A curve without keys is left out; its curve node stays.
    ZozAnimCurve* empty = mover->LclRotation.GetCurve(walkLayer, "Lcl Rotation", "X", true);
    ASSERT_NE(empty, nullptr);
    // Confirms the precondition of the checks below: the curve exists in the scene but holds no
    // key.
    ASSERT_EQ(empty->KeyGetCount(), 0);
    // The tab and the space in the name matter. The take keeps them in its name, while both become
    // underscores in its file name, "Run_Fast_now.tak".
    ZozAnimStack* run = ZozAnimStack::Create(mScene, "Run\tFast now");
    run->Description.Set(ZozString("Runs"));
    ZozAnimLayer* runLayer = ZozAnimLayer::Create(run, "RunBase");
    ASSERT_NE(Zoz7KeyTranslation(*mover, *runLayer, {{2.0, 5.0f}, {2.5, 6.0f}, {3.0, 7.0f}}), nullptr);
    // This stack has a layer but no animation. It is written as an object, yet the Takes section
    // must not mention it.
    ZozAnimStack* standard = ZozAnimStack::Create(mScene, "Default");
    ZozAnimLayer::Create(standard, "DefaultBase");
    // Determines the take named as current in the file.
    mScene->ActiveAnimStackName.Set(ZozString("Walk"));

    const std::string text = Write(mScene, ZozWriterZoz7::eASCII);
    // Only the text after the Takes heading is searched, because "Default" legitimately appears
    // earlier among the objects.
    const std::string takes = text.substr(text.find("\nTakes:"));
    EXPECT_NE(takes.find("\tCurrent: \"Walk\"\n"), std::string::npos) << takes;
    EXPECT_NE(takes.find("\tTake: \"Walk\" {\n\t\tFileName: \"Walk.tak\"\n"), std::string::npos) << takes;
    EXPECT_NE(takes.find("\tTake: \"Run\tFast now\" {\n\t\tFileName: \"Run_Fast_now.tak\"\n"), std::string::npos)
        << takes;
    EXPECT_NE(takes.find("\t\tComments: \"Runs\"\n"), std::string::npos);
    EXPECT_EQ(takes.find("Default"), std::string::npos);
    // All three stacks are objects; only the keyed curves have records.
    EXPECT_NE(text.find("AnimationStack: "), std::string::npos);
    EXPECT_NE(text.find("\"AnimStack::Default\""), std::string::npos);
    const std::string binary = Write(mScene, ZozWriterZoz7::eBINARY);
    const std::string outline = RecordOutline(binary, ZozIO::eBinary64);
    // The keyless curve has no record, and no connection names it.
    EXPECT_EQ(Zoz7UndeclaredConnectionIds(binary), std::vector<long long>{});
    // Shows that connections from objects to properties are present, so the empty list just above
    // is not merely the result of having nothing to check.
    EXPECT_NE(RecordOutline(binary, ZozIO::eBinary64, true).find("  C \"OP\" "), std::string::npos);
    // The translation curves of Walk and Run make two. A record for the keyless rotation curve
    // would make three.
    size_t curves = 0;
    for (size_t at = outline.find("\n  AnimationCurve "); at != std::string::npos;
         at = outline.find("\n  AnimationCurve ", at + 1))
        ++curves;
    EXPECT_EQ(curves, 2u);

    for (ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII, ZozWriterZoz7::eENCRYPTED}) {
        const std::string context = "mode " + std::to_string(int(mode));
        ZozScene* read = Read(mode == ZozWriterZoz7::eASCII ? text : Write(mScene, mode));
        ASSERT_NE(read, nullptr) << context;
        auto* readWalk = static_cast<ZozAnimStack*>(Zoz7Named(*read, ZozAnimStack::ClassId, "Walk"));
        auto* readRun = static_cast<ZozAnimStack*>(Zoz7Named(*read, ZozAnimStack::ClassId, "Run\tFast now"));
        ASSERT_NE(readWalk, nullptr) << context;
        ASSERT_NE(readRun, nullptr) << context;
        EXPECT_NE(Zoz7Named(*read, ZozAnimStack::ClassId, "Default"), nullptr) << context;
        // The takes' spans: the first stack its own keys, the second the union with what came before.
        EXPECT_EQ(readWalk->LocalStart.Get(), Zoz7Seconds(0.0)) << context;
        // Walk's keys lie at 0 and 1 seconds, which gives its span directly. Run's own keys lie
        // between 2 and 3 seconds, but the union with Walk's span makes it 0 to 3.
        EXPECT_EQ(readWalk->LocalStop.Get(), Zoz7Seconds(1.0)) << context;
        EXPECT_EQ(readRun->LocalStart.Get(), Zoz7Seconds(0.0)) << context;
        EXPECT_EQ(readRun->LocalStop.Get(), Zoz7Seconds(3.0)) << context;
        EXPECT_EQ(readRun->ReferenceStop.Get(), Zoz7Seconds(3.0)) << context;
        EXPECT_STREQ(readRun->Description.Get().Buffer(), "Runs") << context;

        auto* readMover = static_cast<ZozNode*>(Zoz7Named(*read, ZozNode::ClassId, "Mover"));
        ASSERT_NE(readMover, nullptr) << context;
        // Curve nodes are looked up per layer, so the read layer of the right stack is needed
        // first. Each stack was built with one layer, hence index 0.
        auto* readRunLayer = readRun->GetMember<ZozAnimLayer>(0);
        ASSERT_NE(readRunLayer, nullptr) << context;
        ZozAnimCurveNode* curveNode = readMover->LclTranslation.GetCurveNode(readRunLayer);
        ASSERT_NE(curveNode, nullptr) << context;
        ZozAnimCurve* curve = curveNode->GetCurve(0u);
        ASSERT_NE(curve, nullptr) << context;
        // Fatal, because the following lines read the keys at index 1 and 2.
        ASSERT_EQ(curve->KeyGetCount(), 3) << context;
        EXPECT_EQ(curve->KeyGetTime(1), Zoz7Seconds(2.5)) << context;
        EXPECT_EQ(curve->KeyGetValue(2), 7.0f) << context;
        // The rotation's curve node came back without a curve.
        ZozAnimCurveNode* rotation = readMover->LclRotation.GetCurveNode(readWalk->GetMember<ZozAnimLayer>(0));
        ASSERT_NE(rotation, nullptr) << context;
        EXPECT_EQ(rotation->GetCurve(0u), nullptr) << context;
    }
}

// A project opened by path reads through the buffered file, which reports no size: the key arrays of a text
// file come back whole all the same, for one key as for several.
TEST_F(ZozWriterZoz7RoundTripTest, AsciiKeysComeBackFromAFileOpenedByPath)
{
    ZozNode* mover = Node("Mover");
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    // mkdtemp replaces the trailing X characters in the string itself, so from the next line on
    // pattern holds the name of the directory created.
    std::string pattern = "/tmp/zoz7asciikeysXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/keys.zoz";
    // One key and three keys, as a single-element array and a longer one. All the values are exact
    // in binary, so they are compared without tolerance.
    const std::vector<std::vector<std::pair<double, float>>> cases = {{{0.5, -2.0f}},
                                                                      {{0.0, 1.0f}, {1.0, 4.5f}, {2.0, -3.25f}}};
    for (const auto& keys : cases) {
        const std::string context = std::to_string(keys.size()) + " keys";
        ZozAnimCurve* curve = mover->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
        ASSERT_NE(curve, nullptr);
        // The second round gets the curve of the first one back, so its key has to be removed
        // before the new ones are added.
        curve->KeyClear();
        curve->KeyModifyBegin();
        for (const auto& [seconds, value] : keys)
            curve->KeySet(curve->KeyAdd(Zoz7Seconds(seconds)), Zoz7Seconds(seconds), value);
        curve->KeyModifyEnd();
        {
            // The inner block closes the stream, so the file is complete on disk before the
            // importer opens it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << Write(mScene, ZozWriterZoz7::eASCII);
        }
        // Read is bypassed here because it imports from memory. The steps are the same otherwise,
        // including the release of the previous importer before a new one takes its place.
        if (mImporter)
            mImporter->Destroy();
        mImporter = ZozImporter::Create(mReadManager, "");
        ASSERT_TRUE(mImporter->Initialize(path.c_str())) << context;
        ZozScene* read = ZozScene::Create(mReadManager, "Read");
        ASSERT_TRUE(mImporter->Import(read)) << context << ": " << mImporter->GetStatus().GetErrorString();
        auto* readMover = static_cast<ZozNode*>(Zoz7Named(*read, ZozNode::ClassId, "Mover"));
        auto* readStack = static_cast<ZozAnimStack*>(Zoz7Named(*read, ZozAnimStack::ClassId, "Take"));
        ASSERT_NE(readMover, nullptr) << context;
        ASSERT_NE(readStack, nullptr) << context;
        ZozAnimCurveNode* curveNode = readMover->LclTranslation.GetCurveNode(readStack->GetMember<ZozAnimLayer>(0));
        ASSERT_NE(curveNode, nullptr) << context;
        ZozAnimCurve* readCurve = curveNode->GetCurve(0u);
        ASSERT_NE(readCurve, nullptr) << context;
        ASSERT_EQ(readCurve->KeyGetCount(), int(keys.size())) << context;
        for (int k = 0; k < int(keys.size()); ++k) {
            EXPECT_EQ(readCurve->KeyGetTime(k), Zoz7Seconds(keys[size_t(k)].first)) << context << " key " << k;
            EXPECT_EQ(readCurve->KeyGetValue(k), keys[size_t(k)].second) << context << " key " << k;
        }
    }
    // The importer opened a file in the directory, so it is released before the directory is
    // removed. Setting the pointer to null keeps TearDown from destroying it a second time.
    mImporter->Destroy();
    mImporter = nullptr;
    std::filesystem::remove_all(pattern);
}

// Progressive clamping cannot be stored with the oldest key format, so the writer has to replace
// such tangents by user tangents with the same slopes. The test compares those slopes and also
// makes sure that the replacement does not touch the scene.
TEST_F(ZozWriterZoz7RoundTripTest, OldestVersionStoresLegacyKeysWithoutProgressiveClamp)
{
    ZozNode* mover = Node("Mover");
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    // The values 0, 4, 1, 9 rise, fall and rise again, which makes key 1 a local peak and key 2 a
    // local dip.
    ZozAnimCurve* curve = Zoz7KeyTranslation(*mover, *layer, {{0.0, 0.0f}, {1.0, 4.0f}, {2.0, 1.0f}, {3.0, 9.0f}});
    ASSERT_NE(curve, nullptr);
    const auto clamp =
        ZozAnimCurveDef::ETangentMode(ZozAnimCurveDef::eTangentAuto | ZozAnimCurveDef::eTangentGenericClampProgressive);
    curve->KeySetTangentMode(1, clamp);
    curve->KeySetTangentMode(2, clamp);
    // Makes sure the scene really holds the clamp, with both bits of 0x6000 set; otherwise its
    // absence after reading would prove nothing.
    ASSERT_EQ(unsigned(curve->KeyGetTangentMode(1, true)) & 0x6000u, 0x6000u);
    // The slopes are taken from the scene's curve before anything is written and serve as the
    // reference for the keys read back.
    const float left = curve->EvaluateLeftDerivative(Zoz7Seconds(1.0));
    const float right = curve->EvaluateRightDerivative(Zoz7Seconds(2.0));

    const std::string legacy = Write(mScene, ZozWriterZoz7::eBINARY, "ZOZ201100");
    // The key version tells the two formats apart: 4007 for ZOZ201100, 4009 for the version after
    // it.
    EXPECT_NE(RecordOutline(legacy, ZozIO::eBinary32, true).find("KeyVer 4007\n"), std::string::npos);
    EXPECT_NE(
        RecordOutline(Write(mScene, ZozWriterZoz7::eBINARY, "ZOZ201200"), ZozIO::eBinary32, true).find("KeyVer 4009\n"),
        std::string::npos);
    // The scene's curve keeps its keys as they were.
    EXPECT_EQ(unsigned(curve->KeyGetTangentMode(1, true)) & 0x6000u, 0x6000u);
    EXPECT_EQ(unsigned(curve->KeyGetTangentMode(2, true)) & 0x6000u, 0x6000u);
    // Still a single curve, so writing has not left a converted copy behind in the scene.
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurve>(), 1);

    for (const std::string& bytes : {legacy, Write(mScene, ZozWriterZoz7::eASCII, "ZOZ201100")}) {
        ZozScene* read = Read(bytes);
        ASSERT_NE(read, nullptr);
        auto* readMover = static_cast<ZozNode*>(Zoz7Named(*read, ZozNode::ClassId, "Mover"));
        auto* readStack = static_cast<ZozAnimStack*>(Zoz7Named(*read, ZozAnimStack::ClassId, "Take"));
        ASSERT_NE(readMover, nullptr);
        ASSERT_NE(readStack, nullptr);
        ZozAnimCurveNode* curveNode = readMover->LclTranslation.GetCurveNode(readStack->GetMember<ZozAnimLayer>(0));
        ASSERT_NE(curveNode, nullptr);
        ZozAnimCurve* readCurve = curveNode->GetCurve(0u);
        ASSERT_NE(readCurve, nullptr);
        ASSERT_EQ(readCurve->KeyGetCount(), 4);
        for (int key : {1, 2}) {
            // A read key must have the user tangent bit and must not have both clamp bits set. One
            // of the two bits alone would not count as progressive clamping.
            const unsigned mode = unsigned(readCurve->KeyGetTangentMode(key, true));
            EXPECT_NE(mode & ZozAnimCurveDef::eTangentUser, 0u) << key;
            EXPECT_NE(mode & 0x6000u, 0x6000u) << key;
        }
        // A tolerance is used because the slopes are evaluated from the curve, converted for the
        // file and read back as floats.
        EXPECT_NEAR(readCurve->KeyGetLeftDerivative(1), left, 1e-4f);
        EXPECT_NEAR(readCurve->KeyGetRightDerivative(2), right, 1e-4f);
        // Keys the scene did not clamp progressively are as they were.
        EXPECT_EQ(readCurve->KeyGetValue(3), 9.0f);
    }
}

// Writes the same scene for versions on both sides of the change, and checks the presence of the
// thumbnail in the stack's record as well as its absence.
TEST_F(ZozWriterZoz7RoundTripTest, StacksCarryTheSceneThumbnailUpTo2014)
{
    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "Info");
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "Thumb");
    thumbnail->SetDataFormat(ZozThumbnail::eRGBA_32);
    thumbnail->SetSize(ZozThumbnail::e64x64);
    info->SetSceneThumbnail(thumbnail);
    mScene->SetDocumentInfo(info);
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
    stack->Description.Set(ZozString("A take"));
    ZozAnimLayer::Create(stack, "Base");
    // One version with the facts expected of its file. The width has to match the version, because
    // the outline is made by walking the records with it.
    struct Case
    {
        const char* mVersion;
        ZozIO::BinaryType mWidth;
        bool mInStack;
    };
    for (const Case& c : {Case{"ZOZ201100", ZozIO::eBinary32, true}, Case{"ZOZ201400", ZozIO::eBinary32, true},
                          Case{"ZOZ201600", ZozIO::eBinary64, false}, Case{"ZOZ202000", ZozIO::eBinary64, false}}) {
        const std::string bytes = Write(mScene, ZozWriterZoz7::eBINARY, c.mVersion);
        const std::string outline = RecordOutline(bytes, c.mWidth);
        // The newline and two spaces tie the match to an object record at that depth, not to a
        // deeper mention of the same word.
        const size_t at = outline.find("\n  AnimationStack ");
        ASSERT_NE(at, std::string::npos) << c.mVersion;
        // Cuts out the whole heading line with its newline. The start is at + 1 and the length
        // runs to the next newline: with at = 10 and that newline at 40, 30 characters from 11 to
        // 40 are taken.
        const std::string block = Zoz7OutlineBlock(outline, outline.substr(at + 1, outline.find('\n', at + 1) - at));
        // Comparing the search result with the expected flag covers both directions, so a
        // thumbnail that should not be there fails as well.
        EXPECT_EQ(block.find("    Thumbnail 0\n") != std::string::npos, c.mInStack) << c.mVersion << "\n" << block;
        // Two property blocks then: the stack's and the thumbnail's.
        const size_t first = block.find("\n    Properties70 0\n");
        EXPECT_EQ(first != std::string::npos && block.find("\n    Properties70 0\n", first + 1) != std::string::npos,
                  c.mInStack)
            << c.mVersion;
        // Every take repeats the thumbnail whatever the version.
        EXPECT_NE(Zoz7OutlineBlock(outline, "  Take 1\n").find("    Thumbnail 0\n"), std::string::npos) << c.mVersion;
        // Reading the file back shows that the importer accepts a stack record both with and
        // without the extra thumbnail.
        ZozScene* read = Read(bytes);
        ASSERT_NE(read, nullptr) << c.mVersion;
        EXPECT_NE(Zoz7Named(*read, ZozAnimStack::ClassId, "Take"), nullptr) << c.mVersion;
    }
}
