// The key list of the older file formats: every key as time, value, letters and numbers in one record. The
// reader is tolerant: an unreadable key is recorded as bad and reading goes on with the next one.

#include "zudavi/animation/kfcurvekeylist.h"

#include "zudavi/animation/kfcurve.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace zudavi {

namespace {

int ListInterpolation(int flags)
{
    return flags & KFCURVE_INTERPOLATION_ALL;
}

// The mask leaves 0x100 and 0x400 untested, whereas the two tests below compare the whole 0x700
// group and so reject a key that has a second bit of it set.
bool ListIsCubicTCB(int flags)
{
    return (flags & 0x20E) == 0x208;
}

bool ListIsCubicAuto(int flags)
{
    return ListInterpolation(flags) == KFCURVE_INTERPOLATION_CUBIC && (flags & 0x700) == KFCURVE_TANGEANT_AUTO;
}

bool ListIsCubicUser(int flags)
{
    return ListInterpolation(flags) == KFCURVE_INTERPOLATION_CUBIC && (flags & 0x700) == KFCURVE_TANGEANT_USER;
}

// Turns a weight read as a fraction into the stored short, the reverse of the division in
// ListWriteWeights. The limits are applied before the conversion, so the cast never sees a large
// or negative number.
short ListStoredWeight(float weight)
{
    if (weight > 0.99f)
        return kKFCurveMaxWeight;
    // The negated comparison also catches NaN, which fails every comparison and would otherwise
    // reach the cast to short.
    if (!(weight >= 0.00010001f))
        return kKFCurveMinWeight;
    // The cast drops the fraction instead of rounding.
    return short(double(weight) * kKFCurveWeightDivisor);
}

// Writes one letter and then only the weights it announces: none after 'n', the right one after
// 'r', the next-left one after 'l', both after 'a'. readWeights in KeyListReadOne relies on this
// order, right before next left.
void ListWriteWeights(KFCurveKeyListWriter& writer, const KPriFCurveKeyAttr& attr)
{
    int weighted = attr.mFlags & KFCURVE_WEIGHTED_ALL;
    static const char kLetters[4] = {'n', 'r', 'l', 'a'};
    writer.WriteCH(kLetters[weighted >> 24]);
    if (weighted & KFCURVE_WEIGHTED_RIGHT)
        writer.WriteD(attr.GetWeight(0) / double(kKFCurveWeightDivisor));
    if (weighted & KFCURVE_WEIGHTED_NEXT_LEFT)
        writer.WriteD(attr.GetWeight(1) / double(kKFCurveWeightDivisor));
}

// The tangent part of a TCB key: tension, continuity, bias.
void ListReadTCB(KFCurveKeyListReader& reader, KPriFCurveKeyAttr* attr)
{
    // The third number lands in mData[2], where KeyListReadOne has put the packed default weights.
    // A TCB key therefore has its bias there, and whoever turns it into another kind must put
    // weights back, as leaveTCB does.
    attr->mData[0] = float(reader.ReadD());
    attr->mData[1] = float(reader.ReadD());
    attr->mData[2] = float(reader.ReadD());
}

// Tells whether a letter may be read now. In binary the type of the next value decides, so an
// absent letter leaves that value for the next read; in text the answer is always yes and the
// letter is simply read.
bool ListLetterFollows(KFCurveKeyListReader& reader)
{
    return !reader.IsBinary() || reader.GetType() == kKFCurveValueChar;
}

} // namespace

// ---- writing

