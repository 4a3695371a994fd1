/*
 * Checks how shader implementations, their binding tables and operators, the views on table
 * entries and the implementation filter behave together. An implementation creates tables and
 * operators and finds them again through its object connections, while a table keeps a growing
 * array of entries with a source and a destination side. The typed views read and write one side
 * of an entry and tag it with a type name. The filter compares four strings of an implementation,
 * and objects use it to pick among the implementations attached to them. The fixture supplies the
 * manager in which the objects are created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozentryview.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozimplementationfilter.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozenvironment.h"
#include "zudavi/scenegraph/zozlight.h"

using namespace zudavi;

namespace {

using Binding = zudavi_test::GeometryTest;

} // namespace

TEST_F(Binding, NewImplementationHasItsDefaults)
{
    ZozImplementation* implementation = ZozImplementation::Create(mManager, "impl");
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(implementation->Language.Get(), "MentalRaySL");
    EXPECT_EQ(implementation->RenderAPI.Get(), "MentalRay");
    EXPECT_EQ(implementation->LanguageVersion.Get(), "");
    EXPECT_EQ(implementation->RenderAPIVersion.Get(), "");
    EXPECT_EQ(implementation->RootBindingName.Get(), "");
    ZozProperty constants = implementation->GetConstants();
    ASSERT_TRUE(constants.IsValid());
    EXPECT_EQ(constants.GetPropertyDataType(), ZozCompoundDT);
    // The compound property exists from the start but has no child, so constants can be added
    // without creating their parent first.
    EXPECT_FALSE(constants.GetPropertyHandle().GetChild().Valid());
    EXPECT_EQ(implementation->GetTableCount(), 0);
    EXPECT_EQ(implementation->GetRootTable(), nullptr);
}

TEST_F(Binding, NewTableHasItsDefaults)
{
    ZozBindingTable* table = ZozBindingTable::Create(mManager, "t");
    EXPECT_EQ(table->CodeTAG.Get(), "shader");
    EXPECT_EQ(table->DescTAG.Get(), "shader");
    EXPECT_EQ(table->CodeAbsoluteURL.GetPropertyDataType(), ZozXRefUrlDT);
    EXPECT_EQ(table->DescRelativeURL.GetPropertyDataType(), ZozXRefUrlDT);
    EXPECT_EQ(table->TargetName.Get(), "");
    EXPECT_EQ(table->GetEntryCount(), 0u);
    EXPECT_EQ(table->GetEntryCapacity(), 0u);
    EXPECT_EQ(table->GetEntry(0), nullptr);
}

// Holds only in a fresh process: the counters are process-wide and count every call.
TEST_F(Binding, GeneratedNamesCountPerKindInAFreshProcess)
{
    ZozImplementation* implementation = ZozImplementation::Create(mManager, "impl");
    ZozBindingTable* first = implementation->AddNewTable("root", "shader");
    ZozBindingTable* second = implementation->AddNewTable("root", "shader");
    ZozBindingOperator* op = implementation->AddNewBindingOperator("out", "AddOp");
    ASSERT_TRUE(first && second && op);
    // The number goes after the requested name and counts tables apart from operators: two tables
    // give "root 1" and "root 2", yet the operator made after them is "out 1".
    EXPECT_STREQ(first->GetName(), "root 1");
    EXPECT_STREQ(second->GetName(), "root 2");
    EXPECT_STREQ(op->GetName(), "out 1");
    EXPECT_EQ(op->FunctionName.Get(), "AddOp");
    EXPECT_EQ(op->TargetName.Get(), "out");
    EXPECT_EQ(first->TargetType.Get(), "shader");
    EXPECT_EQ(implementation->GetTableCount(), 2);
    EXPECT_EQ(implementation->GetBindingOperatorCount(), 1);
    EXPECT_EQ(implementation->GetTable(1), second);
    EXPECT_EQ(implementation->GetTable(2), nullptr);
    EXPECT_EQ(implementation->GetTable(-1), nullptr);
    // The lookup goes by TargetName, which keeps the plain "out", and not by the generated object
    // name "out 1".
    EXPECT_EQ(implementation->GetOperatorByTargetName("out"), op);
}

TEST_F(Binding, TablesAreFoundThroughTheirConnections)
{
    ZozImplementation* implementation = ZozImplementation::Create(mManager, "impl");
    ZozBindingTable* root = implementation->AddNewTable("root", "shader");
    ZozBindingTable* blank = implementation->AddNewTable("", "light");
    EXPECT_EQ(implementation->GetRootTable(), blank); // empty root name finds the table with an empty target
    implementation->RootBindingName.Set(ZozString("root"));
    EXPECT_EQ(implementation->GetRootTable(), root);
    EXPECT_EQ(implementation->GetTableByTargetType("light"), blank);
    EXPECT_EQ(implementation->GetTableByTargetName("Root"), nullptr); // byte comparison
    // Membership is the connection itself. RootBindingName still says "root", but with that table
    // disconnected no connected one matches, and only the blank table is left to count.
    implementation->mRootProperty.DisconnectSrcObject(root);
    EXPECT_EQ(implementation->GetRootTable(), nullptr);
    EXPECT_EQ(implementation->GetTableCount(), 1);
}

TEST_F(Binding, EntriesGrowByHalfTheirCapacity)
{
    ZozBindingTable* table = ZozBindingTable::Create(mManager, "t");
    // Capacity after each added entry. A full table grows by half its capacity, rounded down, but
    // by at least one: 1 to 2, 2 to 3, 3 to 4, then 4 to 6, 6 to 9 and 9 to 13. Repeated values
    // are entries that fitted without growth.
    const uint64_t expected[] = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13};
    for (uint64_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        ZozBindingTableEntry* entry = table->AddNewEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->GetEntryType(true), "ZozUnknownEntry");
        EXPECT_STREQ(entry->GetEntryType(false), "ZozUnknownEntry");
        EXPECT_EQ(entry->GetUserDataPtr(), nullptr);
        EXPECT_EQ(table->GetEntryCapacity(), expected[i]) << "count " << i + 1;
    }
}

namespace {

// The one request size that RefuseOneSize turns down. It has to be set before the handler is
// installed.
size_t gsRefusedSize = 0;

// Allocation handler that fails for exactly one size and passes other requests to malloc, so a
// test can make a chosen growth step fail while unrelated allocations go on working.
void* RefuseOneSize(size_t size)
{
    return size == gsRefusedSize ? nullptr : std::malloc(size);
}

} // namespace

TEST_F(Binding, FailedGrowthLeavesTheTableAsItWas)
{
    ZozBindingTable* table = ZozBindingTable::Create(mManager, "t");
    // Four entries fill the capacity of four exactly, so the next one must grow the array. The
    // last entry gets its own text to show later that the contents survived.
    for (int i = 0; i < 4; ++i)
        table->AddNewEntry()->SetSource(i == 3 ? "last" : "x");
    // The fifth entry needs room for six.
    gsRefusedSize = 6 * sizeof(ZozBindingTableEntry);
    ZozMallocProc previous = ZozGetMallocHandler();
    ZozSetMallocHandler(&RefuseOneSize);
    ZozBindingTableEntry* entry = table->AddNewEntry();
    // The old handler goes back right after the single call under test. The retry at the end needs
    // the same block size and would be refused too if this were left out.
    ZozSetMallocHandler(previous);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(table->GetEntryCount(), 4u);
    EXPECT_EQ(table->GetEntryCapacity(), 4u);
    EXPECT_STREQ(table->GetEntry(3)->GetSource(), "last");
    // The failure does not stick: once memory is available, the same table accepts a fifth entry.
    EXPECT_NE(table->AddNewEntry(), nullptr);
}

TEST_F(Binding, CopyReplacesEntriesAndDropsUserData)
{
    ZozBindingTable* source = ZozBindingTable::Create(mManager, "s");
    ZozBindingTable* copy = ZozBindingTable::Create(mManager, "c");
    int marker = 0;
    // Only entry 0 has the pair "Diffuse" and "color". The other two are alike, so the lookup of
    // "out" below gives "other" whichever of them it returns.
    for (int i = 0; i < 3; ++i) {
        ZozBindingTableEntry* entry = source->AddNewEntry();
        entry->SetSource(i == 0 ? "Diffuse" : "other");
        entry->SetDestination(i == 0 ? "color" : "out");
        entry->SetUserDataPtr(&marker);
    }
    source->TargetName.Set(ZozString("root"));
    // The target starts with more entries than the source, so a count of three proves replacement;
    // appending would give eight.
    for (int i = 0; i < 5; ++i)
        copy->AddNewEntry();
    copy->Copy(*source);
    ASSERT_EQ(copy->GetEntryCount(), 3u);
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(copy->GetEntry(i)->GetUserDataPtr(), nullptr);
    // User data is left out of the copy only; the source entry keeps its pointer.
    EXPECT_EQ(source->GetEntry(0)->GetUserDataPtr(), &marker);
    EXPECT_STREQ(copy->GetEntryForSource("Diffuse")->GetDestination(), "color");
    EXPECT_STREQ(copy->GetEntryForDestination("out")->GetSource(), "other");
    EXPECT_EQ(copy->GetEntryForSource("diffuse"), nullptr);
    EXPECT_EQ(copy->TargetName.Get(), "root");
}

TEST_F(Binding, EntryViewsTagOneSide)
{
    ZozBindingTableEntry entry;
    // The second argument picks the side, true for source and false for destination, and the third
    // asks the view to write its type tag. Here only the source becomes a property entry.
    ZozPropertyEntryView property(&entry, true, true);
    EXPECT_STREQ(entry.GetEntryType(true), "ZozPropertyEntry");
    EXPECT_STREQ(entry.GetEntryType(false), "ZozUnknownEntry");
    property.SetProperty("Diffuse|Color");
    EXPECT_STREQ(property.GetProperty(), "Diffuse|Color");

    // Without the third argument the view leaves the tag alone. The source side is still tagged as
    // a property, so this operator view is invalid: it reads as an empty name and its write
    // changes nothing.
    ZozOperatorEntryView op(&entry, true);
    EXPECT_FALSE(op.IsValid());
    EXPECT_STREQ(op.GetOperatorName(), "");
    op.SetOperatorName("ignored");
    EXPECT_STREQ(entry.GetSource(), "Diffuse|Color");

    ZozConstantEntryView constant(&entry, false, true);
    EXPECT_TRUE(constant.IsValid());
    constant.SetConstantName("k");
    EXPECT_STREQ(entry.GetDestination(), "k");
    // Creating a plain ZozEntryView over the destination puts the unknown tag in place of the
    // constant one set just before.
    ZozEntryView unknown(&entry, false, true);
    EXPECT_STREQ(entry.GetEntryType(false), "ZozUnknownEntry");

    // A view accepts a null entry and then reports itself invalid, refuses to create and gives
    // index 0.
    ZozSemanticEntryView none(nullptr, true, true);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.Create());
    EXPECT_EQ(none.GetIndex(), 0);
}

// One semantic name as stored, with the stem and the index expected when it is split.
struct SemanticCase
{
    const char* name;
    const char* semantic;
    int index;
};

// Trailing digits become the index only if at least two characters stay in front of them: "AB7"
// splits into "AB" and 7, while "A1" and "123" stay whole with index 0.
const SemanticCase kSemanticCases[] = {
    {"TEXCOORD12", "TEXCOORD", 12},
    {"A1", "A1", 0},
    {"COLOR", "COLOR", 0},
    {"AB7", "AB", 7},
    {"123", "123", 0},
    {"", "", 0},
    {"UV99999999999", "UV", 0},        // beyond int: 0, not an overflow
    {"N2147483647", "N2147483647", 0}, // a one-letter stem keeps its digits
    {"NN2147483647", "NN", 2147483647},
};

TEST_F(Binding, SemanticsSplitTheirIndex)
{
    for (const SemanticCase& c : kSemanticCases) {
        // Each case gets its own entry, so no text from the case before can affect the result.
        ZozBindingTableEntry entry;
        ZozSemanticEntryView view(&entry, false, true);
        view.SetSemantic(c.name);
        // True returns the full name as it was set; false returns it with the split-off index
        // removed.
        EXPECT_EQ(view.GetSemantic(true), c.name);
        EXPECT_EQ(view.GetSemantic(false), c.semantic) << c.name;
        EXPECT_EQ(view.GetIndex(), c.index) << c.name;
    }
}

// Four filter criteria, in the order the constructor takes them, and whether the implementation
// under test should match.
struct FilterCase
{
    const char* api;
    const char* apiVersion;
    const char* language;
    const char* languageVersion;
    bool matches;
};

// Against an implementation of MentalRay / "" / MentalRaySL / "2".
const FilterCase kFilterCases[] = {
    {"*", "*", "*", "*", true},          {"MentalRay", "*", "*", "*", true},    {"OpenGL", "*", "*", "*", false},
    {"*", "", "MentalRaySL", "2", true}, {"*", "*", "MentalRaySL", "3", false}, {"*", "1", "*", "*", false},
    {"mentalray", "*", "*", "*", false}, // byte comparison
    {"**", "*", "*", "*", false},        // only "*" itself stands for any
};

TEST_F(Binding, FilterComparesTheFourCriteria)
{
    ZozImplementation* implementation = ZozImplementation::Create(mManager, "impl");
    // Only the language version is set. The other three strings keep their defaults, which the
    // table of cases relies on.
    implementation->LanguageVersion.Set(ZozString("2"));
    ZozObject* plain = ZozObject::Create(mManager, "plain");
    for (const FilterCase& c : kFilterCases) {
        ZozImplementationFilter filter(c.api, c.apiVersion, c.language, c.languageVersion);
        EXPECT_EQ(filter.Match(implementation), c.matches) << c.api << " " << c.language << " " << c.languageVersion;
        EXPECT_EQ(filter.NotMatch(implementation), !c.matches);
        // An object that is no implementation, or a null pointer, fails even the case where the
        // four criteria are all "*".
        EXPECT_FALSE(filter.Match(plain));
        EXPECT_FALSE(filter.Match(nullptr));
    }
}

TEST_F(Binding, ObjectsSelectImplementationsThroughTheFilter)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    ZozImplementation* mentalRay = ZozImplementation::Create(mManager, "a");
    ZozImplementation* openGL = ZozImplementation::Create(mManager, "b");
    openGL->RenderAPI.Set(ZozString("OpenGL"));
    texture->AddImplementation(mentalRay);
    texture->AddImplementation(openGL);
    // Only the render API is given. The second implementation still has the default language
    // MentalRaySL, so its match shows that the omitted criteria do not exclude it.
    ZozImplementationFilter filter("OpenGL");
    EXPECT_EQ(texture->GetImplementationCount(&filter), 1);
    // The index counts matching implementations only: openGL was added second but is number 0
    // under this filter.
    EXPECT_EQ(texture->GetImplementation(0, &filter), openGL);
    EXPECT_EQ(texture->GetImplementationCount(), 2);
}

TEST_F(Binding, ShadingObjectsAreLightsMaterialsAndTextures)
{
    ZozObject* phong = ZozSurfacePhong::Create(mManager, "phong");
    ZozObject* texture = ZozFileTexture::Create(mManager, "t");
    ZozObject* light = ZozLight::Create(mManager, "l");
    ZozObject* mesh = ZozMesh::Create(mManager, "m");
    ZozObject* environment = ZozEnvironment::Create(mManager, "e");
    EXPECT_TRUE(ZozImplementationFilter::IsShadingObject(phong));
    EXPECT_TRUE(ZozImplementationFilter::IsShadingObject(texture));
    EXPECT_TRUE(ZozImplementationFilter::IsShadingObject(light));
    EXPECT_FALSE(ZozImplementationFilter::IsShadingObject(mesh));
    EXPECT_FALSE(ZozImplementationFilter::IsShadingObject(environment));
    EXPECT_FALSE(ZozImplementationFilter::IsShadingObject(nullptr));

    ZozObject* holder = ZozObject::Create(mManager, "holder");
    for (ZozObject* object : {phong, texture, light, mesh, environment})
        holder->mRootProperty.ConnectSrcObject(object);
    const ZozCriteria criteria = ZozImplementationFilter::Criteria();
    // The criteria are wider than IsShadingObject. Of the five connected objects only the mesh is
    // left out, so the environment is counted here although the check above rejects it.
    EXPECT_EQ(holder->mRootProperty.GetSrcObjectCount(criteria), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(holder->mRootProperty.GetSrcObject(criteria, i), mesh);
}
