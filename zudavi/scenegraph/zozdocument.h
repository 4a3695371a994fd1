#pragma once
// The collection that is read into and written from. A document owns its document info and one take record
// per animation stack, may name a content peripheral for its members, keeps a set of root members, and can be a
// member of a parent document, so documents nest.

#include "zudavi/base/zozarray.h"
#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozDocumentInfo;
class ZozPeripheral;
class ZozStatus;
class ZozTakeInfo;

class ZozDocument : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozDocument, ZozCollection)

public:
    // Root members: the sources of this property.
    ZozPropertyT<ZozObject*> Roots;
    // The stack a scene makes current when it has several.
    ZozPropertyT<ZozString> ActiveAnimStackName;

    virtual bool IsRootMember(ZozObject* member) const;
    int GetRootMemberCount(const ZozCriteria& criteria) const { return Roots.GetSrcObjectCount(criteria); }
    ZozObject* GetRootMember(const ZozCriteria& criteria, int index = 0) const
    {
        return Roots.GetSrcObject(criteria, index);
    }
    template <class T> int GetRootMemberCount() const { return Roots.GetSrcObjectCount<T>(); }
    template <class T> T* GetRootMember(int index = 0) const { return Roots.GetSrcObject<T>(index); }

    // Possibly null (after Clear).
    ZozDocumentInfo* GetDocumentInfo() const { return mDocumentInfo; }
    // Destroys the info held; the document owns the new one, which may be null.
    void SetDocumentInfo(ZozDocumentInfo* info);

    // Not owned; members reach it through their document.
    void SetPeripheral(ZozPeripheral* peripheral) { mPeripheral = peripheral; }
    ZozPeripheral* GetPeripheral() override { return mPeripheral; }

    // A stack with one layer "Layer0"; false with code 1 for a name a stack bears already or a failed creation.
    bool CreateAnimStack(const char* name, ZozStatus* status = nullptr);
    // Destroys the first member stack of that name.
    bool RemoveAnimStack(const char* name);
    // Replaces the array's strings (freed first) with new copies of the member stacks' names; the caller owns
    // them (ZozArrayDelete).
    void FillAnimStackNameArray(ZozArray<ZozString*>& names);
    // Only for a name a member stack bears: stores a copy (overwriting a record of that name) and resets the stack.
    // Defined in zudavi/sceneops/zozdocumenttakes.cpp: the reset is the stack's own.
    bool SetTakeInfo(const ZozTakeInfo& takeInfo);
    // The first record of that name, exactly.
    ZozTakeInfo* GetTakeInfo(const ZozString& takeName);
    bool FindTakeName(const ZozString& takeName);

    // The members' results through the peripheral: the count of members done; 0 without members or peripheral.
    int LoadContent(ZozStatus* status = nullptr);
    int UnloadContent(ZozStatus* status = nullptr);

    // Reference clones across documents; each empties the array first, adds an entry once, and returns the count.
    int GetReferencingDocuments(ZozArray<ZozDocument*>& documents) const;
    int GetReferencingObjects(const ZozDocument* document, ZozArray<ZozObject*>& objects) const;
    int GetReferencedDocuments(ZozArray<ZozDocument*>& documents) const;
    int GetReferencedObjects(const ZozDocument* document, ZozArray<ZozObject*>& objects) const;

    // "Root::Child::Leaf": the names without namespace from the root document down.
    ZozString GetPathToRootDocument() const;
    // The documents from the root down to this one.
    void GetDocumentPathToRootDocument(ZozArray<ZozDocument*>& documents, bool first = true) const;

    // Before writing: a video for every file texture that names a file, for every light gobo (on the light's
    // node) and for every binding table with a description URL, unless one is there already. Defined in
    // zudavi/sceneops/zozvideosync.cpp: textures and binding tables live a layer up.
    void ConnectVideos();

    // Destroys the document info, then disconnects every member; take records stay.
    void Clear() override;

    ZozObject& Copy(const ZozObject& other) override;
    void Compact() override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
    // Leaves the current parent document and joins the given one; null only leaves.
    void SetDocument(ZozDocument* parent) override;
    // Refuses connecting a member to the root a second time.
    bool ConnectNotify(const ZozConnectEvent& event) override;

protected:
    ZozDocument(ZozManager& manager, const char* name);
    ~ZozDocument() override;

    // The animation classes as the manager knows them: they live in a higher layer.
    ZozClassId AnimStackClass() const;
    ZozClassId AnimLayerClass() const;
    ZozObject* FindAnimStack(const char* name) const;
    void DeleteTakeInfos();

    ZozArray<ZozTakeInfo*> mTakeInfos;
    ZozPeripheral* mPeripheral = nullptr;
    ZozDocumentInfo* mDocumentInfo = nullptr;
};

// A document refuses, besides what every object does, only connect requests made on its own root.
template <>
struct ZozConnectNotifySteps<ZozDocument>
    : std::integral_constant<uint32_t, ZozConnectNotifyBit(ZozConnectEvent::eConnectRequest,
                                                           ZozConnectEvent::eOnDestination, true) |
                                           ZozConnectNotifyStepsOf<ZozDocument::ParentClass>()>
{
};

// Unless obj has a video source already: a video of the manager named mediaName (defaultName when mediaName is
// empty), with the names, as a source of obj's root. Nothing for a null fileName; no file is looked at.
void ConnectVideoToNodeUsing(ZozObject* obj, const char* fileName, const char* relativeFileName, const char* mediaName,
                             const char* defaultName, ZozManager* manager);

} // namespace zudavi