void KFCurve::KeyListWrite(KFCurveKeyListWriter& writer, int version)
{
    // Stands in for a key without an attribute. Its flags are zero, so such a key takes the
    // default branch below and is written as time and value only.
    KPriFCurveKeyAttr none{};
    for (int i = 0; i < mKeyCount; ++i) {
        writer.WriteT(Key(i).mTime);
        writer.WriteD(Key(i).mValue);
        const KPriFCurveKeyAttr& attr = Attr(i) ? *Attr(i) : none;
        int flags = attr.mFlags;
        // The continue statements in this switch go on with the next key, so only cubic keys reach
        // the tangent part below.
        switch (ListInterpolation(flags)) {
        case KFCURVE_INTERPOLATION_CONSTANT:
            writer.WriteCH('C');
            writer.WriteCH((flags & KFCURVE_CONSTANT_NEXT) ? 'n' : 's');
            continue;
        case KFCURVE_INTERPOLATION_LINEAR:
            writer.WriteCH('L');
            continue;
        case KFCURVE_INTERPOLATION_CUBIC:
            writer.WriteCH('U');
            break;
        default:
            // No interpolation bit: nothing more for this key.
            continue;
        }
        bool broken = (flags & KFCURVE_GENERIC_BREAK) != 0;
        switch (flags & 0x700) {
        case KFCURVE_TANGEANT_TCB:
            writer.WriteCH('t');
            writer.WriteD(attr.mData[0]);
            writer.WriteD(attr.mData[1]);
            writer.WriteD(attr.GetBias());
            break;
        case KFCURVE_TANGEANT_USER:
            writer.WriteCH(broken ? 'b' : 's');
            // mData[0] is the slope leaving this key and mData[1] the slope arriving at the next
            // one. The left side of a key is thus held by the key before it, which is why reading
            // and converting so often write to the previous key.
            writer.WriteD(attr.mData[0]);
            writer.WriteD(attr.mData[1]);
            ListWriteWeights(writer, attr);
            break;
        case KFCURVE_TANGEANT_AUTO:
            if (version == 4005) {
                char clamp = (flags & KFCURVE_GENERIC_CLAMP) ? 'c' : 'n';
                // With both stored numbers zero the letter 'a' says it all and no numbers follow.
                // Otherwise they are written out, with 'q' for a broken key and 'p' for the rest,
                // followed by the weights and, as after 'a', the clamp letter.
                if (attr.mData[0] == 0.0f && attr.mData[1] == 0.0f) {
                    writer.WriteCH('a');
                    writer.WriteCH(clamp);
                } else {
                    writer.WriteCH(broken ? 'q' : 'p');
                    writer.WriteD(attr.mData[0]);
                    writer.WriteD(attr.mData[1]);
                    ListWriteWeights(writer, attr);
                    writer.WriteCH(clamp);
                }
            } else if (version == 4004) {
                bool last = i == mKeyCount - 1;
                // The key's left side is in the previous key's mData[1], so both that and its own
                // mData[0] must be zero. The first key, or one whose predecessor has no attribute,
                // is judged by mData[0] alone.
                bool plain = attr.mData[0] == 0.0f && (i == 0 || !Attr(i - 1) || Attr(i - 1)->mData[1] == 0.0f);
                if (plain) {
                    if (!last && (Flags(i + 1) & 0x40E) == 0x408) {
                        // The number after 'd' is the slope arriving at the next key; the reader
                        // puts it in mData[1] and keeps this key automatic.
                        writer.WriteCH('d');
                        writer.WriteD(KeyGetLeftDerivative(i + 1));
                        ListWriteWeights(writer, attr);
                    } else {
                        writer.WriteCH('a');
                    }
                } else {
                    // An automatic key with its own numbers is written here as a user key with the
                    // evaluated slopes, so it reads back as a user key. The last key has no next
                    // one and gets 0 as its second slope.
                    writer.WriteCH(broken ? 'b' : 's');
                    writer.WriteD(KeyGetRightDerivative(i));
                    writer.WriteD(last ? 0.0f : KeyGetLeftDerivative(i + 1));
                    ListWriteWeights(writer, attr);
                }
            }
            break;
        default:
            break;
        }
    }
}

// ---- reading

