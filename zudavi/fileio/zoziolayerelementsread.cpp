// The layer-element records and "Layer" records of a geometry block, as every file generation reads them, the
// words of those records, and the count and index checks. Value arrays are copied once, from the record stream's
// decoded buffer into the element's own storage, without a call per value.

#include <climits>
#include <cstring>
#include <memory>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

// ---- Words

const char* GetMappingModeToken(ZozLayerElement::EMappingMode mode)
{
    if (mode < ZozLayerElement::eByControlPoint || mode > ZozLayerElement::eAllSame)
        return "NoMappingInformation";
    return ZozLayerElement::GetMappingModeName(mode);
}

ZozLayerElement::EMappingMode ConvertMappingModeToken(const char* token)
{
    if (!token)
        return ZozLayerElement::eNone;
    static const struct
    {
        const char* mWord;
        ZozLayerElement::EMappingMode mMode;
    } kWords[] = {
        {"NoMappingInformation", ZozLayerElement::eNone},
        {"ByVertice", ZozLayerElement::eByControlPoint},
        {"ByPolygonVertex", ZozLayerElement::eByPolygonVertex},
        {"ByPolygon", ZozLayerElement::eByPolygon},
        {"AllSame", ZozLayerElement::eAllSame},
        {"ByEdge", ZozLayerElement::eByEdge},
    };
    for (const auto& entry : kWords)
        if (std::strcmp(token, entry.mWord) == 0)
            return entry.mMode;
    return ZozLayerElement::eNone;
}

const char* GetReferenceModeToken(ZozLayerElement::EReferenceMode mode)
{
    if (mode == ZozLayerElement::eIndex)
        return "Index";
    if (mode == ZozLayerElement::eIndexToDirect)
        return "IndexToDirect";
    return "Direct";
}

ZozLayerElement::EReferenceMode ConvertReferenceModeToken(const char* token)
{
    if (token && std::strcmp(token, "Index") == 0)
        return ZozLayerElement::eIndex;
    if (token && std::strcmp(token, "IndexToDirect") == 0)
        return ZozLayerElement::eIndexToDirect;
    return ZozLayerElement::eDirect;
}

const char* GetBlendModeToken(int mode)
{
    return ZozLayerElementTexture::GetBlendModeToken(mode);
}

ZozLayerElementTexture::EBlendMode ConvertBlendModeToken(const char* token)
{
    // "Translucent" (0) is written but never read back: the comparison starts at "Add".
    if (token)
        for (int mode = ZozLayerElementTexture::eAdd; mode < ZozLayerElementTexture::eBlendModeCount; ++mode)
            if (std::strcmp(token, ZozLayerElementTexture::sBlendModeTokens[mode]) == 0)
                return ZozLayerElementTexture::EBlendMode(mode);
    return ZozLayerElementTexture::eNormal;
}

int ZozIOExpectedElementCount(const ZozGeometryBase* geometry, ZozLayerElement::EMappingMode mapping)
{
    if (!geometry || unsigned(mapping) > 5)
        return 0;
    switch (mapping) {
    case ZozLayerElement::eByControlPoint:
        return geometry->GetControlPointsCount();
    case ZozLayerElement::eByPolygonVertex:
    case ZozLayerElement::eByPolygon:
    case ZozLayerElement::eByEdge: {
        // Other geometries have one polygon, one vertex and one edge as far as their elements go.
        if (!geometry->GetClassId().Is(ZozMesh::ClassId))
            return 1;
        const ZozMesh* mesh = static_cast<const ZozMesh*>(geometry);
        if (mapping == ZozLayerElement::eByPolygonVertex)
            return mesh->GetPolygonVertexCount();
        if (mapping == ZozLayerElement::eByPolygon)
            return mesh->GetPolygonCount();
        return mesh->GetMeshEdgeCount();
    }
    default:
        return 1;
    }
}

