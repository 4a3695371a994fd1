// The connection section against the plain way of applying it: each record's ends looked up by name, checked
// and connected one after another. Files of repeated, self, dangling and already joined links, under ids the
// reader keeps in an array, ids it must hash and ids that make it move from one to the other, in text and
// binary form, read to the same sources and destinations, in the same order, on every object. And the file-id
// table against a plain map under random inserts and removals.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7ids.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// A multiplicative generator whose whole state is the seed given in braces. A fixed seed therefore
// rebuilds the same files and the same table work on each run, and a failure printed with its
// round and step can be repeated.
struct Rng
{
    uint64_t mState;
    uint64_t Next()
    {
        // The product and sum wrap modulo 2^64, which unsigned arithmetic allows. The low bits of
        // such a sequence repeat after short periods, so the shift drops 17 of them, and results
        // stay below 2^47.
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return mState >> 17;
    }
    // Gives 0 to n - 1. n must be above zero, as the remainder by zero is undefined; callers that
    // draw from a list check or know that it has entries.
    int Below(int n) { return int(Next() % uint64_t(n)); }
};

// One connection record with room for the fields of any tag. The tag decides which of them are
// written and applied: "OO" uses the two ids, "PP" both ids and both names, "EP" no source id at
// all. Unused fields may hold values, which the writers leave out.
struct LinkRecord
{
    std::string mTag;
    long long mSource = 0;
    std::string mSourceName;
    long long mDestination = 0;
    std::string mDestinationName;
};

// The one description that the text writer, the binary writer and the plain application all work
// from. An object's place in mIds picks its kind, so the order of the ids matters as well as their
// values.
struct LinkFile
{
    std::vector<long long> mIds;
    std::vector<LinkRecord> mLinks;
};

// Indexed by i % 5 in both writers, which give the first two kinds the subtype "Null" and the
// others an empty one. Reordering the list means changing that test in both places.
const char* const kKinds[] = {"Model", "NodeAttribute", "Material", "Texture", "LayeredTexture"};
// Describe looks up the same names, so a property that a link of MakeFile can name is also one
// that is compared.
const char* const kPropertyNames[] = {"Visibility", "Lcl Translation", "NoSuchProperty"};

// The plain way finds objects by this name alone, so ids must differ within a file for each name
// to lead to one object.
std::string ObjectName(long long id)
{
    return "X" + std::to_string(id);
}

// Without links the text declares the same objects and an empty connection section. That is the
// scene ApplyPlainly starts from, so the two sides of a comparison differ just in who made the
// connections.
std::string FileText(const LinkFile& file, bool withLinks)
{
    std::string text = Zoz7AsciiPreamble("Model,NodeAttribute,Material,Texture,LayeredTexture") + "Objects:  {\n";
    for (size_t i = 0; i < file.mIds.size(); ++i) {
        const char* kind = kKinds[i % 5];
        const char* subtype = i % 5 <= 1 ? "Null" : "";
        text += std::string("\t") + kind + ": " + std::to_string(file.mIds[i]) + ", \"" + kind +
                "::" + ObjectName(file.mIds[i]) + "\", \"" + subtype + "\" {\n\t}\n";
    }
    text += "}\nConnections:  {\n";
    // Both arms of the conditional give a temporary vector, the first a copy of the links. The
    // range-for keeps it alive until the loop ends.
    for (const LinkRecord& link : withLinks ? file.mLinks : std::vector<LinkRecord>()) {
        text += "\tC: \"" + link.mTag + "\"";
        // An "EP" record has no source id, because its source is the scene itself: "EP" to object
        // 5 is written as C: "EP",5,"Visibility".
        if (link.mTag != "EP")
            text += "," + std::to_string(link.mSource);
        // A property's name comes right behind the id of its object, ahead of the destination. A
        // "PP" record thus reads C: "PP",1,"Visibility",2,"Lcl Translation".
        if (link.mTag == "PO" || link.mTag == "PP")
            text += ",\"" + link.mSourceName + "\"";
        text += "," + std::to_string(link.mDestination);
        if (link.mTag == "OP" || link.mTag == "EP" || link.mTag == "PP")
            text += ",\"" + link.mDestinationName + "\"";
        text += "\n";
    }
    return Zoz7Ascii(text + "}\n");
}

