// One "Model" record: the node's settings, target, children names, attribute, limits and pivots (or the
// properties block of the object layout), user properties and default channel values.

#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvenodenameindex.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/fileio/zoz5/zoz5blockfields.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/utilities/zozlimitsutilities.h"

namespace zudavi {

namespace {

// The property flag of values that came from a file.
constexpr ZozPropertyFlags::EFlags kZoz5Imported = ZozPropertyFlags::EFlags(0x8);

// Calls visit with every property below an object's root in id order, and its name, meeting them exactly as a
// walk by GetNextDescendent does while visit changes the page, without a search of the whole chain per step: the
// ids are listed in one pass with the names the walk would read (a property's name never changes, and its text is
// interned for good), each is checked again when its turn comes (one visit may remove another), and the ids made
// meanwhile, which are above every listed one, are then walked as before. The listing keeps its room from one
// object to the next.
// wanted(name, length) passes over a listed property whose visit would do nothing, without checking it again: a reader
// matching every property against a handful of channels visits only the few it matches. With a wantedKey (not 0)
// wanted answers alike for a name while the key stays, and its answers on the class's names are kept for the next
// object of the class.
template <typename WANTED, typename VISIT>
void Zoz5VisitDescendants(Zoz5PropertyListing& listing, const ZozPropertyHandle& root, uint64_t wantedKey,
                          WANTED wanted, VISIT visit)
{
    ZozPropertyPage* page = root.GetPage();
    ZozPropertyHandle h;
    if (!page || root.GetId() != 0 || !listing.List(*page)) {
        h = root.GetFirstDescendent();
    } else {
        const Zoz5PropertyListing::Listed* ids = listing.GetListed();
        const int count = listing.GetCount();
        int last = 0;
        int lastIndex = -1;
        uint8_t* const kept = listing.KeptAnswers(wantedKey);
        for (int i = 0; i < count; ++i) {
            const int classIndex = ids[i].mClassIndex;
            if (kept && classIndex >= 0) {
                uint8_t& answer = kept[classIndex];
                if (answer == 0)
                    answer = wanted(ids[i].mName, ids[i].mLength) ? 2 : 1;
                if (answer != 2)
                    continue;
            } else if (!wanted(ids[i].mName, ids[i].mLength)) {
                continue;
            }
            const ZozPropertyEntry* entry = page->GetPropertyEntry(ids[i].mId);
            if (!entry || entry->mParentId == -1)
                continue;
            last = ids[i].mId;
            lastIndex = i;
            visit(ZozPropertyHandle(page, last), ids[i].mName);
        }
        // The walk after the list goes on from the last listed property still there, visited or passed over.
        for (int i = count - 1; i > lastIndex; --i) {
            const ZozPropertyEntry* entry = page->GetPropertyEntry(ids[i].mId);
            if (entry && entry->mParentId != -1) {
                last = ids[i].mId;
                break;
            }
        }
        h = last == 0 ? root.GetFirstDescendent() : root.GetNextDescendent(ZozPropertyHandle(page, last));
    }
    for (; h.Valid(); h = root.GetNextDescendent(h))
        visit(h, ZozProperty(h).GetNameAsCStr());
}

template <typename VISIT>
void Zoz5VisitDescendants(Zoz5PropertyListing& listing, const ZozPropertyHandle& root, VISIT visit)
{
    Zoz5VisitDescendants(
        listing, root, 0, [](const char*, size_t) { return true; }, visit);
}

ZozVector4 Zoz5ReadVector(ZozIO& io, const char* name, const ZozVector4& fallback)
{
    const double defaults[3] = {fallback[0], fallback[1], fallback[2]};
    double values[3];
    io.FieldRead3D(name, values, defaults);
    return ZozVector4(values[0], values[1], values[2], 0.0);
}

// A "Properties" block's "Size" and "Color" onto a skeleton, each only when present.
void Zoz5ReadSkeletonProperties(ZozIO& io, ZozSkeleton& skeleton, bool withColor)
{
    if (io.FieldReadBegin("Size")) {
        skeleton.Size.Set(io.FieldReadD());
        io.FieldReadEnd();
    }
    if (withColor && io.FieldReadBegin("Color")) {
        double rgb[3];
        io.FieldRead3D(rgb);
        skeleton.SetLimbNodeColor(ZozColor(rgb[0], rgb[1], rgb[2], 1.0));
        io.FieldReadEnd();
    }
}

// One field of a "Properties" block named after the property, by its data type; animatable properties travel
// in the takes and a type outside the table keeps its value.
void Zoz5ReadPropertyValue(ZozIO& io, ZozProperty property)
{
    if (property.GetFlag(ZozPropertyFlags::eAnimatable) || !io.FieldReadBegin(property.GetNameAsCStr()))
        return;
    const EZozType type = property.GetPropertyDataType().GetType();
    switch (type) {
    case eZozBool: {
        const bool value = io.FieldReadB();
        property.Set(&value, type, true);
        break;
    }
    case eZozInt:
    case eZozEnum: {
        const int value = io.FieldReadI();
        property.Set(&value, eZozInt, true);
        break;
    }
    case eZozFloat: {
        const float value = io.FieldReadF();
        property.Set(&value, type, true);
        break;
    }
    case eZozDouble: {
        const double value = io.FieldReadD();
        property.Set(&value, type, true);
        break;
    }
    case eZozDouble3: {
        double values[3];
        io.FieldRead3D(values);
        property.Set(values, type, true);
        break;
    }
    case eZozDouble4: {
        double values[4];
        io.FieldRead4D(values);
        property.Set(values, type, true);
        break;
    }
    case eZozDouble4x4: {
        double values[16];
        for (int row = 0; row < 4; ++row)
            io.FieldRead4D(values + 4 * row);
        property.Set(values, type, true);
        break;
    }
    case eZozString: {
        const ZozString value = io.FieldReadS();
        property.Set(&value, type, true);
        break;
    }
    case eZozTime: {
        const ZozTime value = io.FieldReadT();
        property.Set(&value, type, true);
        break;
    }
    case eZozDistance: {
        const float value = io.FieldReadF();
        const ZozDistance distance(value, io.FieldReadS());
        property.Set(&distance, type, true);
        break;
    }
    default:
        break;
    }
    io.FieldReadEnd();
}

// "name (type)", in room when it fits, else in spill.
const char* Zoz5TypedName(const char* name, const char* type, char (&room)[128], ZozString& spill)
{
    const size_t nameLength = std::strlen(name);
    const size_t typeLength = std::strlen(type);
    if (nameLength + typeLength + 4 > sizeof room) {
        spill = name;
        spill += " (";
        spill += type;
        spill += ")";
        return spill.Buffer();
    }
    std::memcpy(room, name, nameLength);
    std::memcpy(room + nameLength, " (", 2);
    std::memcpy(room + nameLength + 2, type, typeLength);
    std::memcpy(room + nameLength + 2 + typeLength, ")", 2);
    return room;
}

// The attribute of the record, or none, made from the "Type" word.
struct Zoz5TypeWord
{
    const char* mWord;
    int mKind;
    int mSubtype;
};
enum : int {
    eZoz5Null,
    eZoz5Marker,
    eZoz5Skeleton,
    eZoz5Nurb,
    eZoz5Patch,
    eZoz5Light,
    eZoz5Camera,
    eZoz5Switcher,
    eZoz5Optical
};
const Zoz5TypeWord kZoz5TypeWords[] = {
    {"Null", eZoz5Null, 0},
    {"Marker", eZoz5Marker, ZozMarker::eStandard},
    {"OpticalMarker", eZoz5Marker, ZozMarker::eOptical},
    {"FKEffector", eZoz5Marker, ZozMarker::eEffectorFK},
    {"IKEffector", eZoz5Marker, ZozMarker::eEffectorIK},
    {"Root", eZoz5Skeleton, ZozSkeleton::eRoot},
    {"Limb", eZoz5Skeleton, ZozSkeleton::eLimb},
    {"LimbNode", eZoz5Skeleton, ZozSkeleton::eLimbNode},
    {"Effector", eZoz5Skeleton, ZozSkeleton::eEffector},
    {"Nurb", eZoz5Nurb, 0},
    {"Patch", eZoz5Patch, 0},
    {"Light", eZoz5Light, 0},
    {"Camera", eZoz5Camera, 0},
    {"CameraSwitcher", eZoz5Switcher, 0},
    {"Optical", eZoz5Optical, 0},
};

// Hands every property of the node that a channel answers by name its values from the channels (a legacy tree's
// index or plain channels).
template <typename CHANNELS, typename TRANSFER>
void Zoz5TransferDefaults(Zoz5PropertyListing& listing, ZozNode& node, const CHANNELS& channels, TRANSFER transfer)
{
    ZozPropertyHandle properties = node.mRootProperty.GetPropertyHandle();
    properties.BeginCreateOrFindProperty();
    // A property whose name no channel answers takes nothing from the transfer.
    auto matched = [&](const char* name, size_t length) {
        // Only names that begin with 'L' are mapped to another channel name.
        const char* channel = name[0] == 'L' ? ZozAnimCurveNode::CurveNodeNameFrom(name) : name;
        return channels.Find(channel, channel == name ? length : std::strlen(channel)) != nullptr;
    };
    Zoz5VisitDescendants(listing, properties, channels.GetAnswerKey(), matched,
                         [&](const ZozPropertyHandle& h, const char* name) {
                             ZozProperty property(h);
                             transfer(property, name);
                         });
    properties.EndCreateOrFindProperty();
}

// The name of the root above a record's channels.
constexpr const char kZoz5ChannelRootName[] = "temp";

// ZozNode::SetNodeAttribute for the attribute of a record. The node was made for the record and mostly holds no
// source yet: it then has no attribute to find the new one among or to detach, and what is left of the call is
// the join and the default index, without counting the node's attributes by a filtered walk before and after.
// The attribute still joined after the join's notifications is one of them, so the count is taken only when
// it is not. A node that holds any source goes the whole way.
void Zoz5SetNodeAttribute(ZozNode& node, ZozNodeAttribute* attribute)
{
    if (!attribute || node.mRootProperty.GetSrcCount() > 0) {
        node.SetNodeAttribute(attribute);
        return;
    }
    if (!node.mRootProperty.ConnectSrcObject(attribute))
        return;
    if (node.mRootProperty.IsConnectedSrcObject(attribute) || node.GetNodeAttributeCount() > 0)
        node.DefaultAttributeIndex.Set(0);
}

} // namespace

bool ZozReaderZoz5::ReadNode(ZozNode& node)
{
    if (mIO->FieldReadI("Version", 100) <= 231)
        node.mInheritTypeNeedsFix = true;
    ReadNodeShading(node);
    ReadNodeCullingType(node);
    ReadNodeTarget(node);
    ReadNodeChildrenName(node);
    ReadNodeAttribute(node);
    if (mIO->IsBeforeVersion6()) {
        ReadNodeLimits(node);
        if (mReadPivots)
            ReadNodePivots(node);
    } else {
        ReadNodeProperties(node);
    }
    ReadNodeDefaultAttributes(node);
    return true;
}

bool ZozReaderZoz5::ReadNodeShading(ZozNode& node)
{
    node.SetVisibility(true);
    node.Show.Set(true);
    if (mIO->FieldReadBegin("Hidden")) {
        if (strcasecmp(mIO->FieldReadS(), "True") == 0) {
            node.SetVisibility(false);
            node.Show.Set(false);
        }
        mIO->FieldReadEnd();
    }
    node.SetShadingMode(ZozNode::EShadingMode(0));
    if (mIO->FieldReadBegin("Shading")) {
        static const char kShadings[] = "WFYTU";
        const char shading = mIO->FieldReadCH();
        for (int i = 0; i < 5; ++i)
            if (shading == kShadings[i])
                node.SetShadingMode(ZozNode::EShadingMode(i + 1));
        mIO->FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadNodeCullingType(ZozNode& node)
{
    // The stream keeps the text while the record is open.
    const char* culling = mIO->FieldReadS("Culling", "");
    int type = 0;
    if (std::strcmp(culling, "CullingOnCCW") == 0)
        type = 1;
    else if (std::strcmp(culling, "CullingOnCW") == 0)
        type = 2;
    node.SetCullingMode(ZozNode::ECullingType(type));
    return true;
}

bool ZozReaderZoz5::ReadNodeTarget(ZozNode& node)
{
    if (mIO->FieldReadBegin("LookAtModel")) {
        mTargetList.Add(ZozObject::StripPrefix(mIO->FieldReadS()).Buffer(), &node);
        mIO->FieldReadEnd();
    }
    const ZozVector4 zero(0.0, 0.0, 0.0, 0.0);
    node.SetPostTargetRotation(Zoz5ReadVector(*mIO, "PostTargetRotation", zero));
    node.SetTargetUpVector(Zoz5ReadVector(*mIO, "UpTargetRotation", zero));
    if (mIO->FieldReadBegin("UpVectorModel")) {
        mUpVectorList.Add(ZozObject::StripPrefix(mIO->FieldReadS()).Buffer(), &node);
        mIO->FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadNodeChildrenName(ZozNode& node)
{
    if (!mIO->FieldReadBegin("Children"))
        return true;
    for (int i = 0, count = mIO->FieldReadGetCount(); i < count; ++i) {
        const char* name = ZozObject::NameAfterPrefix(mIO->FieldReadS());
        if (name[0] == 0)
            break;
        node.AddChildName(name);
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadNodeAttribute(ZozNode& node)
{
    ZozNodeAttribute* attached = nullptr;
    bool userProperties = true;
    if (!mIO->FieldReadBegin("Type")) {
        ZozMesh* mesh = ZozMesh::Create(&mManager, "");
        if (mesh && ReadMesh(*mesh)) {
            Zoz5SetNodeAttribute(node, mesh);
            attached = mesh;
        } else if (mesh) {
            mesh->Destroy();
        }
    } else {
        // The stream keeps the text while the record is open.
        const char* word = mIO->FieldReadS();
        mIO->FieldReadEnd();
        // The words differ: the first that matches is the only one.
        const Zoz5TypeWord* found = nullptr;
        for (const Zoz5TypeWord& row : kZoz5TypeWords) {
            if (std::strcmp(word, row.mWord) == 0) {
                found = &row;
                break;
            }
        }
        switch (found ? found->mKind : -1) {
        case eZoz5Null:
            if (ZozNull* null = ZozNull::Create(&mManager, "")) {
                ReadNull(*null);
                Zoz5SetNodeAttribute(node, null);
                attached = null;
            }
            break;
        case eZoz5Marker:
            if (ZozMarker* marker = ZozMarker::Create(&mManager, "")) {
                marker->SetType(ZozMarker::EType(found->mSubtype));
                Zoz5SetNodeAttribute(node, marker);
                attached = marker;
                ReadMarker(*marker);
            }
            break;
        case eZoz5Skeleton:
            if (ZozSkeleton* skeleton = ZozSkeleton::CreateAs(mManager, "", ZozSkeleton::EType(found->mSubtype))) {
                skeleton->SetSkeletonType(ZozSkeleton::EType(found->mSubtype));
                if (found->mSubtype == ZozSkeleton::eLimb && mIO->FieldReadBegin("LimbLength")) {
                    skeleton->LimbLength.Set(mIO->FieldReadD());
                    mIO->FieldReadEnd();
                }
                if (found->mSubtype != ZozSkeleton::eEffector) {
                    if (mIO->FieldReadBegin("Properties")) {
                        if (mIO->FieldReadBlockBegin()) {
                            Zoz5ReadSkeletonProperties(*mIO, *skeleton, found->mSubtype != ZozSkeleton::eRoot);
                            mIO->FieldReadBlockEnd();
                        }
                        mIO->FieldReadEnd();
                    } else if (found->mSubtype == ZozSkeleton::eLimbNode && mIO->FieldReadBegin("Size")) {
                        // Older limb nodes kept the size outside the block, in hundredths.
                        skeleton->Size.Set(mIO->FieldReadD() * 100.0);
                        mIO->FieldReadEnd();
                    }
                }
                Zoz5SetNodeAttribute(node, skeleton);
                attached = skeleton;
            }
            break;
        case eZoz5Nurb:
            if (ZozNurbs* nurbs = ZozNurbs::Create(&mManager, "")) {
                // The surface stays with whatever was read, even when its definition failed.
                ReadNurb(*nurbs);
                Zoz5SetNodeAttribute(node, nurbs);
                attached = nurbs;
            }
            break;
        case eZoz5Patch:
            if (ZozPatch* patch = ZozPatch::Create(&mManager, "")) {
                // The surface stays with whatever was read, even when its definition failed.
                ReadPatch(*patch);
                Zoz5SetNodeAttribute(node, patch);
                attached = patch;
            }
            break;
        case eZoz5Light:
            if (ZozLight* light = ZozLight::Create(&mManager, "")) {
                Zoz5SetNodeAttribute(node, light);
                attached = light;
                ReadLight(*light);
            }
            break;
        case eZoz5Camera:
            if (ZozCamera* camera = ZozCamera::Create(&mManager, "")) {
                ReadCamera(*camera);
                Zoz5SetNodeAttribute(node, camera);
                attached = camera;
            }
            break;
        case eZoz5Switcher:
            if (ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(&mManager, "")) {
                Zoz5SetNodeAttribute(node, switcher);
                attached = switcher;
                ReadCameraSwitcher(*switcher);
                userProperties = false;
            }
            break;
        case eZoz5Optical:
            if (ZozOpticalReference* optical = ZozOpticalReference::Create(&mManager, "")) {
                Zoz5SetNodeAttribute(node, optical);
                attached = optical;
            }
            break;
        default:
            break;
        }
    }
    if (attached && userProperties && mIO->IsBeforeVersion6())
        ReadUserProperties(node);
    mModelTextures.Clear();
    return true;
}

bool ZozReaderZoz5::ReadNodeLimits(ZozNode& node)
{
    if (!mIO->FieldReadBegin("Limits"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        // Each name is read once, in this order; the block holds a few of them.
        enum : int {
            eTAuto,
            eRAuto,
            eSAuto,
            eTEnable,
            eREnable,
            eSEnable,
            eTDefault,
            eRDefault = eTDefault + 3,
            eSDefault = eRDefault + 3,
            eRType = eSDefault + 3,
            eRAxis,
            eAxisLen = eRAxis + 3,
            eNameCount
        };
        static const char* const kNames[eNameCount] = {"TAuto",     "RAuto",     "SAuto",     "TEnable",   "REnable",
                                                       "SEnable",   "TXDefault", "TYDefault", "TZDefault", "RXDefault",
                                                       "RYDefault", "RZDefault", "SXDefault", "SYDefault", "SZDefault",
                                                       "RType",     "RXAxis",    "RYAxis",    "RZAxis",    "AxisLen"};
        static const Zoz5FieldNames<eNameCount> kAsked(kNames);
        const Zoz5BlockFields<eNameCount> fields(*mIO, kAsked);
        auto components = [&](int first, double fallback) {
            return ZozVector4(fields.ReadD(first, fallback), fields.ReadD(first + 1, fallback),
                              fields.ReadD(first + 2, fallback), 0.0);
        };
        ZozLimitsUtilities limits(&node);
        const ZozLimitsUtilities::EType kinds[3] = {ZozLimitsUtilities::eTranslation, ZozLimitsUtilities::eRotation,
                                                    ZozLimitsUtilities::eScaling};
        limits.SetAuto(kinds[0], fields.ReadI(eTAuto, 1) != 0);
        limits.SetAuto(kinds[1], fields.ReadI(eRAuto, 1) != 0);
        limits.SetAuto(kinds[2], fields.ReadI(eSAuto, 1) != 0);
        limits.SetEnable(kinds[0], fields.ReadI(eTEnable, 0) != 0);
        limits.SetEnable(kinds[1], fields.ReadI(eREnable, 0) != 0);
        limits.SetEnable(kinds[2], fields.ReadI(eSEnable, 0) != 0);
        limits.SetDefault(kinds[0], components(eTDefault, 0.0));
        limits.SetDefault(kinds[1], components(eRDefault, 0.0));
        const ZozVector4 scaling = components(eSDefault, 1.0);
        limits.SetDefault(kinds[2], scaling);
        limits.SetMax(kinds[2], scaling);
        limits.SetRotationType(ZozLimitsUtilities::ERotationType(fields.ReadI(eRType, 1)));
        limits.SetRotationAxis(components(eRAxis, 0.0));
        limits.SetAxisLength(fields.ReadD(eAxisLen, 1.0));
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadNodePivots(ZozNode& node)
{
    if (!mIO->FieldReadBegin("Pivots"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        mIO->FieldReadI("Version", 0);
        const char* const sets[2] = {"Package", "File"};
        for (int set = 0; set < 2; ++set) {
            if (!mIO->FieldReadBegin(sets[set]))
                continue;
            if (mIO->FieldReadBlockBegin()) {
                const auto pivotSet = ZozNode::EPivotSet(set);
                static const char* const kNames[6] = {"PivotEnabled", "TranslationOffset", "RotationPivot",
                                                      "PreRotation",  "PostRotation",      "ScalingPivot"};
                static const Zoz5FieldNames<6> kAsked(kNames);
                const Zoz5BlockFields<6> present(*mIO, kAsked);
                if (present.Begin(0)) {
                    const bool enabled = mIO->FieldReadI() != 0;
                    node.SetPivotState(pivotSet, enabled ? ZozNode::EPivotState(0) : ZozNode::EPivotState(1));
                    mIO->FieldReadEnd();
                }
                using Setter = void (ZozNode::*)(ZozNode::EPivotSet, ZozVector4);
                // The setters of kNames[1] to kNames[5].
                const Setter setters[5] = {&ZozNode::SetRotationOffset, &ZozNode::SetRotationPivot,
                                           &ZozNode::SetPreRotation, &ZozNode::SetPostRotation,
                                           &ZozNode::SetScalingPivot};
                for (int k = 0; k < 5; ++k) {
                    if (!present.Begin(k + 1))
                        continue;
                    const Setter set = setters[k];
                    double values[3];
                    mIO->FieldRead3D(values);
                    (node.*set)(pivotSet, ZozVector4(values[0], values[1], values[2], 0.0));
                    mIO->FieldReadEnd();
                }
                mIO->FieldReadBlockEnd();
            }
            mIO->FieldReadEnd();
        }
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadNodeProperties(ZozNode& node)
{
    ReadProperties(&node);
    node.UpdatePivotsAndLimitsFromProperties();
    return true;
}

bool ZozReaderZoz5::ReadNodeDefaultAttributes(ZozNode& node)
{
    // Plain channels go to the properties straight; any others are read again from the first through the tree.
    if (!mChannelsThroughTree) {
        const int first = mIO->FieldGetReadIndex("Channel");
        if (mPlainChannels.Read(*mIO)) {
            if (mPlainChannels.GetCount() > 0)
                Zoz5TransferDefaults(mPropertyListing, node, mPlainChannels,
                                     [&](ZozProperty& property, const char* name) {
                                         TransferAnimation(mPlainChannels, property, name);
                                     });
            return true;
        }
        mIO->FieldReadBegin("Channel", first);
    }
    // One root serves every record: cleared back to new when the record is done (or leaves by a throw), or made
    // again when clearing cannot bring it back.
    if (!mChannelRoot)
        mChannelRoot = KFCurveNodeCreate(kZoz5ChannelRootName, static_cast<KDataType*>(nullptr));
    struct RootReset
    {
        KFCurveNode*& mRoot;
        KFCurveNodeRecycler& mSpares;
        ~RootReset()
        {
            mSpares.TakeChildren(*mRoot);
            if (!mRoot->ClearToNew(kZoz5ChannelRootName)) {
                mRoot->Destroy();
                mRoot = nullptr;
            }
        }
    } reset{mChannelRoot, mChannelSpares};
    ZozAnimUtilities::CurveNodeIntfce root(mChannelRoot);
    {
        // The nodes come from the last record's tree where its names match.
        const KFCurveNodeRecycler::Scope spares(mChannelSpares);
        // One legacy node per "Channel" record; the stream moves to the next record with each.
        for (int i = 0, count = mIO->FieldGetInstanceCount("Channel"); i <= count; ++i)
            if (!ZozAnimUtilities::CreateCurveNode(mIO, root, true).GetHandle())
                break;
    }
    // Without a channel no property finds a legacy node: the walk over the node's properties is skipped.
    if (root.GetCount() == 0)
        return true;
    // Every property is matched against the same channels: they are listed once.
    KFCurveNodeNameIndex& legacyNodes = mDefaultChannels;
    legacyNodes.Rebuild(static_cast<KFCurveNode*>(root.GetHandle()));
    Zoz5TransferDefaults(mPropertyListing, node, legacyNodes, [&](ZozProperty& property, const char* name) {
        TransferAnimation(legacyNodes, property, name, true);
    });
    legacyNodes.Rebuild(nullptr);
    return true;
}

namespace {

// ZozProperty::Create on the node, then the user, animatable and imported flags. A name the node has already
// keeps its property, whose flags are set as ZozProperty::ModifyFlag sets them; a new one is added with its
// flags in one step: a fresh id is on no page below the node's, so the flags take the same bits either way.
ZozProperty CreateUserProperty(ZozNode& node, const ZozDataType& dataType, const char* name, const char* label)
{
    const ZozPropertyFlags::EFlags flags = ZozPropertyFlags::EFlags(
        unsigned(ZozPropertyFlags::eUserDefined) | unsigned(ZozPropertyFlags::eAnimatable) | unsigned(kZoz5Imported));
    if (!node.mRootProperty.IsValid())
        return ZozProperty();
    const ZozPropertyHandle root = node.mRootProperty.GetPropertyHandle();
    if (const ZozPropertyHandle existing = root.Find(name, true); existing.Valid()) {
        ZozProperty property(existing);
        property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
        property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        property.ModifyFlag(kZoz5Imported, true);
        return property;
    }
    int id = -1;
    if (!root.GetPage() || !root.GetPage()->AddFlagged(root.GetId(), name, dataType.GetPage(), label, flags, &id))
        return ZozProperty();
    return ZozProperty(ZozPropertyHandle(root.GetPage(), id));
}

} // namespace

bool ZozReaderZoz5::ReadUserProperties(ZozNode& node)
{
    if (!mIO->IsBeforeVersion6())
        return true;
    for (int i = 0, count = mIO->FieldGetInstanceCount("UserProperty"); i < count; ++i) {
        if (!mIO->FieldReadBegin("UserProperty"))
            break;
        if (mIO->FieldReadBlockBegin()) {
            // Each name is read once.
            static const char* const kNames[6] = {"Name", "Type", "Label", "Value", "Min", "Max"};
            static const Zoz5FieldNames<6> kAsked(kNames);
            const Zoz5BlockFields<6> fields(*mIO, kAsked);
            // The stream keeps the three texts while the block is open.
            const char* given = fields.ReadS(0, "UserProp");
            const char* type = fields.ReadS(1, "");
            const char* label = fields.ReadS(2, "");
            char room[128];
            ZozString spill;
            const char* name = strcasecmp(type, "Vector") != 0 ? Zoz5TypedName(given, type, room, spill) : given;
            // A type the manager does not know makes no property.
            const ZozDataType dataType = mManager.GetDataTypeFromName(type);
            ZozProperty property;
            if (dataType.Valid())
                property = CreateUserProperty(node, dataType, name, label);
            if (property.IsValid()) {
                const EZozType kind = dataType.GetType();
                if (dataType == ZozColor3DT || dataType == ZozColor4DT) {
                    if (fields.Begin(3)) {
                        double colour[4] = {0.0, 0.0, 0.0, 1.0};
                        mIO->FieldRead3D(colour);
                        property.Set(colour, eZozDouble4, true);
                        mIO->FieldReadEnd();
                    }
                } else if (kind == eZozBool) {
                    const bool value = fields.ReadB(3, false);
                    property.Set(&value, eZozBool, true);
                } else if (kind == eZozInt) {
                    const int value = fields.ReadI(3, 0);
                    property.Set(&value, eZozInt, true);
                } else if (kind == eZozFloat || kind == eZozDouble) {
                    const double value = fields.ReadD(3, 0.0);
                    property.Set(&value, eZozDouble, true);
                } else if ((kind == eZozDouble3 || kind == eZozDouble4) && fields.Begin(3)) {
                    double values[3];
                    mIO->FieldRead3D(values);
                    property.Set(values, eZozDouble3, true);
                    mIO->FieldReadEnd();
                }
                property.SetMinLimit(fields.ReadD(4, -std::numeric_limits<double>::infinity()));
                property.SetMaxLimit(fields.ReadD(5, std::numeric_limits<double>::infinity()));
            }
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadLight(ZozLight& light)
{
    if (mIO->FieldReadI("LightTypeVersion", 0) > 201) {
        if (mIO->FieldReadBegin("Color")) {
            double rgb[3];
            mIO->FieldRead3D(rgb);
            light.Color.Set(ZozDouble3(rgb[0], rgb[1], rgb[2]));
            mIO->FieldReadEnd();
        }
        light.Intensity.Set(mIO->FieldReadD("Intensity", 0.0));
        light.OuterAngle.Set(mIO->FieldReadD("ConeAngle", 0.0));
        light.Fog.Set(mIO->FieldReadD("Fog", 0.0));
    }
    light.LightType.Set(ZozLight::EType(mIO->FieldReadI("LightType", 0)));
    light.CastLight.Set(mIO->FieldReadB("CastLight", true));
    return true;
}

bool ZozReaderZoz5::ReadMarker(ZozMarker& marker)
{
    const ZozDouble3 current = marker.Color.Get();
    double colour[3] = {current[0], current[1], current[2]};
    if (mIO->FieldReadBegin("Properties")) {
        if (mIO->FieldReadBlockBegin()) {
            marker.Look.Set(ZozMarker::ELook(mIO->FieldReadI("Look", int(marker.Look.Get()))));
            marker.Size.Set(mIO->FieldReadD("Size", marker.Size.Get()));
            if (mIO->FieldReadBegin("Color")) {
                mIO->FieldRead3D(colour);
                mIO->FieldReadEnd();
            }
            if (mIO->FieldReadBegin("IKPivot")) {
                double pivot[3];
                mIO->FieldRead3D(pivot);
                marker.IKPivot.Set(ZozDouble3(pivot[0], pivot[1], pivot[2]));
                mIO->FieldReadEnd();
            }
            marker.ShowLabel.Set(mIO->FieldReadI("ShowLabel", marker.ShowLabel.Get() ? 1 : 0) != 0);
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    } else {
        // Only the colour channel: the default channels are read from the block's start again afterwards.
        for (int i = 0, count = mIO->FieldGetInstanceCount("Channel"); i < count; ++i) {
            if (!mIO->FieldReadBegin("Channel"))
                break;
            const bool isColour = ZozObject::StripPrefix(mIO->FieldReadS()) == "Color";
            if (isColour && mIO->FieldReadBlockBegin()) {
                for (int c = 0, channels = mIO->FieldGetInstanceCount("Channel"); c < channels; ++c) {
                    if (!mIO->FieldReadBegin("Channel"))
                        break;
                    const ZozString axis = mIO->FieldReadS();
                    const int index = axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1;
                    if (index >= 0 && mIO->FieldReadBlockBegin()) {
                        colour[index] = mIO->FieldReadD("Default", colour[index]);
                        mIO->FieldReadBlockEnd();
                    }
                    mIO->FieldReadEnd();
                }
                mIO->FieldReadBlockEnd();
            }
            mIO->FieldReadEnd();
            if (isColour)
                break;
        }
        mIO->FieldReadResetPosition();
    }
    marker.Color.Set(ZozDouble3(colour[0], colour[1], colour[2]));
    if (marker.GetType() == ZozMarker::eEffectorIK) {
        marker.SetDefaultIKReachTranslation(mIO->FieldReadD("IKReachTranslation", 0.0));
        marker.SetDefaultIKReachRotation(mIO->FieldReadD("IKReachRotation", 0.0));
        const struct
        {
            const char* mName;
            const ZozDataType& mType;
        } reach[] = {{"IK Reach Translation", ZozIKReachTranslationDT}, {"IK Reach Rotation", ZozIKReachRotationDT}};
        for (const auto& entry : reach) {
            if (ZozFindProperty(marker, entry.mName).IsValid())
                continue;
            ZozProperty made = ZozProperty::Create(&marker, entry.mType, entry.mName, "");
            if (made.IsValid())
                made.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        }
    }
    return true;
}

bool ZozReaderZoz5::ReadNull(ZozNull& null)
{
    if (mIO->FieldReadBegin("Properties")) {
        if (mIO->FieldReadBlockBegin()) {
            if (mIO->FieldReadBegin("Size")) {
                null.Size.Set(mIO->FieldReadD());
                mIO->FieldReadEnd();
            }
            mIO->FieldReadBlockEnd();
        }
        mIO->FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadProperties(ZozObject* object)
{
    if (!object || !mIO->IsBeforeVersion6() || !mIO->FieldReadBegin("Properties"))
        return true;
    if (mIO->FieldReadBlockBegin()) {
        if (mIO->FieldReadI("Version", 0) >= 100) {
            ZozObject* owners[2] = {object, nullptr};
            ZozNodeAttribute* attribute = object->mRootProperty.GetSrcObject<ZozNodeAttribute>(0);
            if (attribute && attribute != object)
                owners[1] = attribute;
            for (ZozObject* owner : owners) {
                if (!owner)
                    continue;
                ZozPropertyHandle root = owner->mRootProperty.GetPropertyHandle();
                Zoz5VisitDescendants(mPropertyListing, root, [&](const ZozPropertyHandle& h, const char*) {
                    Zoz5ReadPropertyValue(*mIO, ZozProperty(h));
                });
            }
        }
        mIO->FieldReadBlockEnd();
    }
    mIO->FieldReadEnd();
    return true;
}

} // namespace zudavi
