// The node's pivot sets and limits: the records behind the pivot, offset, geometric and rotation-order settings,
// and the two directions of their update with the node's properties.

#include "zudavi/scenegraph/zoznode.h"

#include <algorithm>
#include <typeinfo>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozpropertyreadrun.h"

namespace zudavi {

const ZozVector4 ZozNode::Pivot::sZeroVector(0.0, 0.0, 0.0, 1.0);
const ZozVector4 ZozNode::Pivot::sOneVector(1.0, 1.0, 1.0, 1.0);
ZozNode::Pivot ZozNode::Pivots::smDefaultPivot;

namespace {

bool SameXYZ(const ZozVector4& a, const ZozVector4& b)
{
    // NaN never equals, so a NaN value always makes a record.
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

ZozVector4 PointOf(const ZozDouble3& value)
{
    return ZozVector4(value[0], value[1], value[2], 1.0);
}

ZozDouble3 Double3Of(const ZozVector4& value)
{
    return ZozDouble3(value[0], value[1], value[2]);
}

// The properties of one of the three limits.
struct LimitProperties
{
    ZozPropertyT<bool>& mActive;
    ZozPropertyT<bool>* mMinFlags[3];
    ZozPropertyT<ZozDouble3>& mMin;
    ZozPropertyT<bool>* mMaxFlags[3];
    ZozPropertyT<ZozDouble3>& mMax;

    // The limit's values as read, in the order of the properties.
    struct Values
    {
        bool mActive;
        bool mMinFlags[3];
        bool mMaxFlags[3];
        ZozDouble3 mMin;
        ZozDouble3 mMax;
    };

    // Active flag, minimum flags, maximum flags, minimum, maximum: one statement each, so the order holds.
    Values Read(const ZozPropertyReadRun& reads) const
    {
        Values values;
        values.mActive = reads.Get(mActive);
        for (int i = 0; i < 3; ++i)
            values.mMinFlags[i] = reads.Get(*mMinFlags[i]);
        for (int i = 0; i < 3; ++i)
            values.mMaxFlags[i] = reads.Get(*mMaxFlags[i]);
        values.mMin = reads.Get(mMin);
        values.mMax = reads.Get(mMax);
        return values;
    }

    // The nine properties in the order Read reads them, from read[at] on; the index after them.
    int List(const ZozProperty** read, int at) const
    {
        read[at++] = &mActive;
        for (int i = 0; i < 3; ++i)
            read[at++] = mMinFlags[i];
        for (int i = 0; i < 3; ++i)
            read[at++] = mMaxFlags[i];
        read[at++] = &mMin;
        read[at++] = &mMax;
        return at;
    }

    static void Apply(const Values& values, ZozLimits& limits)
    {
        limits.SetActive(values.mActive);
        limits.SetMinActive(values.mMinFlags[0], values.mMinFlags[1], values.mMinFlags[2]);
        limits.SetMaxActive(values.mMaxFlags[0], values.mMaxFlags[1], values.mMaxFlags[2]);
        limits.SetMin(values.mMin);
        limits.SetMax(values.mMax);
    }

    // Active flag, minimum flags, minimum, maximum flags, maximum: the order files and listeners see.
    void Store(const ZozLimits& limits) const
    {
        mActive.Set(limits.GetActive());
        mMinFlags[0]->Set(limits.GetMinXActive());
        mMinFlags[1]->Set(limits.GetMinYActive());
        mMinFlags[2]->Set(limits.GetMinZActive());
        mMin.Set(limits.GetMin());
        mMaxFlags[0]->Set(limits.GetMaxXActive());
        mMaxFlags[1]->Set(limits.GetMaxYActive());
        mMaxFlags[2]->Set(limits.GetMaxZActive());
        mMax.Set(limits.GetMax());
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Pivot records

void ZozNode::Pivot::Reset()
{
    mRotationOffset.reset();
    mRotationPivot.reset();
    mPreRotation.reset();
    mPostRotation.reset();
    mScalingOffset.reset();
    mScalingPivot.reset();
    mGeometricTranslation.reset();
    mGeometricRotation.reset();
    mGeometricScaling.reset();
    mRotationOrder = ZozEuler::eOrderXYZ;
    mRotationSpaceForLimitOnly = false;
    mQuaternionInterpolate = eQuatInterpOff;
    mPivotState = ePivotStateInactive;
}

// ---------------------------------------------------------------------------------------------------------------
// Transform settings

void ZozNode::SetTransformationInheritType(ZozTransform::EInheritType type)
{
    InheritType.Set(type);
    mTransform.SetInheritType(type);
}

void ZozNode::GetTransformationInheritType(ZozTransform::EInheritType& type) const
{
    type = InheritType.Get();
}

void ZozNode::SetPivotState(EPivotSet set, EPivotState state)
{
    if (!IsValidPivotSet(set) || state == ePivotStateInactive)
        return;
    mPivots.mPivotStates[set] = state;
    if (mPivots.mPivotSet[set])
        mPivots.mPivotSet[set]->mPivotState = state;
}

void ZozNode::GetPivotState(EPivotSet set, EPivotState& state) const
{
    state = IsValidPivotSet(set) ? mPivots.mPivotStates[set] : ePivotStateInactive;
}

void SetPivotStateRecursive(ZozNode* node, ZozNode::EPivotSet set, ZozNode::EPivotState state)
{
    if (!node)
        return;
    // Parents first, children in order, on an explicit stack so a deep chain cannot exhaust the call stack.
    ZozArray<ZozNode*> pending;
    pending.Add(node);
    while (pending.GetCount() > 0) {
        ZozNode* current = pending.RemoveLast();
        current->SetPivotState(set, state);
        for (int i = current->GetChildCount(false) - 1; i >= 0; --i)
            pending.Add(current->GetChild(i));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pivot sets

const ZozNode::Pivot& ZozNode::ReadPivot(EPivotSet set) const
{
    if (!IsValidPivotSet(set))
        return Pivots::smDefaultPivot;
    if (const Pivot* pivot = mPivots.mPivotSet[set].get())
        return *pivot;
    return Pivots::smDefaultPivot;
}

ZozNode::Pivot& ZozNode::WritePivot(EPivotSet set)
{
    assert(IsValidPivotSet(set));
    ZozOwned<Pivot>& pivot = mPivots.mPivotSet[set];
    if (!pivot)
        pivot = ZozMakeOwned<Pivot>();
    pivot->mPivotState = mPivots.mPivotStates[set];
    return *pivot;
}

const ZozVector4& ZozNode::ReadVector(EPivotSet set, VectorField field, const ZozVector4& fallback) const
{
    const ZozOwned<ZozVector4>& vector = ReadPivot(set).*field;
    return vector ? *vector : fallback;
}

bool ZozNode::StoreVector(EPivotSet set, VectorField field, const ZozVector4& fallback, const ZozVector4& vector)
{
    if (!IsValidPivotSet(set))
        return false;
    // A set that was never written stays without a record while it is given its defaults; w is not compared.
    if (mPivots.mIsDefault[set] && SameXYZ(vector, fallback))
        return true;
    mPivots.mIsDefault[set] = false;
    ZozOwned<ZozVector4>& stored = WritePivot(set).*field;
    if (stored)
        *stored = vector;
    else
        stored = ZozMakeOwned<ZozVector4>(vector);
    return true;
}

void ZozNode::SetRotationOffset(EPivotSet set, ZozVector4 vector)
{
    if (StoreVector(set, &Pivot::mRotationOffset, Pivot::sZeroVector, vector) && set == eSourcePivotSet)
        mTransform.SetROffset(vector);
}

const ZozVector4& ZozNode::GetRotationOffset(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mRotationOffset, Pivot::sZeroVector);
}

void ZozNode::SetRotationPivot(EPivotSet set, ZozVector4 vector)
{
    if (StoreVector(set, &Pivot::mRotationPivot, Pivot::sZeroVector, vector) && set == eSourcePivotSet)
        mTransform.SetRPivot(vector);
}

const ZozVector4& ZozNode::GetRotationPivot(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mRotationPivot, Pivot::sZeroVector);
}

void ZozNode::SetPreRotation(EPivotSet set, ZozVector4 vector)
{
    if (StoreVector(set, &Pivot::mPreRotation, Pivot::sZeroVector, vector) && set == eSourcePivotSet)
        mTransform.SetPreRM(vector);
}

const ZozVector4& ZozNode::GetPreRotation(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mPreRotation, Pivot::sZeroVector);
}

void ZozNode::SetPostRotation(EPivotSet set, ZozVector4 vector)
{
    if (StoreVector(set, &Pivot::mPostRotation, Pivot::sZeroVector, vector) && set == eSourcePivotSet)
        mTransform.SetPostRM(vector);
}

const ZozVector4& ZozNode::GetPostRotation(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mPostRotation, Pivot::sZeroVector);
}

void ZozNode::SetScalingOffset(EPivotSet set, ZozVector4 vector)
{
    if (StoreVector(set, &Pivot::mScalingOffset, Pivot::sZeroVector, vector) && set == eSourcePivotSet)
        mTransform.SetSOffset(vector);
}

const ZozVector4& ZozNode::GetScalingOffset(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mScalingOffset, Pivot::sZeroVector);
}

void ZozNode::SetScalingPivot(EPivotSet set, ZozVector4 vector)
{
    if (StoreVector(set, &Pivot::mScalingPivot, Pivot::sZeroVector, vector) && set == eSourcePivotSet)
        mTransform.SetSPivot(vector);
}

const ZozVector4& ZozNode::GetScalingPivot(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mScalingPivot, Pivot::sZeroVector);
}

void ZozNode::SetGeometricTranslation(EPivotSet set, ZozVector4 vector)
{
    StoreVector(set, &Pivot::mGeometricTranslation, Pivot::sZeroVector, vector);
}

ZozVector4 ZozNode::GetGeometricTranslation(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mGeometricTranslation, Pivot::sZeroVector);
}