// The connection section of a binary file: the file's links, or none.
void WriteConnections(ZozIO& io, const LinkFile& file, bool withLinks)
{
    io.FieldWriteBegin("Connections");
    io.FieldWriteBlockBegin();
    for (const LinkRecord& link : withLinks ? file.mLinks : std::vector<LinkRecord>()) {
        // The fields follow the order and the tag conditions of FileText. A change to one writer
        // has to be made in the other, or the two forms of a file no longer mean the same links.
        io.FieldWriteBegin("C");
        io.FieldWriteS(link.mTag.c_str());
        if (link.mTag != "EP")
            io.FieldWriteLL(link.mSource);
        if (link.mTag == "PO" || link.mTag == "PP")
            io.FieldWriteS(link.mSourceName.c_str());
        io.FieldWriteLL(link.mDestination);
        if (link.mTag == "OP" || link.mTag == "EP" || link.mTag == "PP")
            io.FieldWriteS(link.mDestinationName.c_str());
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// The same records as a binary file, whose texts the reader copies out of the record bytes.
std::string FileBytes(const LinkFile& file, bool withLinks)
{
    return zudavi_test::Zoz7Binary(7500, [&](ZozIO& io) {
        zudavi_test::Zoz7WritePreamble(io, {"Model", "NodeAttribute", "Material", "Texture", "LayeredTexture"});
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        for (size_t i = 0; i < file.mIds.size(); ++i) {
            const char* kind = kKinds[i % 5];
            io.FieldWriteBegin(kind);
            io.FieldWriteLL(file.mIds[i]);
            io.FieldWriteS((std::string(kind) + "::" + ObjectName(file.mIds[i])).c_str());
            // The same split as in the text form: "Null" for Model and NodeAttribute, empty for
            // the rest.
            io.FieldWriteS(i % 5 <= 1 ? "Null" : "");
            io.FieldWriteBlockBegin();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        WriteConnections(io, file, withLinks);
    });
}

// Links among the objects, the root node (0), the scene (1000) and an id nothing declares, with repeats, self
// links and tags the reader skips.
LinkFile MakeFile(Rng& rng, const std::vector<long long>& ids, int links)
{
    LinkFile file;
    file.mIds = ids;
    auto end = [&]() -> long long {
        // Out of twenty draws one each goes to the root, the scene and the undeclared id, and
        // seventeen to declared objects. The ids the test passes are 1 to 14 or at least 2^50, so
        // they cannot collide with 1000 or 987654321.
        const int pick = rng.Below(20);
        if (pick == 0)
            return 0;
        if (pick == 1)
            return 1000;
        if (pick == 2)
            return 987654321;
        return ids[size_t(rng.Below(int(ids.size())))];
    };
    // Repeated entries weight the draw: "OO" comes four times in ten. "ZZ" has no branch in
    // ApplyPlainly, so the reader must make nothing of it either.
    const char* const kTags[] = {"OO", "OO", "OO", "OO", "OD", "OP", "EP", "PO", "PP", "ZZ"};
    for (int i = 0; i < links; ++i) {
        // About one record in six is an exact copy of an earlier one, which tests the rules for
        // links already made. The check for an empty list comes first because Below(0) would
        // divide by zero.
        if (!file.mLinks.empty() && rng.Below(6) == 0) {
            file.mLinks.push_back(file.mLinks[size_t(rng.Below(int(file.mLinks.size())))]);
            continue;
        }
        LinkRecord link;
        link.mTag = kTags[rng.Below(10)];
        link.mSource = end();
        // One link in eight is made to lead to its own source; end() can also hit the same id by
        // chance.
        link.mDestination = rng.Below(8) == 0 ? link.mSource : end();
        link.mSourceName = kPropertyNames[rng.Below(3)];
        link.mDestinationName = kPropertyNames[rng.Below(3)];
        file.mLinks.push_back(link);
    }
    return file;
}

// Returns the first source object of the scene with this name, or null, which callers treat as a
// dangling end. The file writes "Model::X5" while the search is for "X5", so it counts on the
// reader having taken the kind off.
ZozObject* FindByName(ZozScene& scene, const std::string& name)
{
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = scene.mRootProperty.GetSrcObject(i);
        if (name == object->GetName())
            return object;
    }
    return nullptr;
}

// A null object or an empty name gives an invalid property, so the result of resolve can be passed
// straight in and callers need one IsValid test for a missing object and a missing property alike.
ZozProperty FindProperty(ZozObject* object, const std::string& name)
{
    if (!object || name.empty())
        return ZozProperty();
    return ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name.c_str(), "|", true));
}

