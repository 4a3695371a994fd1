/*
 * Runs a fixed sequence of overridable hooks over a collection, or one hook over a single object.
 * The public methods filter null arguments, so the hooks may dereference what they get. The
 * default collection hook hands each member to the object hook, which derived classes override to
 * do the work.
 */
#include "zudavi/utilities/zozprocessor.h"

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozProcessor)

ZozProcessor::ZozProcessor(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozProcessor::~ZozProcessor() = default;

bool ZozProcessor::ProcessCollection(ZozCollection* collection)
{
    if (!collection || !internal_ProcessCollectionBegin(collection))
        return false;
    // The answer is held until the end hook has run; that hook's own answer is not used.
    const bool result = internal_ProcessCollection(collection);
    internal_ProcessCollectionEnd(collection);
    return result;
}

bool ZozProcessor::ProcessObject(ZozObject* object)
{
    // Nothing to visit is nothing that failed: the hooks never see a null object.
    return !object || internal_ProcessObject(object);
}

bool ZozProcessor::internal_ProcessCollectionBegin(ZozCollection* /*collection*/)
{
    return true;
}

bool ZozProcessor::internal_ProcessCollectionEnd(ZozCollection* /*collection*/)
{
    return true;
}

bool ZozProcessor::internal_ProcessObject(ZozObject* /*object*/)
{
    return false;
}

bool ZozProcessor::internal_ProcessCollection(ZozCollection* collection)
{
    const int count = collection->GetMemberCount<ZozObject>();
    for (int i = 0; i < count; ++i) {
        ZozObject* member = collection->GetMember<ZozObject>(i);
        if (!member)
            break;
        internal_ProcessObject(member);
    }
    return true;
}

} // namespace zudavi