namespace {

using ElementList = ZozIOLayerElementList;

// The expected count of a read: a mesh whose corners are still arriving has its polygons made first.
int LayerIOExpectedElementCount(const ZozIOReadContext& context, const ZozGeometryBase* geometry,
                                ZozLayerElement::EMappingMode mapping)
{
    if (geometry && mapping == ZozLayerElement::eByPolygon)
        context.mIO.SettleJoinTasks(geometry);
    return ZozIOExpectedElementCount(geometry, mapping);
}

struct LayerIOIndexMessages
{
    int mKind;
    const char* mCount;
    const char* mRange;
};

const LayerIOIndexMessages kLayerIOIndexMessages[] = {
    {ZozLayerElement::eNormal, "[LayerElement] Bad number of elements in array (NormalsIndex)",
     "[LayerElement] Bad value in array (NormalsIndex) would cause an out of bounds access"},
    {ZozLayerElement::eBinormal, "[LayerElement] Bad number of elements in array (BinormalsIndex)",
     "[LayerElement] Bad value in array (BinormalsIndex) would cause an out of bounds access"},
    {ZozLayerElement::eTangent, "[LayerElement] Bad number of elements in array (TangentsIndex)",
     "[LayerElement] Bad value in array (TangentsIndex) would cause an out of bounds access"},
    {ZozLayerElement::ePolygonGroup, "[LayerElement] Bad number of elements in array (PolygonGroup)",
     "[LayerElement] Bad value in array (PolygonGroup) would cause an out of bounds access"},
    {ZozLayerElement::eUV, "[LayerElement] Bad number of elements in array (UVIndex)",
     "[LayerElement] Bad value in array (UVIndex) would cause an out of bounds access"},
    {ZozLayerElement::eVertexColor, "[LayerElement] Bad number of elements in array (VertexColorsIndex)",
     "[LayerElement] Bad value in array (VertexColorsIndex) would cause an out of bounds access"},
    {ZozLayerElement::eUserData, "[LayerElement] Bad number of elements in array (UserData)",
     "[LayerElement] Bad value in array (UserData) would cause an out of bounds access"},
    {ZozLayerElement::eTextureDiffuse, "[LayerElement] Bad number of elements in array (Texture)",
     "[LayerElement] Bad value in array (Texture) would cause an out of bounds access"},
};

const LayerIOIndexMessages& LayerIOMessagesOf(int kind)
{
    for (const LayerIOIndexMessages& entry : kLayerIOIndexMessages)
        if (entry.mKind == kind)
            return entry;
    return kLayerIOIndexMessages[0];
}

bool LayerIOIsGeometry(const ZozGeometryBase* container)
{
    return container && container->GetRuntimeClassId().Is(ZozGeometry::ClassId);
}

// A shape's elements hold differences from a base geometry that the connections name only after the read:
// their counts are checked against that base when the shape is rebuilt, not here.
bool LayerIOIsShape(const ZozGeometryBase* container)
{
    return container && container->GetRuntimeClassId().Is(ZozShape::ClassId);
}

void LayerIOReport(ZozStatus& status, ZozStatus::EStatusCode code, const char* message)
{
    status.SetCode(code, "%s", message);
}

// The frame every element record shares; version and the reference word's mode as read.
struct LayerIOFrame
{
    int mVersion = 0;
    ZozLayerElement::EReferenceMode mReference = ZozLayerElement::eDirect;
};

template <typename T>
int LayerIOExpectedCount(const ZozIOReadContext& context, ZozGeometryBase* container,
                         ZozLayerElementTemplate<T>* element);
template <typename T>
int LayerIOReadValueArray(const ZozIOReadContext& context, const char* field,
                          ZozLayerElementArrayTemplate<int>& indices, ZozGeometryBase* container,
                          ZozLayerElementTemplate<T>* element, int kind);

// "Version", then "Name" from nameFrom on (0: always), then the two words into the element (the reference
// word only when setReference).
LayerIOFrame LayerIOReadFrame(ZozIO& io, ZozLayerElement& element, int nameFrom, bool setReference = true)
{
    LayerIOFrame frame;
    frame.mVersion = io.FieldReadI("Version", 0);
    if (frame.mVersion >= nameFrom)
        element.SetName(ZozObject::StripPrefix(io.FieldReadC("Name", "")).Buffer());
    element.SetMappingMode(ConvertMappingModeToken(io.FieldReadC("MappingInformationType", "")));
    frame.mReference = ConvertReferenceModeToken(io.FieldReadC("ReferenceInformationType", ""));
    if (setReference)
        element.SetReferenceMode(frame.mReference);
    return frame;
}

// An element array as the record stream's target: the values are decoded straight into it, width values of
// valueBytes bytes to an element of T. The rest of each element is zero, or, when the caller fills it itself
// (gapsFilled), left unwritten. Finish gives the hold back; the array is empty when nothing was read. With
// mayWait, the caller reads and resizes the array only after the read's array batch joins.
template <typename T> class LayerIOArrayTarget : public ZozIOArrayTarget
{
public:
    LayerIOArrayTarget(ZozLayerElementArrayTemplate<T>& array, int width, size_t valueBytes, bool gapsFilled,
                       bool mayWait = false)
        : mArray(array), mOverwrite(gapsFilled || size_t(width) * valueBytes == sizeof(T)), mMayWait(mayWait)
    {
        mWidth = width;
        mStride = int(sizeof(T));
        // Gaps the caller fills itself may be zeroed on the way.
        mGapsZeroable = gapsFilled;
    }
    LayerIOArrayTarget(const LayerIOArrayTarget&) = delete;
    LayerIOArrayTarget& operator=(const LayerIOArrayTarget&) = delete;
    ~LayerIOArrayTarget() override
    {
        if (mData)
            mArray.Release(&mData);
    }

    void* Reserve(int count) override
    {
        mArray.Clear();
        const int items = count / mWidth;
        if (items <= 0)
            return nullptr;
        // Storage the decode writes whole needs no zeroing first.
        if (mOverwrite)
            mArray.SetCountForOverwrite(items);
        else
            mArray.SetCountDiscarded(items);
        mData = mArray.GetLocked(ZozLayerElementArray::eReadWriteLock);
        mDeferrable = mMayWait;
        return mData;
    }
    // The number of values read, as the stream answered; 0 empties the array.
    void Finish(int read)
    {
        if (mData)
            mArray.Release(&mData);
        mData = nullptr;
        if (read <= 0)
            mArray.Clear();
    }

private:
    ZozLayerElementArrayTemplate<T>& mArray;
    bool mOverwrite;
    bool mMayWait;
    T* mData = nullptr;
};

// The named array (or, for files without arrays, the record's list of values) into the element array; the number
// of values read, -1 without the field. With mayWait the values may arrive when the read's array batch joins:
// the caller neither reads nor resizes the array before (JoinArrays).
// An index array's range, for a worker to check when its values go to one.
struct LayerIOWaitCheck
{
    int mLowest;
    long long mBound;
    // Set when the values went to a worker, which checks them.
    bool mDeferred = false;
};

template <typename T, typename V>
int LayerIOReadInto(const ZozIOReadContext& context, const char* field, ZozLayerElementArrayTemplate<T>& array,
                    int width, bool gapsFilled = false, bool mayWait = false, LayerIOWaitCheck* check = nullptr,
                    bool* gapsZeroed = nullptr)
{
    ZozIO& io = context.mIO;
    if (!io.FieldReadBegin(field))
        return -1;
    LayerIOArrayTarget<T> target(array, width, sizeof(V), gapsFilled, mayWait);
    if (check) {
        target.mCheckRange = true;
        target.mLowest = check->mLowest;
        target.mBound = check->mBound;
    }
    int n = 0;
    // Bools come here only as lists.
    if constexpr (std::is_same_v<V, bool>)
        n = io.FieldReadRunInto(target, static_cast<const V*>(nullptr));
    else
        n = context.mValueLists ? io.FieldReadRunInto(target, static_cast<const V*>(nullptr))
                                : io.FieldReadArrayInto(target, static_cast<const V*>(nullptr));
    target.Finish(n);
    if (check)
        check->mDeferred = target.mDeferred;
    if (gapsZeroed)
        *gapsZeroed = n > 0 && target.mGapsZeroed;
    io.FieldReadEnd();
    return n;
}

// Plain values of the stream's type V into an array of T, converted value by value in one loop.
template <typename T, typename V>
void LayerIOFillValues(ZozLayerElementArrayTemplate<T>& array, const V* values, int count)
{
    array.Clear();
    if (count <= 0)
        return;
    array.SetCountDiscarded(count);
    T* data = array.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!data)
        return;
    for (int i = 0; i < count; ++i)
        data[i] = T(values[i]);
    array.Release(&data);
}