// The links applied one by one, each end found by its object's name.
void ApplyPlainly(ZozScene& scene, const LinkFile& file)
{
    // The two fixed ids are answered before the search by name, since neither has an object named
    // by ObjectName. An undeclared id falls through to FindByName and comes back null.
    auto resolve = [&scene](long long id) -> ZozObject* {
        if (id == 0)
            return scene.GetRootNode();
        if (id == 1000)
            return &scene;
        return FindByName(scene, ObjectName(id));
    };
    auto isA = [](const ZozObject* object, const ZozClassId& classId) {
        return object && object->GetClassId().Is(classId);
    };
    for (const LinkRecord& link : file.mLinks) {
        const std::string& tag = link.mTag;
        if (tag == "OO" || tag == "OD") {
            ZozObject* source = resolve(link.mSource);
            ZozObject* destination = resolve(link.mDestination);
            if (source && destination) {
                // A texture may go into a layered texture more than once, and a material onto a
                // node more than once, so these pairs are connected again on each repeat. Any
                // other pair is connected once: a Model linked twice under one Model appears once
                // among its sources, a Texture linked twice to a LayeredTexture appears twice.
                bool repeatable = (isA(destination, ZozLayeredTexture::ClassId) && isA(source, ZozTexture::ClassId)) ||
                                  (isA(destination, ZozNode::ClassId) && isA(source, ZozSurfaceMaterial::ClassId));
                if (repeatable || !destination->mRootProperty.IsConnectedSrcObject(source))
                    destination->mRootProperty.ConnectSrcObject(source);
            }
        } else if (tag == "OP" || tag == "EP") {
            // The source of "EP" is the scene, whatever mSource holds; the record was written
            // without it.
            ZozObject* source = tag == "EP" ? &scene : resolve(link.mSource);
            ZozProperty property = FindProperty(resolve(link.mDestination), link.mDestinationName);
            if (source && property.IsValid() && !property.IsConnectedSrcObject(source))
                property.ConnectSrcObject(source);
        } else if (tag == "PO") {
            // Here the property is the source and the object's root property the destination.
            // Repeats are skipped without exception, unlike the object links above.
            ZozProperty property = FindProperty(resolve(link.mSource), link.mSourceName);
            ZozObject* destination = resolve(link.mDestination);
            if (property.IsValid() && destination && !destination->mRootProperty.IsConnectedSrcProperty(property))
                destination->mRootProperty.ConnectSrcProperty(property);
        } else if (tag == "PP") {
            ZozProperty source = FindProperty(resolve(link.mSource), link.mSourceName);
            ZozProperty destination = FindProperty(resolve(link.mDestination), link.mDestinationName);
            if (source.IsValid() && destination.IsValid() && !destination.IsConnectedSrcProperty(source))
                destination.ConnectSrcProperty(source);
        }
    }
}

// Ends are told apart by name and not by address, because the compared texts come from two
// separate imports. A root property gives its object's name, "X5"; another property gives
// "X5.Visibility"; "-" stands for no owner and "?" for an invalid end.
std::string EndName(const ZozProperty& end)
{
    if (!end.IsValid())
        return "?";
    ZozObject* owner = end.GetZozObject();
    std::string name = owner ? owner->GetName() : "-";
    if (owner && end == owner->mRootProperty)
        return name;
    return name + "." + end.GetNameAsCStr();
}

