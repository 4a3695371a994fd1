// The "GoboManager" section: one gobo per light, made from the light's image and drawing switches, lights with the
// same image drawn the same way sharing the first one, and one link per light that has a node.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zudavi/fileio/zoz5/zozgobo.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Gobos that share an image share this key; the path is compared whole, byte for byte.
std::string Zoz5WGoboKey(const ZozGobo& gobo)
{
    std::string key(gobo.mPath.Buffer(), size_t(gobo.mPath.GetLen()));
    key += char('0' + gobo.mDrawGroundProjection);
    key += char('0' + gobo.mDrawVolumetricLight);
    key += char('0' + gobo.mDrawFrontFacingVolumetricLight);
    return key;
}

} // namespace

bool ZozWriterZoz5::WriteGoboSection(ZozScene& scene)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    std::vector<ZozGobo> gobos;
    std::unordered_map<std::string, size_t> byImage;
    // (node name, gobo name) per light that has a node, in light order.
    std::vector<std::pair<ZozString, ZozString>> links;
    for (int n = 0, count = ZozSourceCount<ZozLight>(scene); n < count; ++n) {
        ZozLight* light = ZozSource<ZozLight>(scene, n);
        if (!light)
            continue;
        ZozGobo candidate;
        candidate.mName = ZozString("gobo-") + ZozString(n);
        candidate.mPath = light->FileName.Get();
        candidate.mDrawGroundProjection = light->DrawGroundProjection.Get();
        candidate.mDrawVolumetricLight = light->DrawVolumetricLight.Get();
        candidate.mDrawFrontFacingVolumetricLight = light->DrawFrontFacingVolumetricLight.Get();
        auto known = byImage.emplace(Zoz5WGoboKey(candidate), gobos.size());
        if (known.second)
            gobos.push_back(candidate);
        const ZozGobo& used = gobos[known.first->second];
        if (ZozNode* node = light->GetNode())
            links.emplace_back(node->GetNameWithNameSpacePrefix(), used.mName);
    }
    for (auto it = gobos.rbegin(); it != gobos.rend(); ++it) {
        io.FieldWriteBegin("Gobo");
        io.FieldWriteBlockBegin();
        WriteGobo(*it);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    for (const auto& link : links) {
        io.FieldWriteBegin("LightGobo");
        io.FieldWriteS(link.first);
        io.FieldWriteS(link.second);
        io.FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz5::WriteGobo(ZozGobo& gobo)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    io.FieldWriteI("Version", 250);
    io.FieldWriteS("GoboName", gobo.mName);
    io.FieldWriteS("GoboPath", gobo.mPath);
    io.FieldWriteBegin("DrawComponent");
    io.FieldWriteI(gobo.mDrawGroundProjection ? 1 : 0);
    io.FieldWriteI(gobo.mDrawVolumetricLight ? 1 : 0);
    io.FieldWriteI(gobo.mDrawFrontFacingVolumetricLight ? 1 : 0);
    io.FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteGobo(ZozScene& scene)
{
    if (!mIO)
        return true;
    mIO->FieldWriteBegin("GoboManager");
    mIO->FieldWriteBlockBegin();
    WriteGoboSection(scene);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
