// Repairs a read makes once the whole scene is in, alike for every generation that needs them.

#include "zudavi/fileio/zozscenerepairs.h"

#include <cstring>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/fileio/zozcameraswitchertable.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

template <typename T> int SceneRepairsCount(ZozObject& owner)
{
    return owner.mRootProperty.GetSrcObjectCount<T>();
}

template <typename T> T* SceneRepairsSource(ZozObject& owner, int index)
{
    return owner.mRootProperty.GetSrcObject<T>(index);
}

// Calls visit with every animation layer of every stack of the scene.
template <typename Visit> void SceneRepairsForEachLayer(ZozScene& scene, Visit visit)
{
    for (int s = 0, stacks = SceneRepairsCount<ZozAnimStack>(scene); s < stacks; ++s) {
        ZozAnimStack* stack = SceneRepairsSource<ZozAnimStack>(scene, s);
        if (!stack)
            continue;
        for (int l = 0, layers = stack->GetMemberCount<ZozAnimLayer>(); l < layers; ++l)
            if (ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l))
                visit(*layer);
    }
}

} // namespace

// The table from ZozSwitcherCameraNumbers holds, at element n - 1, the number that replaces index
// n; -1 marks an index to leave alone. In each layer the channel's own value and the keys of its
// first curve go through the same table, so the two stay in step. Without a switcher nothing
// changes.
void ReorderCameraSwitcherIndices(ZozScene& scene)
{
    ZozArray<int> translation;
    ZozCameraSwitcher* switcher = ZozSwitcherCameraNumbers(scene, translation);
    if (!switcher)
        return;
    const int names = translation.GetCount();
    SceneRepairsForEachLayer(scene, [&](ZozAnimLayer& layer) {
        ZozAnimCurveNode* curveNode = switcher->CameraIndex.GetCurveNode(&layer, false);
        if (!curveNode || curveNode->GetChannelsCount() == 0)
            return;
        ZozProperty value = curveNode->GetChannel(0u);
        const int index = int(value.Get<double>());
        // With a table of 3, -1, 4 a value of 1 becomes 3 and a value of 3 becomes 4, while 0, 2
        // and 7 stay. The range test has to come first because it guards the element access.
        if (index >= 1 && index <= names && translation[index - 1] != -1)
            value.Set<double>(double(translation[index - 1]));
        ZozAnimCurve* curve = curveNode->GetCurve(0u, 0u);
        if (!curve)
            return;
        for (int key = 0, keys = curve->KeyGetCount(); key < keys; ++key) {
            // The key is cut to a whole number for the lookup, so 2.0 reads translation[1]; a key
            // without a translation is not written back and keeps its exact value.
            const int at = int(curve->KeyGetValue(key));
            if (at >= 1 && at <= names && translation[at - 1] != -1)
                curve->KeySetValue(key, float(translation[at - 1]));
        }
    });
}

void RebuildTrimRegions(ZozScene& scene)
{
    // The file stores boundaries only; the regions that group them are rebuilt from their flags.
    for (int i = 0, count = SceneRepairsCount<ZozTrimNurbsSurface>(scene); i < count; ++i)
        if (ZozTrimNurbsSurface* surface = SceneRepairsSource<ZozTrimNurbsSurface>(scene, i))
            surface->RebuildRegions();
}

// The order of the steps matters: the static value is copied, the curves move layer by layer, and
// the old property is destroyed last, because the value and each layer's curve node are reached
// through it.
void MoveShapeChannelProperty(ZozScene& scene, ZozShape& shape, ZozBlendShapeChannel& channel, ZozGeometry& base)
{
    const char* name = shape.GetName();
    // The base geometry is searched first and its first node is the fallback. When neither has the
    // property, the channel keeps what it has.
    ZozProperty old(base.mRootProperty.GetPropertyHandle().Find(name, true));
    if (!old.IsValid())
        if (ZozNode* node = base.GetNode(0))
            old = ZozProperty(node->mRootProperty.GetPropertyHandle().Find(name, true));
    if (!old.IsValid())
        return;
    channel.DeformPercent.Set(old.Get<double>());
    SceneRepairsForEachLayer(scene, [&](ZozAnimLayer& layer) {
        ZozAnimCurveNode* from = old.GetCurveNode(&layer, false);
        if (!from)
            return;
        // True creates the curve node where the channel has none in this layer, so that the curves
        // have somewhere to go.
        ZozAnimCurveNode* to = channel.DeformPercent.GetCurveNode(&layer, true);
        if (to) {
            const unsigned channels = from->GetChannelsCount();
            for (unsigned c = 0; c < channels; ++c) {
                if (c < to->GetChannelsCount())
                    to->GetChannel(c).Set<double>(double(float(from->GetChannel(c).Get<double>())));
                // Index 0 is fetched each time because a disconnected curve leaves its place to
                // the next: with two curves the loop takes the first, then the former second. The
                // count read at the start bounds the passes, and a null curve or a failed
                // disconnect ends them early.
                for (int guard = from->GetCurveCount(c); guard > 0; --guard) {
                    ZozAnimCurve* curve = from->GetCurve(c, 0u);
                    if (!curve || !from->DisconnectFromChannel(curve, c))
                        break;
                    to->ConnectToChannel(curve, c);
                }
            }
        }
        from->Destroy();
    });
    old.Destroy();
}

void RebuildLayeredTextureAlphas(ZozScene& scene)
{
    for (int t = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozLayeredTexture>(); t < count; ++t) {
        ZozLayeredTexture* layered = scene.mRootProperty.GetSrcObject<ZozLayeredTexture>(t);
        if (!layered)
            continue;
        for (int i = 0, inputs = layered->mRootProperty.GetSrcObjectCount<ZozTexture>(); i < inputs; ++i) {
            ZozTexture* texture = layered->mRootProperty.GetSrcObject<ZozTexture>(i);
            // The index i is both the texture's place among the sources and the place of its blend
            // alpha, so a null input is skipped without shifting the later ones.
            if (texture)
                layered->SetTextureAlpha(i, texture->GetDefaultAlpha());
        }
    }
}

} // namespace zudavi
