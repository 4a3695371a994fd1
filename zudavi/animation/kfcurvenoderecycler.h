#pragma once
// The channel nodes of the trees a reader builds and drops once per record, kept when their tree is done and
// handed out again for the same name: a file of many records would otherwise make and free the same few nodes
// (and their name records) for every one. A node is kept only when clearing it leaves it as a new node of its
// name; any other goes as it always did. A kept node's curve is destroyed when it always was, but its heap block
// stays for the next curve the records make.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class KFCurve;
class KFCurveNode;

class KFCurveNodeRecycler
{
public:
    KFCurveNodeRecycler() = default;
    ~KFCurveNodeRecycler();
    KFCurveNodeRecycler(const KFCurveNodeRecycler&) = delete;
    KFCurveNodeRecycler& operator=(const KFCurveNodeRecycler&) = delete;

    // Lets every node below root go, the last child first and each node's children before it, as root's Clear
    // would: curves and links go at the same steps. Root keeps nothing below it.
    void TakeChildren(KFCurveNode& root);
    // A node as KFCurveNodeCreate(name, name, nullptr) makes it: a kept one of that name, or a new one.
    KFCurveNode* Make(const char* name);
    int GetSpareCount() const { return mSpares.GetCount(); }

    // While a scope lives, the channel records read on this thread make their new nodes through the recycler.
    class Scope
    {
    public:
        explicit Scope(KFCurveNodeRecycler& recycler);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        KFCurveNodeRecycler* mPrevious;
    };
    // The node for a channel record named name: through the scope's recycler, or new without one.
    static KFCurveNode* MakeChannel(const char* name);
    // A new curve, made in a kept block through the scope's recycler, or as KFCurveCreate makes it.
    static KFCurve* MakeCurve();

    // Destroys curve (made by KFCurveCreate or MakeCurve), keeping its block while there is room.
    void TakeCurve(KFCurve* curve);
    int GetCurveBlockCount() const { return mCurveBlocks.GetCount(); }

private:
    void Take(KFCurveNode* node);

    // The room kept, made at the first Make; nodes past it are not kept.
    static constexpr int kMaxSpares = 256;
    ZozArray<KFCurveNode*> mSpares;
    // Blocks of sizeof(KFCurve) from the allocation hooks, holding nothing; as many as the nodes kept.
    ZozArray<void*> mCurveBlocks;
    static thread_local KFCurveNodeRecycler* smCurrent;
};

} // namespace zudavi
