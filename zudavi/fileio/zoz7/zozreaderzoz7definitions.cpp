// "Definitions": the object type words that steer the object section, and each word's property templates.

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

bool ZozReaderZoz7_Impl::ReadDefinitionSection(ZozDocument* /*document*/, ZozStringList& types)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Definitions"))
        return true;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    io.FieldReadI("Version", 0);
    for (int i = 0, count = io.FieldGetInstanceCount("ObjectType"); i < count; ++i) {
        if (!io.FieldReadBegin("ObjectType", i))
            break;
        ZozString word(io.FieldReadS());
        if (word == "Character")
            word = "Constraint";
        bool known = false;
        for (int k = 0; k < types.GetCount() && !known; ++k)
            known = word == types.GetStringAt(k);
        if (known || word.IsEmpty()) {
            io.FieldReadEnd();
            continue;
        }
        types.Add(word.Buffer());
        ZozReadInBlock(io, [&] {
            for (int t = 0, templates = io.FieldGetInstanceCount("PropertyTemplate"); t < templates; ++t) {
                if (!io.FieldReadBegin("PropertyTemplate", t))
                    break;
                ZozClassId classId = mManager.FindClass(io.FieldReadS());
                // Only classes a file can hold: a template never makes an importer, a setting or a processor.
                if (IsZozFileClass(classId))
                    ZozReadInBlock(io, [&] {
                        ZozString name(classId.GetName());
                        name += "_TemplateObject";
                        ZozObject* model = mManager.CreateNewObjectFromClassId(classId, name.Buffer());
                        if (model) {
                            mManager.UnregisterObject(model);
                            ZozIOReadProperties(RecordContext(), *model);
                            mTemplateMap.AddClassId(classId, model);
                        }
                    });
                io.FieldReadEnd();
            }
        });
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

} // namespace zudavi
