#pragma once
// A source scene written by the ZOZ 5 writer, whole or one record family at a time, then read back through the
// reader of the same generation; and the written records as an outline.

#include "tests/fileio/zoz5/zoz5_fixture.h"
#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"

namespace zudavi_test {

class Zoz5WriteFixture : public Zoz5ReadTest
{
protected:
    void SetUp() override
    {
        Zoz5ReadTest::SetUp();
        mSource = zudavi::ZozScene::Create(mManager, "Source");
        mExporter = zudavi::ZozExporter::Create(mManager, "");
        mExporter->SetOrCreateIOSettings(nullptr, false);
    }
    void TearDown() override
    {
        mExporter->Destroy();
        Zoz5ReadTest::TearDown();
    }

    zudavi::ZozIOSettings& ExportSettings() { return *mExporter->GetIOSettings(); }

    zudavi::ZozNode* Add(const char* name, zudavi::ZozNode* parent = nullptr)
    {
        zudavi::ZozNode* node = zudavi::ZozNode::Create(mSource, name);
        (parent ? parent : mSource->GetRootNode())->AddChild(node);
        return node;
    }

    // With a body: its records at the top of the main section; without: the whole source scene.
    std::string Write(zudavi::ZozWriterZoz5::EExportMode mode,
                      const std::function<void(zudavi::ZozWriterZoz5&)>& body = {})
    {
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        zudavi::ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
        writer.SetExportMode(mode);
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr)) << mExporter->GetStatus().GetErrorString();
        if (body)
            body(writer);
        else
            EXPECT_TRUE(writer.Write(mSource)) << mExporter->GetStatus().GetErrorString();
        EXPECT_TRUE(writer.FileClose());
        EXPECT_FALSE(mExporter->GetStatus().Error()) << mExporter->GetStatus().GetErrorString();
        return stream.mBytes;
    }

    // Opens the bytes with the reader and enters the main section, ready for a record reader.
    bool Enter(const std::string& bytes)
    {
        if (!Open(bytes))
            return false;
        mReader->GetReadOptions(true);
        return mReader->mIO->ProjectOpenMainSection();
    }

    // The main section's records with their values (binary) or value counts (text).
    static std::string Outline(const std::string& bytes, bool values = true)
    {
        return RecordOutline(bytes, zudavi::ZozIO::eBinary32, values);
    }

    zudavi::ZozScene* mSource = nullptr;
    zudavi::ZozExporter* mExporter = nullptr;
};

inline bool Zoz5Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace zudavi_test
