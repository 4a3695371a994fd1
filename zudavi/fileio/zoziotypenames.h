#pragma once
// The data types of the last few type words of property rows. A block names the same few types on row after row
// ("int", "double", a vector), and the manager's own name cache costs a hash and a copy check per row. An answer
// is kept only while the registered types stay as they were (the shared state's generation), as the manager's
// cache keeps it, so every answer is the manager's. One reader keeps one for all the blocks it reads.

#include <cstdint>
#include <cstring>

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozsharedstate.h"

namespace zudavi {

class ZozIOTypeNames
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
        if (const Answer* kept = Kept(name))
            return *kept;
        return Ask(manager, name);
    }

    // Look for a row's text as PropertiesCut leaves it, cut into cut only when no kept answer holds it: a kept
    // name is shorter than any text PropertiesCut cuts, so the uncut text matches it just as well.
    Answer LookCut(const ZozManager& manager, const char* text, ZozString& cut)
    {
        if (const Answer* kept = Kept(text))
            return *kept;
        return Ask(manager, PropertiesCut(text, cut));
    }

    // The answer for a type as the manager gave it. A registered type keeps its storage type, and the types
    // without a value are registered ones: both hold as long as a kept answer does.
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

private:
    // The answer kept for name under the shared state's generation now, or null.
    const Answer* Kept(const char* name)
    {
        if (const uint64_t generation = ZozSharedStateGeneration(); generation != mGeneration) {
            for (Slot& slot : mSlots)
                slot.mUsed = false;
            mGeneration = generation;
        }
        for (const Slot& slot : mSlots)
            if (slot.mUsed && slot.mName[0] == name[0] && std::strcmp(slot.mName, name) == 0)
                return &slot.mAnswer;
        return nullptr;
    }

    // The manager's answer for name, kept when the name fits a slot.
    Answer Ask(const ZozManager& manager, const char* name)
    {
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
