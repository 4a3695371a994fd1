/*
 * Supplies a default Color property and finds the nodes holding an attribute through its root
 * property's ZozNode destinations, keeping no node list of its own.
 */
#include "zudavi/scenegraph/zoznodeattribute.h"

#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNodeAttribute)

const char* ZozNodeAttribute::sColor = "Color";
const ZozDouble3 ZozNodeAttribute::sDefaultColor(0.8, 0.8, 0.8);

ZozNodeAttribute::ZozNodeAttribute(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozNodeAttribute::~ZozNodeAttribute() = default;

void ZozNodeAttribute::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    Color.StaticInit(this, sColor, ZozColor3DT, sDefaultColor, forceSet);
}

ZozNodeAttribute::EType ZozNodeAttribute::GetAttributeType() const
{
    // The fallback for classes without an override; IsGeometryType rejects it, as bit 0 of its
    // mask is clear.
    return eUnknown;
}

int ZozNodeAttribute::GetNodeCount() const
{
    return mRootProperty.GetDstObjectCount<ZozNode>();
}

ZozNode* ZozNodeAttribute::GetNode(int index) const
{
    // With two holders, 0 and 1 pass while -1 and 2 give null; with none, even the default index 0
    // does.
    if (index < 0 || index >= GetNodeCount())
        return nullptr;
    return mRootProperty.GetDstObject<ZozNode>(index);
}

} // namespace zudavi