KPriFCurveKeyAttr* KFCurve::OwnAttr(int index)
{
    // Keys may share one attribute, so a key must be separated before it is changed, or its
    // neighbours would change with it. The pointer is fetched after the separation because a
    // pointer taken earlier may belong to the shared attribute.
    KeyAttrSeparate(index);
    return Attr(index);
}

void KFCurve::KeyListRead(KFCurveKeyListReader& reader, int count, int version, ZozArray<int>& bad)
{
    // In binary the type of the very first value marks the start of a key. Values a key left
    // unread are skipped until that type turns up again, so one damaged record does not shift the
    // following ones. Text has no types and gets no such realignment.
    char firstType = reader.IsBinary() ? reader.GetType() : 0;
    char previousLetter = 0;
    for (int read = 0; read < count; ++read) {
        if (reader.IsBinary())
            while (reader.GetRemain() > 0 && reader.GetType() != firstType)
                reader.Skip();
        // The count comes from the file: without values left every further key would be a bad one.
        if (reader.GetRemain() <= 0)
            break;
        // previousLetter is carried from key to key because the handles of a 'B' key can only be
        // converted while the next key is being read.
        KeyListReadOne(reader, version, firstType, previousLetter, bad);
    }
}

// Appends one key, fills it from the reader and finally shares its attribute if an equal one is at
// hand. A key that can't be read properly still becomes a complete record; only its index goes
// into bad, and RemoveBadKeys takes it out later.
void KFCurve::KeyListReadOne(KFCurveKeyListReader& reader, int version, char firstType, char& previousLetter,
                             ZozArray<int>& bad)
{
    bool binary = reader.IsBinary();
    int index = mKeyCount;
    EnsureStorage(index + 1);
    KPriFCurveKeyAttr* attr = NewAttr();
    attr->mData[2] = KFCurvePackHalves(kKFCurveDefaultWeight, kKFCurveDefaultWeight);
    attr->mRefCount = 1;
    KPriFCurveKey& record = Key(index);
    record.mTime = ZozTime(0);
    record.mValue = 0.0f;
    record.mAttr = attr;
    // The key is counted before its tangent is read, since KeyGetLeftAuto(index) and others are
    // asked about it further down.
    ++mKeyCount;
    int prev = index - 1;
    bool isBad = false;

    ZozTime time;
    if (!binary) {
        time = reader.ReadT();
        isBad = time.Get() == INT64_MIN;
    } else if (reader.GetType() == firstType) {
        time = reader.ReadT();
    } else {
        time = ZozTime(ZozTime::sInfinite);
        isBad = true;
    }
    // Time and value must be in place before the letters are read: the break test of 'p' and the
    // handle conversion both work from the stored key.
    Key(index).mTime = time;
    if (!binary || reader.GetType() == kKFCurveValueDouble || reader.GetType() == kKFCurveValueFloat)
        Key(index).mValue = float(reader.ReadD());
    else
        isBad = true;

    // Reads what ListWriteWeights wrote. Without a letter, or with 'n', nothing more is consumed
    // and the default weights stay.
    auto readWeights = [&]() {
        char letter = ListLetterFollows(reader) ? reader.ReadCH() : 0;
        if (letter == 'a' || letter == 'r') {
            attr->mFlags |= KFCURVE_WEIGHTED_RIGHT;
            attr->SetWeight(0, ListStoredWeight(float(reader.ReadD())));
        }
        if (letter == 'a' || letter == 'l') {
            attr->mFlags |= KFCURVE_WEIGHTED_NEXT_LEFT;
            attr->SetWeight(1, ListStoredWeight(float(reader.ReadD())));
        }
    };
    auto readClamp = [&]() {
        // These versions have no clamp letter. Trying to read one from text would swallow the
        // start of the next key.
        if (version <= 4004)
            return;
        // Later versions require the letter: if it is absent, letter is 0, which falls through to
        // the last branch and marks the key bad. 'b' and 'i' are accepted in version 4006 only.
        char letter = ListLetterFollows(reader) ? reader.ReadCH() : 0;
        if (letter == 'n')
            return;
        if (letter == 'c')
            attr->mFlags |= KFCURVE_GENERIC_CLAMP;
        else if (version == 4006 && letter == 'b')
            attr->mFlags |= KFCURVE_GENERIC_CLAMP | KFCURVE_GENERIC_TIME_INDEPENDENT;
        else if (version == 4006 && letter == 'i')
            attr->mFlags |= KFCURVE_GENERIC_TIME_INDEPENDENT;
        else
            isBad = true;
    };
    // The previous key loses its next-left weighting when an auto key follows.
    auto dropPreviousWeight = [&]() {
        if (version <= 4001 || prev < 0)
            return;
        const KPriFCurveKeyAttr* p = Attr(prev);
        // Leaving early when there is nothing to drop avoids separating an attribute that could
        // stay shared. setPreviousNextLeft compares first for the same reason.
        if (!(p->mFlags & KFCURVE_WEIGHTED_NEXT_LEFT) && p->GetWeight(1) == kKFCurveDefaultWeight)
            return;
        KPriFCurveKeyAttr* own = OwnAttr(prev);
        own->mFlags &= ~KFCURVE_WEIGHTED_NEXT_LEFT;
        own->SetWeight(1, kKFCurveDefaultWeight);
    };
    auto setPreviousNextLeft = [&](float value) {
        if (prev >= 0 && Attr(prev)->mData[1] != value)
            OwnAttr(prev)->mData[1] = value;
    };
    auto previousAutoFollowedByFlat = [&]() {
        if (prev >= 0 && ListIsCubicAuto(Flags(prev)))
            setPreviousNextLeft(100.0f);
    };

    char letter = 0;
    if (!binary || reader.GetType() == kKFCurveValueChar) {
        letter = reader.ReadCH();
        // A TCB key keeps its continuity in mData[1]. Writing a left slope there would destroy it,
        // so the old letters below skip that step after such a key.
        bool prevTCB = prev >= 0 && ListIsCubicTCB(Flags(prev));
        switch (letter) {
        case 'C':
        case 'A':
        case 'Z':
            attr->mFlags = KFCURVE_INTERPOLATION_CONSTANT;
            if (version >= 4004) {
                // In binary a missing letter leaves the next value unread. Any letter other than
                // 'n' is consumed and sets nothing.
                if (ListLetterFollows(reader) && reader.ReadCH() == 'n')
                    attr->mFlags |= KFCURVE_CONSTANT_NEXT;
            } else {
                previousAutoFollowedByFlat();
            }
            break;
        case 'L':
            attr->mFlags = KFCURVE_INTERPOLATION_LINEAR;
            if (version < 4004)
                previousAutoFollowedByFlat();
            break;
        case 'T':
            attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB;
            ListReadTCB(reader, attr);
            break;
        case 'B':
        case 'H':
        case 'I':
        case 'O':
        case 'R': {
            // The second letter decides how many numbers follow: none for 'A', two for 'B' with
            // the left one first, otherwise one for both sides. With 'B' and the numbers 1 and 2,
            // the previous key's mData[1] becomes 1 and this key's mData[0] becomes 2.
            char second = reader.ReadCH();
            if (second == 'A' || second == 'a') {
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO;
            } else if (second == 'B' || second == 'b') {
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK;
                float left = float(reader.ReadD());
                if (!prevTCB)
                    setPreviousNextLeft(left);
                attr->mData[0] = float(reader.ReadD());
            } else {
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_USER;
                attr->mData[0] = float(reader.ReadD());
                if (!prevTCB)
                    setPreviousNextLeft(attr->mData[0]);
            }
            break;
        }
        case 'U': {
            // Without a tangent letter in binary, the key counts as automatic.
            char tangent = ListLetterFollows(reader) ? reader.ReadCH() : 'a';
            switch (tangent) {
            case 'A':
            case 'a':
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO;
                dropPreviousWeight();
                if (version < 4004 && prev >= 0) {
                    int pFlags = Flags(prev);
                    attr->mData[0] = ListInterpolation(pFlags) == KFCURVE_INTERPOLATION_LINEAR ? -100.0f : 0.0f;
                    if ((pFlags & 0x40E) == 0x408)
                        setPreviousNextLeft(0.0f);
                }
                // This version has one more number after the letter, which has to be consumed
                // before the next key can be read.
                if (version == 4000)
                    attr->mData[1] = float(reader.ReadD());
                readClamp();
                break;
            case 'D':
            case 'd':
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO;
                attr->mData[1] = float(reader.ReadD());
                // The previous key's next-left weight is dropped first; the weights read next
                // belong to this key.
                dropPreviousWeight();
                readWeights();
                readClamp();
                break;
            case 'P':
            case 'p':
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO;
                attr->mData[0] = float(reader.ReadD());
                attr->mData[1] = float(reader.ReadD());
                // The break is worked out from the sum of the key's left automatic value and the
                // number just read: 0.25 and -0.25 give 0 and leave the flag off, 0.25 and 0.25
                // give 0.5 and set it. 'q' sets the flag without this test.
                if (prev >= 0 && std::fabs(KeyGetLeftAuto(index) + attr->mData[0]) > 0.001f)
                    attr->mFlags |= KFCURVE_GENERIC_BREAK;
                readWeights();
                readClamp();
                break;
            case 'Q':
            case 'q':
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_BREAK;
                attr->mData[0] = float(reader.ReadD());
                attr->mData[1] = float(reader.ReadD());
                readWeights();
                readClamp();
                break;
            case 'S':
            case 's':
            case 'B':
            case 'b':
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_USER;
                if (tangent == 'B' || tangent == 'b')
                    attr->mFlags |= KFCURVE_GENERIC_BREAK;
                // Here the right slope comes first and the next key's left slope second, unlike
                // the older letters above, where the left slope of the key itself comes first.
                attr->mData[0] = float(reader.ReadD());
                attr->mData[1] = float(reader.ReadD());
                if (version < 4000 && prev >= 0 && (Flags(prev) & 0xF0E) == 0x108)
                    setPreviousNextLeft(attr->mData[0]);
                if (version > 4001)
                    readWeights();
                break;
            case 'T':
            case 't':
                attr->mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB;
                ListReadTCB(reader, attr);
                break;
            default:
                isBad = true;
                break;
            }
            break;
        }
        default:
            isBad = true;
            break;
        }
        // Handle values of the oldest writers become slopes once the next key is known.
        bool handleLetter = std::strchr("BHIORT", letter) != nullptr && letter != 0;
        // strchr also finds the terminating zero, hence the separate test for a missing letter.
        // This step has to follow the switch, because reading the current key may just have put
        // its left handle into the previous key's mData[1].
        if (handleLetter && previousLetter == 'B' && prev >= 0) {
            double dt = SecondsBetween(Key(prev).mTime, Key(index).mTime);
            KPriFCurveKeyAttr* p = OwnAttr(prev);
            if (dt != 0.0) {
                // A handle sits a third of the interval away from its key, hence the factor 3.
                // With a previous value of 2, a handle of 3 and one second between the keys, the
                // slope is (3 - 2) * 3 / 1 = 3. Keys at the same time are left alone, as the
                // division would have no meaning.
                p->mData[0] = float((double(p->mData[0]) - Key(prev).mValue) * 3.0 / dt);
                // The left handle is measured back from the current key, hence -3: a value of 5
                // and a handle of 4 over one second give (4 - 5) * -3 / 1 = 3. Only a current 'B'
                // supplies such a handle; after other letters the slope is 0.
                p->mData[1] = letter == 'B' ? float((double(p->mData[1]) - Key(index).mValue) * -3.0 / dt) : 0.0f;
            }
        }
    } else {
        isBad = true;
    }
    previousLetter = letter;

    // Share what can be shared: the previous key's attribute, else the pool's default one.
    KPriFCurveKeyAttr* shared = nullptr;
    // Sharing comes last because everything above writes straight through attr, which is only
    // allowed while this key is its sole owner.
    if (prev >= 0 && Attr(prev)->IsEqual(*attr))
        shared = Attr(prev);
    else if (smGlobalKeyAttrMemoryPool && DefaultAttr()->IsEqual(*attr))
        shared = DefaultAttr();
    // attr must not be used after its release. The shared attribute gains one reference for this
    // key, so any later change has to go through OwnAttr.
    if (shared) {
        ReleaseAttr(attr);
        ++shared->mRefCount;
        Key(index).mAttr = shared;
    }
    if (isBad)
        bad.Add(index);
}

