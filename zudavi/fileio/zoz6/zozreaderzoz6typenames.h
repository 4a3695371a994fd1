#pragma once
// The data types of the last few type words of property rows. A block names the same few types on row after row
// ("int", "double", a vector), and the manager's own name cache costs a hash and a copy check per row. An answer
// is kept only while the registered types stay as they were (the shared state's generation), as the manager's
// cache keeps it, so every answer is the manager's.

#include <cstdint>
#include <cstring>

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozsharedstate.h"

namespace zudavi {

class Zoz6TypeNames
{
public:
    // A row's data type with what every row of it asks next: its storage type, and whether it carries a value.
    struct Answer
    {
        ZozDataType mType;
        EZozType mStorage = eZozUndefined;
        bool mNoValue = false;
    };

    ZozDataType Find(const ZozManager& manager, const char* name) { return Look(manager, name).mType; }

    Answer Look(const ZozManager& manager, const char* name)
    {
        if (!name)
            return AnswerFor(manager.GetDataTypeFromName(name));
        if (const uint64_t generation = ZozSharedStateGeneration(); generation != mGeneration) {
            for (Slot& slot : mSlots)
                slot.mUsed = false;
            mGeneration = generation;
        }
        for (const Slot& slot : mSlots)
            if (slot.mUsed && slot.mName[0] == name[0] && std::strcmp(slot.mName, name) == 0)
                return slot.mAnswer;
        const Answer answer = AnswerFor(manager.GetDataTypeFromName(name));
        const size_t length = std::strlen(name);
        // The generation is read again: a change made while the manager searched leaves nothing kept.
        if (length < sizeof mSlots[0].mName && ZozSharedStateGeneration() == mGeneration) {
            Slot& slot = mSlots[mNext];
            mNext = (mNext + 1) % kSlots;
            std::memcpy(slot.mName, name, length + 1);
            slot.mAnswer = answer;
            slot.mUsed = true;
        }
        return answer;
    }

private:
    // A registered type keeps its storage type, and the types without a value are registered ones: both hold as
    // long as the answer does.
    static Answer AnswerFor(const ZozDataType& type)
    {
        Answer answer;
        answer.mType = type;
        if (type.Valid()) {
            answer.mStorage = type.GetType();
            answer.mNoValue = type == ZozEventDT || type == ZozActionDT || type == ZozCompoundDT;
        }
        return answer;
    }

    static constexpr int kSlots = 8;
    struct Slot
    {
        char mName[24];
        Answer mAnswer;
        bool mUsed = false;
    };
    Slot mSlots[kSlots];
    int mNext = 0;
    uint64_t mGeneration = 0;
};

} // namespace zudavi
