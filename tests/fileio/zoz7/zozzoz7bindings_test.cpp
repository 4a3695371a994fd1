// Caches, implementations, binding tables and operators written to ZOZ 7 and read back, the search for a cache
// file that moved with the ZOZ file, and the plain collections of documents that are not scenes.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "tests/support/temp_folder.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozselectionset.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Builds small scenes and documents in memory, writes them as ZOZ 7, reads the bytes into a fresh
// scene or document and compares the two by object name. The round trip runs over this table,
// which pairs the binary and text forms with three file versions. The library test drives the
// writer and importer directly, because it saves a document and not a scene. The cache search
// tests go through a real file in a temporary folder, since the result depends on which files lie
// on disk when the import runs. Helpers that return a value use EXPECT, as ASSERT needs a void
// function.
const zudavi_test::Zoz7File kBindingFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"}, {ZozWriterZoz7::eASCII, "ZOZ202000"},  {ZozWriterZoz7::eBINARY, "ZOZ201800"},
    {ZozWriterZoz7::eASCII, "ZOZ201800"},  {ZozWriterZoz7::eBINARY, "ZOZ201100"}, {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

// Walks the source objects of the document's root property that match T's class and returns the
// first one called by the name, or null when there is none. The criterion has already filtered by
// class, which is what makes the static cast valid.
template <typename T> T* Named(ZozDocument* document, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(T::ClassId);
    for (int i = 0; i < document->mRootProperty.GetSrcObjectCount(criteria); ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(criteria, i);
        if (std::string(object->GetName()) == name)
            return static_cast<T*>(object);
    }
    return nullptr;
}

// Counts matches that may overlap, since the search resumes one character after the last hit: "aa"
// is found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Appends one entry to a table or an operator, which share the base class. The flag of
// SetEntryType picks the side: true sets the type of the source, false that of the destination.
void AddEntry(ZozBindingTableBase& table, const char* source, const char* sourceType, const char* destination,
              const char* destinationType)
{
    ZozBindingTableEntry* entry = table.AddNewEntry();
    entry->SetSource(source);
    entry->SetEntryType(sourceType, true);
    entry->SetDestination(destination);
    entry->SetEntryType(destinationType, false);
}

// Compares entries by index, so their order must survive too. The first argument holds the
// expected values. Differing counts end this helper before an index can run past the shorter
// table, but the calling test goes on.
void ExpectSameEntries(const ZozBindingTableBase& a, const ZozBindingTableBase& b, const std::string& where)
{
    ASSERT_EQ(a.GetEntryCount(), b.GetEntryCount()) << where;
    for (uint64_t i = 0; i < a.GetEntryCount(); ++i) {
        EXPECT_STREQ(b.GetEntry(i)->GetSource(), a.GetEntry(i)->GetSource()) << where;
        EXPECT_STREQ(b.GetEntry(i)->GetEntryType(true), a.GetEntry(i)->GetEntryType(true)) << where;
        EXPECT_STREQ(b.GetEntry(i)->GetDestination(), a.GetEntry(i)->GetDestination()) << where;
        EXPECT_STREQ(b.GetEntry(i)->GetEntryType(false), a.GetEntry(i)->GetEntryType(false)) << where;
    }
}

using Zoz7BindingsRoundTrip = zudavi_test::Zoz7RoundTripTest;

TEST_F(Zoz7BindingsRoundTrip, EntriesAndCachesComeBackInEveryFileForm)
{
    ZozCache* cache = ZozCache::Create(mScene, "Cache");
    // The relative and absolute names are stored separately, and both are expected back unchanged.
    cache->SetCacheFileName("points.pc2", "/nowhere/points.pc2");
    cache->SetCacheFileFormat(ZozCache::ePC2Format);
    ZozImplementation::Create(mScene, "Shader");
    ZozBindingTable* table = ZozBindingTable::Create(mScene, "Table");
    AddEntry(*table, "host|color", "ZozPropertyEntry", "diffuse", "ZozSemanticEntry");
    AddEntry(*table, "host|alpha", "ZozPropertyEntry", "opacity", "ZozSemanticEntry");
    ZozBindingOperator* op = ZozBindingOperator::Create(mScene, "Operator");
    AddEntry(*op, "function", "ZozOperatorEntry", "result", "ZozPropertyEntry");
    // A table without entries must still be written and come back as an object, with a count of
    // zero.
    ZozBindingTable::Create(mScene, "Empty");

    for (const zudavi_test::Zoz7File& file : kBindingFiles) {
        // Labels each failure with the version and form, for example "ZOZ201800 text"; binary
        // files get the version alone.
        const std::string where = file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
        const std::string bytes = Write(file);
        if (file.mMode == ZozWriterZoz7::eASCII) {
            // Two entries from the table and one from the operator make three; the empty table
            // adds none. Both kinds of object therefore write their entries under the same record
            // name.
            EXPECT_EQ(Occurrences(bytes, "\t\tEntry: "), 3u) << where;
            EXPECT_NE(bytes.find("Entry: \"host|color\", \"ZozPropertyEntry\", \"diffuse\", \"ZozSemanticEntry\""),
                      std::string::npos)
                << where;
        }
        ZozScene* back = Read(bytes, where);
        ZozCache* backCache = Named<ZozCache>(back, "Cache");
        // The pointer is used just below, so a missing cache has to end the test here.
        ASSERT_TRUE(backCache) << where;
        ZozString relative, absolute;
        backCache->GetCacheFileName(relative, absolute);
        EXPECT_STREQ(relative.Buffer(), "points.pc2") << where;
        EXPECT_STREQ(absolute.Buffer(), "/nowhere/points.pc2") << where;
        EXPECT_EQ(backCache->GetCacheFileFormat(), ZozCache::ePC2Format) << where;
        EXPECT_TRUE(Named<ZozImplementation>(back, "Shader")) << where;
        ZozBindingTable* backTable = Named<ZozBindingTable>(back, "Table");
        ZozBindingOperator* backOp = Named<ZozBindingOperator>(back, "Operator");
        ZozBindingTable* empty = Named<ZozBindingTable>(back, "Empty");
        ASSERT_TRUE(backTable && backOp && empty) << where;
        ExpectSameEntries(*table, *backTable, where);
        ExpectSameEntries(*op, *backOp, where);
        EXPECT_EQ(empty->GetEntryCount(), 0u) << where;
        // Drops the scene of this pass before the next form is read; the source scene stays for
        // the following comparisons.
        back->Destroy();
    }
}

TEST_F(Zoz7BindingsRoundTrip, DocumentsWriteTheirPlainCollectionsOnly)
{
    ZozDocument* library = ZozDocument::Create(mManager, "Library");
    ZozCollection* plain = ZozCollection::Create(library, "Plain");
    // The collection is expected in the output even with its savable flag cleared, so the flag
    // does not keep it out.
    plain->SetObjectFlags(ZozObject::eSavable, false);
    // The selection set must not show up as a collection record: the count below stays at one.
    ZozSelectionSet::Create(library, "Picked");
    ZozBindingTable* table = ZozBindingTable::Create(library, "Table");
    AddEntry(*table, "a", "ZozPropertyEntry", "b", "ZozSemanticEntry");

    MemoryStream stream;
    ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eASCII, 0, mExporter->GetStatus());
    ASSERT_TRUE(writer.FileCreate(&stream, nullptr));
    ASSERT_TRUE(writer.Write(library)) << mExporter->GetStatus().GetErrorString();
    writer.FileClose();
    // The bytes are looked at only after FileClose, when the writer has finished with the stream.
    const std::string& text = stream.mBytes;
    EXPECT_EQ(Occurrences(text, "\tCollection: "), 1u) << text;
    EXPECT_NE(text.find("\"Collection::Plain\", \"\" {\n\t\tVersion: 100"), std::string::npos) << text;
    EXPECT_EQ(Occurrences(text, "\tBindingTable: "), 1u);

    ZozDocument* back = ZozDocument::Create(mManager, "Back");
    MemoryStream input(text);
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(importer->Initialize(&input, nullptr, 0));
    EXPECT_TRUE(importer->Import(back)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
    ZozCollection* backPlain = Named<ZozCollection>(back, "Plain");
    ASSERT_TRUE(backPlain);
    // The name search filters by a class criterion, so the exact runtime class is checked on its
    // own.
    EXPECT_TRUE(backPlain->GetRuntimeClassId() == ZozCollection::ClassId);
    ZozBindingTable* backTable = Named<ZozBindingTable>(back, "Table");
    ASSERT_TRUE(backTable);
    ExpectSameEntries(*table, *backTable, "library");
    back->Destroy();
    // The library owns the table used as the expected side above, so it is destroyed only after
    // the comparison.
    library->Destroy();
}

// A ZOZ file and its cache file moved together: the cache is found beside the file read.
class Zoz7CacheSearchTest : public zudavi_test::TempFolderTest
{
protected:
    // A scene holding one cache of the names, written as bytes.
    std::string SceneWithCache(ZozManager* manager, const char* relative, const char* absolute)
    {
        ZozScene* scene = ZozScene::Create(manager, "Source");
        ZozCache::Create(scene, "Cache")->SetCacheFileName(relative, absolute);
        MemoryStream init;
        // The exporter is initialized on a stream of its own and lends the writer its settings and
        // status. The bytes returned come from the second stream.
        ZozExporter* exporter = ZozExporter::Create(manager, "");
        EXPECT_TRUE(exporter->Initialize(&init, nullptr, 0));
        MemoryStream stream;
        {
            // The inner block ends the writer's life before the exporter is destroyed, because the
            // writer was given references to the exporter and its status.
            ZozWriterZoz7 writer(*manager, *exporter, ZozWriterZoz7::eBINARY, 0, exporter->GetStatus());
            EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
            EXPECT_TRUE(writer.Write(scene));
            writer.FileClose();
        }
        exporter->Destroy();
        scene->Destroy();
        return stream.mBytes;
    }
    // The absolute name the cache has after reading the bytes from a file in the folder.
    std::string AbsoluteAfterRead(const std::string& relative, const std::string& absolute)
    {
        // Each call works with its own manager, so no cache of an earlier call can be found by
        // name.
        ZozManager* manager = ZozManager::Create();
        WriteFile(At("moved.zoz"), SceneWithCache(manager, relative.c_str(), absolute.c_str()));
        ZozScene* back = ZozScene::Create(manager, "Back");
        ZozImporter* importer = ZozImporter::Create(manager, "");
        EXPECT_TRUE(importer->Initialize(At("moved.zoz").c_str()));
        EXPECT_TRUE(importer->Import(back)) << importer->GetStatus().GetErrorString();
        importer->Destroy();
        // Stays in place when no cache was read, so the caller's comparison fails with a telling
        // text.
        std::string result = "(no cache)";
        if (ZozCache* cache = Named<ZozCache>(back, "Cache")) {
            ZozString rel, abs;
            cache->GetCacheFileName(rel, abs);
            // The search may change the absolute name only; the relative name has to come back as
            // it was stored.
            EXPECT_EQ(std::string(rel.Buffer()), relative);
            result = abs.Buffer();
        }
        // Takes the scene and its cache along, which is why the name was copied into a string
        // first.
        manager->Destroy();
        return result;
    }
};

TEST_F(Zoz7CacheSearchTest, FoundBesideTheFileOnlyAsARegularFile)
{
    // Not beside the file: the name stays as stored.
    EXPECT_EQ(AbsoluteAfterRead("points.pc2", "/nowhere/points.pc2"), "/nowhere/points.pc2");
    // From here on a file lies beside moved.zoz, so the same stored names now give the path in the
    // folder. The check before it depends on this file not existing yet.
    WriteFile(At("points.pc2"), "pc2");
    EXPECT_EQ(AbsoluteAfterRead("points.pc2", "/nowhere/points.pc2"), At("points.pc2"));
    // Where the absolute name holds a file, it is kept.
    WriteFile(At("elsewhere.pc2"), "pc2");
    // points.pc2 still lies beside the ZOZ file, so this also shows that an existing absolute name
    // wins over the search.
    EXPECT_EQ(AbsoluteAfterRead("points.pc2", At("elsewhere.pc2")), At("elsewhere.pc2"));
    // An absolute relative name is not joined to the folder, and a folder is no cache file.
    EXPECT_EQ(AbsoluteAfterRead(At("points.pc2"), "/nowhere/points.pc2"), "/nowhere/points.pc2");
    // Without the folder the last check would pass for the wrong reason, as nothing of that name
    // would exist, so a failed mkdir ends the test.
    ASSERT_EQ(mkdir(At("folder.pc2").c_str(), 0700), 0);
    EXPECT_EQ(AbsoluteAfterRead("folder.pc2", "/nowhere/folder.pc2"), "/nowhere/folder.pc2");
}

} // namespace
