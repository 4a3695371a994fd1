#include "zudavi/animation/kfcurvenoderecycler.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozalloc.h"

namespace zudavi {

thread_local KFCurveNodeRecycler* KFCurveNodeRecycler::smCurrent = nullptr;

KFCurveNodeRecycler::~KFCurveNodeRecycler()
{
    for (int i = 0; i < mSpares.GetCount(); ++i)
        mSpares[i]->Destroy();
    for (int i = 0; i < mCurveBlocks.GetCount(); ++i)
        ZozFree(mCurveBlocks[i]);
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
    if (node->ClearToNew(node->GetName(), this))
        mSpares.Add(node);
    else
        node->Destroy();
}

void KFCurveNodeRecycler::TakeCurve(KFCurve* curve)
{
    // Only a plain curve fills a block of sizeof(KFCurve), and only one made in a block of its own leaves one;
    // the destructor runs here as Destroy runs it, telling the curve's listeners and giving its keys back to the
    // process-wide pools at the same step.
    if (mCurveBlocks.GetCount() >= mCurveBlocks.GetCapacity() || typeid(*curve) != typeid(KFCurve) ||
        curve->IsInPlace()) {
        curve->Destroy();
        return;
    }
    curve->~KFCurve();
    mCurveBlocks.Add(curve);
}

KFCurve* KFCurveNodeRecycler::MakeCurve()
{
    if (!smCurrent || smCurrent->mCurveBlocks.GetCount() == 0)
        return KFCurveCreate();
    ZozArray<void*>& blocks = smCurrent->mCurveBlocks;
    void* block = blocks[blocks.GetCount() - 1];
    blocks.RemoveAt(blocks.GetCount() - 1);
    // The constructor throws nothing: the curve is as KFCurveCreate makes it, in a block of the same hooks.
    return new (block) KFCurve();
}

KFCurveNode* KFCurveNodeRecycler::Make(const char* name)
{
    if (mSpares.GetCapacity() == 0) {
        mSpares.Reserve(kMaxSpares);
        mCurveBlocks.Reserve(kMaxSpares);
    }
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
