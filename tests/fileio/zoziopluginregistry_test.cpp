/*
 * Checks how the plugin registry numbers its built-in file formats, finds them by description or
 * extension, lists the versions a format can write and takes on extra readers. The fixture builds
 * a manager and uses its registry, so a test starts from the built-in tables and addresses a
 * format by its position there. Writer creation is watched through service hooks that build a
 * recording writer, whose mode and plugin id are then read back. The registration test changes the
 * registry as it goes, so its steps depend on their order.
 */
#include "zudavi/fileio/zoziopluginregistry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_services.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

struct Format
{
    const char* mExtension;
    const char* mDescription;
};

const Format kReaders[] = {
    {"zoz", "ZOZ (*.zoz)"},
    {"dxf", "DXF (*.dxf)"},
    {"obj", "OBJ (*.obj)"},
    {"3ds", "3DS (*.3ds)"},
    {"dae", "Collada DAE (*.dae)"},
    {"abc", "Alembic ABC (*.abc)"},
    {"bvh", "Biovision BVH (*.bvh)"},
    {"htr", "Motion Analysis HTR (*.htr)"},
    {"trc", "Motion Analysis TRC (*.trc)"},
    {"asf", "Acclaim ASF (*.asf)"},
    {"amc", "Acclaim AMC (*.amc)"},
    {"c3d", "Vicon C3D (*.c3d)"},
    {"aoa", "Adaptive Optics AOA (*.aoa)"},
    {"mcd", "Superfluo MCD (*.mcd)"},
    {"zip", "(*.zip)"},
};

// Six rows share one extension and only the description tells them apart; ids 0 to 2 are the ZOZ 7
// writers and 3 to 5 the ZOZ 6.0 ones. Later ids differ from the reader table: OBJ is 7 here and 2
// there.
const Format kWriters[] = {
    {"zoz", "ZOZ binary (*.zoz)"},
    {"zoz", "ZOZ ascii (*.zoz)"},
    {"zoz", "ZOZ encrypted (*.zoz)"},
    {"zoz", "ZOZ 6.0 binary (*.zoz)"},
    {"zoz", "ZOZ 6.0 ascii (*.zoz)"},
    {"zoz", "ZOZ 6.0 encrypted (*.zoz)"},
    {"dxf", "DXF (*.dxf)"},
    {"obj", "OBJ (*.obj)"},
    {"dae", "Collada DAE (*.dae)"},
    {"bvh", "Biovision BVH (*.bvh)"},
    {"htr", "Motion Analysis HTR (*.htr)"},
    {"trc", "Motion Analysis TRC (*.trc)"},
    {"asf", "Acclaim ASF (*.asf)"},
    {"amc", "Acclaim AMC (*.amc)"},
    {"c3d", "Vicon C3D (*.c3d)"},
    {"aoa", "Adaptive Optics AOA (*.aoa)"},
    {"mcd", "Superfluo MCD (*.mcd)"},
};

// Copies a null-terminated array of C strings so that EXPECT_EQ compares text and not addresses. A
// null array gives an empty vector, just like an array without entries, so tests that expect null
// compare the pointer itself.
std::vector<std::string> List(const char* const* items)
{
    std::vector<std::string> out;
    for (; items && *items; ++items)
        out.push_back(*items);
    return out;
}

// A writer that only records how it was made.
class RecordedWriter : public ZozWriter
{
public:
    // The generation does not come from the registry: each hook passes its own fixed 7 or 6, which
    // shows afterwards which hook ran.
    RecordedWriter(ZozManager& manager, int mode, int pluginId, ZozStatus& status, int generation)
        : ZozWriter(manager, pluginId, status), mMode(mode), mGeneration(generation)
    {
    }
    bool FileCreate(char*) override { return false; }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    void GetWriteOptions() override {}
    bool Write(ZozDocument*) override { return false; }
    bool PreprocessScene(ZozScene&) override { return true; }
    bool PostprocessScene(ZozScene&) override { return true; }

    int mMode;
    int mGeneration;
};

