#pragma once
// The record bodies the object section hands to other readers. Each entry is null until the reader of that
// body is installed; a null entry reads the record's property block only, except where its comment says
// otherwise. The built-in registration fills a table with ZozInstallZoz7BodyReaders and installs it through
// ZozServices<ZozReaderZoz7BodyReaders>::Set, once, before the first read (tests put the previous table back).

#include "zudavi/base/zozservices.h"

namespace zudavi {

class ZozReaderZoz7_Impl;
class KTypeReadReferences;
class ZozString;
class ZozObject;
class ZozDocument;
class ZozScene;
class ZozNode;
class ZozGenericNode;
class ZozMesh;
class ZozNurbs;
class ZozNurbsSurface;
class ZozPatch;
class ZozNurbsCurve;
class ZozTrimNurbsSurface;
class ZozLine;
class ZozShape;
class ZozSkin;
class ZozCluster;
class ZozBlendShapeChannel;
class ZozFileTexture;
class ZozLayeredTexture;
class ZozVideo;
class ZozAudio;
class ZozContainer;
class ZozCharacter;
class ZozConstraint;
class ZozCharacterPose;
class ZozPose;
class ZozSelectionNode;
class ZozCache;
class ZozBindingTable;
class ZozBindingOperator;

struct ZozReaderZoz7BodyReaders
{
    // Nodes and node attributes. A body reader reads the whole block of the entered record, its property block
    // included, and answers whether the object is kept.
    bool (*mReadNode)(ZozReaderZoz7_Impl& reader, ZozNode& node, KTypeReadReferences& references) = nullptr;
    bool (*mReadGenericNode)(ZozReaderZoz7_Impl& reader, ZozGenericNode& node) = nullptr;
    // Picks the attribute class by subtype, creates (or clones) the attribute and reads it. Null: a
    // "NodeAttribute" record makes no object.
    ZozObject* (*mReadNodeAttribute)(ZozReaderZoz7_Impl& reader, const ZozString& subtype, const ZozString& name,
                                     long long id, ZozObject* reference) = nullptr;
    // The main section's "Switcher" record into the scene's camera switcher. Null: not read.
    void (*mReadCameraSwitcher)(ZozReaderZoz7_Impl& reader, ZozScene& scene) = nullptr;

    // Geometry. A false answer destroys the object.
    bool (*mReadMesh)(ZozReaderZoz7_Impl& reader, ZozMesh& mesh) = nullptr;
    bool (*mReadNurbs)(ZozReaderZoz7_Impl& reader, ZozNurbs& nurbs) = nullptr;
    bool (*mReadNurbsSurface)(ZozReaderZoz7_Impl& reader, ZozNurbsSurface& surface) = nullptr;
    bool (*mReadPatch)(ZozReaderZoz7_Impl& reader, ZozPatch& patch) = nullptr;
    bool (*mReadNurbsCurve)(ZozReaderZoz7_Impl& reader, ZozNurbsCurve& curve) = nullptr;
    bool (*mReadTrimNurbsSurface)(ZozReaderZoz7_Impl& reader, ZozTrimNurbsSurface& surface) = nullptr;
    bool (*mReadLine)(ZozReaderZoz7_Impl& reader, ZozLine& line) = nullptr;
    bool (*mReadShape)(ZozReaderZoz7_Impl& reader, ZozShape& shape) = nullptr;

    // Deformers.
    bool (*mReadSkin)(ZozReaderZoz7_Impl& reader, ZozSkin& skin) = nullptr;
    bool (*mReadCluster)(ZozReaderZoz7_Impl& reader, ZozCluster& cluster) = nullptr;
    bool (*mReadBlendShapeChannel)(ZozReaderZoz7_Impl& reader, ZozBlendShapeChannel& channel) = nullptr;