// Sources stand between "<" and ">", destinations behind. X1 with sources X2 and X3 and
// destination X4 gives "X1 < X2 X3 > X4", and an end without links gives "X1 < >". Peers keep
// their order, so the same links made in another order give another text.
std::string DescribeEnd(const ZozProperty& property)
{
    std::string text = EndName(property) + " <";
    for (int i = 0, count = property.GetSrcCount(); i < count; ++i)
        text += " " + EndName(property.GetSrc(i));
    text += " >";
    for (int i = 0, count = property.GetDstCount(); i < count; ++i)
        text += " " + EndName(property.GetDst(i));
    return text + "\n";
}

// Every object's root and named properties with their sources and destinations, in order.
std::string Describe(ZozScene& scene)
{
    // The scene and root node are added by hand ahead of the scene's source objects, since links
    // can end at both of them.
    std::vector<ZozObject*> objects{&scene, scene.GetRootNode()};
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(); i < count; ++i)
        objects.push_back(scene.mRootProperty.GetSrcObject(i));
    std::string text;
    for (ZozObject* object : objects) {
        text += DescribeEnd(object->mRootProperty);
        for (const char* name : kPropertyNames) {
            ZozProperty property = FindProperty(object, name);
            // Kinds differ in the properties they have. A missing one is left out, which happens
            // alike on both sides of a comparison.
            if (property.IsValid())
                text += "  " + DescribeEnd(property);
        }
    }
    return text;
}

// Each file is read twice, once with its links, which the reader connects, and once without them,
// after which ApplyPlainly connects them. Both scenes must describe to the same text.
TEST_F(Zoz7ReadTest, LinksConnectAsWhenAppliedOneByOne)
{
    // One generator runs through all layouts and counts, so adding or removing a case changes the
    // files of the cases after it.
    Rng rng{12345};
    // mFar gives large ids to all objects. mFarInMiddle gives one to the object at index 7 of 14,
    // so that seven small ids come before it and six after it.
    struct Layout
    {
        const char* mWhat;
        int mObjects;
        bool mFar;
        bool mFarInMiddle;
    };
    const Layout kLayouts[] = {
        {"dense", 14, false, false},
        {"hashed", 14, true, false},
        {"dense, then far", 14, false, true},
    };
    const int kLinkCounts[] = {0, 1, 3, 4, 5, 6, 8, 9, 80};
    for (const Layout& layout : kLayouts) {
        for (int links : kLinkCounts) {
            std::vector<long long> ids;
            for (int i = 0; i < layout.mObjects; ++i) {
                long long id = i + 1;
                // Far ids cannot repeat: two of them differ by a multiple of 7919 plus the
                // difference of their indexes, which is below 14 and zero just for the same
                // object. The offset stays under 792 million, so the sum fits easily in 64 bits.
                if (layout.mFar || (layout.mFarInMiddle && i == layout.mObjects / 2))
                    id = (1LL << 50) + (long long)(rng.Next() % 100000) * 7919 + i;
                ids.push_back(id);
            }
            const LinkFile file = MakeFile(rng, ids, links);
            const std::string what = std::string(layout.mWhat) + ", " + std::to_string(links) + " links";
            for (bool binary : {false, true}) {
                const std::string form = what + (binary ? ", binary" : ", text");
                ASSERT_TRUE(Import(binary ? FileBytes(file, true) : FileText(file, true))) << form << ": " << Message();
                // The description is taken before the second import, which leaves in mScene the
                // scene without links that the plain way then fills.
                const std::string read = Describe(*mScene);
                ASSERT_TRUE(Import(binary ? FileBytes(file, false) : FileText(file, false)))
                    << form << ": " << Message();
                ApplyPlainly(*mScene, file);
                EXPECT_EQ(read, Describe(*mScene)) << form;
            }
        }
    }
}

