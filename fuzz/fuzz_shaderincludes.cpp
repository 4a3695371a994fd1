// Bytes as a shader description file: its include directives are scanned, then a binding table naming it runs
// through the shader dependency processor, which follows the includes, copies and rewrites them in a private
// folder and removes that folder again. Beyond survival it checks that every directive found is a run of the
// input that begins with "#include" and ends with its delimiter.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/utilities/zozprocessorshaderdependency.h"

namespace {

using zudavi::ZozProcessorShaderDependency;
using zudavi::ZozString;

void FuzzWrite(const std::string& path, const char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
}

struct FuzzShaderWorld
{
    FuzzShaderWorld()
    {
        const ZozString temporary = zudavi::ZozMakePrivateTempFolder("fuzz_shaderincludes");
        if (temporary.IsEmpty())
            std::abort();
        mFolder = temporary.Buffer();
        mkdir((mFolder + "src").c_str(), 0700);
        mkdir((mFolder + "src/sub").c_str(), 0700);
        // Files the inputs can include, one of them leading back to the description.
        const char* a = "#include \"b.h\"\n#include <sub/c.h>\n";
        const char* c = "#include \"../shader.fx\"\n";
        FuzzWrite(mFolder + "src/a.h", a, std::strlen(a));
        FuzzWrite(mFolder + "src/b.h", "float b;\n", 9);
        FuzzWrite(mFolder + "src/sub/c.h", c, std::strlen(c));
        mShader = mFolder + "src/shader.fx";
        // The processors' own folders are made inside this one.
        zudavi::ZozSetSystemTempPath(mFolder.c_str());
        mManager = zudavi::ZozManager::Create();
        mXRef.AddXRefProject("src", (mFolder + "src").c_str());
    }
    // The manager stays for the life of the process, as in the other targets; the folder goes.
    ~FuzzShaderWorld()
    {
        zudavi::ZozSetSystemTempPath(nullptr);
        zudavi::ZozPathUtils::Delete(mFolder.substr(0, mFolder.size() - 1).c_str());
    }
    std::string mFolder;
    std::string mShader;
    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozXRefManager mXRef;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzShaderWorld world;
    const char* text = reinterpret_cast<const char*>(data);
    FuzzWrite(world.mShader, text, size);

    ZozProcessorShaderDependency* processor = ZozProcessorShaderDependency::Create(world.mManager, "shaders");
    zudavi::ZozDynamicArray<ZozProcessorShaderDependency::FilePathData> list;
    processor->GetIncludePaths(ZozString(world.mShader.c_str()), list, world.mXRef);
    const std::string input = size ? std::string(text, size) : std::string();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        const std::string directive = list[i].mDirective.Buffer();
        const char last = directive.empty() ? 0 : directive.back();
        if (directive.compare(0, 8, "#include") != 0 || (last != '"' && last != '>') ||
            input.find(directive) == std::string::npos)
            std::abort();
    }

    zudavi::ZozBindingTable* table = zudavi::ZozBindingTable::Create(world.mManager, "table");
    table->DescAbsoluteURL.Set(ZozString(world.mShader.c_str()));
    processor->ProcessObject(table);
    table->Destroy();
    processor->Destroy();
    return 0;
}