class ZozIOPluginRegistryTest : public ::testing::Test
{
protected:
    // The manager is created while the services are in place, and TearDown undoes the two in
    // reverse. If the assertion fails, Google Test skips the test body but still runs TearDown.
    void SetUp() override
    {
        mServices.emplace();
        mManager = ZozManager::Create();
        mRegistry = mManager->GetIOPluginRegistry();
        ASSERT_NE(mRegistry, nullptr);
    }
    void TearDown() override
    {
        mManager->Destroy();
        mServices.reset();
    }

    std::optional<zudavi_test::ZozScopedServices<ZozIOPluginRegistryServices>> mServices;
    ZozManager* mManager = nullptr;
    ZozIOPluginRegistry* mRegistry = nullptr;
};

// Upper case, unlike the built-in "zoz", so replacing entry 0 shows that extensions are matched
// without regard to case.
const char* const kOnlyZozUpper[] = {"ZOZ", nullptr};
const char* const kReplacement[] = {"Replacement (*.zoz)", nullptr};
const bool kTrue = true;

// Answers by request kind with a pointer the caller casts back: a null-terminated list for
// extensions and descriptions, a bool for eReserved1. The pointers lead to namespace-scope
// constants, so they stay valid after the call.
void* ReplacementInfo(ZozReader::EInfoRequest request, int)
{
    switch (request) {
    case ZozReader::eInfoExtension:
        return const_cast<const char**>(kOnlyZozUpper);
    case ZozReader::eInfoDescriptions:
        return const_cast<const char**>(kReplacement);
    case ZozReader::eReserved1:
        return const_cast<bool*>(&kTrue);
    }
    return nullptr;
}

void* EmptyInfo(ZozReader::EInfoRequest, int)
{
    return nullptr;
}

} // namespace

TEST_F(ZozIOPluginRegistryTest, ReaderAndWriterTables)
{
    ASSERT_EQ(mRegistry->GetReaderFormatCount(), 15);
    for (int id = 0; id < 15; ++id) {
        EXPECT_STREQ(mRegistry->GetReaderFormatExtension(id), kReaders[id].mExtension) << id;
        EXPECT_STREQ(mRegistry->GetReaderFormatDescription(id), kReaders[id].mDescription) << id;
        EXPECT_EQ(mRegistry->ReaderIsZOZ(id), id == 0) << id;
        EXPECT_TRUE(mRegistry->ReaderIsGenuine(id)) << id;
    }
    ASSERT_EQ(mRegistry->GetWriterFormatCount(), 17);
    for (int id = 0; id < 17; ++id) {
        EXPECT_STREQ(mRegistry->GetWriterFormatExtension(id), kWriters[id].mExtension) << id;
        EXPECT_STREQ(mRegistry->GetWriterFormatDescription(id), kWriters[id].mDescription) << id;
        EXPECT_EQ(mRegistry->WriterIsZOZ(id), id <= 5) << id;
        EXPECT_TRUE(mRegistry->WriterIsGenuine(id)) << id;
    }
    EXPECT_EQ(mRegistry->GetNativeReaderFormat(), 0);
    EXPECT_EQ(mRegistry->GetNativeWriterFormat(), 0);
    // Just below and just past the valid range 0 to 16, where lookups must answer null or false.
    for (int id : {-1, 17}) {
        EXPECT_EQ(mRegistry->GetWriterFormatDescription(id), nullptr);
        EXPECT_EQ(mRegistry->GetWriterFormatExtension(id), nullptr);
        EXPECT_FALSE(mRegistry->WriterIsZOZ(id));
        EXPECT_FALSE(mRegistry->WriterIsGenuine(id));
    }
    EXPECT_EQ(mRegistry->GetReaderFormatDescription(15), nullptr);
    EXPECT_FALSE(mRegistry->ReaderIsGenuine(-1));
    EXPECT_EQ(mRegistry->FindReaderIDByDescription("ZOZ (*.zoz)"), 0);
    // Differs from the table's "ZOZ ascii (*.zoz)" only in case, so this search ignores case too.
    EXPECT_EQ(mRegistry->FindWriterIDByDescription("zoz ASCII (*.zoz)"), 1);
    EXPECT_EQ(mRegistry->FindWriterIDByDescription("nothing"), -1);
    EXPECT_EQ(mRegistry->FindReaderIDByExtension("ZIP"), 14);
    // Six writers carry this extension and the lowest id wins.
    EXPECT_EQ(mRegistry->FindWriterIDByExtension("zoz"), 0);
}