// A list of scalar values read whole into a buffer of its own, for a conversion after.
template <typename R> class LayerIOBufferTarget : public ZozIOArrayTarget
{
public:
    void* Reserve(int count) override
    {
        mValues.reset(new R[size_t(count)]);
        return mValues.get();
    }
    const R* Values() const { return mValues.get(); }

private:
    std::unique_ptr<R[]> mValues;
};

// Values of the stream's type V, straight in when the types agree, else converted.
template <typename T, typename V>
int LayerIOReadValues(const ZozIOReadContext& context, const char* field, ZozLayerElementArrayTemplate<T>& array)
{
    ZozIO& io = context.mIO;
    if (context.mValueLists) {
        // Lists are read as bool, int or double values, the scalar reads' own conversions.
        using R =
            std::conditional_t<std::is_same_v<V, bool>, bool, std::conditional_t<std::is_integral_v<V>, int, double>>;
        if constexpr (std::is_same_v<T, R>) {
            const int n = LayerIOReadInto<T, R>(context, field, array, 1);
            return n > 0 ? n : 0;
        } else {
            if (!io.FieldReadBegin(field))
                return 0;
            LayerIOBufferTarget<R> target;
            const int n = io.FieldReadRunInto(target, static_cast<const R*>(nullptr));
            LayerIOFillValues<T, R>(array, target.Values(), n);
            io.FieldReadEnd();
            return n;
        }
    }
    if constexpr (std::is_same_v<T, V> && (std::is_same_v<V, int> || std::is_same_v<V, double>)) {
        const int n = LayerIOReadInto<T, V>(context, field, array, 1);
        return n > 0 ? n : 0;
    } else {
        if (!io.FieldReadBegin(field))
            return 0;
        int n = 0;
        const V* values = io.FieldReadArray(n, static_cast<const V*>(nullptr));
        LayerIOFillValues<T, V>(array, values, n);
        io.FieldReadEnd();
        return n;
    }
}

// The w list of a vector kind as the record stream's target: with one w for each vector, straight into the
// fourth component of the vectors; a list of another length goes to a buffer of its own first, and the vectors
// it reaches take their w from there.
class LayerIOWTarget : public ZozIOArrayTarget
{
public:
    LayerIOWTarget(ZozLayerElementArrayTemplate<ZozVector4>& direct, int vectors) : mDirect(direct), mVectors(vectors)
    {
    }
    LayerIOWTarget(const LayerIOWTarget&) = delete;
    LayerIOWTarget& operator=(const LayerIOWTarget&) = delete;
    ~LayerIOWTarget() override
    {
        if (mData)
            mDirect.Release(&mData);
    }
    void* Reserve(int count) override
    {
        if (count <= 0)
            return nullptr;
        if (count == mVectors) {
            mData = mDirect.GetLocked(ZozLayerElementArray::eReadWriteLock);
            mStride = int(sizeof(ZozVector4));
            // Straight into the fourth components, which nothing reads before the batch joins; the vectors' other
            // components may be arriving beside them.
            mDeferrable = true;
            return mData ? &mData[0].mData[3] : nullptr;
        }
        mStride = 0;
        mOwn.reset(static_cast<double*>(ZozMalloc(ZozAllocSize(uint64_t(count), sizeof(double)))));
        return mOwn.get();
    }
    // Takes the stream's answer (the values read, 0 when the list could not be read); the number of values read.
    // The first Placed() vectors then have their w from the list.
    int Finish(int read)
    {
        const int m = read > 0 ? read : 0;
        if (mData) {
            mPlaced = m == mVectors ? m : 0;
        } else if (mOwn && m > 0) {
            const int shared = m < mVectors ? m : mVectors;
            if (shared > 0 && (mData = mDirect.GetLocked(ZozLayerElementArray::eReadWriteLock))) {
                for (int i = 0; i < shared; ++i)
                    mData[i].mData[3] = mOwn.get()[i];
                mPlaced = shared;
            }
        }
        if (mData)
            mDirect.Release(&mData);
        mData = nullptr;
        return m;
    }
    int Placed() const { return mPlaced; }

private:
    ZozLayerElementArrayTemplate<ZozVector4>& mDirect;
    int mVectors;
    int mPlaced = 0;
    ZozVector4* mData = nullptr;
    ZozOwnedBlock<double> mOwn;
};

