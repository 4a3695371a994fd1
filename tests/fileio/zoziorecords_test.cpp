// The record-level readers and writers every file generation shares, driven through a bare record stream and a
// context of their own: no generation's reader or writer takes part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io_fixture.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zozbinarydatareader.h"
#include "zudavi/fileio/zozbinarytarget.h"
#include "zudavi/fileio/zoziobinarydata.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zoziotypenames.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::ReadBack;
using zudavi_test::WriteFile;

namespace {

class ZozIORecordsTest : public ::testing::TestWithParam<ZozIO::BinaryType>
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    // The body's records inside one "Thing" record, read back with its block entered.
    template <typename Body> std::unique_ptr<ReadBack> InThing(Body body)
    {
        const ZozIO::BinaryType type = GetParam();
        std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            io.FieldWriteBegin("Thing");
            io.FieldWriteBlockBegin();
            body(io);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        auto file = std::make_unique<ReadBack>(bytes, type);
        EXPECT_TRUE(file->mOpened);
        EXPECT_TRUE(file->IO().FieldReadBegin("Thing"));
        EXPECT_TRUE(file->IO().FieldReadBlockBegin());
        return file;
    }

    // Eight points, six quadrangles.
    ZozMesh* Cube(const char* name)
    {
        ZozMesh* mesh = ZozMesh::Create(mManager, name);
        mesh->InitControlPoints(8);
        for (int i = 0; i < 8; ++i)
            mesh->SetControlPointAt(ZozVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0), i);
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& face : faces) {
            mesh->BeginPolygon();
            for (int corner : face)
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
        return mesh;
    }

    // What reading a block of rows into one object leaves: the rows written back, the page's writes counted (its
    // shape left out) and how far the change stamp moved.
    struct RowsRead
    {
        std::string mWritten;
        ZozPropertyPage::EditMark mMark;
        uint64_t mStampMoves = 0;
    };
    template <typename Write> RowsRead ReadRowsInto(Write write, ZozObject* target);

    ZozManager* mManager = nullptr;
};

} // namespace

