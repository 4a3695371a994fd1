#include "zudavi/fileio/zoz5/zoz5plainchannels.h"

#include <cstring>
#include <strings.h>

#include "zudavi/animation/kfcurvenodenameindex.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi {

bool Zoz5PlainChannels::Read(ZozIO& io)
{
    mCount = 0;
    mFirstTop = -1;
    mLastTop = -1;
    mNamesUsed = 0;
    mLengths = 0;
    mAnswerKey = 0;
    // The tree's reader asks for one record more than the level holds; the failed ask also leaves its mark.
    for (int i = 0, count = io.FieldGetInstanceCount("Channel"); i <= count; ++i) {
        if (!io.FieldReadBegin("Channel"))
            break;
        if (!ReadChannel(io, -1))
            return false;
    }
    if (mCount > 0)
        TakeKey();
    return true;
}

// The record just begun, as a new child of parent (-1: the root); the record is ended when it was plain.
bool Zoz5PlainChannels::ReadChannel(ZozIO& io, int parent)
{
    // The text is read as the tree reads it: nothing without a value.
    const char* text = io.FieldReadGetRemain() > 0 ? io.FieldReadS() : nullptr;
    const char* name = text ? text : "";
    // An empty name sets the stream's status, and a '(' may land the record in a sibling: the tree's cases.
    if (name[0] == 0 || std::strchr(name, '('))
        return false;
    const size_t length = std::strlen(name);
    // A sibling of the same name but for case takes the record in the tree.
    for (int s = parent < 0 ? mFirstTop : mChannels[parent].mFirstChild; s >= 0; s = mChannels[s].mNextSibling)
        if (strcasecmp(mChannels[s].mName, name) == 0)
            return false;
    if (mCount == kMaxChannels || length >= kMaxNameBytes - mNamesUsed)
        return false;
    const int index = mCount++;
    char* kept = mNames + mNamesUsed;
    std::memcpy(kept, name, length + 1);
    mNamesUsed += length + 1;
    if (length < 64)
        mLengths |= uint64_t(1) << length;
    mChannels[index] = Channel{kept, length, -1, -1, 0, false, 0.0f};
    mLastChild[index] = -1;
    if (parent < 0) {
        (mLastTop < 0 ? mFirstTop : mChannels[mLastTop].mNextSibling) = index;
        mLastTop = index;
    } else {
        Channel& owner = mChannels[parent];
        (mLastChild[parent] < 0 ? owner.mFirstChild : mChannels[mLastChild[parent]].mNextSibling) = index;
        mLastChild[parent] = index;
        ++owner.mChildCount;
    }
    // A record without a block (or one the stream refuses, saying so in its status) leaves the node as made.
    if (io.FieldReadBlockBegin()) {
        const bool plain = ReadBlock(io, index);
        io.FieldReadBlockEnd();
        if (!plain)
            return false;
    }
    io.FieldReadEnd();
    return true;
}

// The open block of channel index. The tree's asks for the fields a plain block lacks find nothing and change
// nothing on the stream: they are not made.
bool Zoz5PlainChannels::ReadBlock(ZozIO& io, int index)
{
    bool hasDefault = false;
    bool hasChannels = false;
    for (int f = 0, count = io.FieldGetCount(); f < count; ++f) {
        const char* field = io.FieldGetName(f);
        if (std::strcmp(field, "Default") == 0)
            hasDefault = true;
        else if (std::strcmp(field, "Channel") == 0)
            hasChannels = true;
        else
            return false;
    }
    // A node with its own curve skips the child records that find no child.
    if (hasDefault && hasChannels)
        return false;
    if (hasDefault && io.FieldReadBegin("Default")) {
        Channel& channel = mChannels[index];
        channel.mValue = float(io.FieldReadD());
        channel.mHasCurve = true;
        io.FieldReadEnd();
    }
    while (io.FieldReadBegin("Channel"))
        if (!ReadChannel(io, index))
            return false;
    return true;
}

const Zoz5PlainChannels::Channel* Zoz5PlainChannels::Find(const char* name) const
{
    return name ? Find(name, std::strlen(name)) : nullptr;
}

const Zoz5PlainChannels::Channel* Zoz5PlainChannels::FindText(const char* name, size_t length) const
{
    for (int i = 0; i < mCount; ++i)
        if (mChannels[i].mLength == length && strcasecmp(mChannels[i].mName, name) == 0)
            return &mChannels[i];
    return nullptr;
}

void Zoz5PlainChannels::TakeKey()
{
    if (mKeptKey != 0 && mKeptUsed == mNamesUsed && std::memcmp(mKeptNames, mNames, mNamesUsed) == 0) {
        mAnswerKey = mKeptKey;
        return;
    }
    std::memcpy(mKeptNames, mNames, mNamesUsed);
    mKeptUsed = mNamesUsed;
    mKeptKey = KFCurveNodeNameIndex::NewAnswerKey();
    mAnswerKey = mKeptKey;
}

} // namespace zudavi
