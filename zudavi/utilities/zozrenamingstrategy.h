#pragma once
// The object-name encoding of ZOZ 5 and ZOZ 6 files: writers make the names of a scene unique with duplicate
// suffixes before a write, readers strip the marks after a read. The helpers also carry the escapes of bytes and
// characters that are not letters or digits, and the class-prefix stripping that poses use to match nodes.

#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozNameHandler;
class ZozObject;
class ZozScene;

// A scene's members of the classes the renaming walk visits, gathered in one pass in member order, with the
// change stamp of that moment. A reader that needs the scene's nodes before it decodes the names gathers them
// once: the walk takes these lists while no connection anywhere has changed since, which leaves the members and
// their order as they were, and gathers afresh otherwise.
class ZozRenamedMembers
{
public:
    explicit ZozRenamedMembers(ZozScene& scene);
    ZozRenamedMembers(const ZozRenamedMembers&) = delete;
    ZozRenamedMembers& operator=(const ZozRenamedMembers&) = delete;

    // The members of the node class or of a class derived from it, in member order.
    const ZozArray<ZozObject*>& GetNodes() const { return mMembers[0]; }

private:
    friend class ZozRenamingStrategyBase;
    static constexpr int kClasses = 10;

    ZozScene* mScene;
    uint64_t mStamp;
    ZozArray<ZozObject*> mMembers[kClasses];
};

// Renamers of other file formats; none is built here.
class ZozRenamingStrategyInterface
{
public:
    ZozRenamingStrategyInterface();
    virtual ~ZozRenamingStrategyInterface();
    virtual void Clear() = 0;
    virtual bool Rename(ZozNameHandler& name) = 0;
    virtual ZozRenamingStrategyInterface* Clone() = 0;
};

class ZozRenamingStrategyBase
{
public:
    ZozRenamingStrategyBase();
    explicit ZozRenamingStrategyBase(char separator);
    ZozRenamingStrategyBase(const ZozRenamingStrategyBase&) = delete;
    ZozRenamingStrategyBase& operator=(const ZozRenamingStrategyBase&) = delete;
    virtual ~ZozRenamingStrategyBase();

    virtual bool DecodeScene(ZozScene* scene) = 0;
    virtual bool EncodeScene(ZozScene* scene) = 0;
    virtual bool DecodeString(ZozNameHandler& name) = 0;
    virtual bool EncodeString(ZozNameHandler& name, bool isPrefixed = false) = 0;
    // Forgets every registered name.
    virtual void CleanUp();

protected:
    struct NameRecord
    {
        ZozString mName;
        // Duplicates issued for the name so far.
        int mCount;
    };

    // Case-sensitive: the first record of an equal key, or null.
    NameRecord* FindName(const char* name) const;
    // Adds a record of count 0; an equal key is added again, before the present ones.
    void RegisterName(const char* name);

    // Visits every object of the renamed classes in their order, the count read again after every object. The
    // members come from gathered when it is of this scene and still current.
    bool WalkScene(ZozScene* scene, bool encode, bool skipShapes, const ZozRenamedMembers* gathered = nullptr);
    // Steps 2 to 5 of an encode, shared by both formats: result is what step 1 gave.
    bool EncodeRegistered(ZozNameHandler& name, bool result);
    bool DecodeCommon(ZozNameHandler& name);

    char mSeparator;

private:
    int LowerBound(const char* name) const;

    // Sorted by strcmp; owned records.
    ZozArray<NameRecord*> mRegistry;
};

class ZozRenamingStrategyZoz5 : public ZozRenamingStrategyBase
{
public:
    ZozRenamingStrategyZoz5();
    ~ZozRenamingStrategyZoz5() override;

    bool DecodeScene(ZozScene* scene) override;
    // The same, over the members gathered before while they are current.
    bool DecodeScene(ZozScene* scene, const ZozRenamedMembers& gathered);
    bool EncodeScene(ZozScene* scene) override;
    bool DecodeString(ZozNameHandler& name) override;
    // The flag matters only to ZOZ 6.
    bool EncodeString(ZozNameHandler& name, bool isPrefixed = false) override;
    void CleanUp() override;
};

class ZozRenamingStrategyZoz6 : public ZozRenamingStrategyBase
{
public:
    ZozRenamingStrategyZoz6();
    ~ZozRenamingStrategyZoz6() override;

    bool DecodeScene(ZozScene* scene) override;
    // Shapes among the node attributes keep their names.
    bool EncodeScene(ZozScene* scene) override;
    bool DecodeString(ZozNameHandler& name) override;
    // Unless skipSceneRule, a name equal to "SCENE" in any case gets a process-wide numbered suffix first.
    bool EncodeString(ZozNameHandler& name, bool skipSceneRule = false) override;
    void CleanUp() override;
};

class ZozRenamingStrategyUtils
{
public:
    // Appends "_ncl1_" and the number.
    static bool EncodeDuplicate(ZozString& name, int instance);
    // Cuts a "_ncl1_" suffix or a bracketed number, keeping a case marker that follows.
    static bool DecodeDuplicate(ZozString& name);
    // Applies and cuts a "_ncl2_" case marker.
    static bool DecodeCaseInsensitive(ZozString& name);
    // Replaces name by stored + a case marker; false, name unchanged, when the two differ other than in case, in
    // length, or at position 31 or beyond.
    static bool EncodeCaseInsensitive(ZozString& name, ZozString stored);
    // Escapes what is not a letter, a digit or permitted; true when anything was escaped.
    static bool EncodeNonAlpha(ZozString& name, bool firstLetter, ZozString permitted, bool byteMode);
    // Decodes well-formed escapes only; any other occurrence of a marker stays as written.
    static bool DecodeNonAlpha(ZozString& name);
    // The text after the first "::", else all of it.
    static ZozString NoPrefixName(const char* name);
    static ZozString NoPrefixName(ZozString& name);
};

} // namespace zudavi
