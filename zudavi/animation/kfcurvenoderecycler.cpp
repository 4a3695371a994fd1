#include "zudavi/animation/kfcurvenoderecycler.h"

#include <cstring>

#include "zudavi/animation/kfcurvenode.h"

namespace zudavi {

thread_local KFCurveNodeRecycler* KFCurveNodeRecycler::smCurrent = nullptr;

KFCurveNodeRecycler::~KFCurveNodeRecycler()
{
    for (int i = 0; i < mSpares.GetCount(); ++i)
        mSpares[i]->Destroy();
}

void KFCurveNodeRecycler::TakeChildren(KFCurveNode& root)
{
    if (root.GetContainerType()) {
        // A container does not own its children.
        root.Clear();
        return;
    }
    for (int i = root.GetCount() - 1; i >= 0; --i) {
        KFCurveNode* child = root.Get(i);
        root.Remove(i);
        Take(child);
    }
}

void KFCurveNodeRecycler::Take(KFCurveNode* node)
{
    // A node with listeners is told of its destruction before anything below it goes: it goes the usual way.
    if (node->HasCallbackRecord() || node->GetContainerType() || mSpares.GetCount() >= mSpares.GetCapacity()) {
        node->Destroy();
        return;
    }
    TakeChildren(*node);
    // The room was made before: letting a tree go never allocates.
    if (node->ClearToNew(node->GetName()))
        mSpares.Add(node);
    else
        node->Destroy();
}

KFCurveNode* KFCurveNodeRecycler::Make(const char* name)
{
    if (mSpares.GetCapacity() == 0)
        mSpares.Reserve(kMaxSpares);
    // Nodes come back children first, so the next record's parents are found last, where the search starts.
    for (int i = mSpares.GetCount() - 1; i >= 0; --i) {
        KFCurveNode* spare = mSpares[i];
        if (std::strcmp(spare->GetName(), name) == 0) {
            mSpares.RemoveAt(i);
            return spare;
        }
    }
    return KFCurveNodeCreate(name, name, static_cast<const char*>(nullptr));
}

KFCurveNodeRecycler::Scope::Scope(KFCurveNodeRecycler& recycler) : mPrevious(smCurrent)
{
    smCurrent = &recycler;
}

KFCurveNodeRecycler::Scope::~Scope()
{
    smCurrent = mPrevious;
}

KFCurveNode* KFCurveNodeRecycler::MakeChannel(const char* name)
{
    return smCurrent ? smCurrent->Make(name) : KFCurveNodeCreate(name, name, static_cast<const char*>(nullptr));
}

} // namespace zudavi
