#pragma once
// The nodes below a curve node in the order its FindRecursive visits them (depth first, a node before its
// children), for many searches by name over a tree that stays as it is meanwhile: a reader that matches every
// property of an object against the channels of one record. Find answers what FindRecursive(name) of the root
// would; a name whose length differs is passed over without comparing its text.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozarray.h"

namespace zudavi {

class KDataType;
class KFCurveNode;

class KFCurveNodeNameIndex
{
public:
    // A null root finds nothing.
    explicit KFCurveNodeNameIndex(const KFCurveNode* root = nullptr);
    KFCurveNodeNameIndex(const KFCurveNodeNameIndex&) = delete;
    KFCurveNodeNameIndex& operator=(const KFCurveNodeNameIndex&) = delete;

    // The same index over another tree, in the room of the last one: a reader lists one tree per record.
    void Rebuild(const KFCurveNode* root);

    KFCurveNode* Find(const char* name) const;
    // Two builds of one key answer every Find alike as to whether a node is found: their names and types are the
    // same. 0 promises nothing (no tree, or searches that go to the tree). Keys are never reused in the process.
    uint64_t GetAnswerKey() const { return mAnswerKey; }
    // A key no build has had, for other lists of the same names that answer searches alike.
    static uint64_t NewAnswerKey();
    // Find for a name of that many letters. Inlined: a reader asks it of every property of every object, and
    // the length alone answers most (only the one-letter transform names also match by type).
    KFCurveNode* Find(const char* name, size_t length) const
    {
        if (mComplete && length != 1 && length < 64 && ((mLengths >> length) & 1) == 0)
            return nullptr;
        return FindText(name, length);
    }

private:
    struct Entry
    {
        const char* mName;
        size_t mLength;
        KDataType* mType;
        KFCurveNode* mNode;
    };
    bool Collect(const KFCurveNode& node);
    // The key of this build: the last nonzero one when the names and types match the kept copy of its build.
    uint64_t KeyOfBuild();
    KFCurveNode* FindText(const char* name, size_t length) const;

    const KFCurveNode* mRoot;
    ZozArray<Entry> mEntries;
    // Bit n: an entry's name has n letters (n below 64). Most names asked have a length no channel has.
    uint64_t mLengths = 0;
    // Without room for every entry the searches go to the tree itself.
    bool mComplete = true;
    uint64_t mAnswerKey = 0;
    // The names (each with its end mark) and types of the last build that took a key, and that key.
    ZozArray<char> mKeptNames;
    ZozArray<KDataType*> mKeptTypes;
    uint64_t mKeptKey = 0;
};

} // namespace zudavi