TEST(ZozFileIdTable, AnswersAsAPlainMapUnderRandomWork)
{
    // Each round mixes ids the array holds with, in some rounds, ids that move everything into the hashed map.
    ZozNode* const objects[] = {reinterpret_cast<ZozNode*>(uintptr_t(0x1000)),
                                reinterpret_cast<ZozNode*>(uintptr_t(0x2000)),
                                reinterpret_cast<ZozNode*>(uintptr_t(0x3000))};
    for (int round = 0; round < 6; ++round) {
        Rng rng{uint64_t(round) * 7 + 1};
        ZozFileIdTable table;
        std::map<long long, ZozFileIdTable::Slot> plain;
        // Odd rounds reserve 300 places while ids run up to 599, so growth past the reserved size
        // is tested too.
        if (round % 2)
            table.Reserve(300);
        // Rounds 0 and 1 keep to small ids. Round 2 draws a far id about once in 1000 steps, so
        // roughly four times, and the later rounds about once in 50, so roughly 80 times.
        const bool far = round >= 2;
        for (int step = 0; step < 4000; ++step) {
            // Round 5 shifts the range to -3 to 596, which brings in negative ids.
            long long id = rng.Below(600) - (round == 5 ? 3 : 0);
            if (far && rng.Below(round == 2 ? 1000 : 50) == 0)
                id = (long long)(rng.Next() << 20);
            const int op = rng.Below(10);
            // Six draws in ten insert and two remove. One value clears both tables, but just once
            // in 200 of its draws, so about twice a round; what remains does nothing but the
            // lookup below.
            if (op < 6) {
                // The pointers are made-up addresses that the test compares and does not follow.
                // The step as mEntry shows which insertion a found slot came from.
                ZozFileIdTable::Slot slot{objects[rng.Below(3)], step};
                bool inserted = false;
                table.Insert(id, slot, &inserted);
                // emplace leaves an existing entry alone and reports false. The table must do the
                // same, and the slot comparison below fails if a second insertion replaced the
                // first.
                const bool expected = plain.emplace(id, slot).second;
                ASSERT_EQ(inserted, expected) << round << " " << step;
            } else if (op < 8) {
                ASSERT_EQ(table.Remove(id), plain.erase(id) == 1) << round << " " << step;
            } else if (op == 8 && rng.Below(200) == 0) {
                table.Clear();
                plain.clear();
            }
            // The id just worked on is looked up after each step, so an error shows at the step
            // that caused it and not in the sweep at the end.
            const ZozFileIdTable::Slot* found = table.Find(id);
            auto it = plain.find(id);
            ASSERT_EQ(found != nullptr, it != plain.end()) << round << " " << step;
            if (found) {
                EXPECT_EQ(found->mObject, it->second.mObject);
                EXPECT_EQ(found->mEntry, it->second.mEntry);
            }
            ASSERT_EQ(table.GetCount(), int(plain.size()));
        }
        // The sweep reaches past both ends of the range the small ids are drawn from, so an entry
        // that should not be there is noticed as well as one that is lost.
        for (long long id = -5; id < 700; ++id) {
            auto it = plain.find(id);
            const ZozFileIdTable::Slot* found = table.Find(id);
            ASSERT_EQ(found != nullptr, it != plain.end()) << round << " " << id;
            if (found)
                EXPECT_EQ(found->mEntry, it->second.mEntry);
        }
        // Far ids lie outside the sweep and are checked from the plain map's side.
        for (const auto& [id, slot] : plain)
            ASSERT_NE(table.Find(id), nullptr) << round << " " << id;
        if (round == 0 || round == 1)
            EXPECT_FALSE(table.IsHashed()) << round;
        // Round 2 is tested neither way, because its few far ids may or may not have led to an
        // insertion.
        if (round >= 3)
            EXPECT_TRUE(table.IsHashed()) << round;
    }
}