// w from the vector first on is 0: the vectors' storage was left unwritten there.
void LayerIOZeroW(ZozLayerElementArrayTemplate<ZozVector4>& direct, int first, int vectors)
{
    if (first >= vectors)
        return;
    ZozVector4* data = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!data)
        return;
    for (int i = first; i < vectors; ++i)
        data[i].mData[3] = 0.0;
    direct.Release(&data);
}

// The vector kinds: normal, binormal, tangent.
struct LayerIOVectorKind
{
    const char* mRecord;
    const char* mValues;
    const char* mW;
    const char* mIndex;
    int mKind;
    const char* mCountMessage;
    const char* mWMessage;
};

template <typename Kind>
void LayerIOReadVectorKind(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list,
                           const LayerIOVectorKind& kind)
{
    ZozIO& io = context.mIO;
    while (io.FieldReadBegin(kind.mRecord)) {
        Kind* element = Kind::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            const LayerIOFrame frame = LayerIOReadFrame(io, *element, 101);
            auto& direct = element->GetDirectArray();
            int vectors = 0;
            // The w of the vectors is left unwritten until the w list has given what it has, or zeroed with the
            // vectors; then an array still arriving may be writing them, and they are not written here again.
            bool wZeroed = false;
            const int values =
                LayerIOReadInto<ZozVector4, double>(context, kind.mValues, direct, 3, true, true, nullptr, &wZeroed);
            int placed = 0;
            if (values >= 0) {
                vectors = values / 3;
                if (context.mStrict && vectors != LayerIOExpectedCount(context, container, element)) {
                    LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter, kind.mCountMessage);
                    io.JoinArrays();
                    element->Clear();
                    vectors = 0;
                }
            }
            // Files without arrays keep no w list: w stays 0.
            if (!context.mValueLists && frame.mVersion >= 102 && io.FieldReadBegin(kind.mW)) {
                LayerIOWTarget target(direct, vectors);
                const int read = io.FieldReadArrayInto(target, static_cast<const double*>(nullptr));
                // w this thread places itself wait for the vectors still arriving in place.
                if (wZeroed && !target.mDeferred)
                    io.JoinArrays();
                const int m = target.Finish(read);
                placed = target.Placed();
                // Checked in every mode: a short list leaves the later vectors' w at 0.
                if (m != vectors)
                    LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter, kind.mWMessage);
                io.FieldReadEnd();
            }
            // The w a short list left out are written beside vectors that may still be arriving.
            if (!wZeroed)
                LayerIOZeroW(direct, placed, direct.GetCount());
            if (frame.mReference == ZozLayerElement::eIndex || frame.mReference == ZozLayerElement::eIndexToDirect)
                LayerIOReadValueArray(context, kind.mIndex, element->GetIndexArray(), container,
                                      static_cast<ZozLayerElementTemplate<ZozVector4>*>(element), kind.mKind);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
}

// The plain-value kinds without an index array: smoothing, visibility, creases, hole. The count is checked
// whether or not the field is present.
template <typename Kind, typename T, typename V>
void LayerIOReadPlainValues(const ZozIOReadContext& context, ZozGeometryBase* container, Kind* element,
                            const char* field, const char* message)
{
    const int n = LayerIOReadValues<T, V>(context, field, element->GetDirectArray());
    if (context.mStrict &&
        n != LayerIOExpectedCount(context, container, static_cast<ZozLayerElementTemplate<T>*>(element))) {
        LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter, message);
        element->Clear();
    }
}

