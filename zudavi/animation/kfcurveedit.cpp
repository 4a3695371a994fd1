// Moving, scaling and selecting keys; bulk interpolation and tangent-mode changes that keep the slopes.

#include "zudavi/animation/kfcurve.h"

#include <cassert>
#include <cmath>

namespace zudavi {

namespace {

// Edits the keys of a curve in bulk or one at a time: moving them in time and value, scaling
// values and slopes, changing selection, and switching interpolation or tangent mode. The slope
// arriving at a key is kept in the attributes of the key before it, so edits that reorder keys or
// reset attributes read the affected slopes first and write them back afterwards. Attributes can
// be shared between keys, so most edits separate them before writing, while some display changes
// deliberately write in place. Bulk edits run between KeyModifyBegin and KeyModifyEnd and report
// changes as callback events.
constexpr int kEditSelectBits = KFCURVE_SELECT_POINT | KFCURVE_SELECT_LEFT | KFCURVE_SELECT_RIGHT;

bool EditIsCubic(int flags)
{
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC;
}

// b - a < gsTimeEpsilon without the tick difference wrapping for extreme times.
bool EditCloser(ZozTime a, ZozTime b)
{
    // This also holds when b lies before a, so a key that would jump past its neighbour is caught
    // by the same test as one that lands too near.
    return __int128(b.Get()) - __int128(a.Get()) < __int128(gsTimeEpsilon.Get());
}

} // namespace

bool KFCurve::IsPoolDefault(const KPriFCurveKeyAttr* attr) const
{
    return attr && smGlobalKeyAttrMemoryPool && attr == smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
}

// Writes to the attributes even when other keys share them, except for the pool's default, which
// is separated first. Returns false when there are no attributes or the flags would not change.
bool KFCurve::ChangeFlagsInPlace(int index, int keep, int set)
{
    KPriFCurveKeyAttr* attr = Attr(index);
    if (!attr)
        return false;
    int flags = (attr->mFlags & keep) | set;
    if (flags == attr->mFlags)
        return false;
    if (IsPoolDefault(attr)) {
        KeyAttrSeparate(index);
        // Separating gives the key other attributes, so the old pointer must not be written
        // through.
        attr = Attr(index);
    }
    attr->mFlags = flags;
    return true;
}

// ---- moves

int KFCurve::RelocateKey(int index, ZozTime time, float valueDelta)
{
    KFCurveKey copy = KeyGet(index);
    copy.mValue += valueDelta;
    ZozTime target = time;
    // A whole index means a key already sits exactly at the target, so the target steps on by
    // gsTimeEpsilon until it is free. The key being moved is still in the curve and counts as
    // occupying its old time.
    for (;;) {
        double f = KeyFind(target);
        if (f < 0.0 || f != std::floor(f))
            break;
        target = target + gsTimeEpsilon;
    }
    int n = mKeyCount;
    // Removing and adding a key changes which key precedes which, and incoming slopes are stored
    // with the preceding key. Those of the moved key, its follower and the key at the target are
    // therefore read before KeyRemove.
    KFCurveTangeantInfo own = KeyGetLeftDerivativeInfo(index);
    bool hasFollower = index + 1 < n;
    KFCurveTangeantInfo follower;
    if (hasFollower)
        follower = KeyGetLeftDerivativeInfo(index + 1);
    int atTarget = int(std::ceil(KeyFind(target)));
    bool hasAtTarget = atTarget >= 0 && atTarget < n;
    KFCurveTangeantInfo targetInfo;
    if (hasAtTarget)
        targetInfo = KeyGetLeftDerivativeInfo(atTarget);

    KeyRemove(index);
    int hint = index;
    int moved = KeyAdd(target, copy, &hint);
    // A key that lands at index 0 has no key before it to hold an incoming slope.
    if (moved > 0)
        KeySetLeftDerivativeInfo(moved, own, false);
    // This must run before the follower's slope is restored. When the target lies just before the
    // old position, the key found there is the moved key itself, and this writes its slope onto
    // the follower; the next step then puts the right one back.
    if (hasAtTarget && moved + 1 < mKeyCount)
        KeySetLeftDerivativeInfo(moved + 1, targetInfo, false);
    if (hasFollower) {
        // The key that followed the old position: in place when the moved key went later, one up otherwise.
        int after = moved > index ? index : index + 1;
        if (after < mKeyCount)
            KeySetLeftDerivativeInfo(after, follower, false);
    }
    return moved;
}

// Returns the key's index after the move, which differs from the one passed in when the key passes
// others. The time is written in place only while the key keeps its distance from the neighbour it
// moves towards; otherwise the key is removed and inserted again.
int KFCurve::KeyMove(int index, ZozTime time)
{
    assert(index >= 0 && index < mKeyCount);
    KeyModifyBegin();
    ZozTime old = Key(index).mTime;
    bool relocate;
    if (time > old)
        relocate = index + 1 < mKeyCount && EditCloser(time, Key(index + 1).mTime);
    else
        relocate = index > 0 && EditCloser(Key(index - 1).mTime, time);
    if (relocate) {
        index = RelocateKey(index, time, 0.0f);
    } else {
        Key(index).mTime = time;
        CallbackAddEvent(KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY, index);
    }
    KeyModifyEnd();
    return index;
}

bool KFCurve::KeyMoveOf(bool selectedOnly, ZozTime timeDelta, float valueDelta)
{
    KeyModifyBegin();
    CandidateClear();
    // Without keys the curve is its own constant value, so a move of the whole curve shifts that
    // value and a move of the selection changes nothing.
    if (mKeyCount == 0) {
        if (!selectedOnly)
            SetValue(mValue + valueDelta);
        KeyModifyEnd();
        return true;
    }
    bool later = timeDelta > ZozTime(0);
    int n = mKeyCount;
    for (int step = 0; step < n; ++step) {
        // Later moves visit from the last key, so that keys never pass each other.
        int i = later ? n - 1 - step : step;
        if (selectedOnly && !(Flags(i) & KFCURVE_SELECT_POINT))
            continue;
        ZozTime moved = Key(i).mTime + timeDelta;
        // Moving every key by the same delta keeps their order and spacing, so only a partial move
        // in time can make keys collide.
        if (selectedOnly && timeDelta != ZozTime(0)) {
            bool relocate = later ? (i + 1 < mKeyCount && EditCloser(moved, Key(i + 1).mTime))
                                  : (i > 0 && EditCloser(Key(i - 1).mTime, moved));
            if (relocate) {
                // A key sent later shifts down the keys it passes, and a key sent earlier shifts
                // them up. Both were visited already, so the loop's next index still names the
                // right key.
                RelocateKey(i, moved, valueDelta);
                continue;
            }
        }
        Key(i).mTime = moved;
        CallbackAddEvent(KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY, i);
        Key(i).mValue += valueDelta;
        CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, i);
    }
    KeyModifyEnd();
    return true;
}

