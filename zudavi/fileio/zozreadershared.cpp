#include "zudavi/fileio/zozreadershared.h"

#include <clocale>
#include <sys/stat.h>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

ZozNumericLocale::ZozNumericLocale()
{
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    mSaved = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

ZozNumericLocale::~ZozNumericLocale()
{
    std::setlocale(LC_NUMERIC, mSaved.Buffer());
}

ZozProperty ZozFindProperty(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

namespace {

// Two doubles of the record of that name, 0 for each the record lacks; false when there is no such record.
bool ReadVector2(ZozIO& io, const char* name, ZozVector2& vector)
{
    if (!io.FieldReadBegin(name))
        return false;
    vector[0] = io.FieldReadGetRemain() > 0 ? io.FieldReadD() : 0.0;
    vector[1] = io.FieldReadGetRemain() > 0 ? io.FieldReadD() : 0.0;
    io.FieldReadEnd();
    return true;
}

} // namespace

void ZozReadFileTextureNames(ZozIO& io, ZozFileTexture& texture)
{
    if (io.FieldReadBegin("TextureName")) {
        if (io.FieldReadGetRemain() > 0)
            texture.SetName(ZozObject::NameAfterPrefix(io.FieldReadS()));
        io.FieldReadEnd();
    }
    texture.SetFileName(io.FieldReadS("FileName", ""));
    texture.SetRelativeFileName(io.FieldReadS("RelativeFilename", ""));
}

void ZozReadFileTextureMedia(ZozIO& io, ZozFileTexture& texture)
{
    if (io.FieldReadBegin("Media")) {
        if (io.FieldReadGetRemain() > 0)
            texture.SetMediaName(ZozObject::NameAfterPrefix(io.FieldReadS()));
        io.FieldReadEnd();
    }
}

void ZozReadFileTextureMapping(ZozIO& io, ZozFileTexture& texture)
{
    ZozVector2 vector;
    if (ReadVector2(io, "ModelUVTranslation", vector))
        texture.SetUVTranslation(vector);
    if (ReadVector2(io, "ModelUVScaling", vector))
        texture.SetUVScaling(vector);
    if (io.FieldReadBegin("Texture_Alpha_Source")) {
        texture.SetAlphaSource(ZozAlphaSourceOf(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : ""));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Cropping")) {
        // Stored left, right, top, bottom; the setter takes left, top, right, bottom.
        int values[4] = {0, 0, 0, 0};
        for (int& value : values)
            value = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
        texture.SetCropping(values[0], values[2], values[1], values[3]);
        io.FieldReadEnd();
    }
}

void ZozRepairCacheFileName(ZozIO& io, ZozCache& cache)
{
    ZozString relative;
    ZozString absolute;
    cache.GetCacheFileName(relative, absolute);
    if (!absolute.IsEmpty() && ZozFileUtils::Exist(absolute))
        return;
    // Only a relative name is joined to the folder of the file read: an absolute one would name the same file
    // that was not found, or one elsewhere.
    if (relative.IsEmpty() || !ZozPathUtils::IsRelative(relative))
        return;
    ZozString folder = io.GetFullPath("");
    if (folder.IsEmpty() || ZozPathUtils::IsRelative(folder))
        folder = ZozPathUtils::GetFolderName(ZozPathUtils::Resolve(folder));
    ZozString joined = folder;
    joined += "/";
    joined += relative;
    const ZozString path = ZozPathUtils::Clean(joined);
    // A folder of that name is no cache file.
    struct stat info;
    if (stat(path.Buffer(), &info) == 0 && S_ISREG(info.st_mode))
        cache.SetCacheFileName(relative, path);
}

bool ZozCheckReadPassword(ZozIO* io, const ZozString& password)
{
    return !io || !io->IsPasswordProtected() || io->CheckPassword(password.Buffer());
}

void ZozKeepDefaultRenderResolution(ZozReader& reader, const ZozIODefaultRenderResolution& resolution)
{
    if (resolution.mResolutionW != 0.0 && resolution.mResolutionH != 0.0 && !resolution.mResolutionMode.IsEmpty())
        reader.SetDefaultRenderResolution(resolution.mCameraName.Buffer(), resolution.mResolutionMode.Buffer(),
                                          resolution.mResolutionW, resolution.mResolutionH);
}

void ZozSetThumbnailSize(ZozThumbnail& thumbnail, int size)
{
    // Custom thumbnails larger than this on a side are not sized: the sides come from the file.
    constexpr long long kSide = 8192;
    if (size == ZozThumbnail::eCustomSize) {
        const long long width = thumbnail.CustomWidth.Get();
        const long long height = thumbnail.CustomHeight.Get();
        if (width <= 0 || height <= 0 || width > kSide || height > kSide) {
            thumbnail.SetSize(ZozThumbnail::eNotSet);
            return;
        }
    }
    thumbnail.SetSize(ZozThumbnail::EImageSize(size));
}

void ZozCopyLegacyLightAngles(ZozLight& light, bool onlyUnmodified)
{
    static const char* const kLegacyAngles[][2] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
    for (const auto& pair : kLegacyAngles) {
        ZozProperty legacy = ZozFindProperty(light, pair[0]);
        ZozProperty angle = ZozFindProperty(light, pair[1]);
        if (legacy.IsValid() && angle.IsValid() && !(onlyUnmodified && angle.Modified()))
            angle.CopyValue(legacy);
    }
}

void ZozReverseConstraintLinks(ZozConstraint& constraint)
{
    const char* names[2] = {nullptr, nullptr};
    switch (constraint.GetConstraintType()) {
    case 1:
    case 2:
    case 3:
    case 6:
        names[0] = "Constrained Object";
        break;
    case 4:
        names[0] = "Constrained object (Child)";
        break;
    case 5:
        names[0] = "First Joint";
        names[1] = "End Joint";
        break;
    default:
        break;
    }
    for (const char* name : names) {
        if (!name)
            continue;
        ZozProperty property = ZozFindProperty(constraint, name);
        ZozObject* destination = property.IsValid() ? property.GetDstObject(0) : nullptr;
        if (!destination)
            continue;
        property.DisconnectDstObject(destination);
        if (!property.NotifySetRequest())
            continue;
        property.DisconnectAllSrcObject();
        if (property.ConnectSrcObject(destination)) {
            property.SetValueInheritType(ZozPropertyFlags::eOverridden);
            property.NotifySet();
        }
    }
}

int ZozCutNodeCycles(const ZozArray<ZozNode*>& starts, int* kept, bool* noLoopAnywhere,
                     const ZozArray<ZozNode*>* parentless)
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
    marks.Reserve(starts.GetCount());
    int cut = 0;
    int stayed = 0;
    for (int s = 0; s < starts.GetCount(); ++s) {
        ZozNode* start = starts[s];
        if (!start)
            continue;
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
    if (noLoopAnywhere) {
        // A depth-first walk that follows every link out of each node it meets and finds none closing a loop has
        // met no loop among those nodes; a node without a parent is on no loop. Each node counted is alive, so
        // counting as many as live covers them all.
        const bool none = cut == 0 && stayed == 0;
        if (none && parentless) {
            ZozArray<ZozNode*> above;
            for (int p = 0; p < parentless->GetCount(); ++p) {
                ZozNode* node = (*parentless)[p];
                if (!node)
                    continue;
                above.Clear();
                ZozAppendParentNodes(*node, above);
                if (above.GetCount() == 0)
                    marks.SlotOf(node);
            }
        }
        *noLoopAnywhere = none && marks.GetCount() == ZozClassLiveCount(ZozNode::ClassId);
    }
    return cut;
}

// Their nodes are made beside the scene, not as members of it, so a walk over the members never meets them.
void ZozAppendProducerCameraNodes(ZozScene& scene, ZozArray<ZozNode*>& out)
{
    const ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    ZozCamera* const producers[] = {cameras.GetCameraProducerPerspective(), cameras.GetCameraProducerTop(),
                                    cameras.GetCameraProducerBottom(),      cameras.GetCameraProducerFront(),
                                    cameras.GetCameraProducerBack(),        cameras.GetCameraProducerRight(),
                                    cameras.GetCameraProducerLeft()};
    for (ZozCamera* camera : producers)
        if (camera)
            for (int n = 0, count = camera->GetNodeCount(); n < count; ++n)
                out.Add(camera->GetNode(n));
}

} // namespace zudavi
