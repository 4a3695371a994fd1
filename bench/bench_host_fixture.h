// What the benchmarks of the C interface share: standard output kept off the benchmark's rows while the interface
// prints its lines, and a scene written as a binary ZOZ 7 file in memory.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace bench_host {

// Standard output goes to /dev/null while it lives.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int mSaved = -1;
};

// The scene as binary ZOZ 7 with raw arrays, at the version the string names (the newest when empty).
inline std::string WriteBinaryZoz7(zudavi::ZozManager* manager, zudavi::ZozScene* scene, const char* version = "")
{
    using namespace zudavi;
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    zudavi_test::MemoryStream init;
    ZozIOSettings* settings = ZozIOSettings::Create(manager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Zoz|Compress_Arrays", false);
    exporter->Initialize(&init, nullptr, 0, settings);
    zudavi_test::MemoryStream stream;
    {
        ZozWriterZoz7 writer(*manager, *exporter, ZozWriterZoz7::eBINARY, 0, exporter->GetStatus());
        writer.SetIOSettings(settings);
        if (*version)
            writer.SetFileExportVersion(version);
        writer.FileCreate(&stream, nullptr);
        writer.Write(scene);
        writer.FileClose();
    }
    exporter->Destroy();
    return std::move(stream.mBytes);
}

} // namespace bench_host
