#pragma once
// Reads ZOZ 6 files held in memory through the importer into a scene of a fresh manager, for the reader's tests;
// the files are hand-written ASCII ones or binary ones built with the record stream.

#include <gtest/gtest.h>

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
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

// An ASCII file of version 6.1.0 holding the records.
inline std::string Zoz6Ascii(const std::string& records)
{
    return "; ZOZ 6.1.0 project file\n; ----------------------------------------------------\n\n" + records;
}

// "Definitions" listing the type words, comma separated, in order.
inline std::string Zoz6Definitions(const std::string& types)
{
    std::string text = "Definitions:  {\n\tVersion: 100\n";
    size_t start = 0;
    while (!types.empty() && start <= types.size()) {
        size_t comma = types.find(',', start);
        std::string word = types.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        text += "\tObjectType: \"" + word + "\" {\n\t\tCount: 1\n\t}\n";
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return text + "}\n";
}

// A whole file: definitions of the types, then "Objects" with the records, then the rest.
inline std::string Zoz6File(const std::string& types, const std::string& objects, const std::string& rest = "")
{
    return Zoz6Ascii(Zoz6Definitions(types) + "Objects:  {\n" + objects + "}\n" + rest);
}

// A binary (or, with binary false, ASCII) file of version 6100 whose main section the body writes.
inline std::string Zoz6Binary(const std::function<void(zudavi::ZozIO&)>& body, const char* password = nullptr,
                              bool binary = true)
{
    MemoryStream stream;
    zudavi::ZozStatus status;
    {
        zudavi::ZozIOFileHeaderInfo info;
        info.mFileVersion = 6100;
        zudavi::ZozIO io(zudavi::ZozIO::eBinary32, status);
        EXPECT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, binary, false, &info)) << status.GetErrorString();
        body(io);
        if (password)
            io.WritePassword(password);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

class Zoz6ReadTest : public ::testing::Test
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

    // Opens the bytes and, when that works, imports them into the document (the scene by default); the options
    // are set between.
    bool Import(const std::string& bytes, const std::function<void(zudavi::ZozIOSettings&)>& options = {},
                zudavi::ZozDocument* document = nullptr)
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
        return mImporter->Import(document ? document : mScene);
    }
    zudavi::ZozStatus& Status() { return mImporter->GetStatus(); }
    std::string Message() { return Status().GetErrorString(); }

    zudavi::ZozNode* Node(const char* name) { return mScene->FindNodeByName(name); }
    // The object's property of that hierarchical name.
    static zudavi::ZozProperty Property(zudavi::ZozObject* object, const char* name)
    {
        if (!object)
            return zudavi::ZozProperty();
        return zudavi::ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name, "|", true));
    }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozImporter* mImporter = nullptr;
    std::unique_ptr<MemoryStream> mStream;
    bool mOpened = false;
};

} // namespace zudavi_test
