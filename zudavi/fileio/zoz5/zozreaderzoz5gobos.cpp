// The "GoboManager" section: the gobos of the file and the links that hand one to each light. A light takes
// its gobo's image and drawing switches; links that name no light or no gobo change nothing.

#include <vector>

#include "zudavi/fileio/zoz5/zozgobo.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

// Fills gobo from the "Gobo" block the caller has already entered. A missing name or path falls
// back to an empty string.
bool ZozReaderZoz5::ReadGobo(ZozGobo& gobo)
{
    ZozIO& io = *mIO;
    gobo.mName = ZozObject::StripPrefix(io.FieldReadS("GoboName", ""));
    gobo.mPath = io.FieldReadS("GoboPath", "");
    if (io.FieldReadBegin("DrawComponent")) {
        // A short record keeps the switches it does not reach off.
        bool* switches[3] = {&gobo.mDrawGroundProjection, &gobo.mDrawVolumetricLight,
                             &gobo.mDrawFrontFacingVolumetricLight};
        // The remaining count is tested before each read. With a single value of 1 in the record,
        // the ground projection comes on and the other two switches are set to false without
        // reading further.
        for (bool* value : switches)
            *value = io.FieldReadGetRemain() > 0 && io.FieldReadB();
        io.FieldReadEnd();
    }
    return true;
}

// Works in two passes inside an entered "GoboManager" block: it collects the gobos first, then
// resolves the links by name, which needs the whole list. A null reader counts as nothing to read.
bool ZozReaderZoz5::ReadGoboSection(ZozScene& scene)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    std::vector<ZozGobo> gobos;
    for (int i = 0, count = io.FieldGetInstanceCount("Gobo"); i < count; ++i) {
        if (!io.FieldReadBegin("Gobo"))
            break;
        if (io.FieldReadBlockBegin()) {
            ZozGobo gobo;
            ReadGobo(gobo);
            gobos.push_back(gobo);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ZozNode* root = scene.GetRootNode();
    for (int i = 0, count = io.FieldGetInstanceCount("LightGobo"); i < count; ++i) {
        if (!io.FieldReadBegin("LightGobo"))
            break;
        const ZozString nodeName = ZozObject::StripPrefix(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
        const ZozString goboName = ZozObject::StripPrefix(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
        // The record is closed before the lookups, so the continue below cannot leave it open.
        io.FieldReadEnd();
        ZozNode* node = root ? root->FindChild(nodeName.Buffer(), true, false) : nullptr;
        ZozLight* light = node ? node->GetLight() : nullptr;
        if (!light)
            continue;
        for (const ZozGobo& gobo : gobos) {
            // The first gobo with the name wins and later duplicates are not looked at. When two
            // links name the same light, the later one overwrites these values.
            if (gobo.mName != goboName)
                continue;
            light->FileName.Set(gobo.mPath);
            light->DrawGroundProjection.Set(gobo.mDrawGroundProjection);
            light->DrawVolumetricLight.Set(gobo.mDrawVolumetricLight);
            light->DrawFrontFacingVolumetricLight.Set(gobo.mDrawFrontFacingVolumetricLight);
            break;
        }
    }
    return true;
}

// Enters and leaves the section around ReadGoboSection; a file without the section is no error.
bool ZozReaderZoz5::ReadGobo(ZozScene& scene)
{
    if (!mIO || !mIO->FieldReadBegin("GoboManager"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        ReadGoboSection(scene);
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

// Consumes the version and leaves the node as it is.
bool ZozReaderZoz5::ReadGenericNode(ZozGenericNode& /*node*/)
{
    if (mIO)
        mIO->FieldReadI("Version", 100);
    return true;
}

} // namespace zudavi
