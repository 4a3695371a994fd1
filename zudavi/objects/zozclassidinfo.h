#pragma once
// The class record behind every ZozClassId.

#include <atomic>
#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

class ZozClassIdInfo
{
public:
    // Fills the record for a (re)registration; the prefix starts empty. A null word is the empty word.
    void Set(const char* className, ZozClassIdInfo* parent, ZozObjectCreateProc allocator, const char* zozFileTypeName,
             const char* zozFileSubTypeName);
    // Makes nothing and descends from nothing any more. The name and words stay, since a manager's index may still
    // be ordered by them, and so do the template and count, which belong to the instances.
    void Retire();

    // Name of the class: the key of the process-wide class set.
    ZozString mName;
    // Null for the root class.
    ZozClassIdInfo* mParent = nullptr;
    // Null: the class cannot be instantiated.
    ZozObjectCreateProc mAllocator = nullptr;
    // The words that stand for the class in ZOZ files; empty when none.
    ZozString mZozFileTypeName;
    ZozString mZozFileSubTypeName;
    // Prefix of object names in ZOZ files, such as "Model::".
    ZozString mObjectTypePrefix;
    // Root of the class's template page; invalid until an instance builds it, and again after the last one goes.
    ZozPropertyHandle mClassRootProperty;
    // Live instances of exactly this class.
    int32_t mInstanceRef = 0;
    // Live objects whose runtime class is this class or a descendant (zozclasslivecount.h).
    std::atomic<int32_t> mLiveInTree{0};

    // A template as its first instance made it, kept when the last instance went without anything having
    // changed it, so that the next instance takes it up instead of building the same one again (the handle
    // above stays invalid meanwhile, as it would after a destroy). Kept only for the allocator that made it.
    ZozPropertyHandle mKeptTemplate;
    ZozObjectCreateProc mKeptAllocator = nullptr;
    // Set when the template is made: its edit mark and its family's next id then. A template made otherwise
    // (by a class that fills its own) is never kept.
    bool mTemplateSealed = false;
    ZozPropertyPage::EditMark mTemplateMark;
    int mTemplateNextId = 0;
    // What the template's first instance declared, in order, as (parent id, id) pairs (ZozDeclarationRun); valid
    // once that instance's ConstructProperties has returned.
    ZozArray<int> mDeclared;
    bool mDeclaredValid = false;
    // Destroys the kept template, if any.
    void DropKeptTemplate();

    // Made by the class registry: lives until process exit, and is retired (not freed) when its class goes.
    bool mRegistryOwned = false;
    // Retired: registered under no name; a later registration of the same name revives it.
    bool mRetired = false;
    // Held by the class set the last generation left, under its name (zozclassregistry.cpp).
    bool mInKeptSet = false;
};

} // namespace zudavi
