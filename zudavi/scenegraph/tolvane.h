#pragma once
// The library document: reusable assets such as materials, textures and lights, nested as sub-libraries (its
// library sources). Two flags live on its document info: whether it is a system library and the prefix of its
// localization files.

#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

class ZozLocalizationManager;

class Tolvane : public ZozDocument
{
    ZOZOBJECT_DECLARE(Tolvane, ZozDocument)

public:
    bool AddSubLibrary(Tolvane* library);
    bool RemoveSubLibrary(Tolvane* library);
    int GetSubLibraryCount() const;
    // Null outside the list.
    Tolvane* GetSubLibrary(int index) const;

    // Both do nothing, or answer false, without document info.
    void SystemLibrary(bool system);
    bool IsSystemLibrary() const;
    void LocalizationBaseNamePrefix(const char* prefix);
    // "ZOZASSET" while the prefix is empty or missing; empty without document info.
    ZozString LocalizationBaseNamePrefix() const;

    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    Tolvane(ZozManager& manager, const char* name);
    ~Tolvane() override;

    // Owned; made on first use.
    ZozLocalizationManager* mLocalizationManager = nullptr;
};

} // namespace zudavi
