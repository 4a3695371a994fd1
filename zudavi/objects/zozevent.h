#pragma once
// Events: value objects with a process-wide type id per event class, and the handlers that a listener binds
// to an emitter for one event type.

#include <cstddef>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

// A node of a circular, doubly linked list. A list head is a node with a null item; an unlinked node and an
// empty head point at themselves both ways.
template <typename T> struct ZozIntrusiveListNode
{
    ZozIntrusiveListNode() = default;
    ZozIntrusiveListNode(const ZozIntrusiveListNode&) = delete;
    ZozIntrusiveListNode& operator=(const ZozIntrusiveListNode&) = delete;

    bool IsLinked() const { return mNext != this; }

    // Links this node in front of at (at the tail when at is a head).
    void InsertBefore(ZozIntrusiveListNode* at)
    {
        Unlink();
        mNext = at;
        mPrev = at->mPrev;
        at->mPrev->mNext = this;
        at->mPrev = this;
    }

    void Unlink()
    {
        mPrev->mNext = mNext;
        mNext->mPrev = mPrev;
        mNext = this;
        mPrev = this;
    }

    ZozIntrusiveListNode* mNext = this;
    ZozIntrusiveListNode* mPrev = this;
    T* mItem = nullptr;
};

// A list over node N of its items, with an embedded head.
template <typename T, int N> class ZozIntrusiveList
{
public:
    typedef ZozIntrusiveListNode<T> Node;

    bool IsEmpty() const { return !mHead.IsLinked(); }
    Node* GetHead() { return &mHead; }
    void PushBack(T* item) { item->mNodes[N].InsertBefore(&mHead); }

private:
    Node mHead;
};

class ZozEventBase
{
public:
    virtual ~ZozEventBase() = default;
    virtual int GetTypeId() const = 0;
    virtual const char* GetEventName() const = 0;

    // Ids are given per distinct name in first-use order, from 2; they are never written anywhere.
    static int GetStaticTypeId(const char* name);
};

// Base of each event class T, which names itself: static constexpr const char* sEventName = "ZozEventX";
template <typename T> class ZozEvent : public ZozEventBase
{
public:
    int GetTypeId() const override { return GetClassTypeId(); }
    const char* GetEventName() const override { return T::sEventName; }

    static int GetClassTypeId()
    {
        if (smTypeId == 0)
            smTypeId = ZozEventBase::GetStaticTypeId(T::sEventName);
        return smTypeId;
    }

private:
    // 0 until first asked for.
    static inline int smTypeId = 0;
};

// Bound to one emitter for one event type, and owned by the listener that bound it. Handlers come from the
// allocation hooks and are freed by the operation that ends them (unbinding, removal, or destruction of
// their listener or emitter).
class ZozEventHandler
{
public:
    enum { eListenerNode = 0, eEmitterNode = 1 };

    ZozEventHandler()
    {
        mNodes[eListenerNode].mItem = this;
        mNodes[eEmitterNode].mItem = this;
    }
    ZozEventHandler(const ZozEventHandler&) = delete;
    ZozEventHandler& operator=(const ZozEventHandler&) = delete;

    virtual int GetHandledEventTypeId() const = 0;
    virtual void HandleEvent(const ZozEventBase& event) = 0;

    // Unlinks the handler from both lists.
    virtual ~ZozEventHandler()
    {
        mNodes[eListenerNode].Unlink();
        mNodes[eEmitterNode].Unlink();
    }

    static void* operator new(size_t size) { return ZozMalloc(size); }
    static void operator delete(void* block) { ZozFree(block); }

    // Node 0 links the handler into its listener's list, node 1 into its emitter's.
    ZozIntrusiveListNode<ZozEventHandler> mNodes[2];
};

} // namespace zudavi
