#pragma once
// Walkers over a node tree that collect the nodes a test accepts, and the one that finds repeated names: of
// nodes, and on request of the materials, textures and videos their geometry reaches.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozGenericNode;
class ZozGeometry;
class ZozLayerElementTexture;
class ZozNode;
class ZozScene;
class ZozSurfaceMaterial;
class ZozTexture;
class ZozVideo;
struct ZozReaderServices;

class ZozNodeFinder
{
public:
    ZozNodeFinder() = default;
    ZozNodeFinder(const ZozNodeFinder&) = delete;
    ZozNodeFinder& operator=(const ZozNodeFinder&) = delete;
    virtual ~ZozNodeFinder();

    // Earlier results stay: Reset between runs.
    ZozArray<ZozNode*>& Apply(ZozNode& searchRoot);
    virtual void Reset() = 0;

protected:
    // Depth first, parent before children; the child count is read again after every child.
    virtual void ApplyRecursive(ZozNode& node);
    virtual bool CheckNode(ZozNode& node) = 0;

    ZozNode* mApplyRoot = nullptr;
    ZozArray<ZozNode*> mFoundNodes;
};

class ZozNodeFinderDuplicateName : public ZozNodeFinder
{
public:
    enum EState { eCheckNodeName, eCheckMaterialName, eCheckTextureName, eCheckVideoName, eCheckGenericNodeName };
    static const int sStateCount = 5;

    // The scene may be null; with one, names are also compared with the scene's own objects.
    explicit ZozNodeFinderDuplicateName(ZozScene* scene = nullptr);
    ~ZozNodeFinderDuplicateName() override;

    void Reset() override;

    // The index lies in 0 to 4; others read false and write nothing.
    bool GetState(int index) const;
    void SetState(int index, bool value);

    ZozArray<ZozNode*>& GetNodeArray() { return mNodes; }
    ZozArray<ZozNode*>& GetDuplicateNodeArray() { return mDuplicateNodes; }
    ZozArray<ZozSurfaceMaterial*>& GetMaterialArray() { return mMaterials; }
    ZozArray<ZozSurfaceMaterial*>& GetDuplicateMaterialArray() { return mDuplicateMaterials; }
    ZozArray<ZozTexture*>& GetTextureArray() { return mTextures; }
    ZozArray<ZozTexture*>& GetDuplicateTextureArray() { return mDuplicateTextures; }
    ZozArray<ZozVideo*>& GetVideoArray() { return mVideos; }
    ZozArray<ZozVideo*>& GetDuplicateVideoArray() { return mDuplicateVideos; }
    ZozArray<ZozGenericNode*>& GetGenericNodeArray() { return mGenericNodes; }
    ZozArray<ZozGenericNode*>& GetDuplicateGenericNodeArray() { return mDuplicateGenericNodes; }

    bool CheckNodeName(ZozNode& node);
    bool CheckMaterialName(ZozGeometry* geometry, ZozNode* node);
    bool CheckTextureName(ZozGeometry* geometry);
    bool CheckVideoName(ZozGeometry* geometry);
    bool CheckLayerElementTextureName(ZozLayerElementTexture* element);
    bool CheckLayerElementVideoName(ZozLayerElementTexture* element);
    bool CheckGenericNodeName(char* name);

protected:
    bool CheckNode(ZozNode& node) override;

private:
    bool mStates[sStateCount] = {true, false, false, false, true};
    ZozArray<ZozNode*> mNodes;
    ZozArray<ZozNode*> mDuplicateNodes;
    ZozArray<ZozSurfaceMaterial*> mMaterials;
    ZozArray<ZozSurfaceMaterial*> mDuplicateMaterials;
    ZozArray<ZozTexture*> mTextures;
    ZozArray<ZozTexture*> mDuplicateTextures;
    ZozArray<ZozVideo*> mVideos;
    ZozArray<ZozVideo*> mDuplicateVideos;
    ZozArray<ZozGenericNode*> mGenericNodes;
    ZozArray<ZozGenericNode*> mDuplicateGenericNodes;
    ZozScene* mScene;
};

// Installs the reader base's duplicate-name search: this finder, no scene, node names only.
void ZozFillReaderNodeFinderServices(ZozReaderServices& services);

} // namespace zudavi
