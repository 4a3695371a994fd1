// The duplicate-name finder scans its lists linearly: n objects cost up to n^2 name comparisons, kept so because
// the lists are short and their order is what callers read.

#include "zudavi/utilities/zoznodefinder.h"

#include <cstring>

#include "zudavi/fileio/zozreaderservices.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// Names are compared byte for byte and case counts. Both pointers are dereferenced, so callers
// drop null objects first.
bool NfSameName(const ZozObject* a, const ZozObject* b)
{
    return std::strcmp(a->GetName(), b->GetName()) == 0;
}

// The rule shared by materials, textures and videos: compared with the scene's objects first, then, while no
// duplicate has been found in this call, with the list (the same object included); appended once.
template <typename T, typename SceneCount, typename SceneGet>
bool NfCheckObjectName(T* object, bool state, ZozScene* scene, SceneCount sceneCount, SceneGet sceneGet,
                       ZozArray<T*>& list, ZozArray<T*>& duplicates, bool& found)
{
    // With the check switched off the call only collects. The object is appended without the Find
    // test used below, so one met twice is listed twice, and found stays as it was.
    if (!state) {
        list.Add(object);
        return false;
    }
    // A hit among the scene's objects ends this loop early and makes the list comparison below
    // unnecessary. Null scene entries are passed over.
    bool duplicate = false;
    if (scene) {
        const int count = sceneCount(*scene);
        for (int i = 0; i < count && !duplicate; ++i) {
            T* other = sceneGet(*scene, i);
            duplicate = other && NfSameName(ZozObjectOf(other), ZozObjectOf(object));
        }
    }
    // The caller's found flag spans one run over a node's materials or an element's textures.
    // Without a scene and with an empty list, three different objects all named "x" go like this:
    // the first matches nothing and is listed, the second matches the first and sets found, the
    // third skips this loop and is listed without being reported.
    if (!duplicate && !found)
        for (int i = 0; i < list.GetCount() && !duplicate; ++i)
            duplicate = NfSameName(ZozObjectOf(list[i]), ZozObjectOf(object));
    if (duplicate) {
        duplicates.Add(object);
        found = true;
    }
    // Find compares pointers, not names, so different objects sharing a name all stay in the list,
    // while one object enters it once on this path.
    if (list.Find(object) < 0)
        list.Add(object);
    return duplicate;
}

// Only the source at index 0 counts; further videos connected to the texture are not looked at. A
// null texture gives null, which lets the caller pass array entries unchecked.
ZozVideo* NfFirstVideoOf(ZozTexture* texture)
{
    return texture ? texture->mRootProperty.GetSrcObject<ZozVideo>(0) : nullptr;
}

// A null root leaves the caller's array as it was; otherwise the array is replaced, not extended.
// With no scene, names are compared only within the tree under root, and the first bearer of a
// name is not reported: for nodes a, b, a in walking order the result holds just the second a.
void NfFindDuplicateNodeNames(ZozNode* root, ZozArray<ZozNode*>& duplicates)
{
    if (!root)
        return;
    ZozNodeFinderDuplicateName finder(nullptr);
    finder.SetState(ZozNodeFinderDuplicateName::eCheckNodeName, true);
    finder.SetState(ZozNodeFinderDuplicateName::eCheckMaterialName, false);
    finder.SetState(ZozNodeFinderDuplicateName::eCheckTextureName, false);
    finder.Apply(*root);
    // The finder is local, so its list has to be copied out before it goes.
    duplicates = finder.GetDuplicateNodeArray();
}

} // namespace

ZozNodeFinder::~ZozNodeFinder() = default;

// The returned reference is the finder's own list: a later Apply extends it and Reset empties it,
// so copy it to keep one run's hits.
ZozArray<ZozNode*>& ZozNodeFinder::Apply(ZozNode& searchRoot)
{
    mApplyRoot = &searchRoot;
    ApplyRecursive(searchRoot);
    return mFoundNodes;
}

