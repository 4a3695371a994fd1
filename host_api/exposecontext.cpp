#include "host_api/exposecontext.h"

#include "host_api/exposebase.h"

void ExposeContext::RegisterExposeNode(ExposeBase* wrapper)
{
    _allocatedNodes.push_back(wrapper);
}

void ExposeContext::FreeAllocatedNodes()
{
    for (ExposeBase* wrapper : _allocatedNodes)
        delete wrapper;
    _allocatedNodes.clear();
}
