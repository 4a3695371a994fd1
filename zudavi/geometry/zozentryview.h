#pragma once
// Typed lenses over one side of a binding table entry. A view names the entry type it reads and writes; it is
// valid when its side carries that type. Views own nothing and must not outlive their entry.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozBindingTableEntry;

class ZozEntryView
{
public:
    static const char* sEntryType;

    // With create, an entry's chosen side becomes unknown.
    ZozEntryView(ZozBindingTableEntry* entry, bool asSource, bool create = false);
    virtual ~ZozEntryView() = default;

    // The chosen side carries EntryType().
    virtual bool IsValid() const;
    // Tags the chosen side with EntryType(); false without an entry.
    virtual bool Create();
    virtual const char* EntryType() const { return sEntryType; }

    bool IsSource() const { return mAsSource; }
    ZozBindingTableEntry* GetEntry() const { return mEntry; }

protected:
    // The derived views bind without touching the entry, then create when asked and not valid.
    struct Bind
    {
    };
    ZozEntryView(Bind, ZozBindingTableEntry* entry, bool asSource) : mAsSource(asSource), mEntry(entry) {}
    void CreateIfAsked(bool create)
    {
        if (create && !IsValid())
            Create();
    }
    // The chosen side's name; "" when the view is not valid.
    const char* ValidName() const;
    // Sets the chosen side's name when the view is valid.
    void SetValidName(const char* name);
    const char* SideName() const;
    void SetSideName(const char* name);

    bool mAsSource;
    ZozBindingTableEntry* mEntry;
};

class ZozPropertyEntryView : public ZozEntryView
{
public:
    static const char* sEntryType;

    ZozPropertyEntryView(ZozBindingTableEntry* entry, bool asSource, bool create = false);
    ~ZozPropertyEntryView() override = default;
    const char* EntryType() const override { return sEntryType; }

    const char* GetProperty() const { return ValidName(); }
    void SetProperty(const char* name) { SetValidName(name); }
};

class ZozSemanticEntryView : public ZozEntryView
{
public:
    static const char* sEntryType;

    ZozSemanticEntryView(ZozBindingTableEntry* entry, bool asSource, bool create = false);
    ~ZozSemanticEntryView() override = default;
    const char* EntryType() const override { return sEntryType; }

    // Written whatever the side's type.
    void SetSemantic(const char* name) { SetSideName(name); }
    // keepIndex false drops a trailing index: TEXCOORD12 gives TEXCOORD; a name of fewer than two letters before
    // its digits, or of digits only, stays as it is.
    ZozString GetSemantic(bool keepIndex) const;
    // The trailing index: TEXCOORD12 gives 12, COLOR and A1 give 0; an index beyond int gives 0.
    int GetIndex() const;
};

class ZozOperatorEntryView : public ZozEntryView
{
public:
    static const char* sEntryType;

    ZozOperatorEntryView(ZozBindingTableEntry* entry, bool asSource, bool create = false);
    ~ZozOperatorEntryView() override = default;
    const char* EntryType() const override { return sEntryType; }

    const char* GetOperatorName() const { return ValidName(); }
    void SetOperatorName(const char* name) { SetValidName(name); }
};

class ZozConstantEntryView : public ZozEntryView
{
public:
    static const char* sEntryType;

    ZozConstantEntryView(ZozBindingTableEntry* entry, bool asSource, bool create = false);
    ~ZozConstantEntryView() override = default;
    const char* EntryType() const override { return sEntryType; }

    const char* GetConstantName() const { return ValidName(); }
    void SetConstantName(const char* name) { SetValidName(name); }
};

} // namespace zudavi
