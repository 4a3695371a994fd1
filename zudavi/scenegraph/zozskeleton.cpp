#include "zudavi/scenegraph/zozskeleton.h"

#include "zudavi/base/zozrollback.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSkeleton)

namespace {

// The type the next fresh skeleton of this thread is built as: a root but inside CreateAs.
thread_local ZozSkeleton::EType gsBuildType = ZozSkeleton::eRoot;

} // namespace

const char* ZozSkeleton::sSize = "Size";
const char* ZozSkeleton::sLimbLength = "LimbLength";
const double ZozSkeleton::sDefaultSize = 100.0;
const double ZozSkeleton::sDefaultLimbLength = 1.0;

ZozSkeleton::ZozSkeleton(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozSkeleton::~ZozSkeleton() = default;

void ZozSkeleton::ConstructProperties(bool forceSet)
{
    ZozNodeAttribute::ConstructProperties(forceSet);
    Size.StaticInit(this, sSize, ZozDoubleDT, sDefaultSize, forceSet);
    LimbLength.StaticInit(this, sLimbLength, ZozDoubleDT, sDefaultLimbLength, forceSet);
    // Hidden on every skeleton, not only on the ones that create the property.
    LimbLength.ModifyFlag(ZozPropertyFlags::eHidden, true);
}

void ZozSkeleton::Construct(const ZozObject* from)
{
    // Taken before anything else is built, so that no other skeleton is built as the type asked for.
    const EType type = from ? eRoot : gsBuildType;
    gsBuildType = eRoot;
    ZozNodeAttribute::Construct(from);
    // A clone's construction keeps the values its copy brings.
    Reset(from == nullptr, type);
}

ZozSkeleton* ZozSkeleton::CreateAs(ZozManager& manager, const char* name, EType type)
{
    gsBuildType = type;
    // Also when the creation throws or fails before the skeleton is built.
    ZozRollback restore([] { gsBuildType = eRoot; });
    return static_cast<ZozSkeleton*>(manager.CreateNewObjectFromClassId(ClassId, name));
}

void ZozSkeleton::Reset(bool resetProperties, EType type)
{
    mSkeletonType = type;
    if (resetProperties) {
        Color.Set(sDefaultColor);
        UpdateColorSavable();
        Size.Set(sDefaultSize);
        LimbLength.Set(sDefaultLimbLength);
    }
    mSkeletonTypeIsSet = false;
    mLimbNodeColorIsSet = false;
}

void ZozSkeleton::UpdateColorSavable()
{
    const bool limb = mSkeletonType == eLimb || mSkeletonType == eLimbNode;
    Color.ModifyFlag(ZozPropertyFlags::eNotSavable, !limb);
}

void ZozSkeleton::SetSkeletonType(EType type)
{
    mSkeletonType = type;
    mSkeletonTypeIsSet = true;
    UpdateColorSavable();
}

bool ZozSkeleton::SetLimbNodeColor(const ZozColor& color)
{
    if (mSkeletonType != eLimb && mSkeletonType != eLimbNode)
        return false;
    Color.Set(ZozDouble3(color[0], color[1], color[2]));
    mLimbNodeColorIsSet = true;
    return true;
}

ZozColor ZozSkeleton::GetLimbNodeColor() const
{
    const ZozDouble3 color = Color.Get();
    return ZozColor(color[0], color[1], color[2], 1.0);
}

bool ZozSkeleton::IsSkeletonRoot() const
{
    ZozNode* node = GetNode(0);
    if (!node)
        return false;
    ZozNode* parent = node->GetParent();
    return !parent || parent->GetSkeleton() == nullptr;
}

const char* ZozSkeleton::GetTypeName() const
{
    switch (mSkeletonType) {
    case eRoot:
    case eEffector:
        // An effector is written under the root's word.
        return "Root";
    case eLimb:
        return "Limb";
    case eLimbNode:
        return "LimbNode";
    }
    return "";
}

ZozStringList ZozSkeleton::GetTypeFlags() const
{
    ZozStringList flags;
    if (mSkeletonType == eRoot || mSkeletonType == eEffector) {
        flags.Add("Null");
        flags.Add("Skeleton");
        flags.Add("Root");
    } else if (mSkeletonType == eLimb || mSkeletonType == eLimbNode) {
        flags.Add("Skeleton");
    }
    return flags;
}

ZozObject& ZozSkeleton::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozSkeleton& source = static_cast<const ZozSkeleton&>(other);
    Reset(true);
    ZozNodeAttribute::Copy(other);
    SetSkeletonType(source.mSkeletonType);
    if (source.mSkeletonType == eLimb)
        LimbLength.Set(source.LimbLength.Get());
    if (source.mSkeletonType == eLimb || source.mSkeletonType == eLimbNode)
        Color.Set(source.Color.Get());
    mLimbNodeColorIsSet = source.mLimbNodeColorIsSet;
    return *this;
}

} // namespace zudavi