void ZozNode::SetGeometricRotation(EPivotSet set, ZozVector4 vector)
{
    StoreVector(set, &Pivot::mGeometricRotation, Pivot::sZeroVector, vector);
}

ZozVector4 ZozNode::GetGeometricRotation(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mGeometricRotation, Pivot::sZeroVector);
}

void ZozNode::SetGeometricScaling(EPivotSet set, ZozVector4 vector)
{
    StoreVector(set, &Pivot::mGeometricScaling, Pivot::sOneVector, vector);
}

ZozVector4 ZozNode::GetGeometricScaling(EPivotSet set) const
{
    return ReadVector(set, &Pivot::mGeometricScaling, Pivot::sOneVector);
}

void ZozNode::SetRotationOrder(EPivotSet set, ZozEuler::EOrder order)
{
    if (!IsValidPivotSet(set))
        return;
    if (order != ZozEuler::eOrderXYZ || !mPivots.mIsDefault[set]) {
        mPivots.mIsDefault[set] = false;
        WritePivot(set).mRotationOrder = order;
    }
    // The transform keeps its own rule for orders it does not know.
    if (set == eSourcePivotSet)
        mTransform.GetRotationOrder().SetOrder(order);
}

void ZozNode::GetRotationOrder(EPivotSet set, ZozEuler::EOrder& order) const
{
    order = ReadPivot(set).mRotationOrder;
}