void ZozNodeFinder::Reset()
{
    mFoundNodes.Clear();
}

void ZozNodeFinder::ApplyRecursive(ZozNode& node)
{
    if (CheckNode(node))
        mFoundNodes.Add(&node);
    for (int i = 0; i < node.GetChildCount(false); ++i)
        if (ZozNode* child = node.GetChild(i))
            ApplyRecursive(*child);
}

ZozNodeFinderDuplicateName::ZozNodeFinderDuplicateName(ZozScene* scene) : mScene(scene) {}

ZozNodeFinderDuplicateName::~ZozNodeFinderDuplicateName() = default;

// Clears results only. The switches, the scene and the last search root stay, so the finder can
// run again with the same settings.
void ZozNodeFinderDuplicateName::Reset()
{
    ZozNodeFinder::Reset();
    mNodes.Clear();
    mDuplicateNodes.Clear();
    mMaterials.Clear();
    mDuplicateMaterials.Clear();
    mTextures.Clear();
    mDuplicateTextures.Clear();
    mVideos.Clear();
    mDuplicateVideos.Clear();
    mGenericNodes.Clear();
    mDuplicateGenericNodes.Clear();
}

bool ZozNodeFinderDuplicateName::GetState(int index) const
{
    return index >= 0 && index < sStateCount && mStates[index];
}

void ZozNodeFinderDuplicateName::SetState(int index, bool value)
{
    if (index >= 0 && index < sStateCount)
        mStates[index] = value;
}

// Each check runs and stores its answer before the answers are combined. Joining the calls
// directly with || would skip the later ones after a hit and leave their lists incomplete.
bool ZozNodeFinderDuplicateName::CheckNode(ZozNode& node)
{
    bool result = CheckNodeName(node);
    // GetGeometry is asked only when the node has an attribute. Nodes without geometry take part
    // by their own name alone.
    ZozGeometry* geometry = node.GetNodeAttribute() ? node.GetGeometry() : nullptr;
    if (geometry) {
        const bool materials = CheckMaterialName(geometry, &node);
        const bool textures = CheckTextureName(geometry);
        // Videos fill their lists but do not make the node a hit.
        CheckVideoName(geometry);
        result = result || materials || textures;
    }
    return result;
}

bool ZozNodeFinderDuplicateName::CheckNodeName(ZozNode& node)
{
    if (!mStates[eCheckNodeName]) {
        mNodes.Add(&node);
        return false;
    }
    bool duplicate = false;
    ZozNode* sceneRoot = mScene ? mScene->GetRootNode() : nullptr;
    // A scene with a root node replaces the comparison with mNodes rather than adding to it,
    // unlike the rule for materials, textures and videos.
    if (sceneRoot)
        duplicate = sceneRoot->FindChild(node.GetName(), true, false) != nullptr;
    else
        for (int i = 0; i < mNodes.GetCount() && !duplicate; ++i)
            duplicate = NfSameName(mNodes[i], &node);
    if (duplicate)
        mDuplicateNodes.Add(&node);
    if (mNodes.Find(&node) < 0)
        mNodes.Add(&node);
    return duplicate;
}

bool ZozNodeFinderDuplicateName::CheckMaterialName(ZozGeometry* geometry, ZozNode* node)
{
    if (!geometry || !node)
        return false;
    bool found = false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        ZozLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
        // The layer element only decides whether the walk happens; the materials themselves come
        // from the node, not from the element.
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        for (int m = 0; m < node->GetMaterialCount(); ++m) {
            ZozSurfaceMaterial* material = node->GetMaterial(m);
            if (!material)
                continue;
            // The returned answer is dropped because found gathers it: once true, it stays true
            // for the remaining materials.
            NfCheckObjectName(
                material, mStates[eCheckMaterialName], mScene, [](ZozScene& s) { return s.GetMaterialCount(); },
                [](ZozScene& s, int i) { return s.GetMaterial(i); }, mMaterials, mDuplicateMaterials, found);
        }
    }
    return found;
}