    // Shading. Picks the material class by subtype and creates (or clones from reference, a surface material
    // or null) the material. Null: a "Material" record makes no object.
    ZozObject* (*mReadSurfaceMaterial)(ZozReaderZoz7_Impl& reader, const ZozString& name, const ZozString& subtype,
                                       ZozObject* reference) = nullptr;
    bool (*mReadFileTexture)(ZozReaderZoz7_Impl& reader, ZozFileTexture& texture) = nullptr;
    bool (*mReadLayeredTexture)(ZozReaderZoz7_Impl& reader, ZozLayeredTexture& texture) = nullptr;

    // Media.
    bool (*mReadVideo)(ZozReaderZoz7_Impl& reader, ZozVideo& video) = nullptr;
    bool (*mReadAudio)(ZozReaderZoz7_Impl& reader, ZozAudio& audio) = nullptr;
    bool (*mReadContainer)(ZozReaderZoz7_Impl& reader, ZozContainer& container) = nullptr;
    // The media step after the objects; changes nothing in the document.
    void (*mReadMedia)(ZozReaderZoz7_Impl& reader, ZozDocument* document) = nullptr;

    // Characters, constraints, poses, selections. A false answer destroys the constraint or character pose.
    bool (*mReadCharacter)(ZozReaderZoz7_Impl& reader, ZozCharacter& character) = nullptr;
    bool (*mReadConstraint)(ZozReaderZoz7_Impl& reader, ZozConstraint& constraint) = nullptr;
    bool (*mReadCharacterPose)(ZozReaderZoz7_Impl& reader, ZozCharacterPose& pose) = nullptr;
    bool (*mReadPose)(ZozReaderZoz7_Impl& reader, ZozPose& pose) = nullptr;
    bool (*mReadSelectionNode)(ZozReaderZoz7_Impl& reader, ZozSelectionNode& node) = nullptr;

    // Caches and binding.
    bool (*mReadCache)(ZozReaderZoz7_Impl& reader, ZozCache& cache) = nullptr;
    bool (*mReadBindingTable)(ZozReaderZoz7_Impl& reader, ZozBindingTable& table) = nullptr;
    bool (*mReadBindingOperator)(ZozReaderZoz7_Impl& reader, ZozBindingOperator& op) = nullptr;

    // The "References" section and its resolution against the loaded documents. Null: nothing is read, so
    // nothing stays unresolved.
    bool (*mReadReferenceSection)(ZozReaderZoz7_Impl& reader, ZozDocument* document,
                                  KTypeReadReferences& references) = nullptr;

    // Scene repairs after the read, in the read sequence's order; each null entry is skipped.
    void (*mReorderCameraSwitcherIndices)(ZozReaderZoz7_Impl& reader, ZozScene& scene) = nullptr;
    void (*mRebuildTrimRegions)(ZozReaderZoz7_Impl& reader, ZozScene& scene) = nullptr;
    void (*mRebuildTargetShapes)(ZozReaderZoz7_Impl& reader, ZozScene& scene) = nullptr;
    void (*mRebuildLayeredTextureAlphas)(ZozReaderZoz7_Impl& reader, ZozScene& scene) = nullptr;
    // The vertex-cache deformers' channel types from their caches.
    void (*mFixVertexCacheChannels)(ZozReaderZoz7_Impl& reader, ZozScene& scene) = nullptr;
};

// Every body reader built so far into the table: one call per family of readers, each family filling its own
// entries from the file that holds its readers.
void ZozInstallZoz7BodyReaders(ZozReaderZoz7BodyReaders& table);

// The families.
// Nodes, generic nodes, node attributes and the main section's camera switcher (zozreaderzoz7nodes.cpp).
void ZozFillZoz7NodeBodyReaders(ZozReaderZoz7BodyReaders& table);

inline const ZozReaderZoz7BodyReaders& ZozReaderZoz7Bodies()
{
    return ZozServices<ZozReaderZoz7BodyReaders>::Get();
}

inline void ZozSetReaderZoz7Bodies(const ZozReaderZoz7BodyReaders& table)
{
    ZozServices<ZozReaderZoz7BodyReaders>::Set(table);
}

} // namespace zudavi
