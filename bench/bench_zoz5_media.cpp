// The fifth-generation reader's media and merge steps. The "Media" section of a binary file holding eight embedded
// 16 MB images, read with extraction into a fresh folder, beside a yardstick: one record-stream pass over the
// same bytes that extracts each "Content" record into the same kind of folder. And the merge of equal materials
// and of equal file textures for N and 4N objects, half of them equal to another: the time per object stays flat
// when the merge is linear. The write of a scene whose eight textures use 16 MB images, each embedded, beside a
// yardstick that copies the same images into a folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Image i is filled with the letter 'a' + i, so eight images run from 'a' to 'h'. The reading
// benchmark also makes one texture per image, so this count ties the file and the scene together.
constexpr int kZoz5BenchImages = 8;
// 16 << 20 is 16,777,216 bytes. Being a size_t, it makes the product with the image count a size_t
// too: 134,217,728 bytes for the full set.
constexpr size_t kZoz5BenchImageSize = size_t(16) << 20;

// Makes a new folder under /tmp and returns its path with a trailing slash, so that callers can
// append a file name directly. If the folder can't be made, the result is an empty string. The
// caller removes the folder.
std::string Zoz5BenchFolder()
{
    // mkdtemp writes the unique name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/zoz5benchXXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string();
}

// Eight clips with their images embedded; the images are removed once written.
const std::string& Zoz5BenchMediaFile()
{
    // The lambda runs once, on the first call, and later calls return the same string. Both
    // reading benchmarks call this before their loops, so building the file is never timed and
    // both read identical bytes.
    static const std::string bytes = [] {
        const std::string folder = Zoz5BenchFolder();
        std::vector<std::string> images;
        for (int i = 0; i < kZoz5BenchImages; ++i) {
            images.push_back(folder + "image" + std::to_string(i) + ".png");
            std::string content(kZoz5BenchImageSize, char('a' + i));
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before the embedding needs it.
            std::ofstream(images.back(), std::ios::binary) << content;
        }
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        {
            // This block ends the writer's life before stream.mBytes is returned, so the bytes are
            // taken from a closed project.
            ZozIO io(ZozIO::eBinary32, status);
            io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800);
            io.ProjectWrite_BeginFileHeader();
            io.ProjectWrite_EndFileHeader();
            // The nesting is "Media", then one outer "Video" that acts as the list, then one inner
            // "Video" per clip with its "Content". Each field and block is closed innermost first,
            // and a reader has to descend through both "Video" levels.
            io.FieldWriteBegin("Media");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Video");
            io.FieldWriteBlockBegin();
            for (int i = 0; i < kZoz5BenchImages; ++i) {
                io.FieldWriteBegin("Video");
                io.FieldWriteS(("Video::image" + std::to_string(i)).c_str());
                io.FieldWriteBlockBegin();
                io.FieldWriteS("Type", "Clip");
                io.FieldWriteI("Version", 101);
                // Both names hold the full path in the temporary folder. That folder is gone by
                // the time the file is read, so the image data can come only from "Content".
                io.FieldWriteS("Filename", images[size_t(i)].c_str());
                io.FieldWriteS("RelativeFilename", images[size_t(i)].c_str());
                io.FieldWriteBegin("Content");
                io.FieldWriteEmbeddedFile(ZozString(images[size_t(i)].c_str()), ZozString(), ZozClassId());
                io.FieldWriteEnd();
                io.FieldWriteBlockEnd();
                io.FieldWriteEnd();
            }
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.ProjectClose();
        }
        // The images are embedded by path, so the folder may go only after the project is closed.
        ZozPathUtils::Delete(folder.c_str());
        return stream.mBytes;
    }();
    return bytes;
}