void ZozNode::SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly)
{
    if (!IsValidPivotSet(set))
        return;
    mPivots.mIsDefault[set] = false;
    WritePivot(set).mRotationSpaceForLimitOnly = limitOnly;
    if (set == eSourcePivotSet)
        mTransform.SetRotationSpaceForLimitOnly(limitOnly);
}

bool ZozNode::GetUseRotationSpaceForLimitOnly(EPivotSet set) const
{
    return ReadPivot(set).mRotationSpaceForLimitOnly;
}

void ZozNode::SetQuaternionInterpolation(EPivotSet set, EZozQuatInterpMode mode)
{
    if (!IsValidPivotSet(set))
        return;
    if (set == eSourcePivotSet)
        QuaternionInterpolate.Set(mode);
    if (mode != eQuatInterpOff || !mPivots.mIsDefault[set]) {
        mPivots.mIsDefault[set] = false;
        WritePivot(set).mQuaternionInterpolate = mode;
    }
}

EZozQuatInterpMode ZozNode::GetQuaternionInterpolation(EPivotSet set) const
{
    return ReadPivot(set).mQuaternionInterpolate;
}

void ZozNode::PivotSetToZedTransform(EPivotSet set)
{
    if (!IsValidPivotSet(set))
        return;
    const Pivot& pivot = ReadPivot(set);
    auto vectorOf = [](const ZozOwned<ZozVector4>& vector) -> const ZozVector4& {
        return vector ? *vector : Pivot::sZeroVector;
    };
    mTransform.GetRotationOrder().SetOrder(pivot.mRotationOrder);
    mTransform.SetRotationSpaceForLimitOnly(pivot.mRotationSpaceForLimitOnly);
    mTransform.SetROffset(vectorOf(pivot.mRotationOffset));
    mTransform.SetRPivot(vectorOf(pivot.mRotationPivot));
    mTransform.SetPreRM(vectorOf(pivot.mPreRotation));
    mTransform.SetPostRM(vectorOf(pivot.mPostRotation));
    mTransform.SetSOffset(vectorOf(pivot.mScalingOffset));
    mTransform.SetSPivot(vectorOf(pivot.mScalingPivot));
}

