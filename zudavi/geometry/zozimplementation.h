#pragma once
// How a shading object is realised in a shading language for a rendering interface. Its binding tables and
// binding operators are its connected sources; its named constants are the children of "Constants".

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozBindingTable;
class ZozBindingOperator;

class ZozImplementation : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozImplementation, ZozObject)

public:
    static const char* sLanguage;
    static const char* sLanguageVersion;
    static const char* sRenderAPI;
    static const char* sRenderAPIVersion;
    static const char* sRootBindingName;
    static const char* sConstants;
    static const char* sDefaultLanguage;
    static const char* sDefaultLanguageVersion;
    static const char* sDefaultRenderAPI;
    static const char* sDefaultRenderAPIVersion;
    static const char* sDefaultRootBindingName;

    ZozPropertyT<ZozString> Language;
    ZozPropertyT<ZozString> LanguageVersion;
    ZozPropertyT<ZozString> RenderAPI;
    ZozPropertyT<ZozString> RenderAPIVersion;
    ZozPropertyT<ZozString> RootBindingName;

    void ConstructProperties(bool forceSet) override;

    // A table named after the target, a blank and a process-wide count of calls, in the implementation's
    // document when it has one and otherwise on its manager; connected as a source. Null when it cannot be made.
    ZozBindingTable* AddNewTable(const char* targetName, const char* targetType);
    // The table whose "TargetName" is "RootBindingName", or null.
    ZozBindingTable* GetRootTable();
    const ZozBindingTable* GetRootTable() const;
    // The first connected table whose "TargetName" ("TargetType") equals the name byte for byte, or null.
    ZozBindingTable* GetTableByTargetName(const char* name);
    const ZozBindingTable* GetTableByTargetName(const char* name) const;
    ZozBindingTable* GetTableByTargetType(const char* name);
    const ZozBindingTable* GetTableByTargetType(const char* name) const;
    int GetTableCount() const;
    // Null outside the tables.
    ZozBindingTable* GetTable(int index);
    const ZozBindingTable* GetTable(int index) const;

    // An operator named after the target, a blank and its own process-wide count of calls, on the manager
    // (never in the document); connected as a source. Null when it cannot be made.
    ZozBindingOperator* AddNewBindingOperator(const char* targetName, const char* functionName);
    int GetBindingOperatorCount() const;
    // The first connected operator whose "TargetName" equals the name, or null.
    const ZozBindingOperator* GetOperatorByTargetName(const char* name) const;
    ZozBindingOperator* GetOperatorByTargetName(const char* name);

    // The "Constants" compound property; its children are the named constants.
    ZozProperty GetConstants() const;

protected:
    ZozImplementation(ZozManager& manager, const char* name);
    ~ZozImplementation() override;

private:
    const ZozBindingTable* FindTable(const char* name, bool byType) const;
};

} // namespace zudavi
