#pragma once
// Finding the properties right under an object's root by their exact name, for readers that look up every row
// of a property block. It answers what the page's own search answers, from a hash of the names that the object's
// class pages hold (made once per class and trusted while those pages keep their shape) and a short list of the
// descriptions that the object's own page holds, which are few: a search of the page itself walks everything
// the object inherits whenever a name is missing, and a read of user values misses on every row.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozsymbol.h"

namespace zudavi {

class ZozPropertyPage;
class ZozPropertyEntry;

class ZozPropertyNameIndex
{
public:
    ZozPropertyNameIndex();
    ~ZozPropertyNameIndex();
    ZozPropertyNameIndex(const ZozPropertyNameIndex&) = delete;
    ZozPropertyNameIndex& operator=(const ZozPropertyNameIndex&) = delete;

    // A name with what its searches need, made once for several roots.
    struct Name
    {
        const char* mText;
        size_t mLength;
        uint32_t mHash;
        // Not empty and no path: the index can answer it.
        bool mPlain;
    };
    static Name MakeName(const char* name);

    // What root.Find(name, "|", true) gives for the root property of a page.
    ZozPropertyHandle Find(const ZozPropertyHandle& root, const char* name);
    ZozPropertyHandle Find(const ZozPropertyHandle& root, const Name& name);
    // The shape stamp of root's page (0 without one), to be taken just before creating a property there.
    static uint64_t StampOf(const ZozPropertyHandle& root);
    // The caller has just created property under root, and stamp is what StampOf gave right before: when the
    // index knew the page at that stamp, it adds the property instead of listing the page's descriptions again.
    void NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp);
    // The same, for a property created under the very name that was made for its search: its hash is kept.
    void NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp,
                     const Name& name);
    // The same, with the page's own entry of the property as the add gave it (null: the page is asked for it).
    void NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp, const Name& name,
                     const ZozPropertyEntry* entry);

    // The caller has written the flags and the value of property id of root's page, and nothing else there, since stamp
    // (what StampOf gave before the writes): a write makes or changes only id's own entry. While that entry holds no
    // description and the index listed none for id at stamp, the descriptions of the page stand as listed, and the
    // index keeps its list without checking the page's entries again.
    void NoteWritten(const ZozPropertyHandle& root, int id, uint64_t stamp);

    // The interned text of a plain name: a reader makes the same names on object after object, and the symbols
    // of the last ones met are kept (while the shared string map stays the same) instead of interned again.
    ZozStringSymbol SymbolOf(const Name& name);

    struct ClassPart;
    struct OwnPart;

private:
    ClassPart* ClassPartOf(const ZozPropertyPage* below);
    OwnPart* OwnPartOf(const ZozPropertyPage* page, ClassPart* below);
    void NoteCreated(const ZozPropertyHandle& root, const ZozPropertyHandle& property, uint64_t stamp, const Name* name,
                     const ZozPropertyEntry* entry = nullptr);
    // -2 when the index cannot tell (the page is searched instead).
    int FindId(const ZozPropertyPage* page, const char* name, size_t length, uint32_t hash);

    static constexpr int kClassParts = 16;
    static constexpr int kOwnParts = 4;
    ZozOwned<ClassPart> mClassParts[kClassParts];
    int mNextClassPart = 0;
    ZozOwned<OwnPart> mOwnParts[kOwnParts];
    int mNextOwnPart = 0;
    // The parts the last searches used, by page: a reader's rows alternate between an object and its
    // attribute, and the searches of the part lists above would find these again.
    struct Recent
    {
        const ZozPropertyPage* mPage = nullptr;
        ClassPart* mClass = nullptr;
        OwnPart* mOwn = nullptr;
    };
    static constexpr int kRecent = 2;
    Recent mRecent[kRecent];
    int mNextRecent = 0;
    // By the name's hash; a slot is trusted only under the generation of the shared state it was filled in. The
    // text is compared with a copy kept in the slot, not with the map's, which a read has pushed out of the cache
    // by the time the name comes back on the next object.
    struct alignas(64) Symbol
    {
        uint32_t mHash = 0;
        uint32_t mLength = 0;
        ZozStringSymbol mSymbol;
        char mText[48] = {};
    };
    static constexpr uint32_t kSymbols = 64;
    Symbol mSymbols[kSymbols];
    uint64_t mSymbolGeneration = 0;
};

} // namespace zudavi