void ZozNode::UpdatePropertiesFromPivotsAndLimits()
{
    const Pivot& pivot = ReadPivot(eSourcePivotSet);
    auto vectorOf = [](const ZozOwned<ZozVector4>& vector, const ZozVector4& fallback) {
        return Double3Of(vector ? *vector : fallback);
    };
    RotationOffset.Set(vectorOf(pivot.mRotationOffset, Pivot::sZeroVector));
    RotationPivot.Set(vectorOf(pivot.mRotationPivot, Pivot::sZeroVector));
    PreRotation.Set(vectorOf(pivot.mPreRotation, Pivot::sZeroVector));
    PostRotation.Set(vectorOf(pivot.mPostRotation, Pivot::sZeroVector));
    ScalingOffset.Set(vectorOf(pivot.mScalingOffset, Pivot::sZeroVector));
    ScalingPivot.Set(vectorOf(pivot.mScalingPivot, Pivot::sZeroVector));
    GeometricTranslation.Set(vectorOf(pivot.mGeometricTranslation, Pivot::sZeroVector));
    GeometricRotation.Set(vectorOf(pivot.mGeometricRotation, Pivot::sZeroVector));
    GeometricScaling.Set(vectorOf(pivot.mGeometricScaling, Pivot::sOneVector));
    RotationOrder.Set(pivot.mRotationOrder);
    RotationSpaceForLimitOnly.Set(pivot.mRotationSpaceForLimitOnly);
    QuaternionInterpolate.Set(pivot.mQuaternionInterpolate);

    LimitProperties{TranslationActive,
                    {&TranslationMinX, &TranslationMinY, &TranslationMinZ},
                    TranslationMin,
                    {&TranslationMaxX, &TranslationMaxY, &TranslationMaxZ},
                    TranslationMax}
        .Store(mTransform.GetTranslationLimits());
    LimitProperties{RotationActive,
                    {&RotationMinX, &RotationMinY, &RotationMinZ},
                    RotationMin,
                    {&RotationMaxX, &RotationMaxY, &RotationMaxZ},
                    RotationMax}
        .Store(mTransform.GetRotationLimits());
    LimitProperties{ScalingActive,
                    {&ScalingMinX, &ScalingMinY, &ScalingMinZ},
                    ScalingMin,
                    {&ScalingMaxX, &ScalingMaxY, &ScalingMaxZ},
                    ScalingMax}
        .Store(mTransform.GetScalingLimits());
}

