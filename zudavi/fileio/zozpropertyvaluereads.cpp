#include "zudavi/fileio/zozpropertyvaluereads.h"

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozdatetime.h"

namespace zudavi {

ZozDistance ZozReadDistanceValue(ZozIO& io)
{
    const float value = io.FieldReadF();
    ZozString unit(io.FieldReadS());
    return ZozDistance(value, unit.Buffer());
}

bool ZozParseDateTimeValue(const char* text, ZozDateTime& date)
{
    return text && *text && date.fromString(text);
}

} // namespace zudavi
