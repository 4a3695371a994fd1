#pragma once
// The default channels of one record read straight off the record stream, for the common block: every channel
// holds either its "Default" or child channels and nothing else, no name is empty or holds a '(', no two
// siblings have names equal but for case, and all of them fit the room below. Read through the legacy tree, such a
// block makes fresh nodes without data types, layers or time warps, one default curve on each leaf and none on an
// inner node, each record landing in a new child: these records are the same nodes, in the order the tree's name
// index lists them (depth first, a node before its children), with the same names and default values. Any other
// block is left to the tree.

#include <cstddef>
#include <cstdint>

namespace zudavi {

class ZozIO;

class Zoz5PlainChannels
{
public:
    static constexpr int kMaxChannels = 32;
    static constexpr int kMaxNameBytes = 512;

    struct Channel
    {
        const char* mName;
        size_t mLength;
        int mFirstChild;
        int mNextSibling;
        int mChildCount;
        bool mHasCurve;
        // The legacy curve keeps its default as a float.
        float mValue;
    };

    Zoz5PlainChannels() = default;
    Zoz5PlainChannels(const Zoz5PlainChannels&) = delete;
    Zoz5PlainChannels& operator=(const Zoz5PlainChannels&) = delete;

    // Reads the "Channel" records of the open level, with the same calls on the stream in the same order as the
    // tree's reader makes. False when a record is not plain: the levels it opened are closed again, and the
    // caller reads the records again from the first through the tree (the stream's status then goes through the
    // same steps again).
    bool Read(ZozIO& io);
    // Every channel read, top-level or not.
    int GetCount() const { return mCount; }
    const Channel& Get(int index) const { return mChannels[index]; }
    // What the tree's name index answers for this name: the first channel in its order whose name equals it but
    // for case (the index's match by data type finds none here: no channel has one).
    const Channel* Find(const char* name, size_t length) const
    {
        if (length < 64 && ((mLengths >> length) & 1) == 0)
            return nullptr;
        return FindText(name, length);
    }
    const Channel* Find(const char* name) const;
    // As the tree's index keys its builds, from the same counter: two reads of one key have the same names.
    uint64_t GetAnswerKey() const { return mAnswerKey; }

private:
    bool ReadChannel(ZozIO& io, int parent);
    bool ReadBlock(ZozIO& io, int index);
    const Channel* FindText(const char* name, size_t length) const;
    void TakeKey();

    Channel mChannels[kMaxChannels];
    int mCount = 0;
    // The first top-level channel and the last one read, for linking the next.
    int mFirstTop = -1;
    int mLastTop = -1;
    // The names with their end marks, in the channels' order.
    char mNames[kMaxNameBytes];
    size_t mNamesUsed = 0;
    // Bit n: a channel's name has n letters (n below 64).
    uint64_t mLengths = 0;
    uint64_t mAnswerKey = 0;
    char mKeptNames[kMaxNameBytes];
    size_t mKeptUsed = 0;
    uint64_t mKeptKey = 0;
    // The last child read under each channel, for linking the next.
    int mLastChild[kMaxChannels];
};

} // namespace zudavi
