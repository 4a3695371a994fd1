/*
 * Keeps one settings entry per connected texture in mInputData, so that entry i describes the i-th
 * texture source. Connection events drive the list: a connected texture gives its layer an entry,
 * and a disconnecting one takes its entry away. The setters and getters work only on entries
 * already present, so a texture is connected before its layer is adjusted.
 */
#include "zudavi/geometry/zozlayeredtexture.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLayeredTexture)

ZozLayeredTexture::ZozLayeredTexture(ZozManager& manager, const char* name) : ZozTexture(manager, name) {}

ZozLayeredTexture::~ZozLayeredTexture() = default;

// The static_cast below relies on Copyable having turned away objects of another class.
ZozObject& ZozLayeredTexture::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    mInputData = static_cast<const ZozLayeredTexture&>(other).mInputData;
    return *this;
}

bool ZozLayeredTexture::ConnectNotify(const ZozConnectEvent& event)
{
    const bool result = ParentClass::ConnectNotify(event);
    if (event.GetDirection() != ZozConnectEvent::eOnDestination)
        return result;
    // Only a texture's root property makes a layer; connections from its other properties leave
    // the list alone.
    const ZozProperty& src = event.GetSrc();
    ZozObject* object = src.GetZozObject();
    if (!object || object == this || src != object->mRootProperty || !object->GetClassId().Is(ZozTexture::ClassId))
        return result;

    if (event.GetType() == ZozConnectEvent::eConnected) {
        // The new texture is already counted, so its layer is count - 1. With two entries and a
        // third texture, count is 3, one entry is appended and entry 2 is set.
        const int count = mRootProperty.GetSrcObjectCount<ZozTexture>();
        if (mInputData.GetCount() < count)
            mInputData.Add(InputData{eTranslucent, 0.0});
        // The newest layer, and a texture connected again, starts as a normal, opaque layer.
        if (count >= 1 && count - 1 < mInputData.GetCount())
            mInputData[count - 1] = InputData{eNormal, 1.0};
    } else if (event.GetType() == ZozConnectEvent::eDisconnecting) {
        // The source is still connected: its index is its layer.
        for (int i = mRootProperty.GetSrcObjectCount<ZozTexture>() - 1; i >= 0; --i) {
            // Later entries move down with their sources: with layers A, B and C, removing B
            // leaves C's settings at index 1.
            if (mRootProperty.GetSrcObject<ZozTexture>(i) == static_cast<ZozTexture*>(object)) {
                if (i < mInputData.GetCount())
                    mInputData.RemoveAt(i);
                break;
            }
        }
    }
    return result;
}

bool ZozLayeredTexture::SetTextureBlendMode(int index, EBlendMode mode)
{
    if (index < 0 || int(mode) < 0 || index >= mInputData.GetCount())
        return false;
    mInputData[index].mBlendMode = mode;
    return true;
}

bool ZozLayeredTexture::GetTextureBlendMode(int index, EBlendMode& mode) const
{
    if (index < 0 || index >= mInputData.GetCount())
        return false;
    mode = mInputData[index].mBlendMode;
    return true;
}

bool ZozLayeredTexture::SetTextureAlpha(int index, double alpha)
{
    // Written so that a NaN fails the range test.
    if (index < 0 || index >= mInputData.GetCount() || !(alpha >= 0.0 && alpha <= 1.0))
        return false;
    mInputData[index].mAlpha = alpha;
    return true;
}

bool ZozLayeredTexture::GetTextureAlpha(int index, double& alpha) const
{
    if (index < 0 || index >= mInputData.GetCount())
        return false;
    alpha = mInputData[index].mAlpha;
    return true;
}

bool ZozLayeredTexture::RemoveInputData(int index)
{
    if (index < 0 || index >= mInputData.GetCount())
        return false;
    mInputData.RemoveAt(index);
    return true;
}

bool ZozLayeredTexture::operator==(const ZozLayeredTexture& other) const
{
    const int count = mRootProperty.GetSrcObjectCount<ZozTexture>();
    if (count != other.mRootProperty.GetSrcObjectCount<ZozTexture>())
        return false;
    for (int i = 0; i < count; ++i) {
        if (mRootProperty.GetSrcObject<ZozTexture>(i) != other.mRootProperty.GetSrcObject<ZozTexture>(i))
            return false;
        // A source without an entry in either list makes the two unequal; entries beyond the last
        // source are not looked at.
        if (i >= mInputData.GetCount() || i >= other.mInputData.GetCount())
            return false;
        if (mInputData[i].mBlendMode != other.mInputData[i].mBlendMode)
            return false;
    }
    return ZozTexture::operator==(other);
}

} // namespace zudavi
