/*
 * Flattens the nodes below a root into an array with a bit mask of their name lengths, and answers
 * name searches from these. Rebuild has Collect fill both, then KeyOfBuild compares the names and
 * types with a kept copy to reuse or renew the answer key. Entries hold plain pointers to nodes
 * and their names, so a changed tree needs a new Rebuild before the next search.
 */
#include "zudavi/animation/kfcurvenodenameindex.h"

#include <atomic>
#include <cstring>
#include <new>
#include <strings.h>

#include "zudavi/animation/kfcurvenode.h"

namespace zudavi {

KFCurveNodeNameIndex::KFCurveNodeNameIndex(const KFCurveNode* root) : mRoot(nullptr)
{
    Rebuild(root);
}

void KFCurveNodeNameIndex::Rebuild(const KFCurveNode* root)
{
    mRoot = root;
    mEntries.RemoveRange(0, mEntries.GetCount());
    mLengths = 0;
    mComplete = true;
    if (mRoot)
        mComplete = Collect(*mRoot);
    // A null or incomplete build gets 0 but leaves the kept copy alone, so a later build with the
    // same names can still regain its key.
    mAnswerKey = mRoot && mComplete ? KeyOfBuild() : 0;
}

uint64_t KFCurveNodeNameIndex::NewAnswerKey()
{
    // Counting starts at 1, which keeps 0 free to mean no promise; the atomic gives concurrent
    // callers distinct keys.
    static std::atomic<uint64_t> sLastKey{0};
    return ++sLastKey;
}

uint64_t KFCurveNodeNameIndex::KeyOfBuild()
{
    const int count = mEntries.GetCount();
    bool same = mKeptKey != 0 && mKeptTypes.GetCount() == count;
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        const Entry& entry = mEntries[i];
        // The end mark is compared too, so "X", "YZ" (2 + 3 bytes) cannot pass for "XY", "Z".
        const size_t size = entry.mLength + 1;
        same = same && mKeptTypes[i] == entry.mType && bytes + size <= size_t(mKeptNames.GetCount()) &&
               std::memcmp(mKeptNames.GetArray() + bytes, entry.mName, size) == 0;
        bytes += size;
    }
    if (same && bytes == size_t(mKeptNames.GetCount()))
        return mKeptKey;
    // Cleared before the copy is touched, so a failed resize leaves no key standing for lost
    // names.
    mKeptKey = 0;
    mKeptNames.RemoveRange(0, mKeptNames.GetCount());
    mKeptTypes.RemoveRange(0, mKeptTypes.GetCount());
    bool room = bytes <= size_t(INT32_MAX / 2);
    try {
        room = room && mKeptNames.Resize(int(bytes)) && mKeptTypes.Resize(count);
    } catch (const std::bad_alloc&) {
        room = false;
    }
    if (!room) {
        mKeptNames.RemoveRange(0, mKeptNames.GetCount());
        mKeptTypes.RemoveRange(0, mKeptTypes.GetCount());
        return 0;
    }
    bytes = 0;
    for (int i = 0; i < count; ++i) {
        const Entry& entry = mEntries[i];
        std::memcpy(mKeptNames.GetArray() + bytes, entry.mName, entry.mLength + 1);
        bytes += entry.mLength + 1;
        mKeptTypes[i] = entry.mType;
    }
    mKeptKey = NewAnswerKey();
    return mKeptKey;
}

bool KFCurveNodeNameIndex::Collect(const KFCurveNode& node)
{
    for (int i = 0; i < node.GetCount(); ++i) {
        KFCurveNode* child = node.Get(i);
        if (!child)
            continue;
        if (!mEntries.MakeRoomForOne())
            return false;
        const char* name = child->GetName();
        const size_t length = std::strlen(name);
        mEntries.Add(Entry{name, length, child->GetDataType(), child});
        if (length < 64)
            mLengths |= uint64_t(1) << length;
        if (!Collect(*child))
            return false;
    }
    return true;
}

KFCurveNode* KFCurveNodeNameIndex::Find(const char* name) const
{
    return name ? Find(name, std::strlen(name)) : nullptr;
}

// Among equal names the first in visit order wins. The text must end at length, since strcasecmp
// reads up to the end mark.
KFCurveNode* KFCurveNodeNameIndex::FindText(const char* name, size_t length) const
{
    if (!mRoot || !name)
        return nullptr;
    if (!mComplete)
        return mRoot->FindRecursive(name);
    KDataType* shortType = length == 1 ? KFCurveNode::ShortTransformType(name) : nullptr;
    // Texts equal but for case have the same length: the byte-wise comparison maps no byte to the end mark.
    if (!shortType && length < 64 && ((mLengths >> length) & 1) == 0)
        return nullptr;
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const Entry& entry = mEntries[i];
        if ((entry.mLength == length && strcasecmp(entry.mName, name) == 0) || (shortType && entry.mType == shortType))
            return entry.mNode;
    }
    return nullptr;
}

} // namespace zudavi
