// The array form of curve storage: runs of shared attributes, their comments, and the tolerant rebuild from the
// arrays of a file.

#include "zudavi/animation/kfcurve.h"

#include <cstdio>
#include <cstring>

namespace zudavi {

namespace {

// A comment in pieces: handed out whenever it reaches the threshold, restarted empty.
class StoreCommentText
{
public:
    static constexpr int kThreshold = 2049;

    StoreCommentText(KFCurve::CommentSink sink, void* context) : mSink(sink), mContext(context) {}

    void Add(const char* piece)
    {
        size_t length = std::strlen(piece);
        // Pieces are short; a longer one goes out in parts of the buffer's size.
        while (length > 0) {
            size_t room = sizeof(mText) - 1 - size_t(mLength);
            size_t take = length < room ? length : room;
            std::memcpy(mText + mLength, piece, take);
            mLength += int(take);
            mText[mLength] = 0;
            piece += take;
            length -= take;
            if (mLength >= kThreshold || size_t(mLength) == sizeof(mText) - 1)
                Flush();
        }
    }
    void AddNumber(const char* label, double value)
    {
        char piece[64];
        std::snprintf(piece, sizeof(piece), "%s%g", label, value);
        Add(piece);
    }
    void Flush()
    {
        if (mLength > 0 && mSink)
            mSink(mContext, mText);
        mLength = 0;
        mText[0] = 0;
    }

private:
    KFCurve::CommentSink mSink;
    void* mContext;
    char mText[4096] = {};
    int mLength = 0;
};

float StoreWordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

uint32_t StoreFloatAsWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

} // namespace

// ---- writing

int KFCurve::KeyAttrRunCount() const
{
    int runs = 0;
    for (int i = 0; i < mKeyCount; ++i)
        if (i == 0 || Key(i).mAttr != Key(i - 1).mAttr)
            ++runs;
    return runs;
}

void KFCurve::KeyAttrRunsGet(uint32_t* flags, uint32_t* words, uint32_t* counts) const
{
    int run = -1;
    for (int i = 0; i < mKeyCount; ++i) {
        const KPriFCurveKeyAttr* attr = Key(i).mAttr;
        if (i > 0 && attr == Key(i - 1).mAttr) {
            ++counts[run];
            continue;
        }
        ++run;
        KPriFCurveKeyAttr content = attr ? *attr : KPriFCurveKeyAttr{};
        flags[run] = uint32_t(content.mFlags);
        for (int w = 0; w < 4; ++w)
            words[4 * run + w] = StoreFloatAsWord(content.mData[w]);
        counts[run] = 1;
    }
}

void KFCurve::KeyAttrFlagsComment(const uint32_t* flags, int runs, CommentSink sink, void* context)
{
    StoreCommentText text(sink, context);
    text.Add("KeyAttrFlags: ");
    for (int r = 0; r < runs; ++r) {
        if (r > 0)
            text.Add(", ");
        int f = int(flags[r]);
        int interpolation = f & KFCURVE_INTERPOLATION_ALL;
        // One run's words, so that a piece handed out never ends inside a run.
        char run[512];
        size_t used = 0;
        auto word = [&](const char* w) {
            size_t length = std::strlen(w);
            std::memcpy(run + used, w, length);
            used += length;
        };
        if (f & KFCURVE_INTERPOLATION_CONSTANT)
            word("Constant|");
        if (f & KFCURVE_INTERPOLATION_LINEAR)
            word("Linear|");
        if (f & KFCURVE_INTERPOLATION_CUBIC)
            word("Cubic|");
        if (interpolation == KFCURVE_INTERPOLATION_CONSTANT)
            word((f & KFCURVE_CONSTANT_NEXT) ? "ConstantNext|" : "ConstantStandard|");
        if (interpolation == KFCURVE_INTERPOLATION_CUBIC) {
            static const struct
            {
                int mBits;
                const char* mWord;
            } kCubicWords[] = {
                {KFCURVE_TANGEANT_AUTO, "TangeantAuto|"},
                {KFCURVE_TANGEANT_TCB, "TangeantTCB|"},
                {KFCURVE_TANGEANT_USER, "TangeantUser|"},
                {KFCURVE_GENERIC_BREAK, "GenericBreak|"},
                {KFCURVE_GENERIC_CLAMP, "GenericClamp|"},
                {KFCURVE_GENERIC_TIME_INDEPENDENT, "GenericTimeIndependent|"},
                {KFCURVE_GENERIC_CLAMP_PROGRESSIVE, "GenericClampProgressive|"},
                {KFCURVE_TANGEANT_SHOW_LEFT, "TangeantShowLeft|"},
                {KFCURVE_TANGEANT_SHOW_RIGHT, "TangeantShowRight|"},
            };
            for (const auto& entry : kCubicWords)
                if ((f & entry.mBits) == entry.mBits)
                    word(entry.mWord);
        }
        static const struct
        {
            int mBits;
            const char* mWord;
        } kWords[] = {
            {KFCURVE_WEIGHTED_RIGHT, "WeightedRight|"},
            {KFCURVE_WEIGHTED_NEXT_LEFT, "WeightedNextLeft|"},
            {KFCURVE_VELOCITY_RIGHT, "VelocityRight|"},
            {KFCURVE_VELOCITY_NEXT_LEFT, "VelocityNextLeft|"},
            {KFCURVE_SELECT_LEFT, "SelectLeft|"},
            {KFCURVE_SELECT_RIGHT, "SelectRight|"},
            {KFCURVE_MARKED_FOR_MANIP, "Marked4Manipulation|"},
        };
        for (const auto& entry : kWords)
            if (f & entry.mBits)
                word(entry.mWord);
        if (used > 0 && run[used - 1] == '|')
            --used;
        run[used] = 0;
        text.Add(run);
    }
    text.Flush();
}

void KFCurve::KeyAttrDataComment(const uint32_t* flags, const uint32_t* words, int runs, CommentSink sink,
                                 void* context)
{
    StoreCommentText text(sink, context);
    text.Add("KeyAttrDataFloat: ");
    for (int r = 0; r < runs; ++r) {
        if (r > 0)
            text.Add("; ");
        KPriFCurveKeyAttr attr{};
        attr.mFlags = int(flags[r]);
        for (int w = 0; w < 4; ++w)
            attr.mData[w] = StoreWordAsFloat(words[4 * r + w]);
        if (attr.mFlags & KFCURVE_TANGEANT_TCB) {
            text.AddNumber("TCBTension:", attr.mData[0]);
            text.AddNumber(", TCBContinuity:", attr.mData[1]);
            text.AddNumber(", TCBBias:", attr.GetBias());
        } else if (attr.mFlags & KFCURVE_TANGEANT_AUTO) {
            text.AddNumber("RightAuto:", attr.mData[0]);
            text.AddNumber(", NextLeftAuto:", attr.mData[1]);
        } else {
            text.AddNumber("RightSlope:", attr.mData[0]);
            text.AddNumber(", NextLeftSlope:", attr.mData[1]);
            text.AddNumber(", RightWeight:", attr.GetWeight(0) / double(kKFCurveWeightDivisor));
            text.AddNumber(", NextLeftWeight:", attr.GetWeight(1) / double(kKFCurveWeightDivisor));
            text.AddNumber(", RightVelocity:", attr.GetVelocity(0) / double(kKFCurveWeightDivisor));
            text.AddNumber(", NextLeftVelocity:", attr.GetVelocity(1) / double(kKFCurveWeightDivisor));
        }
    }
    text.Flush();
}

char KFCurve::ExtrapolationLetter(int type, int version)
{
    switch (type) {
    case eExtrapolationConstant:
        return 'C';
    case eExtrapolationRepetition:
        return 'R';
    case eExtrapolationMirrorRepetition:
        return 'M';
    case eExtrapolationKeepSlope:
        return 'K';
    case eExtrapolationRelativeRepetition:
        return version < 4009 ? 'C' : 'A';
    default:
        return '0';
    }
}

int KFCurve::ExtrapolationFromLetter(char letter)
{
    switch (letter) {
    case 'C':
        return eExtrapolationConstant;
    case 'R':
        return eExtrapolationRepetition;
    case 'M':
        return eExtrapolationMirrorRepetition;
    case 'K':
        return eExtrapolationKeepSlope;
    case 'A':
        return eExtrapolationRelativeRepetition;
    default:
        return 0;
    }
}

// ---- reading

bool KFCurve::KeyArraysSet(const int64_t* times, int timeCount, bool fromLegacy, const float* values,
                           const double* doubleValues, int valueCount, const uint32_t* flags, int flagCount,
                           const uint32_t* words, int wordCount, const uint32_t* counts, int countCount)
{
    bool sound = true;
    if (mKeyCount > 0)
        KeyClear();
    if (timeCount < 0 || (timeCount > 0 && !times)) {
        timeCount = 0;
        sound = false;
    }
    if (timeCount == 0)
        return sound;
    if (!IsLocked())
        InitBuffers(timeCount, false);
    EnsureStorage(timeCount);
    for (int i = 0; i < timeCount; ++i) {
        KPriFCurveKey& key = Key(i);
        key.mTime = ZozTime(fromLegacy ? ZozTCFromLegacy(times[i]) : times[i]);
        key.mValue = 0.0f;
        key.mAttr = nullptr;
    }
    mKeyCount = timeCount;

    if (values || doubleValues) {
        if (valueCount != timeCount) {
            sound = false;
        } else {
            for (int i = 0; i < timeCount; ++i)
                Key(i).mValue = values ? values[i] : float(doubleValues[i]);
        }
    }

    int runs = flagCount;
    if (runs < 1 || !flags) {
        runs = 0;
        sound = false;
    }
    bool dataFits = words && wordCount >= 0 && wordCount / 4 == runs;
    if (!dataFits)
        sound = false;
    bool countsFit = counts && countCount == runs;
    int key = 0;
    for (int r = 0; r < runs; ++r) {
        // Each attribute counts the keys it actually got; the file's count only says how many to give.
        int64_t wanted = countsFit ? int64_t(counts[r]) : 1;
        int64_t room = int64_t(timeCount) - key;
        int got = int(wanted < room ? wanted : room);
        if (got <= 0)
            continue;
        KPriFCurveKeyAttr* attr = NewAttr();
        attr->mFlags = int(flags[r]);
        if (dataFits)
            for (int w = 0; w < 4; ++w)
                attr->mData[w] = StoreWordAsFloat(words[4 * r + w]);
        attr->mRefCount = got;
        for (int j = 0; j < got; ++j)
            Key(key++).mAttr = attr;
    }
    int64_t total = 0;
    for (int r = 0; countsFit && r < runs; ++r)
        total += counts[r];
    if (!countsFit || key != timeCount || total != timeCount)
        sound = false;
    return sound;
}

void KFCurve::KeyGetUnassigned(ZozArray<int>& bad) const
{
    for (int i = 0; i < mKeyCount; ++i)
        if (!Key(i).mAttr)
            bad.Add(i);
}

} // namespace zudavi
