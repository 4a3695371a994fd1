// One "Model" record: the node's settings, limits, target, animated-channel lists, user properties, attribute,
// the properties block of the object layout, default channel values and children names; and the small
// attribute records (nulls, markers, skeletons, lights, optical references).

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/utilities/zozlimitsutilities.h"

namespace zudavi {

namespace {

// Copies the three components into a plain array first, because FieldWrite3D is handed a pointer
// to consecutive doubles.
void Zoz5WWriteColor(ZozIO& io, const char* name, const ZozDouble3& color)
{
    const double values[3] = {color[0], color[1], color[2]};
    io.FieldWrite3D(name, values);
}

// A "Properties" block holding "Version" 100 and the body's fields.
template <typename Body> void Zoz5WWritePropertiesBlock(ZozIO& io, Body body)
{
    // The body runs after the version and before the block is closed, so whatever it writes lands
    // inside the block. It must close any field it opens itself, or the two closing calls here
    // would end the wrong level.
    io.FieldWriteBegin("Properties");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    body();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// Stands in for more than real nulls: WriteNodeAttribute also uses it for a node without an
// attribute and for geometry when model export is switched off. The caller supplies the size for
// that reason.
void Zoz5WWriteNullRecord(ZozIO& io, double size)
{
    io.FieldWriteS("Type", "Null");
    io.FieldWriteS("TypeFlags", "Null");
    Zoz5WWritePropertiesBlock(io, [&] { io.FieldWriteD("Size", size); });
}

// True when a channel of the property's first curve node holds a curve.
bool Zoz5WPropertyAnimated(const ZozProperty& property)
{
    // An invalid property counts as not animated, so a caller can pass the result of a property
    // lookup straight in without testing it first.
    if (!property.IsValid())
        return false;
    ZozAnimCurveNode* node = property.GetSrcObject<ZozAnimCurveNode>(0);
    if (!node)
        return false;
    // One curve is enough: a three-channel property with a curve on its second channel alone is
    // reported as animated. A node whose channels hold no curve at index 0 is not.
    for (unsigned c = 0, count = node->GetChannelsCount(); c < count; ++c)
        if (node->GetCurve(c, 0))
            return true;
    return false;
}

// A property written by its data type; a kind outside the table gets an empty field.
void Zoz5WWritePropertyValue(ZozIO& io, const ZozProperty& property)
{
    // The field is opened before the type is examined, so each path through the switch must reach
    // the closing call at the bottom. That is why the cases break instead of returning.
    io.FieldWriteBegin(property.GetNameAsCStr());
    const EZozType type = property.GetPropertyDataType().GetType();
    switch (type) {
    case eZozBool: {
        bool value = false;
        property.Get(&value, type);
        io.FieldWriteB(value);
        break;
    }
    case eZozInt:
    case eZozEnum: {
        // Enums share this case and are requested as eZozInt rather than by their own type, so
        // that the value lands in a plain int.
        int value = 0;
        property.Get(&value, eZozInt);
        io.FieldWriteI(value);
        break;
    }
    case eZozFloat: {
        float value = 0.0f;
        property.Get(&value, type);
        io.FieldWriteF(value);
        break;
    }
    case eZozDouble: {
        double value = 0.0;
        property.Get(&value, type);
        io.FieldWriteD(value);
        break;
    }
    case eZozDouble3: {
        double values[3] = {};
        property.Get(values, type);
        io.FieldWrite3D(values);
        break;
    }
    case eZozDouble4: {
        double values[4] = {};
        property.Get(values, type);
        io.FieldWrite4D(values);
        break;
    }
    case eZozDouble4x4: {
        double values[16] = {};
        property.Get(values, type);
        // The 16 doubles go out as four groups of four within the same field; row 2, for example,
        // starts at values + 8.
        for (int row = 0; row < 4; ++row)
            io.FieldWrite4D(values + 4 * row);
        break;
    }
    case eZozString: {
        ZozString value;
        property.Get(&value, type);
        io.FieldWriteS(value);
        break;
    }
    case eZozTime: {
        ZozTime value;
        property.Get(&value, type);
        io.FieldWriteT(value);
        break;
    }
    case eZozDistance: {
        // A distance takes two values in the field, the number and then its unit name. A reader of
        // this field has to consume both.
        ZozDistance value(0.0f, "cm");
        property.Get(&value, type);
        io.FieldWriteF(value.value());
        io.FieldWriteS(value.unitName());
        break;
    }
    default:
        break;
    }
    io.FieldWriteEnd();
}

// Indexed directly by the culling mode's integer value, so the order of the words matters.
// WriteNodeCullingType checks the range before indexing.
const char* const kZoz5WCullingWords[3] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};

// One attribute channel of the animated lists: its legacy member name and its channel name.
struct Zoz5WChannelName
{
    // Goes into the "AnimatedProperty" list, while mChannel goes into the "Animated" list at the
    // same position. mChannel also serves to look up the property, after passing through
    // Zoz5WChannelProperty.
    const char* mMember;
    const char* mChannel;
};
const Zoz5WChannelName kZoz5WLightChannels[] = {
    {"mLightColor", "Color"}, {"mIntensity", "Intensity"}, {"mConeAngle", "Cone angle"}, {"mFog", "Fog"}};
const Zoz5WChannelName kZoz5WSwitcherChannels[] = {{"mCameraIndexProperty", "Camera Index"}};
const Zoz5WChannelName kZoz5WCameraChannels[] = {
    {"mRollProperty", "Roll"},
    {"mApertureProperty", "FieldOfView"},
    {"mFieldOfViewXProperty", "FieldOfViewX"},
    {"mFieldOfViewYProperty", "FieldOfViewY"},
    {"mOpticalCenterXProperty", "OpticalCenterX"},
    {"mOpticalCenterYProperty", "OpticalCenterY"},
    {"mTurnTableProperty", "TurnTable"},
    {"mBackColorProperty", "BackgroundColor"},
};

// The light's cone has no property named after its channel: the outer angle carries it.
const char* Zoz5WChannelProperty(const char* channel)
{
    // Only the lookup name changes. The lists still show "Cone angle", because
    // WriteNodeAnimatedProperties adds the table's own name after the test.
    return std::strcmp(channel, "Cone angle") == 0 ? "OuterAngle" : channel;
}

} // namespace

// True when a property whose data type is named after the legacy type has a curve on one of its channels.
bool IsChannelAnimated(ZozObject* object, KDataType* type)
{
    // A null object or type gives false, not an error. Types are matched by name further down, so
    // two type objects with equal names count as the same type.
    if (!object || !type)
        return false;
    const char* typeName = type->GetName();
    ZozPropertyHandle properties = object->mRootProperty.GetPropertyHandle();
    properties.BeginCreateOrFindProperty();
    bool animated = false;
    // The walk stops at the first animated match through the loop condition instead of a return,
    // so the End call that pairs with BeginCreateOrFindProperty is still reached.
    for (ZozPropertyHandle h = properties.GetFirstDescendent(); h.Valid() && !animated;
         h = properties.GetNextDescendent(h)) {
        ZozProperty property(h);
        const char* name = property.GetPropertyDataType().GetName();
        if (name && std::strcmp(name, typeName) == 0)
            animated = Zoz5WPropertyAnimated(property);
    }
    properties.EndCreateOrFindProperty();
    return animated;
}

// Cuts the first of " (Bool)", " (Number)", " (Color)", " (Integer)", " (Vector)" that ends the name.
void RemoveTypeIdentifierFromName(ZozString& name)
{
    static const char* const kSuffixes[] = {" (Bool)", " (Number)", " (Color)", " (Integer)", " (Vector)"};
    const size_t length = std::strlen(name.Buffer());
    for (const char* suffix : kSuffixes) {
        const size_t cut = std::strlen(suffix);
        // The length test comes first so that the pointer never moves before the start of the
        // buffer. For "Speed (Number)" the length is 14 and the suffix 9, so the comparison starts
        // at offset 5 and Left(5) keeps "Speed".
        if (length >= cut && std::strcmp(name.Buffer() + length - cut, suffix) == 0) {
            name = name.Left(int(length - cut));
            // At most one suffix is cut: "A (Bool) (Color)" becomes "A (Bool)". A name that is
            // just a suffix becomes empty.
            return;
        }
    }
}

// The steps between begin and end write into the block that WriteNodeBegin leaves open. Their
// order is the order of the fields in the record.
bool ZozWriterZoz5::WriteNode(ZozNode& node)
{
    WriteNodeBegin(node);
    WriteNodeParameters(node);
    WriteNodeDefaultAttributes(node);
    WriteNodeChildrenList(node);
    WriteNodeEnd(node);
    return true;
}

// Returns with both the field and its block open. WriteNodeEnd must follow once the contents are
// written, otherwise the next record would nest inside this one.
bool ZozWriterZoz5::WriteNodeBegin(ZozNode& node)
{
    mIO->FieldWriteBegin("Model");
    mIO->FieldWriteS(node.GetNameWithNameSpacePrefix());
    mIO->FieldWriteBlockBegin();
    return true;
}

bool ZozWriterZoz5::WriteNodeEnd(ZozNode& /*node*/)
{
    // Closes in the reverse order of WriteNodeBegin: the block first, then the field that holds
    // it.
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

// Settings come before the attribute's own fields, and the properties block comes last.
// WriteNodeProperties refreshes the node's properties from its pivots and limits, which therefore
// happens after WriteNodeLimits has read the limits.
bool ZozWriterZoz5::WriteNodeParameters(ZozNode& node)
{
    WriteNodeVersion(node);
    WriteNodeAnimationSettings(node);
    WriteNodeShading(node);
    WriteNodeCullingType(node);
    WriteNodeLimits(node);
    WriteNodeTarget(node);
    WriteNodeAnimatedProperties(node);
    WriteNodeAttribute(node);
    WriteNodeProperties(node);
    return true;
}

bool ZozWriterZoz5::WriteNodeVersion(ZozNode& /*node*/)
{
    mIO->FieldWriteI("Version", 194);
    return true;
}

bool ZozWriterZoz5::WriteNodeAnimationSettings(ZozNode& /*node*/)
{
    mIO->FieldWriteB("MultiLayer", false);
    mIO->FieldWriteI("MultiTake", 0);
    return true;
}

bool ZozWriterZoz5::WriteNodeShading(ZozNode& node)
{
    // Visibility is stored by exception: a visible node gets no "Hidden" field at all.
    if (!node.GetVisibility())
        mIO->FieldWriteS("Hidden", "True");
    static const char kShadings[] = "WFYTU";
    const int mode = int(node.GetShadingMode());
    // Modes 1 to 5 map to one letter each, so mode 1 gives W and mode 5 gives U. For another value
    // the field is left out, which also keeps the index inside the string.
    if (mode >= 1 && mode <= 5)
        mIO->FieldWriteCH("Shading", kShadings[mode - 1]);
    return true;
}

bool ZozWriterZoz5::WriteNodeCullingType(ZozNode& node)
{
    const int type = int(node.GetCullingMode());
    // A mode outside 0 to 2 falls back to entry 0, "CullingOff", so the field is present for every
    // node.
    mIO->FieldWriteS("Culling", kZoz5WCullingWords[type >= 0 && type <= 2 ? type : 0]);
    return true;
}

bool ZozWriterZoz5::WriteNodeLimits(ZozNode& node)
{
    ZozIO& io = *mIO;
    ZozLimitsUtilities limits(&node);
    // kinds, letters, neutral and automatic are parallel arrays: index 0 is translation, 1
    // rotation and 2 scaling. Changing the order of one means changing all of them, as well as the
    // places below that use 1 for rotation.
    const ZozLimitsUtilities::EType kinds[3] = {ZozLimitsUtilities::eTranslation, ZozLimitsUtilities::eRotation,
                                                ZozLimitsUtilities::eScaling};
    const char letters[3] = {'T', 'R', 'S'};
    // The neutral value of each kind: a component equal to it is left out (NaN never equals, so it is written).
    const double neutral[3] = {0.0, 0.0, 1.0};
    bool automatic[3];
    // The flags are read once up front because they decide every later group: a kind marked
    // automatic gets its Auto field with 1 and nothing else.
    for (int k = 0; k < 3; ++k)
        automatic[k] = limits.GetAuto(kinds[k]);
    io.FieldWriteBegin("Limits");
    io.FieldWriteBlockBegin();
    for (int k = 0; k < 3; ++k) {
        // Builds the field name on the stack with its terminator, giving "TAuto", "RAuto" and
        // "SAuto" for the three kinds.
        const char name[] = {letters[k], 'A', 'u', 't', 'o', '\0'};
        io.FieldWriteI(name, automatic[k] ? 1 : 0);
    }
    for (int k = 0; k < 3; ++k) {
        if (automatic[k])
            continue;
        const char name[] = {letters[k], 'E', 'n', 'a', 'b', 'l', 'e', '\0'};
        io.FieldWriteI(name, limits.GetEnable(kinds[k]) ? 1 : 0);
    }
    // Writes up to three fields named letter, axis and suffix; k = 1 with the third axis and "Min"
    // gives "RZMin". A scaling default of (1, 2, 1) has two neutral components, so the only field
    // written is "SYDefault" with 2.
    auto components = [&](int k, const char* suffix, const ZozVector4& vector, double skip) {
        static const char kAxes[3] = {'X', 'Y', 'Z'};
        for (int c = 0; c < 3; ++c) {
            if (vector[c] == skip)
                continue;
            ZozString name;
            name += letters[k];
            name += kAxes[c];
            name += suffix;
            io.FieldWriteD(name.Buffer(), vector[c]);
        }
    };
    // Separate loops keep the fields grouped by suffix: the defaults of all three kinds come
    // first, then the minimums, then the maximums. A single loop over the kinds would interleave
    // them.
    for (int k = 0; k < 3; ++k)
        if (!automatic[k])
            components(k, "Default", limits.GetDefault(kinds[k]), neutral[k]);
    // Minimums and maximums use the same neutral values as the defaults. A scaling minimum of 1 is
    // thus left out, while a scaling minimum of 0 is written.
    for (int k = 0; k < 3; ++k)
        if (!automatic[k])
            components(k, "Min", limits.GetMin(kinds[k]), neutral[k]);
    for (int k = 0; k < 3; ++k)
        if (!automatic[k])
            components(k, "Max", limits.GetMax(kinds[k]), neutral[k]);
    // Index 1 is rotation, the one kind with these extra fields. Each is written when it differs
    // from its implied value: 1 for the type, 0 for the clamp type, 0 for an axis component and
    // 1.0 for the axis length.
    if (!automatic[1]) {
        if (int(limits.GetRotationType()) != 1)
            io.FieldWriteI("RType", int(limits.GetRotationType()));
        if (int(limits.GetRotationClampType()) != 0)
            io.FieldWriteI("RClampType", int(limits.GetRotationClampType()));
        // Reuses the naming of the limits, so an axis of (1, 0, 0) produces the single field
        // "RXAxis" with 1.
        components(1, "Axis", limits.GetRotationAxis(), 0.0);
        const double length = limits.GetAxisLength();
        if (length != 1.0)
            io.FieldWriteD("AxisLen", length);
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteNodeTarget(ZozNode& node)
{
    const ZozVector4 zero(0.0, 0.0, 0.0, 0.0);
    // Compares the first three components and ignores the fourth, which FieldWrite3D does not
    // write either.
    auto nonZero = [&](const ZozVector4& v) { return v[0] != zero[0] || v[1] != zero[1] || v[2] != zero[2]; };
    // The two rotation offsets depend on a target and are written just when one exists. The up
    // model below is tested on its own, so it can appear without a "LookAtModel".
    if (ZozNode* target = node.GetTarget()) {
        mIO->FieldWriteS("LookAtModel", target->GetNameWithNameSpacePrefix());
        const ZozVector4 post = node.GetPostTargetRotation();
        if (nonZero(post))
            mIO->FieldWrite3D("PostTargetRotation", &post[0]);
        const ZozVector4 up = node.GetTargetUpVector();
        if (nonZero(up))
            mIO->FieldWrite3D("UpTargetRotation", &up[0]);
    }
    if (ZozNode* up = node.GetTargetUp())
        mIO->FieldWriteS("UpVectorModel", up->GetNameWithNameSpacePrefix());
    return true;
}

bool ZozWriterZoz5::WriteNodeAnimatedProperties(ZozNode& node)
{
    // Entry i of members and entry i of channels describe the same property. members holds
    // borrowed pointers, with null marking a user property, while channels owns its heap strings.
    ZozArray<const char*> members;
    ZozArray<ZozString*> channels;
    // Frees the channel strings on every way out of the method. It is declared after channels, so
    // its destructor runs while the array still exists.
    struct Release
    {
        ZozArray<ZozString*>& mNames;
        ~Release() { ZozArrayDelete(mNames); }
    } release{channels};
    // Adds to both arrays together to keep them in step. The member pointer is stored as it is, so
    // it must outlive the method; the callers pass literals or entries of the static tables.
    auto add = [&](const char* member, const char* channel) {
        members.Add(member);
        channels.Add(ZozNew<ZozString>(channel));
    };
    // The three transform channels are listed without looking for a curve, unlike visibility and
    // the attribute channels below.
    add("mTranslationProperty", "Lcl Translation");
    add("mRotationProperty", "Lcl Rotation");
    add("mScalingProperty", "Lcl Scaling");
    // One walk over the node's properties answers the visibility test and finds the user properties.
    std::vector<ZozProperty> user;
    bool visibility = false;
    {
        const char* visibilityType = KDataTypeVisibility::DataType->GetName();
        ZozPropertyHandle properties = node.mRootProperty.GetPropertyHandle();
        properties.BeginCreateOrFindProperty();
        for (ZozPropertyHandle h = properties.GetFirstDescendent(); h.Valid(); h = properties.GetNextDescendent(h)) {
            ZozProperty property(h);
            // This test stands before the early continue, so user properties found after an
            // animated visibility property are still collected.
            if (property.GetFlag(ZozPropertyFlags::eUserDefined))
                user.push_back(property);
            // Once one animated visibility property has been found, the type comparison is skipped
            // for the rest of the walk.
            if (visibility)
                continue;
            const char* typeName = property.GetPropertyDataType().GetName();
            visibility = typeName && std::strcmp(typeName, visibilityType) == 0 && Zoz5WPropertyAnimated(property);
        }
        properties.EndCreateOrFindProperty();
    }
    if (visibility)
        add("mVisibilityProperty", "Visibility");
    if (ZozNodeAttribute* attribute = node.GetNodeAttribute()) {
        // An attribute type without a table leaves rows at 0, and the loop below then adds
        // nothing.
        const Zoz5WChannelName* table = nullptr;
        int rows = 0;
        if (attribute->GetAttributeType() == ZozNodeAttribute::eLight) {
            table = kZoz5WLightChannels;
            rows = int(sizeof(kZoz5WLightChannels) / sizeof(kZoz5WLightChannels[0]));
        } else if (attribute->GetAttributeType() == ZozNodeAttribute::eCameraSwitcher) {
            table = kZoz5WSwitcherChannels;
            rows = 1;
        } else if (attribute->GetAttributeType() == ZozNodeAttribute::eCamera) {
            table = kZoz5WCameraChannels;
            rows = int(sizeof(kZoz5WCameraChannels) / sizeof(kZoz5WCameraChannels[0]));
        }
        // Goes through the table in order and adds the rows whose property has a curve. A property
        // that is not found counts as not animated.
        for (int i = 0; i < rows; ++i)
            if (Zoz5WPropertyAnimated(ZozFindProperty(*attribute, Zoz5WChannelProperty(table[i].mChannel))))
                add(table[i].mMember, table[i].mChannel);
        if (ZozMarker* marker = node.GetMarker()) {
            // Occlusion and the IK reach values are searched among the node's properties, not the
            // marker's, which is why the node is passed here.
            if (marker->GetType() == ZozMarker::eOptical && IsChannelAnimated(&node, KDataTypeOcclusion::DataType))
                add("Occlusion", "Occlusion");
            if (marker->GetType() == ZozMarker::eEffectorIK) {
                if (IsChannelAnimated(&node, KDataTypeIKReachTranslation::DataType))
                    add("IK Reach Translation", "IK Reach Translation");
                if (IsChannelAnimated(&node, KDataTypeIKReachRotation::DataType))
                    add("IK Reach Rotation", "IK Reach Rotation");
            }
        }
    }
    // User properties are appended whether or not they have a curve. The null member tells the
    // writing loop below to take the name from channels instead.
    for (const ZozProperty& property : user) {
        ZozString name = property.GetName();
        RemoveTypeIdentifierFromName(name);
        members.Add(nullptr);
        channels.Add(ZozNew<ZozString>(name));
    }
    // A user property lists its stripped name in both fields.
    mIO->FieldWriteBegin("AnimatedProperty");
    // Both lists are written from the same indices, so a reader can pair them by position:
    // "mTranslationProperty" in the first matches "Lcl Translation" in the second.
    for (int i = 0; i < members.GetCount(); ++i)
        mIO->FieldWriteS(members[i] ? ZozString(members[i]) : *channels[i]);
    mIO->FieldWriteEnd();
    mIO->FieldWriteBegin("Animated");
    for (int i = 0; i < channels.GetCount(); ++i)
        mIO->FieldWriteS(*channels[i]);
    mIO->FieldWriteEnd();
    for (const ZozProperty& property : user) {
        ZozString name = property.GetName();
        // The same stripping as for the lists above, so the block's "Name" agrees with the entry
        // in "AnimatedProperty" and "Animated".
        RemoveTypeIdentifierFromName(name);
        mIO->FieldWriteBegin("UserProperty");
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("Name", name);
        const char* typeName = property.GetPropertyDataType().GetName();
        mIO->FieldWriteS("Type", typeName ? typeName : "");
        mIO->FieldWriteS("Label", property.GetLabel(true));
        // Only a limit the property has: without one the getters answer 0, which would read back as a limit.
        const double minimum = property.GetMinLimit();
        const double maximum = property.GetMaxLimit();
        // A limit that exists but is infinite is treated as no limit. The strict comparison also
        // fails for NaN, so no such value reaches the file.
        if (property.HasMinLimit() && minimum > -std::numeric_limits<double>::infinity())
            mIO->FieldWriteD("Min", minimum);
        if (property.HasMaxLimit() && maximum < std::numeric_limits<double>::infinity())
            mIO->FieldWriteD("Max", maximum);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz5::WriteNodeAttribute(ZozNode& node)
{
    ZozNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute) {
        // A node without an attribute still gets a type, as a null of size 100. WriteNull uses the
        // same size when it has no null object.
        Zoz5WWriteNullRecord(*mIO, 100.0);
        return true;
    }
    // Governs meshes, NURBS and patches. With the option off they are written as nulls, so the
    // node keeps its record and its place in the hierarchy while its geometry is dropped.
    const bool models = GetExportBool("Export|AdvOptGrp|Zoz|Model", true);
    switch (attribute->GetAttributeType()) {
    case ZozNodeAttribute::eNull:
        WriteNull(node.GetNull());
        break;
    case ZozNodeAttribute::eMarker:
        WriteMarker(node);
        break;
    case ZozNodeAttribute::eSkeleton:
        if (ZozSkeleton* skeleton = node.GetSkeleton())
            WriteSkeleton(*skeleton);
        break;
    case ZozNodeAttribute::eMesh:
        if (!models)
            Zoz5WWriteNullRecord(*mIO, 100.0);
        else if (ZozMesh* mesh = node.GetMesh())
            WriteMesh(*mesh);
        break;
    case ZozNodeAttribute::eNurbs:
        if (!models)
            Zoz5WWriteNullRecord(*mIO, 100.0);
        else if (ZozNurbs* nurbs = node.GetNurbs())
            WriteNurb(*nurbs);
        break;
    case ZozNodeAttribute::ePatch:
        if (!models)
            Zoz5WWriteNullRecord(*mIO, 100.0);
        else if (ZozPatch* patch = node.GetPatch())
            WritePatch(*patch);
        break;
    case ZozNodeAttribute::eCamera:
        if (ZozCamera* camera = node.GetCamera())
            WriteCamera(*camera, false);
        break;
    case ZozNodeAttribute::eCameraSwitcher:
        if (ZozCameraSwitcher* switcher = node.GetCameraSwitcher())
            WriteCameraSwitcher(*switcher);
        break;
    case ZozNodeAttribute::eLight:
        if (ZozLight* light = node.GetLight())
            WriteLight(*light);
        break;
    case ZozNodeAttribute::eOpticalReference:
        if (ZozOpticalReference* optical = node.GetOpticalReference())
            WriteOpticalReference(*optical);
        break;
    default:
        if (!models)
            Zoz5WWriteNullRecord(*mIO, 100.0);
        break;
    }
    return true;
}

bool ZozWriterZoz5::WriteNodeProperties(ZozNode& node)
{
    // For the older file versions the method succeeds without writing a "Properties" block.
    if (mIO->IsBeforeVersion6())
        return true;
    // Must come before WriteProperties, which reads the property values and would otherwise store
    // what they held before the pivots and limits were taken over.
    node.UpdatePropertiesFromPivotsAndLimits();
    return WriteProperties(&node);
}

// Returns a legacy curve node carrying the property's current values, reusing one typed node per
// name and type across records. The typed node stays in mChannelNodes, so the caller must detach
// the returned view rather than let its tree delete it.
KFCurveNode* ZozWriterZoz5::ChannelNode(ZozProperty& property, ZozScene& scene)
{
    ZozScene* holder = mChannelScene ? mChannelScene : &scene;
    const ZozDataType type = property.GetPropertyDataType();
    std::string key = property.GetNameAsCStr();
    // The newline keeps the two parts apart. Without it, name "AB" with type "C" and name "A" with
    // type "BC" would share one key and so one node.
    key += '\n';
    key += type.GetName() ? type.GetName() : "";
    auto found = mChannelNodes.find(key);
    if (found == mChannelNodes.end()) {
        ZozAnimCurveNode* made = ZozAnimCurveNode::CreateTypedCurveNode(property, holder);
        // A failure is not stored in the map, so the next property with this key tries to create
        // the node again.
        if (!made)
            return nullptr;
        KFCurveNode* legacy = made->GetKFCurveNode(false);
        mChannelNodes.emplace(std::move(key), made);
        return legacy;
    }
    // The node made for the first property of this name and type takes this one's values, as it took that
    // one's, and its view's curves take them as the view took them when it was made.
    ZozAnimCurveNode* node = found->second;
    KFCurveNode* legacy = node->GetKFCurveNode(true);
    if (!legacy)
        return nullptr;
    const unsigned channels = node->GetChannelsCount();
    // A single channel of the same type can take the value as it is, whatever the type. Otherwise
    // the value is read as doubles and handed out by component, so component 1 of a vector goes to
    // channel 1.
    if (channels == 1 && node->GetChannel(0u).GetPropertyDataType() == type) {
        node->GetChannel(0u).CopyValue(property);
    } else {
        double values[16] = {};
        property.Get(values, type.GetType());
        // The second bound keeps the index inside the 16-element buffer, however many channels the
        // node has.
        for (unsigned c = 0; c < channels && c < 16; ++c)
            node->GetChannel(c).Set(values[c]);
    }
    // With one channel the curve hangs on the legacy node itself; with several, each channel has a
    // child node holding its own curve, as the loop below expects.
    if (channels == 1) {
        if (KFCurve* curve = legacy->FCurveGet())
            curve->SetValue(float(node->GetChannel(0u).Get<double>()));
        return legacy;
    }
    // Bounded by both counts, since the typed node and its legacy view are indexed side by side.
    // Values are narrowed to float for the curves.
    for (unsigned c = 0; c < channels && int(c) < legacy->GetCount(); ++c)
        if (KFCurve* curve = legacy->Get(int(c))->FCurveGet())
            curve->SetValue(float(node->GetChannel(c).Get<double>()));
    return legacy;
}

// Builds a temporary tree of legacy curve nodes, with the transform channels under "Transform" and
// the others directly under the root, then stores the root's children as "Channel" records.
// Without a scene nothing is written and the call still succeeds.
bool ZozWriterZoz5::WriteNodeDefaultAttributes(ZozNode& node)
{
    ZozScene* scene = node.GetScene();
    if (!scene)
        return true;
    ZozOwnedNode root(KFCurveNodeCreate("temp", static_cast<KDataType*>(nullptr)));
    if (!root)
        return true;
    KFCurveNode* transform = KFCurveNodeCreate("Transform", static_cast<KDataType*>(nullptr));
    if (transform)
        root->Add(transform);
    // The views stay with their typed nodes for the next record: they leave this record's tree unharmed.
    struct Detach
    {
        KFCurveNode* mRoot;
        KFCurveNode* mTransform;
        ~Detach()
        {
            // Removal goes from the last index down, so the indices still to be visited do not
            // shift. A null transform starts the loop at -1 and skips it.
            for (int i = mTransform ? mTransform->GetCount() - 1 : -1; i >= 0; --i)
                mTransform->Remove(i);
            for (int i = mRoot->GetCount() - 1; i >= 0; --i)
                if (mRoot->Get(i) != mTransform)
                    mRoot->Remove(i);
        }
    } detach{root.get(), transform};
    // Skips invalid properties and those for which ChannelNode has no legacy node, so a property
    // type without a curve node simply leaves no channel.
    auto addChannel = [&](ZozProperty property, KFCurveNode* parent) {
        if (!parent || !property.IsValid())
            return;
        if (KFCurveNode* legacy = ChannelNode(property, *scene))
            parent->Add(legacy);
    };
    addChannel(node.LclTranslation, transform);
    addChannel(node.LclRotation, transform);
    addChannel(node.LclScaling, transform);
    addChannel(node.Visibility, root.get());
    if (ZozNodeAttribute* attribute = node.GetNodeAttribute()) {
        ZozPropertyHandle properties = attribute->mRootProperty.GetPropertyHandle();
        properties.BeginCreateOrFindProperty();
        for (ZozPropertyHandle h = properties.GetFirstDescendent(); h.Valid(); h = properties.GetNextDescendent(h))
            addChannel(ZozProperty(h), root.get());
        properties.EndCreateOrFindProperty();
    }
    const int version = mIO->IsBeforeVersion6() ? 4004 : 4005;
    // The loop stores the root's children and not the root itself, so the name "temp" does not
    // reach the file.
    for (int i = 0, count = root->GetCount(); i < count; ++i)
        if (KFCurveNode* child = root->Get(i))
            child->ZozStore(mIO, false, true, true, "Channel", true, version);
    return true;
}

bool ZozWriterZoz5::WriteNodeChildrenList(ZozNode& node)
{
    // Children are listed by name alone; their own records are not written here. A node without
    // children gets no "Children" field.
    const int count = node.GetChildCount();
    if (count <= 0)
        return true;
    mIO->FieldWriteBegin("Children");
    for (int i = 0; i < count; ++i)
        if (ZozNode* child = node.GetChild(i))
            mIO->FieldWriteS(child->GetNameWithNameSpacePrefix());
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteProperties(ZozObject* object)
{
    if (!object)
        return true;
    mIO->FieldWriteBegin("Properties");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    ZozObject* owners[2] = {object, nullptr};
    ZozNodeAttribute* attribute = object->mRootProperty.GetSrcObject<ZozNodeAttribute>(0);
    // The attribute's properties follow the object's in the same block. The comparison prevents
    // writing one set twice when the object is its own first attribute source.
    if (attribute && attribute != object)
        owners[1] = attribute;
    for (ZozObject* owner : owners) {
        if (!owner)
            continue;
        ZozPropertyHandle root = owner->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
            ZozProperty property(h);
            // Animatable properties are left out of this block. For a node's attribute,
            // WriteNodeDefaultAttributes offers them as channels, which carry their default
            // values.
            if (!property.GetFlag(ZozPropertyFlags::eAnimatable))
                Zoz5WWritePropertyValue(*mIO, property);
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteLight(ZozLight& light)
{
    mIO->FieldWriteS("Type", "Light");
    mIO->FieldWriteS("TypeFlags", "Light");
    mIO->FieldWriteI("GeometryVersion", 123);
    mIO->FieldWriteI("LightTypeVersion", 202);
    mIO->FieldWriteI("LightType", int(light.LightType.Get()));
    mIO->FieldWriteI("CastLight", light.CastLight.Get() ? 1 : 0);
    Zoz5WWriteColor(*mIO, "Color", light.Color.Get());
    mIO->FieldWriteD("Intensity", light.Intensity.Get());
    // The cone angle is taken from OuterAngle, matching the lookup that Zoz5WChannelProperty makes
    // for the animated channel.
    mIO->FieldWriteD("ConeAngle", light.OuterAngle.Get());
    mIO->FieldWriteD("Fog", light.Fog.Get());
    return true;
}

// Takes the node instead of the marker because the IK reach tests below search the node's
// properties.
bool ZozWriterZoz5::WriteMarker(ZozNode& node)
{
    ZozMarker* marker = node.GetMarker();
    if (!marker)
        return true;
    static const char* const kTypes[] = {"Marker", "OpticalMarker", "FKEffector", "IKEffector"};
    const int type = int(marker->GetType());
    // The type value indexes the table directly. A value outside 0 to 3 leaves out "Type", but the
    // rest of the record is still written.
    if (type >= 0 && type <= 3)
        mIO->FieldWriteS("Type", kTypes[type]);
    mIO->FieldWriteS("TypeFlags", "Marker");
    const ZozDouble3 color = marker->Color.Get();
    ZozIO& io = *mIO;
    Zoz5WWritePropertiesBlock(io, [&] {
        io.FieldWriteI("Look", int(marker->Look.Get()));
        io.FieldWriteD("Size", marker->Size.Get());
        Zoz5WWriteColor(io, "Color", color);
        io.FieldWriteI("ShowLabel", marker->ShowLabel.Get() ? 1 : 0);
    });
    // A fixed reach value is written when there is no curve for it. An animated one is listed by
    // WriteNodeAnimatedProperties, which uses the same test.
    if (marker->GetType() == ZozMarker::eEffectorIK) {
        if (!IsChannelAnimated(&node, KDataTypeIKReachTranslation::DataType))
            io.FieldWriteD("IKReachTranslation", marker->GetDefaultIKReachTranslation());
        if (!IsChannelAnimated(&node, KDataTypeIKReachRotation::DataType))
            io.FieldWriteD("IKReachRotation", marker->GetDefaultIKReachRotation());
    }
    // Repeats the color as nested channels: a "Color" channel holding X, Y and Z, each with a
    // "Default". A color of (1, 0.5, 0) puts 0.5 in the Y channel. The name is written before the
    // block opens, so it belongs to the channel's field.
    io.FieldWriteBegin("Channel");
    io.FieldWriteS("Color");
    io.FieldWriteBlockBegin();
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c) {
        io.FieldWriteBegin("Channel");
        io.FieldWriteS(kAxes[c]);
        io.FieldWriteBlockBegin();
        io.FieldWriteD("Default", color[c]);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteNull(ZozNull* null)
{
    Zoz5WWriteNullRecord(*mIO, null ? null->Size.Get() : 100.0);
    return true;
}

// Picks the record by skeleton type. A type outside the four cases writes nothing and returns
// false.
bool ZozWriterZoz5::WriteSkeleton(ZozSkeleton& skeleton)
{
    switch (skeleton.GetSkeletonType()) {
    case ZozSkeleton::eRoot:
        return WriteSkeletonRoot(skeleton);
    case ZozSkeleton::eLimb:
        return WriteSkeletonLimb(skeleton);
    case ZozSkeleton::eLimbNode:
        return WriteSkeletonLimbNode(skeleton);
    case ZozSkeleton::eEffector:
        return WriteSkeletonEffector(skeleton);
    default:
        return false;
    }
}

bool ZozWriterZoz5::WriteSkeletonRoot(ZozSkeleton& skeleton)
{
    ZozIO& io = *mIO;
    io.FieldWriteS("Type", "Root");
    // This field carries three words, so it is opened and closed by hand instead of using the
    // one-call form of the other skeleton records.
    io.FieldWriteBegin("TypeFlags");
    io.FieldWriteS("Null");
    io.FieldWriteS("Skeleton");
    io.FieldWriteS("Root");
    io.FieldWriteEnd();
    Zoz5WWritePropertiesBlock(io, [&] { io.FieldWriteD("Size", skeleton.Size.Get()); });
    return true;
}

bool ZozWriterZoz5::WriteSkeletonLimb(ZozSkeleton& skeleton)
{
    ZozIO& io = *mIO;
    io.FieldWriteS("Type", "Limb");
    io.FieldWriteS("TypeFlags", "Skeleton");
    // The length sets this record apart from a limb node, whose fields are otherwise the same
    // apart from "Type".
    io.FieldWriteD("LimbLength", skeleton.LimbLength.Get());
    const ZozColor color = skeleton.GetLimbNodeColor();
    Zoz5WWritePropertiesBlock(io, [&] {
        io.FieldWriteD("Size", skeleton.Size.Get());
        // Passes on red, green and blue; the color field has room for three components.
        Zoz5WWriteColor(io, "Color", ZozDouble3(color.mRed, color.mGreen, color.mBlue));
    });
    return true;
}

bool ZozWriterZoz5::WriteSkeletonLimbNode(ZozSkeleton& skeleton)
{
    ZozIO& io = *mIO;
    io.FieldWriteS("Type", "LimbNode");
    io.FieldWriteS("TypeFlags", "Skeleton");
    const ZozColor color = skeleton.GetLimbNodeColor();
    Zoz5WWritePropertiesBlock(io, [&] {
        io.FieldWriteD("Size", skeleton.Size.Get());
        Zoz5WWriteColor(io, "Color", ZozDouble3(color.mRed, color.mGreen, color.mBlue));
    });
    return true;
}

bool ZozWriterZoz5::WriteSkeletonEffector(ZozSkeleton& skeleton)
{
    // This layout has no effector record: an effector is stored as a root.
    return WriteSkeletonRoot(skeleton);
}

bool ZozWriterZoz5::WriteOpticalReference(ZozOpticalReference& /*optical*/)
{
    mIO->FieldWriteS("Type", "Optical");
    mIO->FieldWriteS("TypeFlags", "Marker");
    return true;
}

// Marks both pivot sets active on the node and then on its whole subtree, parents before children.
// The null test ends the recursion for an empty child slot as well as for a null start node.
void ZozWriterZoz5::SetPivotStateRecursive(ZozNode* node)
{
    if (!node)
        return;
    node->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
    node->SetPivotState(ZozNode::eDestinationPivotSet, ZozNode::ePivotStateActive);
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetPivotStateRecursive(node->GetChild(i));
}

} // namespace zudavi
