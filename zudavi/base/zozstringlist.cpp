/*
 * Supplies the comparators that sort and search a string list, and deep-copies one list into
 * another. Sorting hands over two slots, searching a plain text key and one slot; copying empties
 * the target, then AppendFrom inserts new items with the same texts and references.
 */
#include "zudavi/base/zozstringlist.h"

#include <cstring>

namespace zudavi {

namespace {
const char* ItemText(const void* slot)
{
    return (*static_cast<ZozStringListItem* const*>(slot))->mString.Buffer();
}
} // namespace

int ZozCompareStringListSort(const void* a, const void* b)
{
    return strcasecmp(ItemText(a), ItemText(b));
}

int ZozCompareStringListFindEqual(const void* key, const void* item)
{
    return strcasecmp(static_cast<const char*>(key), ItemText(item));
}

int ZozCompareCaseSensitiveStringList(const void* key, const void* item)
{
    return std::strcmp(static_cast<const char*>(key), ItemText(item));
}

ZozStringList::ZozStringList(const ZozStringList& other) : ZozStringListT<ZozStringListItem>()
{
    // During construction the virtual InsertAt resolves no further than this class, so a subclass
    // override does not see these items.
    AppendFrom(other);
}

ZozStringList& ZozStringList::operator=(const ZozStringList& other)
{
    if (this == &other)
        return *this;
    Clear();
    AppendFrom(other);
    return *this;
}

ZozStringList::~ZozStringList()
{
    ClearItems();
}

void ZozStringList::CopyFrom(const ZozStringList* other)
{
    // Clearing first would empty the source when it is this list.
    if (other == this)
        return;
    Clear();
    // A null source leaves the list empty.
    if (other)
        AppendFrom(*other);
}

void ZozStringList::AppendFrom(const ZozStringList& other)
{
    for (int i = 0; i < other.GetCount(); ++i) {
        const ZozStringListItem* item = other.GetItemAt(i);
        InsertAt(GetCount(), item->mString, item->mReference);
    }
}

} // namespace zudavi
