#pragma once
// A bind pose or a rest pose: one matrix per node. A bind pose holds the global matrices that nodes had when
// skins were bound; a rest pose a reference posture. Entries are mirrored as sources of "Nodes", in entry order,
// so that cloning and node deletion can follow them.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/objects/zoznamehandler.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozNode;
class ZozScene;
class ZozStatus;
class ZozUserNotification;

// One pose entry.
struct ZozPoseInfo
{
    ZozMatrix mMatrix;
    // True: relative to the parent; false: global.
    bool mMatrixIsLocal;
    ZozNode* mNode;
};

// A bind pose read from a file holds an entry per node, made and freed with the pose (ZozPose::Add).
template <> struct ZozFromSlabs<ZozPoseInfo> : std::true_type
{
};

class ZozPose : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozPose, ZozObject)

public:
    // Returned by GetMatrix outside the entries; identity again at every pose construction.
    static ZozMatrix sgFallbackDummyM;

    void SetIsBindPose(bool isBindPose) { mType = isBindPose ? 'b' : 'r'; }
    bool IsBindPose() const { return mType == 'b'; }
    bool IsRestPose() const { return mType == 'r'; }
    int GetCount() const { return mPoseInfo.GetCount(); }

    // The entry's index, or -1 for a null node or a conflict. With allowSeveral, a node already held returns its
    // entry unchanged; without, its matrix must agree with this pose's entry and with every other bind pose of
    // the manager's scenes (within 1e-6 per element).
    int Add(ZozNode* node, const ZozMatrix& matrix, bool matrixIsLocal = false, bool allowSeveral = true);
    // Later entries move down; "Nodes" is reconnected in entry order. Outside the entries nothing happens.
    void Remove(int index);

    // Outside the entries: null, the identity fallback, false, false and an empty handler.
    ZozNode* GetNode(int index) const;
    const ZozMatrix& GetMatrix(int index) const;
    bool IsLocalMatrix(int index) const;
    bool SetMatrix(int index, const ZozMatrix& matrix);
    ZozNameHandler GetNodeName(int index) const;

    // The node's first entry, or -1.
    int Find(const ZozNode* node) const;
    // Names without their "Type::" prefix. Bit 0x1 matches initial names, bit 0x2 current names.
    int Find(const ZozNameHandler& name, char compareWhat) const;

    // Append the poses holding the node and the node's entry index in each; true when any was found. Type 0
    // takes every pose, 1 bind poses, 2 rest poses, any other none.
    static bool GetSpecificPoseContaining(int type, ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses,
                                          ZozArray<int>& indices);
    static bool GetPosesContaining(ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses, ZozArray<int>& indices);
    static bool GetBindPoseContaining(ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses,
                                      ZozArray<int>& indices);
    static bool GetRestPoseContaining(ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses,
                                      ZozArray<int>& indices);
    // Over every scene among the manager's documents, in document order.
    static bool GetPosesContaining(ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses,
                                   ZozArray<int>& indices);
    static bool GetBindPoseContaining(ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses,
                                      ZozArray<int>& indices);
    static bool GetRestPoseContaining(ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses,
                                      ZozArray<int>& indices);

    // Defined, with the two below and IsValidBindPoseCommon, in zudavi/sceneops/zozposevalidation.cpp: they read
    // the skins of the entries' geometries.
    // True when every ancestor of the entries up to root, every link node of their skins and the link nodes'
    // ancestors have entries and every cluster's relative matrix agrees with the pose's within tolerance. The
    // status describes the last problem found; without arrays the first problem ends the check.
    bool IsValidBindPose(ZozNode* root, double tolerance = 0.0001, ZozStatus* status = nullptr);
    // Collects the nodes of each problem, every cluster compared.
    bool IsValidBindPoseVerbose(ZozNode* root, ZozArray<ZozNode*>& missingAncestors,
                                ZozArray<ZozNode*>& missingDeformers, ZozArray<ZozNode*>& missingDeformersAncestors,
                                ZozArray<ZozNode*>& wrongMatrices, double tolerance = 0.0001,
                                ZozStatus* status = nullptr);
    // Reports into the notification's bind-pose entries 0 to 4; mismatched matrices are not reported.
    bool IsValidBindPoseVerbose(ZozNode* root, ZozUserNotification* notification, double tolerance = 0.0001,
                                ZozStatus* status = nullptr);

    // The type and the other pose's entries; the entries' nodes are read again from this pose's "Nodes" at
    // their next use, so a clone re-targeted to cloned nodes follows them.
    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
    const char* GetTypeName() const override;
    // A change to "Nodes" that the pose did not make itself ends its knowledge that the connections mirror the
    // entries.
    bool ConnectNotify(const ZozConnectEvent& event) override;

    ZozPropertyT<ZozObject*> Nodes;

protected:
    ZozPose(ZozManager& manager, const char* name);
    ~ZozPose() override;

private:
    // The entry, refreshed, or null outside the entries.
    ZozPoseInfo* GetItem(int index) const;
    // Re-reads each entry's node from the sources of "Nodes" when they are stale.
    void UpdatePosInfoList() const;
    // False on a conflict; index is the entry already holding the node with an equal matrix, else -1.
    bool ValidateParams(const ZozNode* node, const ZozMatrix& matrix, int& index) const;
    bool IsValidBindPoseCommon(ZozNode* root, ZozArray<ZozNode*>* missingAncestors,
                               ZozArray<ZozNode*>* missingDeformers, ZozArray<ZozNode*>* missingDeformersAncestors,
                               ZozArray<ZozNode*>* wrongMatrices, ZozStatus* status, double tolerance);
    void FreeEntries();
    // Connects the entries' nodes to "Nodes" afresh, in entry order.
    void ReconnectNodes();

    // The entries in order. Nodes of a scene being torn down leave from the front or the back of the list, so those
    // ends are taken without moving the other entries.
    class Entries
    {
    public:
        int GetCount() const { return mItems.GetCount() - mHead; }
        ZozPoseInfo* operator[](int index) const { return mItems[mHead + index]; }
        // The new entry's position, or -1 when the list cannot grow.
        int Add(ZozPoseInfo* entry)
        {
            const int at = mItems.Add(entry);
            return at < 0 ? -1 : at - mHead;
        }
        ZozPoseInfo* RemoveAt(int index);
        void Clear()
        {
            mItems.Clear();
            mHead = 0;
        }

    private:
        ZozArray<ZozPoseInfo*> mItems;
        int mHead = 0;
    };

    char mType = 'r';
    // Owned.
    Entries mPoseInfo;
    mutable bool mNeedsNodeRefresh = false;
    // The sources of "Nodes" are the entries' nodes, each once and in entry order: an entry is then found, or
    // known absent, through the connections, and a removal takes one connection instead of reconnecting all.
    mutable bool mNodesInStep = true;
    bool mEditingNodes = false;
};

} // namespace zudavi