TEST_P(ZozIORecordsTest, PropertyBlocksRoundTripWithoutAGeneration)
{
    ZozObject* source = ZozObject::Create(mManager, "Source");
    ZozProperty weight = ZozProperty::Create(source, ZozDoubleDT, "Weight");
    weight.ModifyFlag(ZozPropertyFlags::EFlags(ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eUserDefined), true);
    weight.SetLimits(-1.0, 10.0);
    weight.Set(3.5);
    ZozProperty mode = ZozProperty::Create(source, ZozEnumDT, "Mode");
    mode.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
    mode.AddEnumValue("Low");
    mode.AddEnumValue("High");
    mode.Set(1);
    const std::string bytes(300, 'x');
    ZozProperty data = ZozProperty::Create(source, ZozBlobDT, "Data");
    data.Set(ZozBlob(bytes.data(), int(bytes.size())));

    auto file = InThing([&](ZozIO& io) {
        io.FieldWriteBegin("Properties70");
        io.FieldWriteBlockBegin();
        for (ZozProperty* property : {&weight, &mode, &data})
            ZozIOWriteProperty(io, *property);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ZozObject* target = ZozObject::Create(mManager, "Target");
    ZozIOReadContext context{file->IO(), *mManager, file->mStatus};
    EXPECT_TRUE(ZozIOReadProperties(context, *target));
    EXPECT_FALSE(file->mStatus.Error()) << file->mStatus.GetErrorString();

    auto find = [&](const char* name) {
        return ZozProperty(target->mRootProperty.GetPropertyHandle().Find(name, "|", true));
    };
    ZozProperty readWeight = find("Weight");
    ASSERT_TRUE(readWeight.IsValid());
    EXPECT_DOUBLE_EQ(readWeight.Get<double>(), 3.5);
    EXPECT_TRUE(readWeight.GetFlag(ZozPropertyFlags::eUserDefined));
    EXPECT_DOUBLE_EQ(readWeight.GetMinLimit(), -1.0);
    EXPECT_DOUBLE_EQ(readWeight.GetMaxLimit(), 10.0);
    ZozProperty readMode = find("Mode");
    ASSERT_TRUE(readMode.IsValid());
    ASSERT_EQ(readMode.GetEnumCount(), 2);
    EXPECT_STREQ(readMode.GetEnumValue(1), "High");
    EXPECT_EQ(readMode.Get<int>(), 1);
    ZozProperty readData = find("Data");
    ASSERT_TRUE(readData.IsValid());
    const ZozBlob blob = readData.Get<ZozBlob>();
    ASSERT_EQ(blob.Size(), int(bytes.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(blob.Access()), size_t(blob.Size())), bytes);
    target->Destroy();
    source->Destroy();
}

TEST_P(ZozIORecordsTest, BinaryDataRefusesASizeItsChunksDoNotHold)
{
    const std::string bytes = "abcdef";
    struct Case
    {
        const char* mWhat;
        int mDeclared;
        bool mResult;
        const char* mMessage;
    };
    const Case kCases[] = {
        {"exact", 6, true, ""},
        {"fewer than the chunks", 4, true, ""},
        {"more than the chunks", 7, false, "Error decoding binary data chunk. Cannot write data."},
        {"negative", -1, false, "Error decoding binary data chunk. Cannot write data."},
    };
    for (const Case& c : kCases) {
        auto file = InThing([&](ZozIO& io) {
            io.FieldWriteBegin("Content");
            io.FieldWriteI(c.mDeclared);
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("BinaryData");
            io.FieldWriteR(bytes.data(), int(bytes.size()));
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        ZozIO& io = file->IO();
        ASSERT_TRUE(io.FieldReadBegin("Content")) << c.mWhat;
        ZozBinaryBlobTarget target;
        ZozIOReadContext context{io, *mManager, file->mStatus};
        EXPECT_EQ(ZozIOReadBinaryData(context, target), c.mResult) << c.mWhat;
        io.FieldReadEnd();
        EXPECT_EQ(file->mStatus.GetErrorString(), std::string(c.mMessage)) << c.mWhat;
        if (c.mResult)
            EXPECT_EQ(std::string(static_cast<const char*>(target.GetBlob().Access()), size_t(c.mDeclared)),
                      bytes.substr(0, size_t(c.mDeclared)))
                << c.mWhat;
    }
}

// A size without a block of chunks after it sizes nothing: such a record holds no byte.
TEST_P(ZozIORecordsTest, BinaryDataWithoutChunksSizesNothing)
{
    auto file = InThing([&](ZozIO& io) {
        io.FieldWriteBegin("Content");
        io.FieldWriteI(1 << 30);
        io.FieldWriteEnd();
    });
    ZozIO& io = file->IO();
    ASSERT_TRUE(io.FieldReadBegin("Content"));
    ZozBinaryBlobTarget target;
    ZozIOReadContext context{io, *mManager, file->mStatus};
    EXPECT_FALSE(ZozIOReadBinaryData(context, target));
    io.FieldReadEnd();
    EXPECT_EQ(target.GetBlob().Size(), 0);
}

TEST_P(ZozIORecordsTest, BinaryDataTakesAnySplitOfItsChunks)
{
    struct Case
    {
        const char* mWhat;
        int mDeclared;
        std::vector<std::vector<std::string>> mRecords;
        std::string mExpected;
    };
    const Case kCases[] = {
        {"10 over two values of 6", 10, {{"abcdef", "ghijkl"}}, "abcdefghij"},
        {"10 over two records of 6", 10, {{"abcdef"}, {"ghijkl"}}, "abcdefghij"},
        {"uneven values", 5, {{"ab", "c", "de"}}, "abcde"},
        {"a record past the size", 3, {{"abc"}, {"def"}}, "abc"},
        {"size 0", 0, {{"abc"}}, ""},
    };
    for (const Case& c : kCases) {
        auto file = InThing([&](ZozIO& io) {
            io.FieldWriteBegin("Content");
            io.FieldWriteI(c.mDeclared);
            io.FieldWriteBlockBegin();
            for (const std::vector<std::string>& record : c.mRecords) {
                io.FieldWriteBegin("BinaryData");
                for (const std::string& value : record)
                    io.FieldWriteR(value.data(), int(value.size()));
                io.FieldWriteEnd();
            }
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        ZozIO& io = file->IO();
        ASSERT_TRUE(io.FieldReadBegin("Content")) << c.mWhat;
        ZozBinaryBlobTarget target;
        ZozIOReadContext context{io, *mManager, file->mStatus};
        EXPECT_TRUE(ZozIOReadBinaryData(context, target)) << c.mWhat;
        io.FieldReadEnd();
        EXPECT_EQ(file->mStatus.GetCode(), ZozStatus::eSuccess) << c.mWhat;
        ASSERT_EQ(int(target.GetBlob().Size()), c.mDeclared) << c.mWhat;
        if (c.mDeclared > 0)
            EXPECT_EQ(std::string(static_cast<const char*>(target.GetBlob().Access()), size_t(c.mDeclared)),
                      c.mExpected)
                << c.mWhat;
    }
}

TEST_P(ZozIORecordsTest, LayerElementsRoundTripAndStrictCountsAreChecked)
{
    ZozMesh* source = Cube("Source");
    ZozLayer* layer = source->GetLayer(0);
    if (!layer)
        layer = source->GetLayer(source->CreateLayer());
    auto* normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(ZozLayerElement::eNormal));
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    for (int i = 0; i < 8; ++i)
        normals->GetDirectArray().Add(ZozVector4(0.0, 0.0, i, 0.0));

    auto file = InThing([&](ZozIO& io) {
        ZozMultiMap map(20);
        const ZozIOWriteContext context{io, 201600};
        EXPECT_TRUE(ZozIOWriteLayerElementNormals(context, *source, map));
        EXPECT_TRUE(ZozIOWriteLayers(context, *source, map));
    });
    // A mesh of fewer points than the normals: strict reading refuses the array, relaxed keeps it.
    for (bool strict : {true, false}) {
        for (int points : {8, 6}) {
            ZozIO& io = file->IO();
            io.FieldReadResetPosition();
            file->mStatus.Clear();
            ZozMesh* target = ZozMesh::Create(mManager, "Target");
            target->InitControlPoints(points);
            ZozIOReadContext context{io, *mManager, file->mStatus, strict};
            EXPECT_TRUE(ZozIOReadLayerElements(context, *target));
            ZozLayer* read = target->GetLayer(0);
            ASSERT_TRUE(read) << strict << " " << points;
            ZozLayerElementNormal* readNormals = read->GetNormals();
            ASSERT_TRUE(readNormals) << strict << " " << points;
            const bool refused = strict && points != 8;
            EXPECT_EQ(readNormals->GetDirectArray().GetCount(), refused ? 0 : 8) << strict << " " << points;
            EXPECT_EQ(file->mStatus.GetCode(), refused ? ZozStatus::eInvalidParameter : ZozStatus::eSuccess);
            if (!refused)
                EXPECT_DOUBLE_EQ(readNormals->GetDirectArray().GetAt(5).mData[2], 5.0);
            target->Destroy();
        }
    }
    source->Destroy();
}

namespace {

// Counts the sets an object tells its handlers of.
struct SetCounter : ZozEventHandler
{
    explicit SetCounter(int* sets) : mSets(sets) {}
    int GetHandledEventTypeId() const override { return ZozObjectPropertyChanged::GetClassTypeId(); }
    void HandleEvent(const ZozEventBase&) override { ++*mSets; }
    int* mSets;
};

// The properties below the parent, each before its children, as records: every one, or every step-th child.
// Answers how many of them carry a value.
int WritePropertiesBelow(ZozIO& io, const ZozPropertyHandle& parent, int step = 1)
{
    int values = 0;
    int at = 0;
    for (ZozPropertyHandle child = parent.GetChild(); child.Valid(); child = child.GetSibling()) {
        ZozProperty property(child);
        if (at++ % step == 0) {
            ZozIOWriteProperty(io, property);
            values += PropertiesNoValue(property.GetPropertyDataType()) ? 0 : 1;
        }
        values += WritePropertiesBelow(io, child, step);
    }
    return values;
}

template <typename Write> ZozIORecordsTest::RowsRead ZozIORecordsTest::ReadRowsInto(Write write, ZozObject* target)
{
    RowsRead read;
    auto file = InThing(write);
    ZozIOReadContext context{file->IO(), *mManager, file->mStatus};
    ZozPropertyPage* page = target->mRootProperty.GetPropertyHandle().GetPage();
    const ZozPropertyPage::EditMark before = page->GetEditMark();
    const uint64_t stamp = ZozChangeStamp();
    EXPECT_TRUE(ZozIOReadProperties(context, *target));
    read.mStampMoves = ZozChangeStamp() - stamp;
    read.mMark = page->GetEditMark();
    read.mMark.mShape = 0;
    read.mMark.mValues -= before.mValues;
    read.mMark.mOther -= before.mOther;
    EXPECT_FALSE(file->mStatus.Error()) << file->mStatus.GetErrorString();
    read.mWritten = WriteFile(GetParam(), zudavi_test::VersionFor(GetParam()),
                              [&](ZozIO& io) { WritePropertiesBelow(io, target->mRootProperty.GetPropertyHandle()); });
    return read;
}

} // namespace

// A reader's memo of its rows' type words, kept over block after block, must answer as the manager does: rows of
// every registered kind (labelled ones too), more distinct words than the memo holds, and a word no type has,
// asked just before a type is registered under it and just after. Each block is read with the memo and without.
TEST_P(ZozIORecordsTest, RowTypesThroughTheMemoAnswerAsTheManager)
{
    ZozObject* source = ZozObject::Create(mManager, "Source");
    const ZozDataType* const kTypes[] = {
        &ZozIntDT,        &ZozDoubleDT,   &ZozBoolDT,      &ZozEnumDT,  &ZozStringDT,
        &ZozTimeDT,       &ZozColor3DT,   &ZozDouble3DT,   &ZozFloatDT, &ZozDouble4DT,
        &ZozVisibilityDT, &ZozLongLongDT, &ZozDouble4x4DT, &ZozUIntDT,  &ZozLocalTranslationDT,
        &ZozCompoundDT};
    int index = 0;
    for (const ZozDataType* type : kTypes) {
        const std::string name = "P" + std::to_string(index++);
        ASSERT_TRUE(ZozProperty::Create(source, *type, name.c_str()).IsValid()) << name;
    }
    // Per width, as the registered types are the process's.
    const std::string later = "ZozIOMemoLaterType" + std::to_string(int(GetParam()));
    ZozIOTypeNames names;
    // Every kind and the later word, the later word alone, then (registered) the later word alone and every kind.
    for (int step = 0; step < 4; ++step) {
        const bool registered = step >= 2;
        if (step == 2) {
            ASSERT_TRUE(mManager->CreateDataType(later.c_str(), eZozInt).Valid());
        }
        const auto write = [&](ZozIO& io) {
            io.FieldWriteBegin("Properties70");
            io.FieldWriteBlockBegin();
            if (step == 0 || step == 3)
                WritePropertiesBelow(io, source->mRootProperty.GetPropertyHandle());
            io.FieldWriteBegin("P");
            io.FieldWriteS("Later");
            io.FieldWriteS(later.c_str());
            io.FieldWriteS("");
            io.FieldWriteS("U");
            io.FieldWriteI(7);
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        };
        std::string written[2];
        for (int k = 0; k < 2; ++k) {
            auto file = InThing(write);
            ZozIOReadContext context{file->IO(), *mManager, file->mStatus};
            context.mTypeNames = k == 0 ? &names : nullptr;
            ZozObject* target = ZozObject::Create(mManager, "Target");
            EXPECT_TRUE(ZozIOReadProperties(context, *target));
            EXPECT_FALSE(file->mStatus.Error()) << file->mStatus.GetErrorString();
            EXPECT_EQ(target->mRootProperty.GetPropertyHandle().Find("Later", "|", true).Valid(), registered) << k;
            written[k] = WriteFile(GetParam(), zudavi_test::VersionFor(GetParam()), [&](ZozIO& io) {
                WritePropertiesBelow(io, target->mRootProperty.GetPropertyHandle());
            });
            target->Destroy();
        }
        EXPECT_EQ(written[0], written[1]) << step;
    }
    source->Destroy();
}

// On an object whose sets no one hears, a property a row makes is made with its value in the add. What it then
// holds must be what the long way makes of the same block, each set asked and told as on an object with a
// handler: the same properties written back byte for byte (names, types, flags, values, limits), the same flag
// masks, the same writes counted on the page and the same moves of the change stamp. Rows of every storage type,
// at the root and under a made parent, user rows with limits, a zero value and rows for properties the class has.
TEST_P(ZozIORecordsTest, QuietObjectsHoldWhatTheirRowsMakeTheLongWay)
{
    ZozObject* source = ZozObject::Create(mManager, "Source");
    const ZozDataType* const kTypes[] = {&ZozCharDT,       &ZozUCharDT,
                                         &ZozShortDT,      &ZozUShortDT,
                                         &ZozIntDT,        &ZozUIntDT,
                                         &ZozLongLongDT,   &ZozULongLongDT,
                                         &ZozFloatDT,      &ZozHalfFloatDT,
                                         &ZozDoubleDT,     &ZozDouble2DT,
                                         &ZozDouble3DT,    &ZozDouble4DT,
                                         &ZozDouble4x4DT,  &ZozBoolDT,
                                         &ZozEnumDT,       &ZozStringDT,
                                         &ZozTimeDT,       &ZozColor3DT,
                                         &ZozVisibilityDT, &ZozLocalTranslationDT};
    ZozProperty group = ZozProperty::Create(source, ZozCompoundDT, "Group");
    ASSERT_TRUE(group.IsValid());
    int index = 0;
    for (const ZozDataType* type : kTypes) {
        for (ZozProperty* parent : {static_cast<ZozProperty*>(nullptr), &group}) {
            const std::string name = "P" + std::to_string(index);
            ZozProperty property = parent ? ZozProperty::Create(*parent, *type, name.c_str())
                                          : ZozProperty::Create(source, *type, name.c_str());
            ASSERT_TRUE(property.IsValid()) << name;
            // Values of the type's own width; every third one left at zero.
            double values[16];
            for (int k = 0; k < 16; ++k)
                values[k] = index % 3 == 2 ? 0.0 : 1.5 * (k + 1) * (index % 2 ? -1 : 1) + index;
            const EZozType storage = type->GetType();
            if (storage == eZozString) {
                property.Set(ZozString(name.c_str()));
            } else if (storage == eZozTime) {
                property.Set(ZozTime(int64_t(index) * 1000));
            } else if (ZozTypeComponentCount(storage) > 1) {
                ASSERT_TRUE(property.Set(values, storage) || index % 3 == 2) << name;
            } else {
                ASSERT_TRUE(property.Set(values, eZozDouble) || index % 3 == 2) << name;
            }
            unsigned flags = ZozPropertyFlags::eAnimatable;
            if (index % 4 == 1)
                flags |= ZozPropertyFlags::eUserDefined;
            if (index % 5 == 3)
                flags |= ZozPropertyFlags::eHidden | 0x280u;
            property.ModifyFlag(ZozPropertyFlags::EFlags(flags), true);
            if (index % 4 == 1)
                property.SetLimits(-3.0, 40.0);
            ++index;
        }
    }
    // A class property of the node, found rather than made.
    ZozProperty visibility = ZozProperty::Create(source, ZozVisibilityDT, "Visibility");
    visibility.Set(0.25);

    // Some rows again: those find what the first made.
    int valueRows = 0;
    const auto write = [&](ZozIO& io) {
        io.FieldWriteBegin("Properties70");
        io.FieldWriteBlockBegin();
        valueRows = WritePropertiesBelow(io, source->mRootProperty.GetPropertyHandle());
        valueRows += WritePropertiesBelow(io, source->mRootProperty.GetPropertyHandle(), 5);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    };
    for (const bool node : {false, true}) {
        const auto make = [&](const char* name) {
            return node ? static_cast<ZozObject*>(ZozNode::Create(mManager, name))
                        : ZozAnimCurveNode::Create(mManager, name);
        };
        // The class's first object is made before both, so that neither is the one that fills its template.
        ZozObject* first = make("First");
        ZozObject* targets[2] = {make("Quiet"), make("Heard")};
        RowsRead reads[2];
        int sets[2] = {};
        std::vector<unsigned> masks[2];
        targets[1]->AddListener(new SetCounter(&sets[1]));
        for (int k = 0; k < 2; ++k) {
            ZozObject* target = targets[k];
            reads[k] = ReadRowsInto(write, target);
            for (ZozPropertyHandle child = target->mRootProperty.GetPropertyHandle().GetChild(); child.Valid();
                 child = child.GetSibling())
                masks[k].push_back(unsigned(child.GetOverriddenFlags()));
        }
        for (ZozObject* object : {first, targets[0], targets[1]})
            object->Destroy();
        const char* className = node ? "node" : "curve node";
        // Each row's set is told to the handler (a user enumeration's twice).
        EXPECT_GE(sets[1], valueRows) << className;
        EXPECT_EQ(reads[0].mWritten, reads[1].mWritten) << className;
        EXPECT_EQ(masks[0], masks[1]) << className;
        EXPECT_EQ(reads[0].mMark, reads[1].mMark) << className;
        EXPECT_EQ(reads[0].mStampMoves, reads[1].mStampMoves) << className;
    }
    source->Destroy();
}

// Rows for properties a node's class already has, each found on a fresh node: some give the class's own value
// (a write that changes nothing and overrides nothing) and some another one, of several storage types, flagged
// as the class flags them or not. On a quiet node the write is the handle's alone; it must leave what the long
// way leaves on a node with a handler: the same values, value and flag overrides, page write counts, change
// stamp moves and written bytes.
TEST_P(ZozIORecordsTest, QuietNodesWriteFoundRowsAsTheLongWay)
{
    ZozNode* source = ZozNode::Create(mManager, "Source");
    ASSERT_TRUE(source);
    source->Show.Set(true);
    source->Visibility.Set(0.5);
    source->DefaultAttributeIndex.Set(-1);
    source->ScalingMax.Set(ZozDouble3(0.0, 0.0, 0.0));
    source->LclTranslation.Set(ZozDouble3(1.0, -2.0, 3.0));
    source->RotationActive.Set(false);
    source->ScalingActive.Set(true);
    const auto write = [&](ZozIO& io) {
        io.FieldWriteBegin("Properties70");
        io.FieldWriteBlockBegin();
        for (ZozPropertyHandle child = source->mRootProperty.GetPropertyHandle().GetChild(); child.Valid();
             child = child.GetSibling()) {
            ZozProperty property(child);
            ZozIOWriteProperty(io, property);
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    };
    ZozNode* first = ZozNode::Create(mManager, "First");
    ZozNode* targets[2] = {ZozNode::Create(mManager, "Quiet"), ZozNode::Create(mManager, "Heard")};
    int sets = 0;
    targets[1]->AddListener(new SetCounter(&sets));
    RowsRead reads[2];
    std::vector<unsigned> states[2];
    for (int k = 0; k < 2; ++k) {
        ZozObject* target = targets[k];
        reads[k] = ReadRowsInto(write, target);
        for (ZozPropertyHandle child = target->mRootProperty.GetPropertyHandle().GetChild(); child.Valid();
             child = child.GetSibling()) {
            states[k].push_back(unsigned(child.GetOverriddenFlags()));
            states[k].push_back(unsigned(ZozProperty(child).GetValueInheritType()));
        }
    }
    EXPECT_GT(sets, 0);
    EXPECT_EQ(reads[0].mWritten, reads[1].mWritten);
    EXPECT_EQ(states[0], states[1]);
    EXPECT_EQ(reads[0].mMark, reads[1].mMark);
    EXPECT_EQ(reads[0].mStampMoves, reads[1].mStampMoves);
    // The rows that gave the class's own value left it inherited.
    EXPECT_EQ(targets[0]->Show.GetValueInheritType(), ZozPropertyFlags::eInherited);
    EXPECT_EQ(targets[0]->Visibility.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    for (ZozObject* object : {static_cast<ZozObject*>(first), static_cast<ZozObject*>(targets[0]),
                              static_cast<ZozObject*>(targets[1]), static_cast<ZozObject*>(source)})
        object->Destroy();
}

INSTANTIATE_TEST_SUITE_P(BothWidths, ZozIORecordsTest, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));