// Each iteration gets its own folder, scene and stream while the clock is paused. The timed part
// covers the reader's whole life: construction, open, options, the media read and destruction.
void BM_Zoz5ReadMediaExtracting(benchmark::State& state)
{
    const std::string& bytes = Zoz5BenchMediaFile();
    ZozManager* manager = ZozManager::Create();
    ZozImporter* importer = ZozImporter::Create(manager, "");
    // This importer is never initialized on a file, because the reader is built by hand below, so
    // its settings are set up here.
    importer->SetOrCreateIOSettings(nullptr, false);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = Zoz5BenchFolder();
        ZozScene* scene = ZozScene::Create(manager, "scene");
        for (int i = 0; i < kZoz5BenchImages; ++i) {
            ZozFileTexture* texture = ZozFileTexture::Create(manager, "t");
            // The media name is the clip's name without its prefix: texture 3 carries "image3" and
            // the file holds "Video::image3".
            texture->SetMediaName(("image" + std::to_string(i)).c_str());
            scene->AddTexture(texture);
        }
        zudavi_test::MemoryStream stream(bytes);
        state.ResumeTiming();
        {
            ZozReaderZoz5 reader(*manager, *importer, 0, importer->GetStatus());
            reader.FileOpen(&stream, nullptr);
            // The folder has to be set before ReadMedia, which does the extracting. The main
            // section is opened after the options pass, so that the media read starts from the
            // section that holds "Media".
            reader.SetEmbeddingExtractionFolder(folder.c_str());
            reader.GetReadOptions(true);
            reader.mIO->ProjectOpenMainSection();
            reader.ReadMedia(*scene, ZozString());
            benchmark::DoNotOptimize(scene->GetTexture(0));
        }
        // Each pass leaves 128 MB of extracted images. Removing them here keeps the deletion out
        // of the time and stops the folders from piling up over the iterations.
        state.PauseTiming();
        scene->Destroy();
        ZozPathUtils::Delete(folder.c_str());
        state.ResumeTiming();
    }
    // Counts the whole file, records included. The yardstick counts the same size, so the two
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    importer->Destroy();
    manager->Destroy();
}
// Wall-clock time is used because waiting for the disk does not show up in CPU time.
BENCHMARK(BM_Zoz5ReadMediaExtracting)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the same records walked on the record stream, each "Content" extracted into the folder.
void BM_Zoz5RecordStreamExtracting(benchmark::State& state)
{
    const std::string& bytes = Zoz5BenchMediaFile();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = Zoz5BenchFolder();
        zudavi_test::MemoryStream stream(bytes);
        state.ResumeTiming();
        {
            ZozStatus status;
            ZozIO io(ZozIO::eBinary32, status);
            io.ProjectOpen(&stream, nullptr, nullptr, true, false);
            io.SetEmbeddingExtractionFolder(folder.c_str());
            io.ProjectOpenMainSection();
            // Each step is tried only if the one before it succeeded. The walk enters "Media" and
            // then the outer "Video" list, so the count below is that of the clips inside the
            // list.
            if (io.FieldReadBegin("Media") && io.FieldReadBlockBegin() && io.FieldReadBegin("Video") &&
                io.FieldReadBlockBegin()) {
                for (int i = 0, count = io.FieldGetInstanceCount("Video"); i < count; ++i) {
                    if (!io.FieldReadBegin("Video"))
                        break;
                    if (io.FieldReadBlockBegin()) {
                        ZozString file(io.FieldReadS("Filename", ""));
                        ZozString relative(io.FieldReadS("RelativeFilename", ""));
                        // The content is extracted only when the field is there, and FieldReadEnd
                        // is paired with a successful begin. Both file names are read first
                        // because the extraction call takes them.
                        if (io.FieldReadBegin("Content")) {
                            io.FieldReadEmbeddedFile(file, relative, "", nullptr, ZozClassId());
                            io.FieldReadEnd();
                        }
                        benchmark::DoNotOptimize(file.Buffer());
                        io.FieldReadBlockEnd();
                    }
                    io.FieldReadEnd();
                }
            }
        }
        state.PauseTiming();
        ZozPathUtils::Delete(folder.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Zoz5RecordStreamExtracting)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight images in a fresh folder, removed by the caller with the folder.
std::vector<std::string> Zoz5BenchImagesIn(const std::string& folder)
{
    // The names and contents follow the same pattern as the images embedded in the media file, and
    // the returned order is the image index.
    std::vector<std::string> images;
    for (int i = 0; i < kZoz5BenchImages; ++i) {
        images.push_back(folder + "image" + std::to_string(i) + ".png");
        std::string content(kZoz5BenchImageSize, char('a' + i));
        std::ofstream(images.back(), std::ios::binary) << content;
    }
    return images;
}

// The images and the scene are made once and serve every iteration. Creating the file, writing the
// media and closing it are timed; the size check and the removal are not.
void BM_Zoz5WriteMediaEmbedding(benchmark::State& state)
{
    const std::string folder = Zoz5BenchFolder();
    const std::vector<std::string> images = Zoz5BenchImagesIn(folder);
    ZozManager* manager = ZozManager::Create();
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    exporter->SetOrCreateIOSettings(nullptr, false);
    ZozScene* scene = ZozScene::Create(manager, "scene");
    for (const std::string& image : images) {
        ZozFileTexture* texture = ZozFileTexture::Create(manager, "t");
        texture->SetFileName(image.c_str());
        scene->AddTexture(texture);
    }
    // The output lies in the same folder as the images, so the final delete also covers it.
    std::string output = folder + "written.zoz";
    int64_t written = 0;
    for (auto _ : state) {
        {
            ZozWriterZoz5 writer(*manager, *exporter, 0, exporter->GetStatus());
            writer.FileCreate(output.data());
            int count = 0;
            writer.WriteMedia(*scene, true, count);
            // Closing inside the timed block charges the completion of the file to the write, and
            // lets the size be checked right after.
            writer.FileClose();
            benchmark::DoNotOptimize(count);
        }
        state.PauseTiming();
        struct stat info;
        written = stat(output.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
        // The file can't be smaller than the images it embeds, 134,217,728 bytes. A failed stat
        // counts as size 0 and so ends up here too. SkipWithError does not leave the loop body, so
        // the removal and ResumeTiming below still run.
        if (written < int64_t(kZoz5BenchImages * kZoz5BenchImageSize))
            state.SkipWithError("content missing");
        // Without this, later iterations would find the file of the one before instead of creating
        // a new one.
        std::remove(output.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
    exporter->Destroy();
    manager->Destroy();
    ZozPathUtils::Delete(folder.c_str());
}
BENCHMARK(BM_Zoz5WriteMediaEmbedding)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the same images copied into a folder in pieces of the size the embedding reads.
void BM_Zoz5CopyImages(benchmark::State& state)
{
    const std::string folder = Zoz5BenchFolder();
    const std::vector<std::string> images = Zoz5BenchImagesIn(folder);
    // 524,288 bytes is 512 KB, so a 16 MB image takes 32 full reads. The buffer is allocated once,
    // ahead of the timing.
    std::vector<char> buffer(524288);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string copies = Zoz5BenchFolder();
        state.ResumeTiming();
        for (size_t i = 0; i < images.size(); ++i) {
            const int from = ::open(images[i].c_str(), O_RDONLY);
            const int to = ::open((copies + std::to_string(i) + ".png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // read returns 0 at the end of the file and -1 on an error, and both end the loop. It
            // is not entered if either open failed.
            for (ssize_t got; from >= 0 && to >= 0 && (got = ::read(from, buffer.data(), buffer.size())) > 0;)
                if (::write(to, buffer.data(), size_t(got)) != got)
                    state.SkipWithError("short write");
            ::close(from);
            ::close(to);
        }
        state.PauseTiming();
        ZozPathUtils::Delete(copies.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kZoz5BenchImages * kZoz5BenchImageSize));
    ZozPathUtils::Delete(folder.c_str());
}
BENCHMARK(BM_Zoz5CopyImages)->Unit(benchmark::kMillisecond)->UseRealTime();

// N materials or textures, every odd one equal to the one before it.
void BM_Zoz5RemoveDuplicateMaterials(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZozManager* manager = ZozManager::Create();
    ZozImporter* importer = ZozImporter::Create(manager, "");
    ZozReaderZoz5 reader(*manager, *importer, 0, importer->GetStatus());
    for (auto _ : state) {
        state.PauseTiming();
        ZozScene* scene = ZozScene::Create(manager, "scene");
        for (int i = 0; i < count; ++i) {
            ZozSurfacePhong* material = ZozSurfacePhong::Create(manager, "m");
            // Integer division makes the pairs: i = 4 and i = 5 both give a first component of
            // 2.0, while i = 6 gives 3.0.
            material->Diffuse.Set(ZozDouble3(double(i / 2), 0.5, 0.25));
            scene->AddMaterial(material);
        }
        state.ResumeTiming();
        reader.RemoveDuplicateMaterials(*scene);
        state.PauseTiming();
        // One material per pair must remain: 2000 become 1000, and an odd count such as 5 would
        // leave 3. This keeps a merge that does too little or too much from being reported as a
        // time.
        if (scene->GetMaterialCount() != (count + 1) / 2)
            state.SkipWithError("wrong merge");
        // The merge changes the scene, so each iteration builds a new one, untimed.
        scene->Destroy(true);
        state.ResumeTiming();
    }
    // Items are the materials before the merge, so a linear merge shows about the same items per
    // second at 2000 and 8000.
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    importer->Destroy();
    manager->Destroy();
}
BENCHMARK(BM_Zoz5RemoveDuplicateMaterials)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_Zoz5RemoveDuplicateTextures(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZozManager* manager = ZozManager::Create();
    ZozImporter* importer = ZozImporter::Create(manager, "");
    ZozReaderZoz5 reader(*manager, *importer, 0, importer->GetStatus());
    for (auto _ : state) {
        state.PauseTiming();
        ZozScene* scene = ZozScene::Create(manager, "scene");
        for (int i = 0; i < count; ++i) {
            ZozFileTexture* texture = ZozFileTexture::Create(manager, "t");
            // Textures 0 and 1 both name "/images/0.png", 2 and 3 "/images/1.png". No such files
            // are created here; the names alone make the pairs.
            texture->SetFileName(("/images/" + std::to_string(i / 2) + ".png").c_str());
            scene->AddTexture(texture);
        }
        state.ResumeTiming();
        reader.RemoveDuplicateTextures(*scene);
        state.PauseTiming();
        if (scene->GetTextureCount() != (count + 1) / 2)
            state.SkipWithError("wrong merge");
        scene->Destroy(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    importer->Destroy();
    manager->Destroy();
}
// 8000 is four times 2000, so a linear merge takes about four times as long per iteration, and a
// quadratic one about sixteen times.
BENCHMARK(BM_Zoz5RemoveDuplicateTextures)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
