#pragma once
// An animation stack (a take): a collection of animation layers, the first of them the base layer, with a local
// and a reference time span.

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozAnimEvaluator;
class ZozTakeInfo;

class ZozAnimStack : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozAnimStack, ZozCollection)

public:
    static const char* sDescription;
    static const char* sLocalStart;
    static const char* sLocalStop;
    static const char* sReferenceStart;
    static const char* sReferenceStop;

    ZozTimeSpan GetLocalTimeSpan() const;
    void SetLocalTimeSpan(ZozTimeSpan& span);
    ZozTimeSpan GetReferenceTimeSpan() const;
    void SetReferenceTimeSpan(ZozTimeSpan& span);
    // Empty description and zero times, then the take's description and spans when a take is given.
    void Reset(const ZozTakeInfo* take = nullptr);
    // Folds every layer into the base layer by sampling the evaluator at start, start + period, ... up to the
    // first sample not before stop. False, changing nothing, for a null evaluator, a stack of one layer or
    // outside a scene, a period that is not positive, more samples than an int holds, or no curve node at all.
    bool BakeLayers(ZozAnimEvaluator* evaluator, ZozTime start, ZozTime stop, ZozTime period);

    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

    ZozPropertyT<ZozString> Description;
    ZozPropertyT<ZozTime> LocalStart;
    ZozPropertyT<ZozTime> LocalStop;
    ZozPropertyT<ZozTime> ReferenceStart;
    ZozPropertyT<ZozTime> ReferenceStop;

protected:
    ZozAnimStack(ZozManager& manager, const char* name);
    ~ZozAnimStack() override;
};

} // namespace zudavi
