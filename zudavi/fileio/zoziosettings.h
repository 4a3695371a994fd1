#pragma once
// The import and export settings tree: every option is a typed property below the object's root, addressed
// by a path of names joined by "|" ("Import|AdvOptGrp|FileFormat|Zoz|Animation"). The tree is filled with the
// whole catalogue when the object is made; callers set options before an import or export, readers and
// writers read them during it, each read naming its own fallback for a path that does not exist. Presets are
// XML files that carry values, flags and labels of an existing subtree; they never create settings.

#include <cstdint>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoziosettingspathcache.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozIOSettings;

// The labels of one property, one per user-interface language; slot 0 is the property's own label and the
// one presets carry as "lbENU".
class ZozIOPropInfo
{
public:
    static constexpr int sLanguageCount = 7;

    ZozString mLabels[sLanguageCount];
};

// Direction-specific state of the motion-file formats.
class ZozIOInfo
{
public:
    enum EImpExp { eImport = 0, eExport = 1 };

    ZozIOInfo(EImpExp direction, ZozIOSettings* settings) : mImpExp(direction), mSettings(settings) {}
    ZozIOInfo(const ZozIOInfo&) = delete;
    ZozIOInfo& operator=(const ZozIOInfo&) = delete;

    void Reset(EImpExp direction);
    void SetTimeMode(ZozTime::EMode mode, double frameRate = 0.0);
    ZozTime::EMode GetTimeMode() const { return mTimeMode; }
    ZozTime GetFramePeriod() const;
    void SetASFScene(ZozObject* scene, bool owned = false);
    ZozObject* GetASFScene() const { return mASFScene; }
    EImpExp GetImpExp() const { return mImpExp; }

private:
    const char* FrameRatePath() const;
    const char* SceneOwnedPath() const;

    ZozTime::EMode mTimeMode = ZozTime::eDefaultMode;
    ZozObject* mASFScene = nullptr;
    EImpExp mImpExp;
    ZozIOSettings* mSettings;
};

class ZozIOSettings : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozIOSettings, ZozObject)

