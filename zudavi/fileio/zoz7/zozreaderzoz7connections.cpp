// "Connections": one "C" record per link, naming both ends by file id (0: the scene's root node) and, where a
// property is an end, by its full name.

#include <cstring>

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"

namespace zudavi {

namespace {

bool ConnectionsIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

ZozProperty ConnectionsFind(ZozObject* object, const char* name)
{
    if (!object || !name || !*name)
        return ZozProperty();
    return ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

} // namespace

bool ZozReaderZoz7_Impl::ReadConnectionSection(ZozDocument* document)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Connections"))
        return true;
    bool block = io.FieldReadBlockBegin();
    // An end that does not resolve skips its record, whether or not some record declared the id: files of
    // other writers carry such links, and the rest of the section stays good.
    // The section's level stays open throughout, so the field found once serves every record.
    const int records = block ? io.FieldGetIndex("C") : -1;
    for (int i = 0, count = records >= 0 ? io.FieldGetInstanceCount(records) : 0; i < count; ++i) {
        if (!io.FieldReadBegin(records, i))
            break;
        // Read in place: the record's texts stay valid while the section's block is open.
        const char* tag = io.FieldReadS();
        auto is = [tag](const char* word) { return std::strcmp(tag, word) == 0; };
        if (is("OO") || is("OD")) {
            ZozObject* source = ResolveId(io.FieldReadLL());
            ZozObject* destination = ResolveId(io.FieldReadLL());
            if (source && destination) {
                bool repeatable = (ConnectionsIsA(destination, ZozLayeredTexture::ClassId) &&
                                   ConnectionsIsA(source, ZozTexture::ClassId)) ||
                                  (ConnectionsIsA(destination, ZozNode::ClassId) &&
                                   ConnectionsIsA(source, ZozSurfaceMaterial::ClassId));
                if (repeatable || !destination->mRootProperty.IsConnectedSrcObject(source))
                    destination->mRootProperty.ConnectSrcObject(source);
            }
        } else if (is("OP") || is("EP")) {
            ZozObject* source = is("EP") ? document : ResolveId(io.FieldReadLL());
            ZozObject* destination = ResolveId(io.FieldReadLL());
            ZozProperty property = ConnectionsFind(destination, io.FieldReadS());
            if (source && property.IsValid() && !property.IsConnectedSrcObject(source))
                property.ConnectSrcObject(source);
        } else if (is("PO")) {
            ZozObject* source = ResolveId(io.FieldReadLL());
            ZozProperty property = ConnectionsFind(source, io.FieldReadS());
            ZozObject* destination = ResolveId(io.FieldReadLL());
            if (property.IsValid() && destination && !destination->mRootProperty.IsConnectedSrcProperty(property))
                destination->mRootProperty.ConnectSrcProperty(property);
        } else if (is("PP")) {
            ZozObject* source = ResolveId(io.FieldReadLL());
            ZozProperty sourceProperty = ConnectionsFind(source, io.FieldReadS());
            ZozObject* destination = ResolveId(io.FieldReadLL());
            ZozProperty destinationProperty = ConnectionsFind(destination, io.FieldReadS());
            if (sourceProperty.IsValid() && destinationProperty.IsValid() &&
                !destinationProperty.IsConnectedSrcProperty(sourceProperty))
                destinationProperty.ConnectSrcProperty(sourceProperty);
        }
        io.FieldReadEnd();
    }
    if (block)
        io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

int ZozReaderZoz7_Impl::CutNodeCycles(ZozDocument* /*document*/, int* kept)
{
    ZozArray<IdEntry> entries;
    GetObjectIdsInOrder(entries, ZozNode::ClassId);
    ZozArray<ZozNode*> starts;
    starts.Reserve(entries.GetCount());
    for (int s = 0; s < entries.GetCount(); ++s)
        starts.Add(static_cast<ZozNode*>(entries[s].mObject));
    return ZozCutNodeCycles(starts, kept);
}

} // namespace zudavi