TEST_F(ZozIOPluginRegistryTest, WritableVersions)
{
    const std::vector<std::string> zoz7 = {"ZOZ202000", "ZOZ201900", "ZOZ201800", "ZOZ201600",
                                           "ZOZ201400", "ZOZ201300", "ZOZ201200", "ZOZ201100"};
    const std::vector<std::string> zoz6 = {"ZOZ201000", "ZOZ200900", "ZOZ200611"};
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(List(mRegistry->GetWritableVersions(id)), zoz7) << id;
    for (int id = 3; id < 6; ++id)
        EXPECT_EQ(List(mRegistry->GetWritableVersions(id)), zoz6) << id;
    // Id 6 is a real format, DXF, without a version list, while 17 is past the end; both give
    // null.
    EXPECT_EQ(mRegistry->GetWritableVersions(6), nullptr);
    EXPECT_EQ(mRegistry->GetWritableVersions(17), nullptr);
    // Past the three sub-formats the lists are null; other requests too.
    EXPECT_EQ(GetInfoWriter_ZOZ_7(ZozWriter::eInfoVersions, 3), nullptr);
    EXPECT_EQ(List(static_cast<const char* const*>(GetInfoWriter_ZOZ_6(ZozWriter::eInfoUILabels, 2))),
              (std::vector<std::string>{"ZOZ 2010", "ZOZ 2009", "ZOZ 2006"}));
    EXPECT_EQ(GetInfoWriter_ZOZ_7(ZozWriter::EInfoRequest(9), 0), nullptr);
    EXPECT_EQ(GetInfoReader_ZOZ(ZozReader::EInfoRequest(2), 0), nullptr);
    EXPECT_TRUE(*static_cast<const bool*>(GetInfoReader_ZOZ(ZozReader::eReserved1, 5)));
}