// Removes from the back because each removal shifts the keys behind it. With bad keys 1 and 3,
// removing 1 first would move 3 to index 2. This needs the indexes in ascending order, which is
// how KeyListReadOne adds them.
void KFCurve::RemoveBadKeys(const ZozArray<int>& bad)
{
    for (int j = bad.GetCount() - 1; j >= 0; --j)
        KeyRemove(bad[j]);
}

// ---- the conventions of versions below 4000

void KFCurve::ConvertPre4000()
{
    // Three passes follow, and their order matters: each one tests the flags the earlier ones have
    // left. Slopes are evaluated before a key's mode is changed, since the evaluation depends on
    // the mode.
    int n = mKeyCount;
    if (n == 0)
        return;
    // Makes the key cubic with the given tangent bits and returns its own attribute, ready for
    // writing. All of 0xF00 is replaced, so a break survives only if mode contains it. The numbers
    // in mData are left as they were.
    auto setMode = [this](int k, int mode) {
        KPriFCurveKeyAttr* a = OwnAttr(k);
        a->SetInterpolation(KFCURVE_INTERPOLATION_CUBIC);
        a->mFlags = (a->mFlags & ~0xF00) | mode;
        return a;
    };
    // A key that was TCB has its bias in mData[2]; this puts default weights back before the slot
    // is used as such.
    auto leaveTCB = [](KPriFCurveKeyAttr* a) {
        a->mData[2] = KFCurvePackHalves(kKFCurveDefaultWeight, kKFCurveDefaultWeight);
        a->mData[3] = KFCurvePackHalves(0, 0);
    };
    setMode(n - 1, KFCURVE_TANGEANT_AUTO);
    // Going backwards means the previous key still has its unconverted mode when key k is judged
    // by it, while key k + 1 is already in its final state for this pass.
    for (int k = n - 1; k >= 1; --k) {
        int p = k - 1;
        int flags = Flags(k);
        int pFlags = Flags(p);
        bool hasNext = k + 1 < n;
        if (ListInterpolation(flags) == KFCURVE_INTERPOLATION_LINEAR && ListIsCubicTCB(pFlags)) {
            float d = KeyGetRightDerivative(k);
            KPriFCurveKeyAttr* a = setMode(k, KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK);
            a->mData[0] = a->mData[1] = d;
        } else if (ListInterpolation(flags) == KFCURVE_INTERPOLATION_CUBIC &&
                   (flags & 0xF00) == KFCURVE_TANGEANT_AUTO) {
            float d = 0.0f;
            // d is the slope arriving at the next key. The last key has no segment after it to
            // take a right slope from, so the chord is used there; without a next key d stays 0.
            if (hasNext)
                d = k + 1 == n - 1 ? Chord(k, k + 1) : KeyGetRightDerivative(k + 1);
            if (ListInterpolation(pFlags) == KFCURVE_INTERPOLATION_CONSTANT) {
                KPriFCurveKeyAttr* a = setMode(k, KFCURVE_TANGEANT_USER);
                a->mData[0] = 0.0f;
                a->mData[1] = d;
            } else if (ListIsCubicTCB(pFlags)) {
                // The key becomes TCB with the previous key's three numbers so that its left slope
                // can be evaluated that way. If a next key exists, this is only a passing state
                // and the result is stored as user slopes; the last key stays TCB.
                KPriFCurveKeyAttr* a = setMode(k, KFCURVE_TANGEANT_TCB);
                const KPriFCurveKeyAttr* pa = Attr(p);
                std::memcpy(a->mData, pa->mData, 3 * sizeof(float));
                if (hasNext) {
                    float left = KeyGetLeftDerivative(k);
                    a = setMode(k, KFCURVE_TANGEANT_USER);
                    leaveTCB(a);
                    a->mData[0] = left;
                    a->mData[1] = d;
                }
            } else if (ListIsCubicUser(pFlags)) {
                // Taking the arriving slope as the leaving one keeps the curve smooth through this
                // key.
                float left = Attr(p)->mData[1];
                KPriFCurveKeyAttr* a = setMode(k, KFCURVE_TANGEANT_USER);
                a->mData[0] = left;
                a->mData[1] = d;
            }
        } else if (ListInterpolation(flags) == KFCURVE_INTERPOLATION_CUBIC &&
                   (flags & 0xF00) == KFCURVE_TANGEANT_USER && ListIsCubicTCB(pFlags)) {
            setMode(k, KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK);
        }
    }
    // Only the last key of a run matching 0x108 is turned into a user key. Going forwards, key i
    // is compared with a neighbour not yet converted; going backwards, each conversion would make
    // the key before it qualify and the whole run would be converted.
    for (int i = 0; i + 1 < n; ++i) {
        if ((Flags(i) & 0xF0E) != 0x108 || (Flags(i + 1) & 0xF0E) == 0x108)
            continue;
        float right = KeyGetRightDerivative(i);
        float next = KeyGetRightDerivative(i + 1);
        KPriFCurveKeyAttr* a = setMode(i, KFCURVE_TANGEANT_USER);
        a->mData[0] = right;
        a->mData[1] = next;
    }
    // Backwards again for the same reason: key k + 1 has been tested before key k becomes a user
    // key, so one conversion does not set off the next.
    for (int k = n - 1; k >= 1; --k) {
        if ((Flags(k) & 0xF0E) != 0x208 || !ListIsCubicUser(Flags(k - 1)))
            continue;
        float right = KeyGetRightDerivative(k);
        float left = 0.0f;
        int next = k + 1;
        if (next < n) {
            if (ListIsCubicTCB(Flags(next))) {
                left = KeyGetLeftDerivative(next);
            } else {
                const KPriFCurveKeyAttr* a = Attr(k);
                // These are copied before leaveTCB overwrites the bias.
                double t = a->mData[0], c = a->mData[1], b = a->GetBias();
                double in = double(Key(next).mValue - Key(k).mValue) * (1 + b) * (1 - c) /
                            SecondsBetween(Key(k).mTime, Key(next).mTime);
                // With t, c and b all 0 and values 0, 2 and 6 one second apart, in is 2 and out is
                // 4, so the slope arriving at the next key is 3. If the next key is the last,
                // there is no outgoing chord and in alone gives 2.
                if (next + 1 < n) {
                    double out = double(Key(next + 1).mValue - Key(next).mValue) * (1 - b) * (1 + c) /
                                 SecondsBetween(Key(next).mTime, Key(next + 1).mTime);
                    left = float((out + in) * (1 - t) * 0.5);
                } else {
                    left = float(in * (1 - t));
                }
            }
        }
        // Both slopes have been worked out by now, so the TCB numbers can be replaced. The break
        // lets the key keep a right slope that differs from the left one stored in the previous
        // key.
        KPriFCurveKeyAttr* a = setMode(k, KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK);
        leaveTCB(a);
        a->mData[0] = right;
        a->mData[1] = left;
    }
}

} // namespace zudavi