bool ZozNodeFinderDuplicateName::CheckTextureName(ZozGeometry* geometry)
{
    if (!geometry)
        return false;
    bool result = false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer)
            continue;
        // The loop goes on after a hit so that every texture element still fills the lists. Each
        // element starts with its own found flag, so list comparison resumes with the next
        // element.
        for (int type = ZozLayerElement::sTypeTextureStartIndex; type <= ZozLayerElement::sTypeTextureEndIndex; ++type)
            if (CheckLayerElementTextureName(layer->GetTextures(ZozLayerElement::EType(type))))
                result = true;
    }
    return result;
}

bool ZozNodeFinderDuplicateName::CheckVideoName(ZozGeometry* geometry)
{
    if (!geometry)
        return false;
    bool result = false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer)
            continue;
        for (int type = ZozLayerElement::sTypeTextureStartIndex; type <= ZozLayerElement::sTypeTextureEndIndex; ++type)
            if (CheckLayerElementVideoName(layer->GetTextures(ZozLayerElement::EType(type))))
                result = true;
    }
    return result;
}

bool ZozNodeFinderDuplicateName::CheckLayerElementTextureName(ZozLayerElementTexture* element)
{
    // Elements in eIndex mode are turned away before GetDirectArray is reached.
    if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
        return false;
    bool found = false;
    // Raises the layer-element error when the direct array is missing.
    ZozLayerElementArrayTemplate<ZozTexture*>& direct = element->GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i) {
        ZozTexture* texture = direct.GetAt(i);
        if (!texture)
            continue;
        NfCheckObjectName(
            texture, mStates[eCheckTextureName], mScene, [](ZozScene& s) { return s.GetTextureCount(); },
            [](ZozScene& s, int k) { return s.GetTexture(k); }, mTextures, mDuplicateTextures, found);
    }
    return found;
}

// Goes from each texture in the direct array to its first video, skipping textures without one.
// With the video check on, two textures sharing one video report it at the second texture, since
// it is already listed by then.
bool ZozNodeFinderDuplicateName::CheckLayerElementVideoName(ZozLayerElementTexture* element)
{
    if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
        return false;
    bool found = false;
    ZozLayerElementArrayTemplate<ZozTexture*>& direct = element->GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i) {
        ZozVideo* video = NfFirstVideoOf(direct.GetAt(i));
        if (!video)
            continue;
        NfCheckObjectName(
            video, mStates[eCheckVideoName], mScene, [](ZozScene& s) { return s.GetVideoCount(); },
            [](ZozScene& s, int k) { return s.GetVideo(k); }, mVideos, mDuplicateVideos, found);
    }
    return found;
}

// Takes a name instead of an object, so what is recorded is the existing node that bears the name.
// The first match ends the search. Switched off, it records nothing, while the other checks still
// collect. None of the checks adds to mGenericNodes; entries get there through
// GetGenericNodeArray.
bool ZozNodeFinderDuplicateName::CheckGenericNodeName(char* name)
{
    if (!name || !mStates[eCheckGenericNodeName])
        return false;
    // The scene's generic nodes first; when none matches, the list.
    if (mScene) {
        for (int i = 0; i < mScene->GetGenericNodeCount(); ++i) {
            ZozGenericNode* node = mScene->GetGenericNode(i);
            if (node && std::strcmp(node->GetName(), name) == 0) {
                mDuplicateGenericNodes.Add(node);
                return true;
            }
        }
    }
    for (int i = 0; i < mGenericNodes.GetCount(); ++i) {
        ZozGenericNode* node = mGenericNodes[i];
        if (node && std::strcmp(node->GetName(), name) == 0) {
            mDuplicateGenericNodes.Add(node);
            return true;
        }
    }
    return false;
}

// The search function is local to this file, so readers reach it through this pointer.
void ZozFillReaderNodeFinderServices(ZozReaderServices& services)
{
    services.mFindDuplicateNodeNames = &NfFindDuplicateNodeNames;
}

} // namespace zudavi
