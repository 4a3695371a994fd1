// Feeds bytes as sensor samples and clip numbers to the humanoid rig exporter, built once on a fixed 21-bone
// template; after each input its curves go again, so every input starts from the exporter as it was built. Records: an
// op byte (bit 0 AddData, else AddKey; bit 1 a negative count), a clip byte read as signed, an entry count (low 4
// bits); then per entry a flag byte (bit 0: a null entry) followed, for a present entry, by the 36 bytes of one sample
// as the host lays it out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <climits>
#include <unistd.h>

#include "fuzz/fuzz_quiet.h"
#include "host_api/animator.h"
#include "host_api/vexilzozexporter.h"
#include "tests/host_api/rig_template.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// Plain arrays: nothing of them is destroyed before the exit handler that removes the folder runs.
char gsRigFuzzHome[PATH_MAX];
char gsRigFuzzFolder[] = "/tmp/rigfuzzXXXXXX";

void RigFuzzRemoveFolder()
{
    std::string file = std::string(gsRigFuzzFolder) + "/" + rig_test::kTemplateFile;
    std::remove(file.c_str());
    rmdir(gsRigFuzzFolder);
}

// The template is written into a folder of its own and read there once; the current folder is the caller's
// again afterwards, since libFuzzer writes its findings there. Made on the first input, after every static of
// the engine exists; the exporter lives to the end of the process.
VexilZozExporter& RigFuzzExporter()
{
    static VexilZozExporter* const exporter = [] {
        if (!getcwd(gsRigFuzzHome, sizeof(gsRigFuzzHome)) || !mkdtemp(gsRigFuzzFolder) || chdir(gsRigFuzzFolder) != 0)
            std::abort();
        std::atexit(RigFuzzRemoveFolder);
        if (!rig_test::WriteTemplate(rig_test::RigShape::eFull))
            std::abort();
        auto* made = new VexilZozExporter(3);
        if (!made->GetHumanoid() || chdir(gsRigFuzzHome) != 0)
            std::abort();
        return made;
    }();
    return *exporter;
}

// Destroys what an input keyed: the scene holds no curve and no curve node before the first key.
template <typename T> void RigFuzzDestroyAll(zudavi::ZozScene* scene)
{
    while (T* object = scene->mRootProperty.GetSrcObject<T>(0))
        object->Destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VexilZozExporter& exporter = RigFuzzExporter();
    if (size > (1u << 16))
        return 0;

    size_t at = 0;
    while (at + 3 <= size) {
        uint8_t op = data[at];
        int clip = int8_t(data[at + 1]);
        int entries = data[at + 2] & 15;
        at += 3;
        std::vector<sensorData> samples(size_t(entries > 0 ? entries : 1));
        std::vector<sensorData*> pointers;
        for (int i = 0; i < entries && at < size; ++i) {
            bool null = data[at++] & 1;
            if (null) {
                pointers.push_back(nullptr);
                continue;
            }
            if (size - at < sizeof(sensorData))
                break;
            std::memcpy(&samples[size_t(i)], data + at, sizeof(sensorData));
            at += sizeof(sensorData);
            pointers.push_back(&samples[size_t(i)]);
        }
        if (op & 1) {
            int count = int(pointers.size());
            exporter.AddData(clip, pointers.empty() ? nullptr : pointers.data(), (op & 2) ? -count : count);
        } else {
            exporter.AddKey(clip, pointers.empty() ? nullptr : pointers[0]);
        }
    }
    RigFuzzDestroyAll<zudavi::ZozAnimCurveNode>(exporter.GetScene());
    RigFuzzDestroyAll<zudavi::ZozAnimCurve>(exporter.GetScene());
    return 0;
}