public:
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

    // Presets. Reading answers false only when the file cannot be read or parsed or has no root element.
    virtual bool ReadXMLFile(const ZozString& path);
    virtual bool WriteXMLFile(const ZozString& path);
    // The subtree of one property; false when the path is missing or saving fails.
    bool WriteXmlPropToFile(const ZozString& path, const ZozString& propertyPath);
    bool WriteXmlPropToMyDocument(const ZozString& folder, const ZozString& fileName, const ZozString& propertyPath);
    bool ReadXmlPropFromMyDocument(const ZozString& folder, const ZozString& fileName);
    // The user document folder; this system has none, so it is empty.
    static ZozString GetUserMyDocumentDir();

    // Building the tree. An existing child of that name is reused: its value is set again when one is given,
    // its flags set again and its prop info replaced.
    ZozProperty AddPropertyGroup(const char* name, const ZozDataType& type = ZozStringDT, const char* label = "");
    ZozProperty AddPropertyGroup(const ZozProperty& parent, const char* name, const ZozDataType& type = ZozStringDT,
                                 const char* label = "", bool visible = true, bool savable = true, bool enabled = true);
    ZozProperty AddProperty(const ZozProperty& parent, const char* name, const ZozDataType& type, const char* label,
                            const void* value = nullptr, bool visible = true, bool savable = true, bool enabled = true);
    ZozProperty AddPropertyMinMax(const ZozProperty& parent, const char* name, const ZozDataType& type,
                                  const char* label, const void* value, const double* min, const double* max,
                                  bool visible = true, bool savable = true, bool enabled = true);

    // Prop infos.
    void AddNewPropInfo(ZozProperty& property);
    ZozIOPropInfo* GetPropInfo(const ZozProperty& property) const;
    void DeletePropInfo(ZozProperty& property);
    void DeleteAllPropInfo(ZozProperty& property);

    // Lookup. "IOSRoot" is the root; a leading "IOSRoot|" is dropped; names match case-sensitively.
    ZozProperty GetProperty(const char* path) const;
    ZozProperty GetProperty(const ZozProperty& parent, const char* path) const;

    // Typed access by path; a missing path gives the fallback, and setters do nothing (SetIntProp and SetFlag
    // answer false).
    bool GetBoolProp(const char* path, bool defaultValue) const;
    // GetBoolProp for a path asked again and again from the same address (a literal): the answer is kept with a
    // copy of the path and the marks of the pages it was read through, and given again for the same address and
    // text while every page of the chain shows the same mark, so that an option asked for every record costs one
    // look.
    bool GetBoolPropKept(const char* path, bool defaultValue) const;
    void SetBoolProp(const char* path, bool value);
    int GetIntProp(const char* path, int defaultValue) const;
    bool SetIntProp(const char* path, int value);
    double GetDoubleProp(const char* path, double defaultValue) const;
    void SetDoubleProp(const char* path, double value);
    ZozTime GetTimeProp(const char* path, ZozTime defaultValue) const;
    void SetTimeProp(const char* path, ZozTime value);
    ZozString GetStringProp(const char* path, const ZozString& defaultValue) const;
    void SetStringProp(const char* path, const ZozString& value);
    int GetEnumProp(const char* path, int defaultValue) const;
    ZozString GetEnumProp(const char* path, const ZozString& defaultValue) const;
    // No range check.
    void SetEnumProp(const char* path, int index);
    // The first item equal to the text ignoring case; nothing when none.
    void SetEnumProp(const char* path, const ZozString& item);
    // Case-sensitive; -1 when none.
    int GetEnumIndex(const char* path, const ZozString& item) const;
    // The first item equal ignoring case; removing the selected one selects index 0.
    void RemoveEnumPropValue(const char* path, const ZozString& item);
    void EmptyEnumProp(const char* path);
    bool SetFlag(const char* path, ZozPropertyFlags::EFlags flag, bool value);

    // Enumerations on a property.
    int GetEnumIndex(const ZozProperty& property, const ZozString& item, bool noCase = false) const;
    bool IsEnumExist(const ZozProperty& property, const ZozString& item) const;

    // Labels and visibility.
    ZozString GetLanguageLabel(const ZozProperty& property) const;
    void SetLanguageLabel(ZozProperty& property, const ZozString& label);
    bool SetPropVisible(ZozProperty& property, bool recursive, bool visible);
    int GetLanguage() const { return mLanguage; }

    // The catalogue as a settings object built it, kept for later ones to copy; dropped with the data types and
    // names that the manager keeps between generations.
    static void DropKeptCatalogue();

    // The description of a file-merge mode 0 to 2; null otherwise.
    static const char* GetFileMergeDescription(int index);

    ZozIOInfo& GetImportInfo() { return mImportInfo; }
    ZozIOInfo& GetExportInfo() { return mExportInfo; }

protected:
    ZozIOSettings(ZozManager& manager, const char* name);
    ~ZozIOSettings() override;

private:
    // The catalogue into the tree, copied from the kept one when it can be.
    void FillTree(ZozManager& manager);
    // Frees the prop infos of the whole tree.
    void DeleteTreePropInfo();
    ZozProperty AddEntry(const ZozProperty& parent, const char* name, const ZozDataType& type, const char* label,
                         bool group, bool visible, bool savable, bool enabled);
    // settingsPath, when given, is recorded on the root element as "path", so a subtree's preset finds its place
    // again on reading.
    bool WritePresetFile(const char* path, const ZozProperty& top, const char* settingsPath = nullptr);

    int mLanguage = 0;
    // Made on the first search by path.
    mutable ZozOwned<ZozIOSettingsPathCache> mPathCache;
    // The answers GetBoolPropKept gave, each for the address of its path and its default, and the pages of the
    // root's chain with their marks when they were read; forgotten as soon as one mark moves.
    struct KeptBools
    {
        static constexpr int kPages = 4;
        static constexpr int kAnswers = 8;
        struct Answer
        {
            // Only compared, never read: the text is the copy's.
            const char* mPath = nullptr;
            ZozString mText;
            bool mDefault = false;
            bool mValue = false;
        };
        const ZozPropertyPage* mPages[kPages] = {};
        // Each page's edit mark: its shape stamp, value writes and other writes.
        uint64_t mMarks[kPages][3] = {};
        int mPageCount = 0;
        Answer mAnswers[kAnswers];
        int mAnswerCount = 0;
    };
    mutable KeptBools mKeptBools;
    ZozIOInfo mImportInfo;
    ZozIOInfo mExportInfo;
};

} // namespace zudavi