namespace {

// What the first run of the pivot update reads, in its order.
struct PivotInputs
{
    ZozEuler::EOrder mOrder;
    ZozDouble3 mVectors[9];
    bool mLimitOnly;
    EZozQuatInterpMode mMode;
};

// Nodes of a class that hold none of the properties a run reads all read the class page's values: the last such
// read, with the page's stamps at the time, answers the next one while the stamps stand. Stamps come from one
// clock at a page's making and change with its entries, and in-place value writes are counted: a page made
// again at the same address cannot pass for the one remembered. The properties' ids are checked at every use.
template <typename INPUTS, int kCount> struct RememberedInputs
{
    const ZozPropertyPage* mPage = nullptr;
    uint64_t mShapeStamp = 0;
    uint64_t mValueWrites = 0;
    int mIds[kCount] = {};
    ZozPropertyPage::ValueFinder::IdBits mBits;
    INPUTS mInputs{};

    // The inputs remembered, when they are what reads of properties in this run would give.
    const INPUTS* Find(const ZozPropertyReadRun& reads, const ZozProperty* const (&properties)[kCount]) const
    {
        if (!mPage || !reads.DirectIdsAre(properties, mIds))
            return nullptr;
        const ZozPropertyPage* page = reads.SoleSource(mBits);
        if (page != mPage || page->GetShapeStamp() != mShapeStamp || page->GetValueWriteCount() != mValueWrites)
            return nullptr;
        return &mInputs;
    }
    // Remembers inputs just read through reads, when all of them came from one page below.
    void Keep(const ZozPropertyReadRun& reads, const ZozProperty* const (&properties)[kCount], const INPUTS& inputs)
    {
        int ids[kCount];
        if (!reads.DirectIds(properties, ids))
            return;
        for (int id : ids)
            if (id < 0)
                return;
        const ZozPropertyPage::ValueFinder::IdBits bits = ZozPropertyPage::ValueFinder::BitsOf(ids, kCount);
        const ZozPropertyPage* page = reads.SoleSource(bits);
        if (!page)
            return;
        mPage = page;
        mShapeStamp = page->GetShapeStamp();
        mValueWrites = page->GetValueWriteCount();
        std::copy(ids, ids + kCount, mIds);
        mBits = bits;
        mInputs = inputs;
    }
};

// Whether the order and every vector are what a set that was never written gives (the test StoreVector makes), so
// that setting them on such a set makes no record.
bool MakesNoRecord(const PivotInputs& inputs)
{
    if (inputs.mOrder != ZozEuler::eOrderXYZ)
        return false;
    for (int i = 0; i < 9; ++i) {
        const ZozVector4& fallback = i == 8 ? ZozNode::Pivot::sOneVector : ZozNode::Pivot::sZeroVector;
        if (!SameXYZ(PointOf(inputs.mVectors[i]), fallback))
            return false;
    }
    return true;
}

thread_local RememberedInputs<PivotInputs, 12> tPivotInputs;
// One per kind of limit, in the order translation, rotation, scaling: a node that holds its own value for one
// kind (a bone's scaling maximum) still takes the other kinds from the class page.
thread_local RememberedInputs<LimitProperties::Values, 9> tLimitInputs[3];

} // namespace

bool ZozNode::HearsNoSet(const ZozObject& object)
{
    return typeid(object) == typeid(ZozNode) && !object.HasListeners() && object.mRootProperty.GetDstCount() == 0;
}

