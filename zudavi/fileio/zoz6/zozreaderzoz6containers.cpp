// Container, generic-node, implementation, binding, selection, collection and document bodies of ZOZ 6 files.
// Until their field readers are in, each keeps its class and property block.

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"

namespace zudavi {

bool ZozReaderZoz6_Impl::ReadContainer(ZozContainer& container)
{
    ReadPropertiesAndFlags(container);
    return true;
}

bool ZozReaderZoz6_Impl::ReadGenericNode(ZozGenericNode& node)
{
    ReadPropertiesAndFlags(node);
    return true;
}

bool ZozReaderZoz6_Impl::ReadImplementation(ZozImplementation& implementation)
{
    ReadPropertiesAndFlags(implementation);
    return true;
}

bool ZozReaderZoz6_Impl::ReadBindingTable(ZozBindingTable& table)
{
    ReadPropertiesAndFlags(table);
    return true;
}

bool ZozReaderZoz6_Impl::ReadBindingOperator(ZozBindingOperator& binding)
{
    ReadPropertiesAndFlags(binding);
    return true;
}

bool ZozReaderZoz6_Impl::ReadSelectionNode(ZozSelectionNode& node)
{
    ReadPropertiesAndFlags(node);
    return true;
}

bool ZozReaderZoz6_Impl::ReadSelectionSet(ZozSelectionSet& set)
{
    ReadPropertiesAndFlags(set);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCollection(ZozCollection& collection)
{
    ReadPropertiesAndFlags(collection);
    return true;
}

bool ZozReaderZoz6_Impl::ReadDocument(ZozDocument& document)
{
    ReadPropertiesAndFlags(document);
    return true;
}

} // namespace zudavi