bool KFCurve::KeyMoveValueTo(bool selectedOnly, float value)
{
    KeyModifyBegin();
    CandidateClear();
    if (mKeyCount == 0) {
        if (!selectedOnly)
            SetValue(value);
    }
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !(Flags(i) & KFCURVE_SELECT_POINT))
            continue;
        Key(i).mValue = value;
        CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, i);
    }
    KeyModifyEnd();
    return true;
}

// Slopes stored with the keys stay as they are, so user tangents keep their old steepness;
// KeyScaleValueAndTangeant scales them too. The curve's own value is scaled even when there are
// keys.
bool KFCurve::KeyScaleValue(bool selectedOnly, float factor)
{
    KeyModifyBegin();
    CandidateClear();
    if (!selectedOnly)
        SetValue(mValue * factor);
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !(Flags(i) & KFCURVE_SELECT_POINT))
            continue;
        Key(i).mValue *= factor;
        CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, i);
    }
    KeyModifyEnd();
    return true;
}

bool KFCurve::KeyScaleValueAndTangeant(bool selectedOnly, float factor)
{
    KeyModifyBegin();
    CandidateClear();
    if (!selectedOnly)
        SetValue(mValue * factor);
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !(Flags(i) & KFCURVE_SELECT_POINT))
            continue;
        Key(i).mValue *= factor;
        CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, i);
        KeyMultTangeant(i, factor);
    }
    KeyModifyEnd();
    return true;
}

bool KFCurve::KeyScaleTangeant(bool selectedOnly, float factor)
{
    KeyModifyBegin();
    CandidateClear();
    if (!selectedOnly && mKeyCount > 0)
        SetValue(mValue * factor);
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !(Flags(i) & KFCURVE_SELECT_POINT))
            continue;
        KeyMultTangeant(i, factor);
    }
    KeyModifyEnd();
    return true;
}

// Scales the slopes stored with this key: its own outgoing one and the one arriving at the next
// key. With factor 2, stored slopes 1.5 and -0.5 of a user key become 3 and -1. Keys that are not
// cubic, or whose mode is neither auto nor user, are left alone.
void KFCurve::KeyMultTangeant(int index, float factor)
{
    if (factor == 1.0f || !Attr(index))
        return;
    int flags = Flags(index);
    if (!EditIsCubic(flags))
        return;
    int mode = flags & 0xF00;
    bool right;
    if (mode == KFCURVE_TANGEANT_AUTO || mode == (KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_BREAK)) {
        // Only the slope into a following user key is stored here; the auto side has none.
        if (index + 1 >= mKeyCount || ((Flags(index + 1) | KFCURVE_GENERIC_BREAK) & 0xF00) != 0xC00)
            return;
        right = false;
    } else if (mode == KFCURVE_TANGEANT_USER || mode == (KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK)) {
        right = true;
    } else {
        return;
    }
    // Separated only once a change is certain, so that other keys sharing the attributes keep
    // their slopes.
    KeyAttrSeparate(index);
    KPriFCurveKeyAttr* attr = Attr(index);
    if (right)
        attr->mData[0] *= factor;
    attr->mData[1] *= factor;
    CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, index);
}

// ---- selection and display

int KFCurve::KeyGetSelectionCount() const
{
    int count = 0;
    for (int i = 0; i < mKeyCount; ++i)
        if (Flags(i) & KFCURVE_SELECT_POINT)
            ++count;
    return count;
}

