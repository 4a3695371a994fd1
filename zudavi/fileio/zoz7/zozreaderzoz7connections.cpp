// "Connections": one "C" record per link, naming both ends by file id (0: the scene's root node) and, where a
// property is an end, by its full name.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"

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
    bool dangling = false;
    // An id no record of the file declares is a broken file; one left out by an option or by "Definitions"
    // is not.
    auto resolve = [&](long long id) {
        ZozObject* object = ResolveId(id);
        if (!object && !IsDeclaredId(id))
            dangling = true;
        return object;
    };
    for (int i = 0, count = block ? io.FieldGetInstanceCount("C") : 0; i < count; ++i) {
        if (!io.FieldReadBegin("C", i))
            break;
        ZozString tag(io.FieldReadS());
        if (tag == "OO" || tag == "OD") {
            ZozObject* source = resolve(io.FieldReadLL());
            ZozObject* destination = resolve(io.FieldReadLL());
            if (source && destination) {
                bool repeatable = (ConnectionsIsA(destination, ZozLayeredTexture::ClassId) &&
                                   ConnectionsIsA(source, ZozTexture::ClassId)) ||
                                  (ConnectionsIsA(destination, ZozNode::ClassId) &&
                                   ConnectionsIsA(source, ZozSurfaceMaterial::ClassId));
                if (repeatable || !destination->mRootProperty.IsConnectedSrcObject(source))
                    destination->mRootProperty.ConnectSrcObject(source);
            }
        } else if (tag == "OP" || tag == "EP") {
            ZozObject* source = tag == "EP" ? document : resolve(io.FieldReadLL());
            ZozObject* destination = resolve(io.FieldReadLL());
            ZozProperty property = ConnectionsFind(destination, io.FieldReadS());
            if (source && property.IsValid() && !property.IsConnectedSrcObject(source))
                property.ConnectSrcObject(source);
        } else if (tag == "PO") {
            ZozObject* source = resolve(io.FieldReadLL());
            ZozProperty property = ConnectionsFind(source, io.FieldReadS());
            ZozObject* destination = resolve(io.FieldReadLL());
            if (property.IsValid() && destination && !destination->mRootProperty.IsConnectedSrcProperty(property))
                destination->mRootProperty.ConnectSrcProperty(property);
        } else if (tag == "PP") {
            ZozObject* source = resolve(io.FieldReadLL());
            ZozProperty sourceProperty = ConnectionsFind(source, io.FieldReadS());
            ZozObject* destination = resolve(io.FieldReadLL());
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
    if (dangling && mStrict)
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", io.GetFilename());
    return true;
}

int ZozReaderZoz7_Impl::CutNodeCycles(ZozDocument* /*document*/)
{
    // Every node reached by a link of this file is in the id map. Each is walked up its parents once: a walk
    // stops at a node an earlier walk finished, and meeting a node of its own walk means the last link closed
    // a loop, which is cut. So the pass is linear in the number of nodes.
    ZozMap<ZozNode*, int> state;
    ZozArray<ZozNode*> path;
    int cut = 0;
    for (auto it = mIdMap.Begin(); it != mIdMap.End(); ++it) {
        ZozObject* object = it->mSecond;
        if (!ConnectionsIsA(object, ZozNode::ClassId))
            continue;
        ZozNode* node = static_cast<ZozNode*>(object);
        path.Clear();
        while (node) {
            int& mark = state[node];
            if (mark == 2)
                break;
            if (mark == 1) {
                // The last node of the path names node as its parent: that link closes the loop.
                ZozNode* child = path[path.GetCount() - 1];
                node->mRootProperty.DisconnectSrcObject(child);
                ++cut;
                // A link the connection rules keep cannot be walked past; stop this walk there.
                if (child->GetParent() == node)
                    break;
                // The child may have another parent; its walk goes on from it.
                node = child;
                path.RemoveAt(path.GetCount() - 1);
                state[node] = 0;
                continue;
            }
            mark = 1;
            path.Add(node);
            node = node->GetParent();
        }
        for (int k = 0; k < path.GetCount(); ++k)
            state[path[k]] = 2;
    }
    return cut;
}

} // namespace zudavi
