/*
 * Keeps the translations of one locale in memory and moves them between XLIFF files and lookups.
 * Loading walks the parsed tree with ReadXliffNode, which gathers id and source in a state object
 * and stores an entry when it meets a target. AddLocalizedMessage interns the texts in a pool that
 * the map's keys and triplets point into, so a translation handed out lives as long as its
 * localization. Saving walks the entries by index until the index runs out.
 */
#include "zudavi/objects/zozlocalization.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <strings.h>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozxmlutils.h"

namespace zudavi {

struct ZozLocalization::Record
{
    explicit Record(const char* localeName) : mLocaleName(localeName) {}

    // Entries are dropped first because their keys and texts point into the pool, whose strings
    // are freed next.
    ~Record()
    {
        mEntries.Clear();
        for (auto it = mPool.Begin(); it != mPool.End(); ++it)
            ZozFree(const_cast<char*>(*it));
        mPool.Clear();
    }

    // One copy per distinct text, shared by every entry that uses it.
    const char* Intern(const char* text)
    {
        if (const auto* record = mPool.Find(text))
            return record->mData;
        ZozOwnedBlock<char> copy(ZozStrDup(text));
        if (!copy)
            return nullptr;
        mPool.Insert(copy.get());
        return copy.release();
    }

    ZozString mLocaleName;
    ZozMap<const char*, ZozLocalizationTriplet, ZozCharPtrCompare> mEntries;
    ZozSet<const char*, ZozCharPtrCompare> mPool;
};

ZozLocalization* ZozLocalization::Create(const char* localeName)
{
    return ZozNew<ZozLocalization>(localeName);
}

ZozLocalization::ZozLocalization(const char* localeName) : mRecord(ZozNew<Record>(localeName)) {}

ZozLocalization::~ZozLocalization() = default;

const char* ZozLocalization::GetLocaleName() const
{
    return mRecord->mLocaleName.Buffer();
}

int ZozLocalization::GetLocalizedCount() const
{
    return mRecord->mEntries.GetSize();
}

// Walks from the smallest key, so the cost grows with the index: index 3 takes three successor
// steps. A bad index returns false with the outputs untouched, which is what ends the loop in
// SaveXLIFF.
bool ZozLocalization::GetLocalizedMessageByIndex(int index, ZozString* id, ZozString* source, ZozString* target) const
{
    if (index < 0 || index >= GetLocalizedCount())
        return false;
    const auto* record = mRecord->mEntries.Minimum();
    for (int i = 0; i < index; ++i)
        record = record->Successor();
    const ZozLocalizationTriplet& entry = record->GetValue();
    if (id)
        *id = entry.mId;
    if (source)
        *source = entry.mSource ? entry.mSource : "";
    if (target)
        *target = entry.mTarget;
    return true;
}

const ZozLocalizationTriplet* ZozLocalization::FindEntry(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    const auto* record = mRecord->mEntries.Find(id);
    return record && record->GetValue().mTarget ? &record->GetValue() : nullptr;
}

// The result has two possible lifetimes: a found target lives in the pool, while the fallback is
// the caller's own pointer.
const char* ZozLocalization::GetLocalizedMessage(const char* id, const char* defaultText) const
{
    if (const ZozLocalizationTriplet* entry = FindEntry(id))
        return entry->mTarget;
    return defaultText ? defaultText : id;
}

bool ZozLocalization::HasLocalizedMessage(const char* id) const
{
    return FindEntry(id) != nullptr;
}

bool ZozLocalization::AddLocalizedMessage(const char* id, const char* source, const char* target)
{
    if (!target)
        return false;
    bool hasId = id && *id;
    bool hasSource = source && *source;
    // The texts are interned before the map is touched, so a failed copy returns false with the
    // entries unchanged.
    const char* pooledTarget = mRecord->Intern(target);
    const char* pooledId = hasId ? mRecord->Intern(id) : nullptr;
    const char* pooledSource = hasSource ? mRecord->Intern(source) : nullptr;
    if (!pooledTarget || (hasId && !pooledId) || (hasSource && !pooledSource))
        return false;
    // Without an id the source text serves as one.
    const char* key = hasId ? pooledId : pooledSource;
    if (!key)
        return true;
    // An empty id with source "Open" and target "Ouvrir" gives the entry {"Open", "Open",
    // "Ouvrir"}, found later by looking up "Open".
    ZozLocalizationTriplet entry = {key, pooledSource, pooledTarget};
    auto inserted = mRecord->mEntries.Insert(key, entry);
    // A known key gets the new triplet. The replaced texts stay in the pool until destruction, so
    // pointers returned earlier remain valid.
    if (!inserted.mSecond)
        inserted.mFirst->GetValue() = entry;
    return true;
}

namespace {

struct XliffReadState
{
    ZozLocalization* mLocalization;
    ZozString mId;
    ZozString mSource;
};

bool SameNoCase(const ZozString& a, const char* b)
{
    return strcasecmp(a.Buffer(), b) == 0;
}

// Takes just the leading text node: text after an inline element is left out, and an element that
// starts with markup gives null. The pointer belongs to the XML tree and must be used before the
// document is freed.
const char* FirstText(xmlNodePtr node)
{
    xmlNodePtr child = node->children;
    if (!child || child->type != XML_TEXT_NODE || !child->content)
        return nullptr;
    return reinterpret_cast<const char*>(child->content);
}

// Visitor for the tree walk. False marks a branch with nothing more to read, such as a file for
// another language pair or a source whose text has been taken. A target uses the id and source
// seen before it, so element order matters.
bool ReadXliffNode(xmlNodePtr node, void* userData)
{
    XliffReadState& state = *static_cast<XliffReadState*>(userData);
    if (node->type != XML_ELEMENT_NODE)
        return true;
    const char* locale = state.mLocalization->GetLocaleName();
    if (XmlHelper::isTag(node, "file")) {
        // The whole language tag is compared without case: "EN" passes, "en-US" does not. A
        // missing target language is accepted.
        if (!XmlHelper::hasProp(node, "source-language") ||
            !SameNoCase(XmlHelper::getStringProp(node, "source-language"), "en"))
            return false;
        ZozString targetLanguage = XmlHelper::getStringProp(node, "target-language");
        return targetLanguage.IsEmpty() || SameNoCase(targetLanguage, locale);
    }
    if (XmlHelper::isTag(node, "trans-unit")) {
        // The source text carries over from the previous unit on purpose.
        state.mId = XmlHelper::getStringProp(node, "id");
        return true;
    }
    if (XmlHelper::isTag(node, "source")) {
        ZozString language = XmlHelper::getStringProp(node, "xml:lang");
        // A source in another language clears the carried text, so that a following target is not
        // paired with a stale one. A source without text leaves it in place.
        if (!language.IsEmpty() && !SameNoCase(language, "en"))
            state.mSource.Clear();
        else if (const char* text = FirstText(node))
            state.mSource = text;
        return false;
    }
    if (XmlHelper::isTag(node, "target")) {
        if (state.mId.IsEmpty() && state.mSource.IsEmpty())
            return false;
        ZozString language = XmlHelper::getStringProp(node, "xml:lang");
        if (!language.IsEmpty() && !SameNoCase(language, locale))
            return false;
        if (const char* text = FirstText(node))
            state.mLocalization->AddLocalizedMessage(state.mId, state.mSource, text);
        return false;
    }
    return true;
}

} // namespace

ZozLocalization* LoadXLIFF(const char* localeName, const char* path)
{
    ZozLocalization* localization = ZozLocalization::Create(localeName);
    if (!LoadXLIFF(localization, path)) {
        ZozDelete(localization);
        return nullptr;
    }
    return localization;
}

bool LoadXLIFF(ZozLocalization* localization, const char* path)
{
    if (!localization || !path || !ZozFileUtils::Exist(path))
        return false;
    xmlNodePtr root = XmlHelper::getFileRootNode(path, XML_PARSE_NONET);
    if (!root)
        return false;
    XliffReadState state = {localization, ZozString(), ZozString()};
    XmlHelper::recurseRead(root, &ReadXliffNode, &state);
    // The tree can go now because AddLocalizedMessage interned its own copies. Entries held before
    // the load remain unless the file had the same key.
    XmlHelper::freeXmlDoc(root);
    return true;
}

bool SaveXLIFF(const ZozLocalization* localization, const char* path)
{
    if (!localization || !path || !*path)
        return false;
    EasyXmlWriter writer;
    writer.StartElement("xliff");
    writer.AddAttr("version", "1.2");
    writer.AddAttr("xmlns", "urn:oasis:names:tc:xliff:document:1.2");
    writer.StartElement("file");
    writer.AddAttr("source-language", "en");
    writer.AddAttr("target-language", localization->GetLocaleName());
    writer.AddAttr("datatype", "ZOZ");
    writer.StartElement("body");
    ZozString id, source, target;
    for (int i = 0; localization->GetLocalizedMessageByIndex(i, &id, &source, &target); ++i) {
        writer.StartElement("trans-unit");
        if (!id.IsEmpty())
            writer.AddAttr("id", id);
        if (!source.IsEmpty())
            writer.WriteElement("source", source);
        writer.WriteElement("target", target);
        writer.EndElement();
    }
    writer.EndElement();
    writer.EndElement();
    writer.EndElement();
    return writer.IsGood() && writer.Save(path);
}

} // namespace zudavi
