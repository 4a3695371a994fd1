/*
 * Keeps the file name and status of an IO object, and turns a path into a format id by asking the
 * plugin registry reached through the manager.
 */
#include "zudavi/fileio/zoziobase.h"

#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozIOBase)

ZozIOBase::ZozIOBase(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozIOBase::~ZozIOBase() = default;

void ZozIOBase::Construct(const ZozObject* from)
{
    // The base runs first, so nothing it sets can turn the flag below back on.
    ZozObject::Construct(from);
    SetObjectFlags(eSavable, false);
}

bool ZozIOBase::Initialize(const char* fileName, int /*format*/, ZozIOSettings* /*settings*/)
{
    // A null name is stored as an empty one, replacing the name from an earlier call.
    mFileName = fileName ? fileName : "";
    mStatus.Clear();
    return true;
}

ZozString ZozIOBase::GetFileName()
{
    return mFileName;
}

int ZozIOBase::DetectReaderFileFormat(const char* path)
{
    ZozIOPluginRegistry* registry = GetZozManager() ? GetZozManager()->GetIOPluginRegistry() : nullptr;
    if (!registry)
        return 0;
    int id = -1;
    // The id counts only when the registry reports a match.
    if (registry->DetectReaderFileFormat(path, id))
        return id;
    return registry->GetNativeReaderFormat();
}

int ZozIOBase::DetectWriterFileFormat(const char* path)
{
    ZozIOPluginRegistry* registry = GetZozManager() ? GetZozManager()->GetIOPluginRegistry() : nullptr;
    if (!registry)
        return 0;
    int id = -1;
    if (registry->DetectWriterFileFormat(path, id))
        return id;
    return registry->GetNativeWriterFormat();
}

} // namespace zudavi
