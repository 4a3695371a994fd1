#pragma once
// A message: a named bag of values with a class name such as "ZozLogMsg:Error".
// The class name is itself a value, held under sClassName. Every value is stored
// as Base64 text; a text value is encoded together with its terminating zero.

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozMessage
{
public:
    // "ZozMessageClass": the value name under which the class name is stored.
    static const char* const sClassName;

    // Made with the allocation hooks; released with Destroy.
    static ZozMessage* Create(const char* className);

    // A message with no values.
    ZozMessage();
    explicit ZozMessage(const char* className);
    ZozMessage(const ZozMessage&) = delete;
    ZozMessage& operator=(const ZozMessage&) = delete;

    // Runs the destructor and frees the memory; only for messages made by a Create.
    virtual void Destroy();
    virtual ~ZozMessage();
    // The class-level name "ZozMessage", not the message's class value.
    virtual const char* GetClassName() const;

    // A name that is already present keeps its first value. A null text stores the empty text.
    ZozMessage* Add(const char* name, const char* text);
    ZozMessage* Add(const char* name, const void* bytes, int count);
    // Numbers are not kept: nothing reads them back, so these store nothing.
    ZozMessage* Add(const char* name, int value);
    ZozMessage* Add(const char* name, double value);
    ZozMessage* Add(const char* name, bool value);

    // Absent names answer false and leave the output as it was.
    bool Get(const char* name, ZozString& text) const;
    // bytes is allocated with the hooks and belongs to the caller (ZozFree).
    bool Get(const char* name, void*& bytes, int& count) const;
    bool Get(const char* name, int& value) const;
    bool Get(const char* name, double& value) const;
    bool Get(const char* name, bool& value) const;

    // True for the whole class value or for any of its ":"-separated parts; case-sensitive.
    bool IsClass(const char* name) const;

    static ZozString Serialize(const char* text);
    static ZozString Serialize(const void* bytes, int count);
    // The value's 4, 8 or 1 bytes in machine order.
    static ZozString Serialize(int value);
    static ZozString Serialize(double value);
    static ZozString Serialize(bool value);

    // Each answers false when the encoded text does not decode (or holds too few bytes for a number).
    static bool Unserialize(const char* encoded, ZozString& text);
    // bytes is allocated with the hooks and belongs to the caller (ZozFree).
    static bool Unserialize(const char* encoded, void*& bytes, int& count);
    static bool Unserialize(const char* encoded, int& value);
    static bool Unserialize(const char* encoded, double& value);
    static bool Unserialize(const char* encoded, bool& value);

protected:
    const ZozString* FindValue(const char* name) const;
    void StoreValue(const char* name, const ZozString& encoded);

private:
    ZozMap<ZozString, ZozString> mValues;
};

} // namespace zudavi
