// Embedded media through ZOZ 7 files: a 64 MB clip embedded in a written file and extracted again on reading,
// beside the yardstick of copying the same file twice with plain reads and writes in the same run (within 1.3
// times); and the resolution of a file's external references against a loaded library, N and 4N references
// against 25,000 and 100,000 objects (within 5 times of linear).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace {

constexpr size_t kMediaBytes = size_t(64) << 20;

struct MediaFolder
{
    std::string mRoot;
    std::string mClip;
    MediaFolder()
    {
        // Both sides write to the same place: TMPDIR when set, so a memory folder can take the disk out.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zozbenchmediaXXXXXX";
        mRoot = mkdtemp(pattern.data());
        mClip = mRoot + "/clip.avi";
        std::vector<char> bytes(kMediaBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 2654435761u) >> 13);
        FILE* out = std::fopen(mClip.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ~MediaFolder() { std::system(("rm -rf '" + mRoot + "'").c_str()); }
};

MediaFolder& Folder()
{
    static MediaFolder sFolder;
    return sFolder;
}

void PlainCopy(const std::string& from, const std::string& to)
{
    std::vector<char> block(1 << 20);
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = std::fopen(to.c_str(), "wb");
    size_t count = 0;
    while ((count = std::fread(block.data(), 1, block.size(), in)) > 0)
        std::fwrite(block.data(), 1, count, out);
    std::fclose(out);
    std::fclose(in);
}

// Two copies: into the file and out of it again.
void BM_MediaPlainCopies(benchmark::State& state)
{
    MediaFolder& folder = Folder();
    for (auto _ : state) {
        PlainCopy(folder.mClip, folder.mRoot + "/copy1");
        PlainCopy(folder.mRoot + "/copy1", folder.mRoot + "/copy2");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMediaBytes) * 2);
}
BENCHMARK(BM_MediaPlainCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MediaEmbedAndExtract(benchmark::State& state)
{
    MediaFolder& folder = Folder();
    int run = 0;
    for (auto _ : state) {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Bench");
        ZozVideo::Create(scene, "Clip")->SetFileName(folder.mClip.c_str());
        ZozExporter* exporter = ZozExporter::Create(manager, "");
        zudavi_test::MemoryStream init;
        exporter->Initialize(&init, nullptr, 0);
        exporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
        std::string path = folder.mRoot + "/scene" + std::to_string(run++) + ".zoz";
        {
            ZozWriterZoz7 writer(*manager, *exporter, ZozWriterZoz7::eBINARY, 0, exporter->GetStatus());
            writer.FileCreate(path.data());
            writer.Write(scene);
            writer.FileClose();
        }
        exporter->Destroy();
        ZozScene* back = ZozScene::Create(manager, "Back");
        ZozImporter* importer = ZozImporter::Create(manager, "");
        importer->Initialize(path.c_str());
        importer->Import(back);
        importer->Destroy();
        ZozVideo* clip = back->mRootProperty.GetSrcObject<ZozVideo>(0);
        struct stat info;
        const bool extracted = clip && stat(clip->GetFileName().Buffer(), &info) == 0 &&
                               size_t(info.st_size) == kMediaBytes && clip->GetFileName() != folder.mClip.c_str();
        manager->Destroy();
        if (!extracted) {
            state.SkipWithError("the clip was not embedded and extracted");
            break;
        }
        state.PauseTiming();
        std::system(("rm -rf '" + path + "' '" + path.substr(0, path.size() - 4) + ".zom'").c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMediaBytes) * 2);
}
BENCHMARK(BM_MediaEmbedAndExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

// state.range(0) references against ten times as many library objects, resolved and then each looked up by
// name as the object section does for every "ReferenceTo".
void BM_ReferenceResolution(benchmark::State& state)
{
    const int references = int(state.range(0));
    const int objects = references * 10;
    ZozManager* manager = ZozManager::Create();
    ZozScene* read = ZozScene::Create(manager, "Read");
    Tolvane* library = Tolvane::Create(manager, "Lib");
    for (int i = 0; i < objects; ++i)
        ZozObject::Create(library, ("Asset" + std::to_string(i)).c_str());
    std::vector<std::string> names;
    for (int i = 0; i < references; ++i)
        names.push_back("Reference_" + std::to_string(i + 1));
    for (auto _ : state) {
        KTypeReadReferences list;
        for (int i = 0; i < references; ++i) {
            const std::string name = "Asset" + std::to_string((i * 7919) % objects);
            list.AddReference(true, ("Reference_" + std::to_string(i + 1)).c_str(), name.c_str(), "Lib", "Lib", -1);
        }
        list.ResolveForDocument(read, library, false);
        benchmark::DoNotOptimize(list.AreAllExternalReferencesResolved());
        // Every referring object of the file then looks its reference up by name.
        int found = 0;
        ZozString objectName;
        long long id = 0;
        bool external = false;
        ZozObject* object = nullptr;
        for (const std::string& name : names)
            found += list.GetReferenceResolution(name.c_str(), objectName, id, external, object) && object ? 1 : 0;
        if (found != references)
            state.SkipWithError("a reference did not resolve");
    }
    state.SetComplexityN(references);
    manager->Destroy();
}
BENCHMARK(BM_ReferenceResolution)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