template <typename Kind, typename T, typename V>
void LayerIOReadPlainKind(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list,
                          const char* record, const char* field, const char* message, int nameFrom)
{
    ZozIO& io = context.mIO;
    while (io.FieldReadBegin(record)) {
        Kind* element = Kind::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            LayerIOReadFrame(io, *element, nameFrom);
            LayerIOReadPlainValues<Kind, T, V>(context, container, element, field, message);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
}

// A user-data column of storage type V: its values, their count (0 without the field).
template <typename V> int LayerIOReadColumn(const ZozIOReadContext& context, void* column)
{
    ZozIO& io = context.mIO;
    if (!column) {
        int n = 0;
        if (io.FieldReadBegin("UserData")) {
            if (context.mValueLists)
                n = io.FieldReadGetRemain();
            else
                io.FieldReadArray(n, static_cast<const V*>(nullptr));
            io.FieldReadEnd();
        }
        return n;
    }
    return LayerIOReadValues<V, V>(
        context, "UserData",
        *static_cast<ZozLayerElementArrayTemplate<V>*>(static_cast<ZozLayerElementArray*>(column)));
}

bool LayerIOIsColumnType(EZozType type)
{
    return type == eZozBool || type == eZozInt || type == eZozFloat || type == eZozDouble;
}

// ---- Checks

// The count a direct array must have; -1 without a container that is a geometry.
template <typename T>
int LayerIOExpectedCount(const ZozIOReadContext& context, ZozGeometryBase* container,
                         ZozLayerElementTemplate<T>* element)
{
    // A shape's values are taken as read; the rebuild counts them against the base geometry.
    if (element && LayerIOIsShape(container))
        return element->GetDirectArray().GetCount();
    if (!element || !LayerIOIsGeometry(container))
        return -1;
    if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
        return element->GetDirectArray().GetCount();
    return LayerIOExpectedElementCount(context, container, element->GetMappingMode());
}

// Whether every value lies in [lowest, bound): one pass without branches in int compares, which the compiler
// vectorises.
bool LayerIOAllWithin(const int* values, int n, int lowest, long long bound)
{
    if (bound <= lowest)
        return n <= 0;
    // A bound past every int leaves only the lower one.
    const int highest = bound > INT_MAX ? INT_MAX : int(bound - 1);
    int outside = 0;
    for (int i = 0; i < n; ++i)
        outside |= (values[i] < lowest) | (values[i] > highest);
    return outside == 0;
}

// The named index array into the element's index array; the number of values kept (0 when refused).
template <typename T>
int LayerIOReadValueArray(const ZozIOReadContext& context, const char* field,
                          ZozLayerElementArrayTemplate<int>& indices, ZozGeometryBase* container,
                          ZozLayerElementTemplate<T>* element, int kind)
{
    // The strict read needs a geometry to check against; without one nothing is read. A shape's index array maps
    // the items of a base geometry unknown here: its range is checked now, its count by the rebuild.
    const bool shape = LayerIOIsShape(container);
    if (context.mStrict && !shape && (!element || !LayerIOIsGeometry(container)))
        return 0;
    // The range is checked in every mode, as these values index arrays later; the count only when strict. Nothing
    // the read does changes the bounds, so they are known before it, and a worker that inflates the values can
    // check them; nothing here reads the values before the batch joins.
    const ZozLayerElement::EMappingMode mapping = element ? element->GetMappingMode() : ZozLayerElement::eNone;
    const int expected = container ? LayerIOExpectedElementCount(context, container, mapping) : 0;
    // A shape marks an unchanged item with -1 whatever the mapping.
    const int lowest = (shape || mapping == ZozLayerElement::eByPolygonVertex ||
                        mapping == ZozLayerElement::eByPolygon || mapping == ZozLayerElement::eByEdge)
                           ? -1
                           : 0;
    // Group numbers index nothing: only the lower bound applies to them.
    long long bound = 2147483648LL;
    if (kind == ZozLayerElement::eTextureDiffuse) {
        // Texture ids name the node's textures, which the connections bring only later: all-same ids are not
        // bounded, the others by the items of their mapping.
        if (mapping != ZozLayerElement::eAllSame)
            bound = expected;
    } else if (element && kind != ZozLayerElement::ePolygonGroup) {
        bound =
            element->GetReferenceMode() == ZozLayerElement::eDirect ? expected : element->GetDirectArray().GetCount();
    }
    LayerIOWaitCheck check{lowest, bound};
    const int n = LayerIOReadInto<int, int>(context, field, indices, 1, false, true, &check);
    if (n < 0)
        return 0;
    const LayerIOIndexMessages& messages = LayerIOMessagesOf(kind);
    const bool countMismatch = context.mStrict && !shape && n != expected;
    if (countMismatch)
        LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter, messages.mCount);

    if (n > 0 && !check.mDeferred) {
        const int* data = indices.GetLocked(ZozLayerElementArray::eReadLock);
        const bool inRange = data != nullptr && LayerIOAllWithin(data, n, lowest, bound);
        if (data)
            indices.Release(const_cast<int**>(&data));
        if (!inRange) {
            LayerIOReport(context.mStatus, ZozStatus::eIndexOutOfRange, messages.mRange);
            // The element's values may still be arriving.
            context.mIO.JoinArrays();
            if (element)
                element->Clear();
            else
                indices.Clear();
            return 0;
        }
    }
    if (countMismatch) {
        context.mIO.JoinArrays();
        if (element)
            element->Clear();
        return 0;
    }
    return n;
}

} // namespace

// ---- Kinds

