#pragma once
// The base of application callbacks held by a record stream: parallel lists of function pointers and their
// user data, and the class of the object being handled, set before each call.

#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCallback : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozCallback, ZozObject)

public:
    // What a callback function answers: failure, not handled (the stream does its own work), handled.
    enum State { eFailure = 0, eNotHandled = 1, eHandled = 2 };

    // The new entry's index; -1 when the function is listed already or the lists could not grow together.
    int AddCallback(uint64_t function, uint64_t userData);
    bool GetCallback(int index, uint64_t& function, uint64_t& userData) const;
    // Replaces an existing entry.
    bool SetCallback(int index, uint64_t function, uint64_t userData);
    bool HasFunction(uint64_t function) const;
    void SetDataHint(ZozClassId hint) { mDataHint = hint; }
    ZozClassId GetDataHint() const { return mDataHint; }

    void Construct(const ZozObject* from) override;
    // Frees both lists and forgets the data hint before the object's own destruction.
    void Destruct(bool recursive) override;

protected:
    ZozCallback(ZozManager& manager, const char* name);
    ~ZozCallback() override;

    ZozArray<uint64_t> mFunctions;
    ZozArray<uint64_t> mUserData;
    ZozClassId mDataHint;
};

} // namespace zudavi