TEST_F(Zoz7ReadTest, AnObjectsFirstIdOutlivesTheLogOfIds)
{
    // Removals before and after the first one, which builds the map from the log, give up each object's first
    // id as long as it is still that object's.
    ZozStatus status;
    // The reader gets no file to read; the test calls nothing but its id functions.
    ZozReaderZoz7_Impl impl(*mManager, nullptr, nullptr, status);
    ZozNode* a = ZozNode::Create(mScene, "A");
    ZozNode* b = ZozNode::Create(mScene, "B");
    ZozNode* c = ZozNode::Create(mScene, "C");
    // Id 3 goes to a, and b's attempt at it does not take it away. It still counts as b's first
    // id, so the first ids are now 3 for a, 3 for b and 5 for c.
    impl.AddObjectId(3, a);
    impl.AddObjectId(3, b);
    impl.AddObjectId(4, b);
    impl.AddObjectId(5, c);
    impl.ClearObjectIds();
    impl.AddObjectId(5, c);
    impl.AddObjectId(6, c);
    impl.AddObjectId(3, a);
    // b's first id is 3, held by a: nothing goes.
    impl.RemoveObjectId(b);
    EXPECT_EQ(impl.ResolveId(3), a);
    // One removal gives up one id: c's first id 5 goes, while 6, added later, still leads to c.
    impl.RemoveObjectId(c);
    EXPECT_EQ(impl.ResolveId(5), nullptr);
    EXPECT_EQ(impl.ResolveId(6), c);
    // After the first removal, ids go straight into the map.
    impl.AddObjectId(7, b);
    // c lost its first id in the removal above, so 8 takes that place although 6 still belongs to
    // c. The next removal of c therefore drops 8 and leaves 6.
    impl.AddObjectId(8, c);
    impl.RemoveObjectId(b);
    EXPECT_EQ(impl.ResolveId(7), nullptr);
    impl.RemoveObjectId(c);
    EXPECT_EQ(impl.ResolveId(8), nullptr);
    EXPECT_EQ(impl.ResolveId(6), c);
    impl.RemoveObjectId(a);
    EXPECT_EQ(impl.ResolveId(3), nullptr);
}

// Models each holding two user properties of long names, linked by the records of the file.
std::string LongNamesText(const LinkFile& file, bool withLinks, const std::string (&names)[2])
{
    std::string text = Zoz7AsciiPreamble("Model") + "Objects:  {\n";
    for (long long id : file.mIds) {
        text += "\tModel: " + std::to_string(id) + ", \"Model::" + ObjectName(id) + "\", \"Null\" {\n";
        text += "\t\tProperties70:  {\n";
        // Name, type, flag and value must match the "P" records of LongNamesBytes, since the test
        // also compares the text and binary results with each other.
        for (const std::string& name : names)
            text += "\t\t\tP: \"" + name + "\", \"int\", \"Integer\", \"U\",3\n";
        text += "\t\t}\n\t}\n";
    }
    std::string links = FileText(LinkFile{{}, file.mLinks}, withLinks);
    // The connection section of the file of no objects, which stands after its empty object section.
    const size_t at = links.find("Connections:");
    // Cutting at the section's name drops the header and preamble that FileText put in front, as
    // this text already has its own.
    return Zoz7Ascii(text + "}\n" + links.substr(at));
}

std::string LongNamesBytes(const LinkFile& file, bool withLinks, const std::string (&names)[2])
{
    return zudavi_test::Zoz7Binary(7500, [&](ZozIO& io) {
        zudavi_test::Zoz7WritePreamble(io, {"Model"});
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        for (long long id : file.mIds) {
            io.FieldWriteBegin("Model");
            io.FieldWriteLL(id);
            io.FieldWriteS(("Model::" + ObjectName(id)).c_str());
            io.FieldWriteS("Null");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Properties70");
            io.FieldWriteBlockBegin();
            for (const std::string& name : names) {
                io.FieldWriteBegin("P");
                io.FieldWriteS(name.c_str());
                io.FieldWriteS("int");
                io.FieldWriteS("Integer");
                io.FieldWriteS("U");
                io.FieldWriteI(3);
                io.FieldWriteEnd();
            }
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        WriteConnections(io, file, withLinks);
    });
}

// Describe, with the properties of those names too.
std::string DescribeWith(ZozScene& scene, const std::string (&names)[2])
{
    std::string text = Describe(scene);
    // Each line starts with the object's name and then has the form of DescribeEnd, so a
    // property's own line contains its name followed by " <". The test below searches for that.
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = scene.mRootProperty.GetSrcObject(i);
        for (const std::string& name : names)
            if (ZozProperty property = FindProperty(object, name); property.IsValid())
                text += std::string(object->GetName()) + ": " + DescribeEnd(property);
    }
    return text;
}