void KFCurve::KeySelectAll()
{
    KeyModifyBegin();
    // In place: keys of other curves sharing these attributes are selected too, as they always were.
    for (int i = 0; i < mKeyCount; ++i)
        ChangeFlagsInPlace(i, ~kEditSelectBits, KFCURVE_SELECT_POINT);
    // Index -1 reports the change once for the curve as a whole, not once per key.
    CallbackAddEvent(KFCURVEEVENT_DISPLAY, -1);
    KeyModifyEnd();
}

void KFCurve::KeyUnselectAll()
{
    KeyModifyBegin();
    for (int i = mKeyCount - 1; i >= 0; --i)
        if (Flags(i) & KFCURVE_SELECT_POINT)
            KeySetSelected(i, false);
    KeyModifyEnd();
}

// Selecting or unselecting the point also drops the selection of both handles and the manipulation
// mark. Nothing happens, and no event is sent, if the point already has the wanted state.
void KFCurve::KeySetSelected(int index, bool selected)
{
    KPriFCurveKeyAttr* attr = Attr(index);
    if (!attr || ((attr->mFlags & KFCURVE_SELECT_POINT) != 0) == selected)
        return;
    KeyAttrSeparate(index);
    attr = Attr(index);
    attr->mFlags &= ~(kEditSelectBits | KFCURVE_MARKED_FOR_MANIP);
    if (selected)
        attr->mFlags |= KFCURVE_SELECT_POINT;
    CallbackAddEvent(KFCURVEEVENT_DISPLAY, index);
}

void KFCurve::KeyTangeantHide()
{
    KeyModifyBegin();
    for (int i = 0; i < mKeyCount; ++i)
        ChangeFlagsInPlace(i, ~KFCURVE_TANGEANT_SHOW_BOTH, 0);
    CallbackAddEvent(KFCURVEEVENT_DISPLAY, -1);
    KeyModifyEnd();
}

// ---- bulk interpolation and tangent modes

void KFCurve::KeyTangeantSetInterpolation(bool selectedOnly, unsigned interpolation)
{
    CandidateClear();
    KeyModifyBegin();
    int wanted = int(interpolation) & KFCURVE_INTERPOLATION_ALL;
    for (int i = mKeyCount - 1; i >= 0; --i) {
        int flags = Flags(i);
        if ((selectedOnly && !(flags & KFCURVE_SELECT_POINT)) || (flags & KFCURVE_INTERPOLATION_ALL) == wanted)
            continue;
        bool hasNext = i + 1 < mKeyCount;
        float right = 0.0f, left = 0.0f;
        if (hasNext) {
            // Read before the flags change, because what the slope accessors return depends on the
            // interpolation and mode. These two slopes shape the segment that starts at this key.
            right = KeyGetRightDerivative(i);
            left = KeyGetLeftDerivative(i + 1);
        }
        KeyAttrSeparate(i);
        KPriFCurveKeyAttr* attr = Attr(i);
        attr->mData[0] = 0.0f;
        attr->mData[1] = 0.0f;
        attr->SetInterpolation(wanted);
        attr->mFlags &= ~KFCURVE_TANGEANT_SHOW_BOTH;
        CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, i);
        if (hasNext) {
            KeySetTangeantVisibility(i + 1, 0);
            // Written through the setters once the new interpolation is in place, so that each
            // slope is stored in the form the new flags call for.
            KeySetRightDerivative(i, right);
            KeySetLeftDerivative(i + 1, left);
        }
    }
    KeyModifyEnd();
}

void KFCurve::KeyTangeantSetMode(bool selectedOnly, unsigned tangentMode)
{
    CandidateClear();
    KeyModifyBegin();
    int mode = int(tangentMode) & KFCURVE_TANGEANT_ALL;
    for (int i = mKeyCount - 1; i >= 0; --i) {
        int flags = Flags(i);
        if ((selectedOnly && !(flags & KFCURVE_SELECT_POINT)) || (flags & 0xF00) == int(tangentMode))
            continue;
        bool hasNext = i + 1 < mKeyCount;
        float right = KeyGetRightDerivative(i);
        float left = hasNext ? KeyGetLeftDerivative(i + 1) : 0.0f;
        KeyAttrSeparate(i);
        KPriFCurveKeyAttr* attr = Attr(i);
        attr->mData[0] = 0.0f;
        attr->mData[1] = 0.0f;
        // A cubic key that becomes auto is also made time independent.
        int bits = mode;
        if ((bits & KFCURVE_TANGEANT_AUTO) && EditIsCubic(attr->mFlags))
            bits |= KFCURVE_GENERIC_TIME_INDEPENDENT;
        attr->mFlags = (attr->mFlags & ~(KFCURVE_TANGEANT_ALL | KFCURVE_TANGEANT_SHOW_BOTH)) | bits;
        CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, i);
        if (hasNext)
            KeySetTangeantVisibility(i + 1, 0);
        KeySetRightDerivative(i, right);
        if (hasNext)
            KeySetLeftDerivative(i + 1, left);
    }
    KeyModifyEnd();
}

} // namespace zudavi
