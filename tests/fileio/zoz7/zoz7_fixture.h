#pragma once
// Reads ZOZ 7 files held in memory through the importer into a scene of a fresh manager, for the reader's
// tests; the files are hand-written ASCII or binary ones built with the record stream.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

// An ASCII file: the header line of the version, then the records.
inline std::string Zoz7Ascii(const std::string& records, const char* version = "7.5.0")
{
    return std::string("; ZOZ ") + version +
           " project file\n; ----------------------------------------------------\n\n" + records;
}

// The documents and definitions of a scene whose objects are of the listed type words.
inline std::string Zoz7AsciiPreamble(const std::string& types)
{
    std::string text = "Documents:  {\n\tCount: 1\n\tDocument: 1000, \"Scene\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n}\n"
                       "Definitions:  {\n\tVersion: 100\n";
    size_t start = 0;
    while (start < types.size()) {
        size_t comma = types.find(',', start);
        std::string word = types.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        text += "\tObjectType: \"" + word + "\" {\n\t\tCount: 1\n\t}\n";
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return text + "}\n";
}

// A binary file of the version whose main section the body writes.
inline std::string Zoz7Binary(int version, const std::function<void(zudavi::ZozIO&)>& body)
{
    MemoryStream stream;
    zudavi::ZozStatus status;
    {
        zudavi::ZozIOFileHeaderInfo info;
        info.mFileVersion = version;
        zudavi::ZozIO io(version >= 7500 ? zudavi::ZozIO::eBinary64 : zudavi::ZozIO::eBinary32, status);
        io.Zoz7Support(true);
        EXPECT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, true, false, &info)) << status.GetErrorString();
        body(io);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

// Writes "Documents" (one scene, root node 0) and "Definitions" for the type words.
inline void Zoz7WritePreamble(zudavi::ZozIO& io, std::initializer_list<const char*> types)
{
    io.FieldWriteBegin("Documents");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Count", 1);
    io.FieldWriteBegin("Document");
    io.FieldWriteLL(1000);
    io.FieldWriteS("Scene");
    io.FieldWriteS("Scene");
    io.FieldWriteBlockBegin();
    io.FieldWriteLL("RootNode", 0);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Definitions");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    for (const char* type : types) {
        io.FieldWriteBegin("ObjectType");
        io.FieldWriteS(type);
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Count", 1);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

class Zoz7ReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "My Scene");
    }
    void TearDown() override
    {
        if (mImporter)
            mImporter->Destroy();
        mImporter = nullptr;
        mManager->Destroy();
    }

    // Opens the bytes and, when that works, imports them into the scene; the options are set between.
    bool Import(const std::string& bytes, const std::function<void(zudavi::ZozIOSettings&)>& options = {})
    {
        // The importer goes before the stream it reads.
        if (mImporter)
            mImporter->Destroy();
        mStream = std::make_unique<MemoryStream>(bytes);
        mImporter = zudavi::ZozImporter::Create(mManager, "");
        mOpened = mImporter->Initialize(mStream.get(), nullptr, 0);
        if (!mOpened)
            return false;
        if (options)
            options(*mImporter->GetIOSettings());
        return mImporter->Import(mScene);
    }
    zudavi::ZozStatus& Status() { return mImporter->GetStatus(); }
    std::string Message() { return Status().GetErrorString(); }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozImporter* mImporter = nullptr;
    std::unique_ptr<MemoryStream> mStream;
    bool mOpened = false;
};

} // namespace zudavi_test
