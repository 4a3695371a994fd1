/*
 * Gives a node attribute its two properties, a size and a look, with class-wide defaults.
 * ConstructProperties declares them, Construct gives them their defaults when there is no source
 * object, and Copy does so before it hands over to the base class.
 */
#include "zudavi/scenegraph/zoznull.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozNull)

const char* ZozNull::sSize = "Size";
const char* ZozNull::sLook = "Look";
const double ZozNull::sDefaultSize = 100.0;
const ZozNull::ELook ZozNull::sDefaultLook = ZozNull::eCross;

ZozNull::ZozNull(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozNull::~ZozNull() = default;

void ZozNull::ConstructProperties(bool forceSet)
{
    ZozNodeAttribute::ConstructProperties(forceSet);
    Size.StaticInit(this, sSize, ZozDoubleDT, sDefaultSize, forceSet);
    Look.StaticInit(this, sLook, ZozEnumDT, sDefaultLook, forceSet);
    // Enumeration items are shared by the class; the first declaration adds them.
    if (Look.GetEnumCount() == 0) {
        Look.AddEnumValue("None");
        Look.AddEnumValue("Cross");
    }
}

void ZozNull::Construct(const ZozObject* from)
{
    ZozNodeAttribute::Construct(from);
    if (!from)
        Reset();
}

void ZozNull::Reset()
{
    Size.Set(sDefaultSize);
    Look.Set(sDefaultLook);
}

// The reset sits inside the Copyable test, so a source that is refused leaves this object's size
// and look as they were. Copying an object onto itself is not singled out here.
ZozObject& ZozNull::Copy(const ZozObject& other)
{
    if (Copyable(other)) {
        Reset();
        ZozNodeAttribute::Copy(other);
    }
    return *this;
}

ZozStringList ZozNull::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Null");
    return flags;
}

} // namespace zudavi