bool ZozIOReadLayerElementsMaterial(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    ZozIO& io = context.mIO;
    while (io.FieldReadBegin("LayerElementMaterial")) {
        ZozLayerElementMaterial* element = ZozLayerElementMaterial::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            LayerIOReadFrame(io, *element, 101);
            // Material indices point into the node's materials, connected later: they are kept as read.
            LayerIOReadInto<int, int>(context, "Materials", element->GetIndexArray(), 1, false, true);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
    return true;
}

bool ZozIOReadLayerElementsNormal(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadVectorKind<ZozLayerElementNormal>(context, container, list,
                                                 {"LayerElementNormal", "Normals", "NormalsW", "NormalsIndex",
                                                  ZozLayerElement::eNormal,
                                                  "[LayerElement] Bad number of elements in array (Normals)",
                                                  "[LayerElement] Bad number of elements in array (NormalsW)"});
    return true;
}

bool ZozIOReadLayerElementsBinormal(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadVectorKind<ZozLayerElementBinormal>(context, container, list,
                                                   {"LayerElementBinormal", "Binormals", "BinormalsW", "BinormalsIndex",
                                                    ZozLayerElement::eBinormal,
                                                    "[LayerElement] Bad number of elements in array (Binormals)",
                                                    "[LayerElement] Bad number of elements in array (BinormalsW)"});
    return true;
}

bool ZozIOReadLayerElementsTangent(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadVectorKind<ZozLayerElementTangent>(context, container, list,
                                                  {"LayerElementTangent", "Tangents", "TangentsW", "TangentsIndex",
                                                   ZozLayerElement::eTangent,
                                                   "[LayerElement] Bad number of elements in array (Tangents)",
                                                   "[LayerElement] Bad number of elements in array (TangentsW)"});
    return true;
}

bool ZozIOReadLayerElementsVertexColor(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    ZozIO& io = context.mIO;
    while (io.FieldReadBegin("LayerElementColor")) {
        ZozLayerElementVertexColor* element = ZozLayerElementVertexColor::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            LayerIOReadFrame(io, *element, 101);
            const int values =
                LayerIOReadInto<ZozColor, double>(context, "Colors", element->GetDirectArray(), 4, false, true);
            if (values >= 0) {
                const int colors = values / 4;
                if (context.mStrict &&
                    colors != LayerIOExpectedCount(context, container,
                                                   static_cast<ZozLayerElementTemplate<ZozColor>*>(element))) {
                    LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter,
                                  "[LayerElement] Bad number of elements in array (VertexColor)");
                    io.JoinArrays();
                    element->Clear();
                }
            }
            if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
                LayerIOReadValueArray(context, "ColorIndex", element->GetIndexArray(), container,
                                      static_cast<ZozLayerElementTemplate<ZozColor>*>(element),
                                      ZozLayerElement::eVertexColor);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
    return true;
}

bool ZozIOReadLayerElementsChannelUV(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list,
                                     int channel)
{
    ZozIO& io = context.mIO;
    const char* record = ZozLayerElement::sTextureUVNames[channel - ZozLayerElement::sTypeTextureStartIndex];
    while (io.FieldReadBegin(record)) {
        ZozLayerElementUV* element = ZozLayerElementUV::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            LayerIOReadFrame(io, *element, 101);
            const int values =
                LayerIOReadInto<ZozVector2, double>(context, "UV", element->GetDirectArray(), 2, false, true);
            if (values >= 0) {
                const int pairs = values / 2;
                if (context.mStrict &&
                    pairs != LayerIOExpectedCount(context, container,
                                                  static_cast<ZozLayerElementTemplate<ZozVector2>*>(element))) {
                    LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter,
                                  "[LayerElement] Bad number of elements in array (UV)");
                    io.JoinArrays();
                    element->Clear();
                }
            }
            if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
                LayerIOReadValueArray(context, "UVIndex", element->GetIndexArray(), container,
                                      static_cast<ZozLayerElementTemplate<ZozVector2>*>(element), ZozLayerElement::eUV);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
    return true;
}

bool ZozIOReadLayerElementsTexture(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list,
                                   int channel)
{
    ZozIO& io = context.mIO;
    const char* record = ZozLayerElement::sTextureNames[channel - ZozLayerElement::sTypeTextureStartIndex];
    while (io.FieldReadBegin(record)) {
        ZozLayerElementTexture* element = ZozLayerElementTexture::Create(container, "");
        io.FieldReadI();
        bool kept = false;
        if (io.FieldReadBlockBegin()) {
            const LayerIOFrame frame = LayerIOReadFrame(io, *element, 101);
            element->SetBlendMode(ConvertBlendModeToken(io.FieldReadC("BlendMode", "")));
            double alpha = io.FieldReadD("TextureAlpha", 0.0);
            // NaN fails both comparisons and is kept out as well.
            alpha = alpha >= 0.0 ? (alpha <= 1.0 ? alpha : 1.0) : 0.0;
            element->SetAlpha(alpha);
            // A texture element without ids stands for nothing: it is not listed, and a layer naming it gets
            // nothing.
            if (frame.mReference == ZozLayerElement::eIndex || frame.mReference == ZozLayerElement::eIndexToDirect)
                kept = LayerIOReadValueArray(context, "TextureId", element->GetIndexArray(), container,
                                             static_cast<ZozLayerElementTemplate<ZozTexture*>*>(element),
                                             ZozLayerElement::eTextureDiffuse) > 0;
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        // An element no list takes is never attached: it goes at once rather than with nothing holding it.
        if (kept)
            list.Add(element);
        else
            element->Destroy();
    }
    return true;
}

bool ZozIOReadLayerElementsPolygonGroup(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    ZozIO& io = context.mIO;
    while (io.FieldReadBegin("LayerElementPolygonGroup")) {
        ZozLayerElementPolygonGroup* element = ZozLayerElementPolygonGroup::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            LayerIOReadFrame(io, *element, 101);
            LayerIOReadValueArray(context, "PolygonGroup", element->GetIndexArray(), container,
                                  static_cast<ZozLayerElementTemplate<int>*>(element), ZozLayerElement::ePolygonGroup);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
    return true;
}

bool ZozIOReadLayerElementsSmoothing(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    ZozIO& io = context.mIO;
    const char* message = "[LayerElement] Bad number of elements in array (Smoothing)";
    while (io.FieldReadBegin("LayerElementSmoothing")) {
        ZozLayerElementSmoothing* element = ZozLayerElementSmoothing::Create(container, "");
        io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            // The smoothing element keeps the reference mode it was made with.
            const LayerIOFrame frame = LayerIOReadFrame(io, *element, 101, false);
            if (frame.mVersion <= 101)
                LayerIOReadPlainValues<ZozLayerElementSmoothing, int, bool>(context, container, element, "Smoothing",
                                                                            message);
            else
                LayerIOReadPlainValues<ZozLayerElementSmoothing, int, int>(context, container, element, "Smoothing",
                                                                           message);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        list.Add(element);
    }
    return true;
}

bool ZozIOReadLayerElementsVisibility(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadPlainKind<ZozLayerElementVisibility, bool, bool>(
        context, container, list, "LayerElementVisibility", "Visibility",
        "[LayerElement] Bad number of elements in array (Visibility)", 101);
    return true;
}

bool ZozIOReadLayerElementEdgeCrease(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadPlainKind<ZozLayerElementCrease, double, double>(
        context, container, list, "LayerElementEdgeCrease", "EdgeCrease",
        "[LayerElement] Bad number of elements in array (Crease)", 0);
    return true;
}

bool ZozIOReadLayerElementVertexCrease(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadPlainKind<ZozLayerElementCrease, double, double>(
        context, container, list, "LayerElementVertexCrease", "VertexCrease",
        "[LayerElement] Bad number of elements in array (Crease)", 0);
    return true;
}

bool ZozIOReadLayerElementHole(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    LayerIOReadPlainKind<ZozLayerElementHole, bool, bool>(context, container, list, "LayerElementHole", "Hole",
                                                          "[LayerElement] Bad number of elements in array (Hole)", 0);
    return true;
}

bool ZozIOReadLayerElementsUserData(const ZozIOReadContext& context, ZozGeometryBase* container, ElementList& list)
{
    ZozIO& io = context.mIO;
    while (io.FieldReadBegin("LayerElementUserData")) {
        io.FieldReadI();
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            list.Add(nullptr);
            continue;
        }
        const int id = io.FieldReadI("UserDataId", 0);

        // First pass: the columns' names and types; every column must have an array type.
        ZozArray<ZozDataType> types;
        ZozStringList names;
        bool usable = true;
        while (io.FieldReadBegin("UserDataArray")) {
            if (io.FieldReadBlockBegin()) {
                const ZozString name = io.FieldReadC("UserDataName", "");
                ZozDataType type = context.mManager.GetDataTypeFromName(io.FieldReadC("UserDataType", ""));
                usable = usable && LayerIOIsColumnType(type.GetType());
                types.Add(type);
                names.Add(name.Buffer());
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        if (!usable) {
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
            continue;
        }
        ZozArray<const char*> namePointers;
        for (int i = 0; i < names.GetCount(); ++i)
            namePointers.Add(names.GetStringAt(i));
        ZozLayerElementUserData* element = ZozLayerElementUserData::Create(container, "", id, types, namePointers);
        LayerIOReadFrame(io, *element, 101);
        io.FieldReadResetPosition();

        // Second pass: the values, column by column; every column ends with the last column's length.
        const int columns = element->GetColumnCount();
        for (int j = 0; io.FieldReadBegin("UserDataArray"); ++j) {
            if (io.FieldReadBlockBegin()) {
                const EZozType type = j < columns ? element->GetColumnDataType(j).GetType() : eZozUndefined;
                void* column = j < columns ? element->GetDirectArrayVoid(j) : nullptr;
                int n = 0;
                switch (type) {
                case eZozBool:
                    n = LayerIOReadColumn<bool>(context, column);
                    break;
                case eZozInt:
                    n = LayerIOReadColumn<int>(context, column);
                    break;
                case eZozFloat:
                    n = LayerIOReadColumn<float>(context, column);
                    break;
                case eZozDouble:
                    n = LayerIOReadColumn<double>(context, column);
                    break;
                default:
                    break;
                }
                if (context.mStrict && j < columns) {
                    const ZozLayerElement::EMappingMode mapping = element->GetMappingMode();
                    int expected = -1;
                    if (LayerIOIsGeometry(container)) {
                        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect ||
                            mapping == ZozLayerElement::eNone || mapping == ZozLayerElement::eAllSame)
                            expected = element->GetArrayCount(j);
                        else
                            expected = LayerIOExpectedElementCount(context, container, mapping);
                    }
                    if (n != expected) {
                        LayerIOReport(context.mStatus, ZozStatus::eInvalidParameter,
                                      "[LayerElement] Bad number of elements in array (UserData)");
                        n = 0;
                    }
                }
                element->ResizeAllDirectArrays(n);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            LayerIOReadValueArray(context, "UserDataIndex", element->GetIndexArray(), container,
                                  static_cast<ZozLayerElementTemplate<void*>*>(element), ZozLayerElement::eUserData);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        list.Add(element);
    }
    return true;
}

// ---- Layers

bool ZozIOReadLayerElements(const ZozIOReadContext& context, ZozGeometryBase& geometry)
{
    ZozIO& io = context.mIO;
    ZozGeometryBase* container = &geometry;
    const int channels = ZozLayerElement::sTypeTextureCount;
    ElementList materials, normals, binormals, tangents, colors, groups, smoothing, userData, visibility, edgeCreases,
        vertexCreases, holes;
    ElementList uvs[ZozLayerElement::sTypeTextureCount];
    ElementList textures[ZozLayerElement::sTypeTextureCount];

    const char* const kPrefix = "Import|AdvOptGrp|FileFormat|Zoz|";
    auto on = [&](const char* kind) { return context.GetImportBool((ZozString(kPrefix) + kind).Buffer(), true); };
    ZozIOReadLayerElementsMaterial(context, container, materials);
    if (on("LayerElementNormal"))
        ZozIOReadLayerElementsNormal(context, container, normals);
    if (on("LayerElementBinormal"))
        ZozIOReadLayerElementsBinormal(context, container, binormals);
    if (on("LayerElementTangent"))
        ZozIOReadLayerElementsTangent(context, container, tangents);
    if (on("LayerElementVertexColor"))
        ZozIOReadLayerElementsVertexColor(context, container, colors);
    if (on("LayerElementPolygroup"))
        ZozIOReadLayerElementsPolygonGroup(context, container, groups);
    if (on("LayerElementSmoothing"))
        ZozIOReadLayerElementsSmoothing(context, container, smoothing);
    if (on("LayerElementUserData"))
        ZozIOReadLayerElementsUserData(context, container, userData);
    if (on("LayerElementVisibility"))
        ZozIOReadLayerElementsVisibility(context, container, visibility);
    if (on("LayerElementEdgeCrease"))
        ZozIOReadLayerElementEdgeCrease(context, container, edgeCreases);
    if (on("LayerElementVertexCrease"))
        ZozIOReadLayerElementVertexCrease(context, container, vertexCreases);
    if (on("LayerElementHole"))
        ZozIOReadLayerElementHole(context, container, holes);
    for (int i = 0; i < channels; ++i) {
        // Only files without arrays hold texture records; the others keep textures on the node alone.
        if (context.mValueLists)
            ZozIOReadLayerElementsTexture(context, container, textures[i], ZozLayerElement::sTypeTextureStartIndex + i);
        ZozIOReadLayerElementsChannelUV(context, container, uvs[i], ZozLayerElement::sTypeTextureStartIndex + i);
    }

    auto pick = [](ElementList& list, int index) { return index < list.GetCount() ? list[index] : nullptr; };
    while (io.FieldReadBegin("Layer")) {
        const int number = io.FieldReadI();
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            continue;
        }
        while (io.FieldReadBegin("LayerElement")) {
            if (!io.FieldReadBlockBegin()) {
                io.FieldReadEnd();
                continue;
            }
            if (!geometry.GetLayer(number))
                geometry.CreateLayer();
            ZozLayer* layer = geometry.GetLayer(number);
            const ZozString type = io.FieldReadC("Type", "");
            const int index = io.FieldReadI("TypedIndex", 0);
            if (layer && index >= 0) {
                if (type == "LayerElementMaterial") {
                    if (ZozLayerElement* element = pick(materials, index))
                        layer->SetMaterials(static_cast<ZozLayerElementMaterial*>(element));
                    else if (index == 0 && materials.GetCount() == 0) {
                        ZozLayerElementMaterial* material = ZozLayerElementMaterial::Create(container, "");
                        material->SetMappingMode(ZozLayerElement::eAllSame);
                        material->SetReferenceMode(ZozLayerElement::eDirect);
                        layer->SetMaterials(material);
                    }
                } else if (type == "LayerElementNormal") {
                    if (ZozLayerElement* element = pick(normals, index))
                        layer->SetNormals(static_cast<ZozLayerElementNormal*>(element));
                } else if (type == "LayerElementBinormal") {
                    if (ZozLayerElement* element = pick(binormals, index))
                        layer->SetBinormals(static_cast<ZozLayerElementBinormal*>(element));
                } else if (type == "LayerElementTangent") {
                    if (ZozLayerElement* element = pick(tangents, index))
                        layer->SetTangents(static_cast<ZozLayerElementTangent*>(element));
                } else if (type == "LayerElementColor") {
                    if (ZozLayerElement* element = pick(colors, index))
                        layer->SetVertexColors(static_cast<ZozLayerElementVertexColor*>(element));
                } else if (type == "LayerElementPolygonGroup") {
                    if (ZozLayerElement* element = pick(groups, index))
                        layer->SetPolygonGroups(static_cast<ZozLayerElementPolygonGroup*>(element));
                } else if (type == "LayerElementSmoothing") {
                    if (ZozLayerElement* element = pick(smoothing, index))
                        layer->SetSmoothing(static_cast<ZozLayerElementSmoothing*>(element));
                } else if (type == "LayerElementEdgeCrease") {
                    if (ZozLayerElement* element = pick(edgeCreases, index))
                        layer->SetEdgeCrease(static_cast<ZozLayerElementCrease*>(element));
                } else if (type == "LayerElementVertexCrease") {
                    if (ZozLayerElement* element = pick(vertexCreases, index))
                        layer->SetVertexCrease(static_cast<ZozLayerElementCrease*>(element));
                } else if (type == "LayerElementHole") {
                    if (ZozLayerElement* element = pick(holes, index))
                        layer->SetHole(static_cast<ZozLayerElementHole*>(element));
                } else if (type == "LayerElementUserData") {
                    if (ZozLayerElement* element = pick(userData, index))
                        layer->SetUserData(static_cast<ZozLayerElementUserData*>(element));
                } else if (type == "LayerElementVisibility") {
                    if (ZozLayerElement* element = pick(visibility, index))
                        layer->SetVisibility(static_cast<ZozLayerElementVisibility*>(element));
                } else {
                    for (int i = 0; i < channels; ++i) {
                        const auto channel = ZozLayerElement::EType(ZozLayerElement::sTypeTextureStartIndex + i);
                        if (type == ZozLayerElement::sTextureUVNames[i]) {
                            if (ZozLayerElement* element = pick(uvs[i], index))
                                layer->SetUVs(static_cast<ZozLayerElementUV*>(element), channel);
                            break;
                        }
                        if (type == ZozLayerElement::sTextureNames[i]) {
                            // Without a texture record of the channel, entry 0 stands for one all-same element.
                            if (ZozLayerElement* element = pick(textures[i], index)) {
                                layer->SetTextures(channel, static_cast<ZozLayerElementTexture*>(element));
                            } else if (index == 0 && textures[i].GetCount() == 0) {
                                ZozLayerElementTexture* texture = ZozLayerElementTexture::Create(container, "");
                                texture->SetMappingMode(ZozLayerElement::eAllSame);
                                texture->SetReferenceMode(ZozLayerElement::eDirect);
                                layer->SetTextures(channel, texture);
                            }
                            break;
                        }
                    }
                }
            }
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
    return true;
}

} // namespace zudavi
