// "Definitions": the object type words that steer the object section, and each word's property templates.

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

bool ZozReaderZoz7_Impl::ReadDefinitionSection(ZozDocument* /*document*/, ZozStringList& types)
{
    // Only classes a file can hold: a template never makes an importer, a setting or a processor.
    auto accept = [](const ZozClassId& classId) { return IsZozFileClass(classId); };
    auto readTemplate = [this](const ZozClassId& classId, const ZozString& /*className*/) {
        ZozString name(classId.GetName());
        name += "_TemplateObject";
        if (ZozObject* model = ZozMakeTemplateObject(mManager, classId, name.Buffer())) {
            ZozIOReadProperties(RecordContext(), *model);
            mTemplateMap.AddClassId(classId, model);
        }
    };
    ZozReadDefinitionSection(*mIO, mManager, types, true, accept, readTemplate);
    return true;
}

} // namespace zudavi