// A binary record is read off its bytes when its tag and names are short texts, and through the stream when they
// are not: records of both sorts, one after another and of every kind, connect as the plain way does, and as
// the same records in text form.
TEST_F(Zoz7ReadTest, RecordsReadOffTheirBytesConnectAsThoseReadThroughTheStream)
{
    const std::vector<long long> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Names the reader takes in place, and names it leaves to the stream: 127 bytes fit its room, 128 do not.
    const std::string kLong[2] = {"Visibility" + std::string(117, 'x'), "Visibility" + std::string(118, 'y')};
    // "Visibility" has ten letters, so the long names come to 127 and 128 bytes. They begin with a
    // real property's name and "V" is the start of one, so a match on part of a name would give
    // other links than the plain way. The empty name finds no property.
    const std::string kNames[] = {"Visibility", "Lcl Translation", "", kLong[0], kLong[1], "V"};
    // The first six tags are ones ApplyPlainly acts on. The last four, too long, too short or
    // empty, must connect nothing.
    const char* const kTags[] = {"OO", "OD", "OP", "EP", "PO", "PP", "OOOO", "O", "", "PPP"};
    Rng rng{777};
    for (int round = 0; round < 6; ++round) {
        LinkFile file;
        file.mIds = ids;
        for (int i = 0; i < 60; ++i) {
            LinkRecord link;
            // Every third record takes one of the six working tags; the others draw from all ten.
            link.mTag = kTags[rng.Below(i % 3 == 0 ? 6 : 10)];
            // Each link leads to a smaller id or the root, so that no parent links close a loop.
            const int source = rng.Below(10);
            link.mSource = ids[size_t(source)];
            // For source index 4, which is id 5, the destination is one of the ids 1 to 4 or the
            // root. Index 0 has no smaller id and takes the root, which also keeps Below from
            // being called with zero.
            link.mDestination = source == 0 || rng.Below(10) == 0 ? 0 : ids[size_t(rng.Below(source))];
            link.mSourceName = kNames[rng.Below(6)];
            link.mDestinationName = kNames[rng.Below(6)];
            file.mLinks.push_back(link);
        }
        std::string described[2];
        for (bool binary : {false, true}) {
            const std::string form = "round " + std::to_string(round) + (binary ? ", binary" : ", text");
            auto bytes = [&](bool withLinks) {
                return binary ? LongNamesBytes(file, withLinks, kLong) : LongNamesText(file, withLinks, kLong);
            };
            ASSERT_TRUE(Import(bytes(true))) << form << ": " << Message();
            // The bool serves as index: the text form goes to 0 and the binary form to 1.
            described[binary] = DescribeWith(*mScene, kLong);
            ASSERT_TRUE(Import(bytes(false))) << form << ": " << Message();
            ApplyPlainly(*mScene, file);
            EXPECT_EQ(described[binary], DescribeWith(*mScene, kLong)) << form;
        }
        EXPECT_EQ(described[0], described[1]) << "round " << round;
        // Links of both sorts of names were made: some line of each lists a peer.
        for (const std::string& name : kLong) {
            int lines = 0;
            int bare = 0;
            // Among a line's peers a name is followed by another peer, ">" or the line's end, so
            // name plus " <" is found just at the property's own line. Such a line is bare when
            // the five characters " < >" and line break follow. More lines than bare ones means
            // some link was made.
            for (size_t at = described[1].find(name + " <"); at != std::string::npos;
                 at = described[1].find(name + " <", at + 1)) {
                ++lines;
                bare += described[1].compare(at + name.size(), 5, " < >\n") == 0;
            }
            EXPECT_GT(lines, bare) << "round " << round;
        }
    }
}

} // namespace