TEST_F(ZozIOPluginRegistryTest, DetectionByLastExtension)
{
    struct Case
    {
        const char* mPath;
        bool mFound;
        int mId;
    };
    // The id starts at 77, so 77 afterwards means the call left it alone, as for a path without a
    // dot. An extension that matches nothing stores -1; that includes the empty one in "trailing."
    // and "zoz/scene", which is what follows the last dot of "dir.zoz/scene".
    const Case kReaderCases[] = {
        {"scene.zoz", true, 0},   {"SCENE.ZOZ", true, 0}, {"a/b.tar.zip", true, 14},    {"noextension", false, 77},
        {"scene.xyz", false, -1}, {"mesh.Obj", true, 2},  {"dir.zoz/scene", false, -1}, {"trailing.", false, -1},
    };
    for (const Case& c : kReaderCases) {
        int id = 77;
        EXPECT_EQ(mRegistry->DetectReaderFileFormat(c.mPath, id), c.mFound) << c.mPath;
        EXPECT_EQ(id, c.mId) << c.mPath;
    }
    int id = 77;
    EXPECT_FALSE(mRegistry->DetectReaderFileFormat(nullptr, id));
    EXPECT_EQ(id, 77);
    EXPECT_TRUE(mRegistry->DetectWriterFileFormat("out.ZOZ", id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(mRegistry->DetectWriterFileFormat("out.obj", id));
    EXPECT_EQ(id, 7);
}

TEST_F(ZozIOPluginRegistryTest, WriterCreatorsMapSubFormatsToModes)
{
    ZozIOPluginRegistryServices services;
    services.mCreateWriterZoz7 = [](ZozManager& manager, ZozExporter&, int mode, int pluginId,
                                    ZozStatus& status) -> ZozWriter* {
        return ZozNew<RecordedWriter>(manager, mode, pluginId, status, 7);
    };
    services.mCreateWriterZoz6 = [](ZozManager& manager, ZozExporter&, int mode, int pluginId,
                                    ZozStatus& status) -> ZozWriter* {
        return ZozNew<RecordedWriter>(manager, mode, pluginId, status, 6);
    };
    // The registry already exists from SetUp, so it must consult the hooks when a writer is
    // requested, not when it is built.
    ZozServices<ZozIOPluginRegistryServices>::Set(services);
    ZozExporter* exporter = ZozExporter::Create(mManager, "");
    ASSERT_NE(exporter, nullptr);
    struct Case
    {
        int mId;
        int mGeneration;
        int mMode;
    };
    // The sub-formats run binary, ascii, encrypted, while their modes are 1, 0, 2. Id 4, for
    // example, is the second ZOZ 6.0 format, so the generation 6 hook runs with mode 0.
    for (const Case& c : {Case{0, 7, 1}, Case{1, 7, 0}, Case{2, 7, 2}, Case{3, 6, 1}, Case{4, 6, 0}, Case{5, 6, 2}}) {
        // Owned per iteration, so the writer is gone before the exporter whose status it refers to
        // is destroyed.
        ZozOwned<ZozWriter> writer(mRegistry->CreateWriter(*mManager, *exporter, c.mId));
        ASSERT_NE(writer, nullptr) << c.mId;
        RecordedWriter& recorded = static_cast<RecordedWriter&>(*writer);
        EXPECT_EQ(recorded.mGeneration, c.mGeneration) << c.mId;
        EXPECT_EQ(recorded.mMode, c.mMode) << c.mId;
        EXPECT_EQ(recorded.GetPluginId(), c.mId);
        // Compares addresses: the writer must report into the exporter's own status object, not a
        // copy.
        EXPECT_EQ(&recorded.GetStatus(), &exporter->GetStatus());
        EXPECT_TRUE(recorded.IsGenuine());
    }
    // Other formats have no creator; unknown ids create nothing; a sub-format past the three is refused.
    EXPECT_EQ(mRegistry->CreateWriter(*mManager, *exporter, 7), nullptr);
    EXPECT_EQ(mRegistry->CreateWriter(*mManager, *exporter, 17), nullptr);
    EXPECT_EQ(CreateWriter_ZOZ_7(*mManager, *exporter, 3, 0), nullptr);
    exporter->Destroy();

    // Without the hooks no writer is made.
    ZozServices<ZozIOPluginRegistryServices>::Set(ZozIOPluginRegistryServices());
    ZozExporter* plain = ZozExporter::Create(mManager, "");
    EXPECT_EQ(mRegistry->CreateWriter(*mManager, *plain, 0), nullptr);
    plain->Destroy();
}

TEST_F(ZozIOPluginRegistryTest, Registration)
{
    // Both start at 5, so the -1 and 0 checked next must have been written by the call.
    int firstId = 5, count = 5;
    mRegistry->RegisterReader(nullptr, &EmptyInfo, firstId, count);
    EXPECT_EQ(firstId, -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mRegistry->GetReaderFormatCount(), 15);

    // With override, an entry of the same extension is replaced in place; registered later, it is not genuine.
    mRegistry->RegisterReader(nullptr, &ReplacementInfo, firstId, count, nullptr, true);
    EXPECT_EQ(firstId, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mRegistry->GetReaderFormatCount(), 15);
    EXPECT_STREQ(mRegistry->GetReaderFormatDescription(0), "Replacement (*.zoz)");
    EXPECT_TRUE(mRegistry->ReaderIsZOZ(0));
    EXPECT_FALSE(mRegistry->ReaderIsGenuine(0));
    // Without override it is appended.
    mRegistry->RegisterReader(nullptr, &ReplacementInfo, firstId, count);
    // The override left the total at 15, so the appended entry takes id 15, even though its
    // extension is already present.
    EXPECT_EQ(firstId, 15);
    EXPECT_EQ(mRegistry->GetReaderFormatCount(), 16);

    // Modules only by an absolute path that loads.
    for (const char* path : {"libzozreader.so", "relative/libzozreader.so", "/no/such/libzozreader.so", ""}) {
        // A bare name, a relative path and an empty string are not absolute, and the third path
        // leads to nothing; each must report -1.
        mRegistry->RegisterReader(path, firstId, count);
        EXPECT_EQ(firstId, -1) << path;
        EXPECT_EQ(count, 0) << path;
        mRegistry->RegisterWriter(path, firstId, count);
        EXPECT_EQ(firstId, -1) << path;
    }
    mRegistry->RegisterReader(static_cast<const char*>(nullptr), firstId, count);
    EXPECT_EQ(count, 0);
    // Still 16 from the append above, so the failed module calls left no entry behind.
    EXPECT_EQ(mRegistry->GetReaderFormatCount(), 16);
}
