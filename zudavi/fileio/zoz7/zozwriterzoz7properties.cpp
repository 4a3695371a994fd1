// Property blocks ("Properties70" with one "P" record per property) and the "Definitions" section with its
// class templates, for a ZOZ 7 write.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7binaryreader.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozcollectionexclusive.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

char ZozGetCharFromFlags(int flags)
{
    if (flags >= 1 && flags <= 9)
        return char('0' + flags);
    if (flags >= 10 && flags <= 14)
        return char('a' + flags - 10);
    return 0;
}

namespace {

// The classes whose objects have record writers of their own in this writer. Every other class keeps the
// generic-write flag until its writer lands, so its objects still go out as header and properties.
ZozClassId* const kZoz7OwnWriterClasses[] = {
    &ZozNode::ClassId,           &ZozNodeAttribute::ClassId,     &ZozGenericNode::ClassId,
    &ZozGlobalSettings::ClassId, &ZozDocumentInfo::ClassId,      &ZozDocument::ClassId,
    &ZozThumbnail::ClassId,      &ZozAnimCurve::ClassId,         &ZozAnimCurveNode::ClassId,
    &ZozAnimLayer::ClassId,      &ZozAnimStack::ClassId,         &ZozAudioLayer::ClassId,
    &ZozSkin::ClassId,           &ZozCluster::ClassId,           &ZozVertexCacheDeformer::ClassId,
    &ZozBlendShape::ClassId,     &ZozBlendShapeChannel::ClassId,
};

bool Zoz7IsUserLimitType(EZozType type)
{
    return (type >= eZozChar && type <= eZozHalfFloat) || type == eZozInt || type == eZozDouble;
}

template <typename T> T Zoz7PropertyValue(const ZozProperty& property, EZozType type)
{
    T value{};
    property.Get(&value, type);
    return value;
}

// A limit converted to an integer type, saturated where the double does not fit.
template <typename T> T Zoz7LimitAs(double value)
{
    if (std::isnan(value))
        return T(0);
    if (value <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (value >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(value);
}

} // namespace

// ---- One property

void ZozWriterZoz7_Impl::WritePropertyValue(ZozProperty& property, EZozType type, bool userLimits)
{
    switch (type) {
    case eZozChar:
        mIO->FieldWriteByte(Zoz7PropertyValue<signed char>(property, type));
        break;
    case eZozUChar:
        mIO->FieldWriteUByte(Zoz7PropertyValue<unsigned char>(property, type));
        break;
    case eZozShort:
        mIO->FieldWriteShort(Zoz7PropertyValue<short>(property, type));
        break;
    case eZozUShort:
        mIO->FieldWriteUShort(Zoz7PropertyValue<unsigned short>(property, type));
        break;
    case eZozUInt:
        mIO->FieldWriteUI(Zoz7PropertyValue<unsigned int>(property, type));
        break;
    case eZozLongLong:
        mIO->FieldWriteLL(Zoz7PropertyValue<long long>(property, type));
        break;
    case eZozULongLong:
        mIO->FieldWriteULL(Zoz7PropertyValue<unsigned long long>(property, type));
        break;
    case eZozHalfFloat:
        mIO->FieldWriteF(Zoz7PropertyValue<ZozHalfFloat>(property, type).value());
        break;
    case eZozBool:
        mIO->FieldWriteB(Zoz7PropertyValue<bool>(property, type));
        break;
    case eZozInt:
        mIO->FieldWriteI(Zoz7PropertyValue<int>(property, type));
        break;
    case eZozFloat:
        mIO->FieldWriteF(Zoz7PropertyValue<float>(property, type));
        break;
    case eZozDouble:
        mIO->FieldWriteD(Zoz7PropertyValue<double>(property, type));
        break;
    case eZozDouble2:
    case eZozDouble3:
    case eZozDouble4:
    case eZozDouble4x4: {
        double values[16] = {};
        property.Get(values, type);
        mIO->FieldWriteDn(values, unsigned(ZozTypeComponentCount(type)));
        break;
    }
    case eZozEnum:
    case eZozEnumStringList:
        mIO->FieldWriteI(Zoz7PropertyValue<int>(property, eZozEnum));
        break;
    case eZozString:
        mIO->FieldWriteS(Zoz7PropertyValue<ZozString>(property, type));
        break;
    case eZozTime:
        mIO->FieldWriteT(Zoz7PropertyValue<ZozTime>(property, type));
        break;
    case eZozBlob: {
        ZozBinaryBlobReader reader(Zoz7PropertyValue<ZozBlob>(property, type));
        OutputBinaryBuffer(reader);
        break;
    }
    case eZozDistance: {
        const ZozDistance distance = Zoz7PropertyValue<ZozDistance>(property, type);
        mIO->FieldWriteF(distance.value());
        mIO->FieldWriteS(distance.unitName());
        break;
    }
    case eZozDateTime:
        mIO->FieldWriteS(Zoz7PropertyValue<ZozDateTime>(property, type).toString());
        break;
    default:
        // References, compounds and events carry no value.
        break;
    }

    if (userLimits && Zoz7IsUserLimitType(type)) {
        const bool usableMin = property.HasMinLimit() && property.GetMinLimit() != -HUGE_VAL;
        const bool usableMax = property.HasMaxLimit() && property.GetMaxLimit() != HUGE_VAL;
        if (!usableMin && !usableMax) {
            const double value = Zoz7PropertyValue<double>(property, eZozDouble);
            property.SetLimits(value, value);
        }
        const double min = property.GetMinLimit();
        const double max = property.GetMaxLimit();
        switch (type) {
        case eZozChar:
            mIO->FieldWriteByte(Zoz7LimitAs<signed char>(min));
            mIO->FieldWriteByte(Zoz7LimitAs<signed char>(max));
            break;
        case eZozUChar:
            mIO->FieldWriteUByte(Zoz7LimitAs<unsigned char>(min));
            mIO->FieldWriteUByte(Zoz7LimitAs<unsigned char>(max));
            break;
        case eZozShort:
            mIO->FieldWriteShort(Zoz7LimitAs<short>(min));
            mIO->FieldWriteShort(Zoz7LimitAs<short>(max));
            break;
        case eZozUShort:
            mIO->FieldWriteUShort(Zoz7LimitAs<unsigned short>(min));
            mIO->FieldWriteUShort(Zoz7LimitAs<unsigned short>(max));
            break;
        case eZozUInt:
            mIO->FieldWriteUI(Zoz7LimitAs<unsigned int>(min));
            mIO->FieldWriteUI(Zoz7LimitAs<unsigned int>(max));
            break;
        case eZozLongLong:
            mIO->FieldWriteLL(Zoz7LimitAs<long long>(min));
            mIO->FieldWriteLL(Zoz7LimitAs<long long>(max));
            break;
        case eZozULongLong:
            mIO->FieldWriteULL(Zoz7LimitAs<unsigned long long>(min));
            mIO->FieldWriteULL(Zoz7LimitAs<unsigned long long>(max));
            break;
        case eZozInt:
            mIO->FieldWriteI(Zoz7LimitAs<int>(min));
            mIO->FieldWriteI(Zoz7LimitAs<int>(max));
            break;
        default:
            mIO->FieldWriteD(min);
            mIO->FieldWriteD(max);
            break;
        }
    }
}

void ZozWriterZoz7_Impl::WriteProperty(ZozProperty& property)
{
    if (!property.IsValid() || property.GetFlag(ZozPropertyFlags::eNotSavable))
        return;
    const ZozDataType dataType = property.GetPropertyDataType();
    const uint32_t flags = uint32_t(property.GetFlags());
    const bool animatable = (flags & ZozPropertyFlags::eAnimatable) != 0;
    const bool user = (flags & ZozPropertyFlags::eUserDefined) != 0;

    mIO->FieldWriteBegin("P");
    mIO->FieldWriteS(property.GetHierarchicalName());
    const char* typeName = animatable ? dataType.GetName() : ZozGetDataTypeNameForIO(dataType);
    const char* ownName = dataType.GetName();
    mIO->FieldWriteS(typeName);
    mIO->FieldWriteS(strcasecmp(ownName, typeName) == 0 ? "" : ownName);

    // "A+UHL5M5" at most, and its terminator.
    char letters[10] = {};
    int n = 0;
    if (animatable) {
        letters[n++] = 'A';
        if (flags & ZozPropertyFlags::eAnimated)
            letters[n++] = '+';
    }
    if (user)
        letters[n++] = 'U';
    if (flags & ZozPropertyFlags::eHidden)
        letters[n++] = 'H';
    if (const int locked = int((flags & ZozPropertyFlags::eLockedAll) >> 7)) {
        letters[n++] = 'L';
        if (char digit = ZozGetCharFromFlags(locked))
            letters[n++] = digit;
    }
    if (const int muted = int((flags & ZozPropertyFlags::eMutedAll) >> 11)) {
        letters[n++] = 'M';
        if (char digit = ZozGetCharFromFlags(muted))
            letters[n++] = digit;
    }
    mIO->FieldWriteS(letters);

    const EZozType type = dataType.GetType();
    WritePropertyValue(property, type, animatable && user);
    if (user && (type == eZozEnum || type == eZozEnumStringList)) {
        // Built whole before it is stored: the string type keeps no spare room.
        std::string joined;
        for (int i = 0, count = property.GetEnumCount(); i < count; ++i) {
            if (i > 0)
                joined += '~';
            if (const char* entry = property.GetEnumValue(i))
                joined += entry;
        }
        mIO->FieldWriteS(joined.c_str());
    }
    mIO->FieldWriteEnd();
}

bool ZozWriterZoz7_Impl::WriteObjectProperties(ZozObject& object)
{
    const ZozObject* reference = object.GetReferenceTo();
    const KTypeDefinitionInfo* definition =
        mTypeDefinition.GetDefinitionFromName(object.GetRuntimeClassId().GetZozFileTypeName(true));
    const bool fromTemplate = definition && definition->mTemplate;
    const ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    bool opened = false;
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        // One look-up of the flags serves both tests below.
        const uint32_t flags = uint32_t(property.GetFlags());
        if (flags & ZozPropertyFlags::eNotSavable)
            continue;
        if (reference) {
            const ZozPropertyHandle referenceRoot = reference->mRootProperty.GetPropertyHandle();
            const char* name = handle.GetName();
            ZozPropertyHandle match = referenceRoot.GetFirstDescendent();
            while (match.Valid() && std::strcmp(match.GetName(), name) != 0)
                match = referenceRoot.GetNextDescendent(match);
            if (match.Valid() && property.CompareValue(ZozProperty(match)))
                continue;
        }
        if (fromTemplate && (flags & (ZozPropertyFlags::eLockedAll | ZozPropertyFlags::eMutedAll)) == 0 &&
            ZozProperty::HasDefaultValue(property))
            continue;
        if (!opened) {
            mIO->FieldWriteBegin("Properties70");
            mIO->FieldWriteBlockBegin();
            opened = true;
        }
        WriteProperty(property);
    }
    if (opened) {
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

void ZozWriterZoz7_Impl::OutputBinaryBuffer(ZozBinaryDataReader& reader)
{
    const int size = reader.GetSize();
    mIO->FieldWriteI(size);
    mIO->FieldWriteBlockBegin();
    if (size > 0) {
        mIO->FieldWriteBegin("BinaryData");
        const int chunk = mIO->GetFieldRMaxChunkSize();
        const char* data = nullptr;
        int length = 0;
        while (reader.GetNextChunk(data, length, chunk))
            mIO->FieldWriteR(data, length);
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
}

// ---- Definitions

namespace {

void Zoz7CountDefinitions(ZozWriterZoz7_Impl& writer, ZozDocument* document, int depth)
{
    // Documents nest through connections; a chain deeper than any scene holds is a loop.
    if (!document || depth > 64)
        return;
    const ZozScene* scene =
        document->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    const int count = document->mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(i);
        if (!object || object == document || (scene && object == ZozObjectOf(scene->GetRootNode())))
            continue;
        if (!object->GetObjectFlags(ZozObject::eSavable))
            continue;
        const ZozClassId classId = object->GetRuntimeClassId();
        if (classId.Is(ZozDocument::ClassId)) {
            Zoz7CountDefinitions(writer, static_cast<ZozDocument*>(object), depth + 1);
            continue;
        }
        writer.mTypeDefinition.AddObject(writer.DefinitionWordOf(*object), classId, object->IsRuntimePlug());
    }
}

} // namespace

void ZozWriterZoz7_Impl::BuildObjectDefinition(ZozDocument* document)
{
    mTypeDefinition.Clear();
    Zoz7CountDefinitions(*this, document, 0);
}

void ZozWriterZoz7_Impl::SetObjectWriteSupport()
{
    for (int i = 0; i < mTypeDefinition.GetDefinitionCount(); ++i) {
        KTypeDefinitionInfo& info = *mTypeDefinition.GetDefinition(i);
        const ZozClassId& classId = info.mClassId;
        if (classId.Is(ZozCollectionExclusive::ClassId)) {
            info.mGenericWrite = true;
        } else {
            for (const ZozClassId* own : kZoz7OwnWriterClasses)
                if (classId.Is(*own))
                    info.mGenericWrite = false;
        }
        if (classId.Is(ZozDocumentInfo::ClassId) || classId.Is(ZozGlobalSettings::ClassId) ||
            classId.Is(ZozDocument::ClassId))
            info.mTemplate = false;
    }
}

void ZozWriterZoz7_Impl::WritePropertyTemplate(const ZozClassId& classId)
{
    const ZozPropertyHandle* root = classId.GetRootClassDefaultPropertyHandle();
    if (!root || !root->Valid())
        return;
    const ZozPropertyHandle first = root->GetFirstDescendent();
    if (!first.Valid() || ZozProperty(first).GetFlag(ZozPropertyFlags::eNotSavable))
        return;
    mIO->FieldWriteBegin("PropertyTemplate");
    mIO->FieldWriteS(classId.GetName());
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteBegin("Properties70");
    mIO->FieldWriteBlockBegin();
    for (ZozPropertyHandle handle = first; handle.Valid(); handle = root->GetNextDescendent(handle)) {
        ZozProperty property(handle);
        WriteProperty(property);
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

void ZozWriterZoz7_Impl::WriteObjectDefinition(ZozDocument* document)
{
    if (!document)
        return;
    BuildObjectDefinition(document);
    if (mProgress)
        mProgress->SetTotal(float(mTypeDefinition.GetObjectCount()));
    SetObjectWriteSupport();
    mProgressQuiet = true;
    WriteSectionComments(" Object definitions");
    const int plugins = mManager->GetPluginCount();
    mIO->FieldWriteBegin("Definitions");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    mIO->FieldWriteI("Count", mTypeDefinition.GetObjectCount() + (plugins > 0 ? 1 : 0));
    for (int i = 0; i < mTypeDefinition.GetDefinitionCount(); ++i) {
        const KTypeDefinitionInfo& info = *mTypeDefinition.GetDefinition(i);
        mIO->FieldWriteBegin("ObjectType");
        mIO->FieldWriteS(info.mName);
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Count", info.mCount);
        if (info.mTemplate)
            WritePropertyTemplate(info.mClassId);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    if (plugins > 0) {
        mIO->FieldWriteBegin("ObjectType");
        mIO->FieldWriteS("PluginParameters");
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Count", plugins);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    mProgressQuiet = false;
}

} // namespace zudavi
