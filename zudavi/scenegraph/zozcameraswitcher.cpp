/*
 * Keeps an animatable camera index and a list of camera names that the switcher owns as separate
 * heap strings. Names are added one at a time, and destruction and copying both release them
 * through the same clearing step. That step also empties the list, so it can run again from the
 * destructor after Destruct without freeing anything twice.
 */
#include "zudavi/scenegraph/zozcameraswitcher.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCameraSwitcher)

ZozCameraSwitcher::ZozCameraSwitcher(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozCameraSwitcher::~ZozCameraSwitcher()
{
    ClearCameraNames();
}

void ZozCameraSwitcher::ConstructProperties(bool forceSet)
{
    ZozNodeAttribute::ConstructProperties(forceSet);
    CameraIndex.StaticInit(this, "Camera Index", ZozIntDT, 1, forceSet, ZozPropertyFlags::eAnimatable);
}

void ZozCameraSwitcher::Destruct(bool recursive)
{
    // The camera settings of its scene hold the switcher by a plain pointer, and anything may destroy it first
    // (its node, a member walk, a caller): they must not reach for it afterwards.
    if (ZozScene* scene = GetScene())
        scene->ForgetCameraSwitcher(this);
    ClearCameraNames();
    ZozNodeAttribute::Destruct(recursive);
}

void ZozCameraSwitcher::AddCameraName(const char* name)
{
    // The owner holds the string until the list has it, so an exception from Add would not leak
    // it; after release the list alone is responsible.
    ZozOwned<ZozString> copy = ZozMakeOwned<ZozString>(name);
    mCameraNames.Add(copy.get());
    copy.release();
}

const char* ZozCameraSwitcher::GetCameraName(unsigned int index) const
{
    // Indices count from 0. A negative value passed by a caller turns into a huge unsigned one and
    // gives null as well.
    if (index >= static_cast<unsigned int>(mCameraNames.GetCount()))
        return nullptr;
    return mCameraNames[static_cast<int>(index)]->Buffer();
}

void ZozCameraSwitcher::ClearCameraNames()
{
    for (int i = 0; i < mCameraNames.GetCount(); ++i)
        ZozDelete(mCameraNames[i]);
    mCameraNames.Clear();
}

ZozObject& ZozCameraSwitcher::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozCameraSwitcher& source = static_cast<const ZozCameraSwitcher&>(other);
    // Clearing first makes the copy replace the old names instead of appending to them. Each name
    // is then duplicated, so both switchers can free their own strings.
    ClearCameraNames();
    ZozNodeAttribute::Copy(other);
    for (int i = 0; i < source.mCameraNames.GetCount(); ++i)
        AddCameraName(source.mCameraNames[i]->Buffer());
    return *this;
}

} // namespace zudavi
