// "Connections": one "C" record per link, naming both ends by file id (0: the scene's root node) and, where a
// property is an end, by its full name.

#include <cstring>

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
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
    for (int i = 0, count = block ? io.FieldGetInstanceCount("C") : 0; i < count; ++i) {
        if (!io.FieldReadBegin("C", i))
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
    // A node may name several nodes as parents. Every link from a node to a parent node is followed once, depth
    // first and without recursion; a link that reaches a node still on the walk's path closes a loop and is cut.
    // Linear in the nodes and their links. The parents of the nodes on the path wait in one array, each step
    // owning a run of it, read again after a cut.
    enum : unsigned char { eUnseen = 0, eOnPath = 1, eDone = 2 };
    struct Step
    {
        ZozNode* mNode;
        int mMark;
        int mBegin;
        int mNext;
        int mEnd;
    };
    ZozArray<ZozNode*> parents;
    ZozArray<Step> path;
    auto readParents = [&](Step& step) {
        parents.RemoveRange(step.mBegin, parents.GetCount() - step.mBegin);
        ZozAppendParentNodes(*step.mNode, parents);
        step.mEnd = parents.GetCount();
    };
    // Nodes outside the id registry (reached as parents) get marks too.
    ZozNodeMarks marks;
    auto enter = [&](ZozNode* node, int index) {
        marks[index] = eOnPath;
        const int begin = parents.GetCount();
        path.Add(Step{node, index, begin, begin, begin});
        readParents(path[path.GetCount() - 1]);
    };
    ZozArray<IdEntry> starts;
    GetObjectIdsInOrder(starts, ZozNode::ClassId);
    marks.Reserve(starts.GetCount());
    int cut = 0;
    int stayed = 0;
    for (int s = 0; s < starts.GetCount(); ++s) {
        ZozNode* start = static_cast<ZozNode*>(starts[s].mObject);
        const int startMark = marks.SlotOf(start);
        if (marks[startMark] != eUnseen)
            continue;
        enter(start, startMark);
        while (path.GetCount() > 0) {
            Step& top = path[path.GetCount() - 1];
            ZozNode* node = top.mNode;
            if (top.mNext >= top.mEnd) {
                marks[top.mMark] = eDone;
                parents.RemoveRange(top.mBegin, parents.GetCount() - top.mBegin);
                path.RemoveLast();
                continue;
            }
            ZozNode* parent = parents[top.mNext];
            const int parentMark = marks.SlotOf(parent);
            if (marks[parentMark] == eOnPath) {
                // The link stays when the connection rules keep it; the walk passes over it then.
                if (parent->mRootProperty.DisconnectSrcObject(node)) {
                    ++cut;
                    readParents(top);
                } else {
                    ++stayed;
                    ++top.mNext;
                }
                continue;
            }
            ++top.mNext;
            if (marks[parentMark] == eUnseen)
                enter(parent, parentMark);
        }
    }
    if (kept)
        *kept = stayed;
    return cut;
}

} // namespace zudavi