void ZozNode::UpdatePivotsAndLimitsFromProperties()
{
    // Whether nothing hears the write below. Such a node passes its reads too, and nothing in the update adds a
    // handler or a destination.
    const bool quiet = HearsNoSet(*this);
    const LimitProperties translation{TranslationActive,
                                      {&TranslationMinX, &TranslationMinY, &TranslationMinZ},
                                      TranslationMin,
                                      {&TranslationMaxX, &TranslationMaxY, &TranslationMaxZ},
                                      TranslationMax};
    const LimitProperties rotation{RotationActive,
                                   {&RotationMinX, &RotationMinY, &RotationMinZ},
                                   RotationMin,
                                   {&RotationMaxX, &RotationMaxY, &RotationMaxZ},
                                   RotationMax};
    const LimitProperties scaling{ScalingActive,
                                  {&ScalingMinX, &ScalingMinY, &ScalingMinZ},
                                  ScalingMin,
                                  {&ScalingMaxX, &ScalingMaxY, &ScalingMaxZ},
                                  ScalingMax};
    LimitProperties::Values limits[3];
    auto readLimits = [&](const ZozPropertyReadRun& reads) {
        const LimitProperties* const kinds[3] = {&translation, &rotation, &scaling};
        for (int kind = 0; kind < 3; ++kind) {
            const ZozProperty* read[9];
            kinds[kind]->List(read, 0);
            if (const LimitProperties::Values* remembered = tLimitInputs[kind].Find(reads, read)) {
                limits[kind] = *remembered;
            } else {
                limits[kind] = kinds[kind]->Read(reads);
                tLimitInputs[kind].Keep(reads, read, limits[kind]);
            }
        }
    };

    // The reads up to the write below make one run, the limits' another: the write calls the owner. Each run
    // reads all its properties before any setter, in the same order (a setter touches only the pivot sets and
    // the transform), so that a run whose values all come from the class page can take those the last one read.
    // On a quiet node the write is heard by no one and reaches only QuaternionInterpolate's own entry, which no
    // limit reads: the limits are read in the first run, as their values stand the same after the write.
    PivotInputs pivots;
    {
        const ZozPropertyReadRun reads(mRootProperty);
        ZozPropertyT<ZozDouble3>* const vectors[9] = {&RotationOffset,       &RotationPivot,     &PreRotation,
                                                      &PostRotation,         &ScalingOffset,     &ScalingPivot,
                                                      &GeometricTranslation, &GeometricRotation, &GeometricScaling};
        // In the order of the reads below.
        const ZozProperty* read[12] = {&RotationOrder};
        for (int i = 0; i < 9; ++i)
            read[1 + i] = vectors[i];
        read[10] = &RotationSpaceForLimitOnly;
        read[11] = &QuaternionInterpolate;
        if (const PivotInputs* remembered = tPivotInputs.Find(reads, read)) {
            pivots = *remembered;
        } else {
            pivots.mOrder = reads.Get(RotationOrder);
            for (int i = 0; i < 9; ++i)
                pivots.mVectors[i] = reads.Get(*vectors[i]);
            pivots.mLimitOnly = reads.Get(RotationSpaceForLimitOnly);
            pivots.mMode = reads.Get(QuaternionInterpolate);
            tPivotInputs.Keep(reads, read, pivots);
        }
        if (quiet)
            readLimits(reads);
    }
    if (mPivots.mIsDefault[eSourcePivotSet] && MakesNoRecord(pivots)) {
        // The setters below would make no record for these: only the transform takes them, as they would pass them.
        mTransform.GetRotationOrder().SetOrder(pivots.mOrder);
        mTransform.SetROffset(PointOf(pivots.mVectors[0]));
        mTransform.SetRPivot(PointOf(pivots.mVectors[1]));
        mTransform.SetPreRM(PointOf(pivots.mVectors[2]));
        mTransform.SetPostRM(PointOf(pivots.mVectors[3]));
        mTransform.SetSOffset(PointOf(pivots.mVectors[4]));
        mTransform.SetSPivot(PointOf(pivots.mVectors[5]));
    } else {
        SetRotationOrder(eSourcePivotSet, pivots.mOrder);
        SetRotationOffset(eSourcePivotSet, PointOf(pivots.mVectors[0]));
        SetRotationPivot(eSourcePivotSet, PointOf(pivots.mVectors[1]));
        SetPreRotation(eSourcePivotSet, PointOf(pivots.mVectors[2]));
        SetPostRotation(eSourcePivotSet, PointOf(pivots.mVectors[3]));
        SetScalingOffset(eSourcePivotSet, PointOf(pivots.mVectors[4]));
        SetScalingPivot(eSourcePivotSet, PointOf(pivots.mVectors[5]));
        SetGeometricTranslation(eSourcePivotSet, PointOf(pivots.mVectors[6]));
        SetGeometricRotation(eSourcePivotSet, PointOf(pivots.mVectors[7]));
        SetGeometricScaling(eSourcePivotSet, PointOf(pivots.mVectors[8]));
    }
    SetUseRotationSpaceForLimitOnly(eSourcePivotSet, pivots.mLimitOnly);

    // Written back unchanged so the owner sees a set; on a quiet node the handle's write alone is the same set.
    const EZozQuatInterpMode mode = pivots.mMode;
    int item = mode;
    if (quiet)
        ZozPropertyHandle(QuaternionInterpolate.GetPropertyHandle()).Set(&item, eZozEnum, false);
    else
        QuaternionInterpolate.Set(&item, eZozEnum, false);
    if (mode != eQuatInterpOff || !mPivots.mIsDefault[eSourcePivotSet]) {
        mPivots.mIsDefault[eSourcePivotSet] = false;
        WritePivot(eSourcePivotSet).mQuaternionInterpolate = mode;
    }

    // The destination set never survives a load of the properties; its flag and state stay.
    if (ZozNode::Pivot* destination = mPivots.mPivotSet[eDestinationPivotSet].get())
        destination->Reset();

    if (!quiet) {
        const ZozPropertyReadRun reads(mRootProperty);
        readLimits(reads);
    }
    LimitProperties::Apply(limits[0], mTransform.GetTranslationLimits());
    LimitProperties::Apply(limits[1], mTransform.GetRotationLimits());
    LimitProperties::Apply(limits[2], mTransform.GetScalingLimits());

    if (mode != eQuatInterpOff)
        PushQuaternionInterpolationToAnimation(mode);
}

} // namespace zudavi
