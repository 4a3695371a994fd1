#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/fileio/record_bytes.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zoziofieldlist.h"

using zudavi::ZozChainedFile;
using zudavi::ZozFile;
using zudavi::ZozIO;
using zudavi::ZozIOField;
using zudavi::ZozIOFieldInstance;
using zudavi::ZozIOFieldList;
using zudavi_test::RecordBytes;
using zudavi_test::ValueI;

namespace {

// A level list over bytes in memory, the records beginning at offset 0.
class LevelFixture
{
public:
    explicit LevelFixture(std::string bytes, ZozIO::BinaryType type = ZozIO::eBinary32)
        : mBytes(std::move(bytes)), mFile(0, nullptr, ZozFile::EMode(0), true)
    {
        mFile.OpenReadOnly(mBytes.data(), mBytes.size());
        mList = zudavi::ZozNew<ZozIOFieldList>(&mFile, 0, true, false, type);
    }
    ~LevelFixture() { zudavi::ZozDelete(mList); }

    std::string mBytes;
    ZozChainedFile mFile;
    ZozIOFieldList* mList;
};

TEST(ZozIOFieldList, GroupsNamesWithoutCaseInAlphabeticalOrder)
{
    RecordBytes b(4, "");
    for (const char* name : {"Name", "zeta", "NAME", "alpha"})
        b.End(b.Begin(name, 1, ValueI(1)));
    b.Null();
    LevelFixture level(b.Bytes());
    ASSERT_TRUE(level.mList->Parse());
    ASSERT_EQ(level.mList->GetFieldCount(), 3);
    EXPECT_STREQ(level.mList->GetFieldName(0), "alpha");
    EXPECT_STREQ(level.mList->GetFieldName(1), "Name"); // the first spelling
    EXPECT_STREQ(level.mList->GetFieldName(2), "zeta");
    EXPECT_EQ(level.mList->GetFieldName(3), nullptr);
    int index = -2;
    ZozIOField* field = level.mList->FindField("name", &index);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(field->GetInstanceCount(), 2);
    EXPECT_EQ(level.mList->FindField("missing", &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(ZozIOFieldInstance, OffsetsInlineOrOnTheHeap)
{
    struct Case
    {
        const char* what;
        std::string values;
        int count;
        bool heap;
        int lastOffset;
    };
    std::string nine, eight255, eight256;
    for (int i = 0; i < 9; ++i)
        nine += ValueI(i);
    // Seven I values and one string of 255 - 35 - 5 bytes fill 255 bytes exactly.
    for (int i = 0; i < 7; ++i)
        eight255 += ValueI(i);
    eight256 = eight255;
    eight255 += zudavi_test::ValueS(std::string(215, 's'));
    eight256 += zudavi_test::ValueS(std::string(216, 's'));
    std::string array = zudavi_test::ValueArrayI(zudavi_test::LittleEndian(1, 4) + zudavi_test::LittleEndian(2, 4), 2);
    const Case cases[] = {
        {"nine short values", nine, 9, true, 41},
        {"eight values in 255 bytes", eight255, 8, false, 36},
        {"eight values in 256 bytes", eight256, 8, true, 36},
        {"an array then a value", array + ValueI(3), 2, false, 13 + 8 + 1},
    };
    for (const Case& c : cases) {
        ZozIOFieldInstance instance;
        std::string bytes = c.values;
        ASSERT_TRUE(instance.SetBufferValues(c.count, int(bytes.size()), bytes.data(), false, false)) << c.what;
        EXPECT_EQ(instance.GetInfo()->mHeapOffsetsUsed, c.heap) << c.what;
        EXPECT_EQ(instance.GetValueOffset(0), 1) << c.what;
        EXPECT_EQ(instance.GetValueOffset(c.count - 1), c.lastOffset) << c.what;
        EXPECT_EQ(instance.GetValueCount(), c.count) << c.what;
    }
    EXPECT_EQ(eight255.size(), 255u);
}

TEST(ZozIOFieldInstance, RefusesValuesOutsideTheBytes)
{
    struct Case
    {
        const char* what;
        std::string values;
        int count;
    };
    const Case cases[] = {
        {"unknown code", "Q\x01", 1},
        {"count beyond the values", ValueI(1), 2},
        {"count beyond half the bytes", ValueI(1) + ValueI(2), 6},
        {"scalar cut short", std::string("I\x01\x02", 3), 1},
        {"string length beyond", std::string("S\x10\0\0\0abc", 8), 1},
        {"string length word cut", std::string("S\x01", 2), 1},
        {"array length beyond", zudavi_test::ValueArrayI("", 0).substr(0, 9) + std::string("\xFF\xFF\xFF\xFF", 4), 1},
    };
    for (const Case& c : cases) {
        ZozIOFieldInstance instance;
        std::string bytes = c.values;
        EXPECT_FALSE(instance.SetBufferValues(c.count, int(bytes.size()), bytes.data(), false, false)) << c.what;
        // A refused record offers no values, so no getter reaches an offset that was never set.
        EXPECT_EQ(instance.GetValueCount(), 0) << c.what;
        EXPECT_EQ(instance.GetValueI(1, false), 0) << c.what;
        EXPECT_EQ(instance.GetValueType(0), 'S') << c.what;
    }
    // Owned bytes are freed with the instance even when refused.
    ZozIOFieldInstance instance;
    char* owned = static_cast<char*>(zudavi::ZozMalloc(2));
    owned[0] = 'Q';
    EXPECT_FALSE(instance.SetBufferValues(1, 2, owned, false, true));
}

TEST(ZozIOFieldList, ChildrenParseFromTheParentBytes)
{
    // Outer(I) { Inner(I) Inner(I) Extra { Deep } } Second(I) { Other(I) } Tail(S, S)
    RecordBytes b(8, "");
    size_t outer = b.Begin("Outer", 1, ValueI(1));
    b.End(b.Begin("Inner", 1, ValueI(2)));
    b.End(b.Begin("Inner", 1, ValueI(3)));
    size_t extra = b.Begin("Extra");
    b.End(b.Begin("Deep"));
    b.Null();
    b.End(extra);
    b.Null();
    b.End(outer);
    size_t second = b.Begin("Second", 1, ValueI(4));
    b.End(b.Begin("Other", 1, ValueI(5)));
    b.Null();
    b.End(second);
    b.End(b.Begin("Tail", 2, zudavi_test::ValueS("ab") + zudavi_test::ValueS("cd")));
    b.Null();
    LevelFixture level(b.Bytes(), ZozIO::eBinary64);
    ASSERT_TRUE(level.mList->Parse());
    // The records and the null record after them, in one read.
    EXPECT_EQ(level.mList->GetWindowSize(), (long long)b.Size());
    EXPECT_EQ(level.mList->FindField("Tail")->GetInstance(0)->GetExtensionPosition(), 0);
    ZozIOFieldInstance* tail = level.mList->FindField("Tail")->GetInstance(0);
    // Texts read with the list stay valid together.
    const char* first = tail->GetValueC(0, false, level.mList);
    const char* next = tail->GetValueC(1, false, level.mList);
    EXPECT_STREQ(first, "ab");
    EXPECT_STREQ(next, "cd");

    // The nested levels read nothing more from the file; the second reuses the first one's list, which keeps
    // nothing of it.
    level.mFile.Close();
    ZozIOFieldInstance* outerRecord = level.mList->FindField("Outer")->GetInstance(0);
    ZozIOFieldList* child = level.mList->CreateChildFieldList(outerRecord->GetExtensionPosition());
    child->SetLimit(outerRecord->GetEndPosition());
    ASSERT_TRUE(child->Parse());
    ASSERT_EQ(child->GetFieldCount(), 2);
    EXPECT_STREQ(child->GetFieldName(0), "Extra");
    ASSERT_EQ(child->FindField("inner")->GetInstanceCount(), 2);
    EXPECT_EQ(child->FindField("Inner")->GetInstance(1)->GetValueI(0, false), 3);
    ZozIOFieldInstance* extraRecord = child->FindField("Extra")->GetInstance(0);
    ZozIOFieldList* deep = child->CreateChildFieldList(extraRecord->GetExtensionPosition());
    ASSERT_TRUE(deep->Parse());
    EXPECT_STREQ(deep->GetFieldName(0), "Deep");
    level.mList->DeleteChildFieldList();

    ZozIOFieldInstance* secondRecord = level.mList->FindField("Second")->GetInstance(0);
    ZozIOFieldList* reused = level.mList->CreateChildFieldList(secondRecord->GetExtensionPosition());
    EXPECT_EQ(reused, child);
    reused->SetLimit(secondRecord->GetEndPosition());
    ASSERT_TRUE(reused->Parse());
    ASSERT_EQ(reused->GetFieldCount(), 1);
    EXPECT_EQ(reused->FindField("Inner"), nullptr);
    EXPECT_EQ(reused->GetChildFieldList(), nullptr);
    EXPECT_EQ(reused->FindField("Other")->GetInstance(0)->GetValueI(0, false), 5);

    // A nested level whose records reach past the bytes it may read fails.
    ZozIOFieldList* cramped = level.mList->CreateChildFieldList(secondRecord->GetExtensionPosition());
    cramped->LimitWindow(secondRecord->GetExtensionPosition() + 3);
    EXPECT_FALSE(cramped->Parse());
    level.mList->ResetPosition();
    EXPECT_EQ(level.mList->GetChildFieldList(), nullptr);
}

TEST(ZozIOFieldList, ParseFailsCleanlyWhenMemoryRunsOut)
{
    RecordBytes b(4, "");
    for (int i = 0; i < 5; ++i)
        b.End(b.Begin("R" + std::to_string(i), 1, ValueI(i)));
    b.Null();
    // The first allocation is the level's bytes: without them the level reads its records from the file and
    // succeeds, so the walk goes on through the allocations of the records read from the bytes.
    for (int n = 1; n < 40; ++n) {
        LevelFixture level(b.Bytes());
        bool parsed;
        {
            zudavi_test::ScopedFailingAllocator failing(n);
            parsed = level.mList->Parse();
        }
        if (parsed) {
            EXPECT_EQ(level.mList->GetFieldCount(), 5) << n;
        }
    }
}

TEST(ZozIOFieldList, PositionsOnTheFirstBlock)
{
    // Ext { Inner } then the null record, and the same followed by a sibling.
    for (bool sibling : {false, true}) {
        RecordBytes b(4, "");
        size_t ext = b.Begin("Ext", 1, ValueI(1));
        b.End(b.Begin("Inner"));
        b.Null();
        b.End(ext);
        size_t end = b.Size();
        if (sibling)
            b.End(b.Begin("Next"));
        b.Null();
        LevelFixture level(b.Bytes());
        long long position = -1;
        EXPECT_FALSE(level.mList->SetPositionToFirstBlock("ext", position)); // compared with case
        EXPECT_EQ(level.mList->GetPosition(), 0);
        EXPECT_EQ(position, -1);
        ASSERT_TRUE(level.mList->SetPositionToFirstBlock("Ext", position));
        EXPECT_EQ(level.mList->GetPosition(), 13 + 3 + 5);
        EXPECT_EQ(position, (long long)(sibling ? end : end + 13));
        ASSERT_TRUE(level.mList->Parse());
        EXPECT_STREQ(level.mList->GetFieldName(0), "Inner");
    }
    RecordBytes flat(4, "");
    flat.End(flat.Begin("Ext", 1, ValueI(1)));
    flat.Null();
    LevelFixture level(flat.Bytes());
    long long position = 0;
    EXPECT_FALSE(level.mList->SetPositionToFirstBlock("Ext", position));
}

} // namespace

namespace {

// The field a scan of every name with strcasecmp finds, as FindField answers it.
int ScannedIndex(ZozIOFieldList* list, const char* name)
{
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        if (strcasecmp(list->GetFieldName(i), name) == 0)
            return i;
    }
    return -1;
}

// A level of one record per name, each holding its position.
std::string RecordPerName(const std::vector<std::string>& names)
{
    RecordBytes b(4, "");
    for (size_t i = 0; i < names.size(); ++i)
        b.End(b.Begin(names[i], 1, ValueI(int(i))));
    b.Null();
    return b.Bytes();
}

// Every query in order, which the quick answers follow, then backwards: the field and index a plain scan finds.
void ExpectFindsAsAScan(ZozIOFieldList* list, const std::vector<std::string>& queries)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < queries.size(); ++n) {
            const std::string& query = queries[pass == 0 ? n : queries.size() - 1 - n];
            const int expected = ScannedIndex(list, query.c_str());
            int index = -2;
            ZozIOField* field = list->FindField(query.c_str(), &index);
            EXPECT_EQ(index, expected) << query;
            EXPECT_EQ(field, list->GetField(expected)) << query;
        }
    }
}

} // namespace

// The quick answers (lengths, the last field found and the one made after it, the short scan, the search of the
// index) against a plain scan: names apart only in case, of one length, of lengths 64 apart, absent names.
TEST(ZozIOFieldList, FindsTheFieldsAScanWithoutCaseFinds)
{
    const std::string q1 = "q", q65(65, 'q');
    const std::vector<std::vector<std::string>> levels = {
        {"P", "Name", "NAME", "name", "Type"},
        {"ab", "Ab", "aB", "ba", "Zeta", "zetb", "Properties70", q65, "Z"},
        {"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "X9", "q", "Version", "VERSION", "ModelB", "modela", q65},
    };
    for (const auto& names : levels) {
        LevelFixture level(RecordPerName(names));
        ASSERT_TRUE(level.mList->Parse());
        std::vector<std::string> queries = {"",
                                            "c",
                                            "Nam",
                                            "Names",
                                            "NAMF",
                                            "Properties71",
                                            "qq",
                                            q1,
                                            std::string(66, 'q'),
                                            std::string(64, 'q'),
                                            std::string(65, 'Q')};
        for (const std::string& name : names) {
            std::string upper = name, lower = name;
            for (char& c : upper)
                c = char(std::toupper((unsigned char)c));
            for (char& c : lower)
                c = char(std::tolower((unsigned char)c));
            queries.insert(queries.end(), {name, upper, lower});
        }
        ExpectFindsAsAScan(level.mList, queries);
        EXPECT_EQ(level.mList->FindField(nullptr), nullptr);
    }
}

// First bytes that agree but for the bit of case without being letters, bytes above ASCII, and absent names of
// one length whose first bytes are 64 apart: only a compare without case may tell them apart.
TEST(ZozIOFieldList, FindsByFirstBytesAsAScanWithoutCase)
{
    const std::vector<std::string> names = {"Name", "@x", "[a", "0z", "_u", "\xC0w", "9", "Q", "Default"};
    LevelFixture level(RecordPerName(names));
    ASSERT_TRUE(level.mList->Parse());
    const std::vector<std::string> queries = {"Name",
                                              "nAME",
                                              ".ame",
                                              "\x0e"
                                              "ame",
                                              "Nam",
                                              "@x",
                                              "`x",
                                              "[a",
                                              "{a",
                                              "\x1b"
                                              "a",
                                              "0z",
                                              "\x10z",
                                              "_u",
                                              "\x7fu",
                                              "\xC0w",
                                              "\xE0w",
                                              "9",
                                              "\x19",
                                              "Q",
                                              "q",
                                              "\x11",
                                              "Default",
                                              "DEFAULT",
                                              "$efault",
                                              "Channel",
                                              "LayerID",
                                              "d",
                                              "",
                                              "Defaulu",
                                              "Defaul"};
    ExpectFindsAsAScan(level.mList, queries);
}

namespace {

// A level of "Block" records, one for each list of names, holding a record of each name in turn (an int, its
// place in the list).
std::string SiblingBlocks(int wordSize, const std::vector<std::vector<std::string>>& blocks)
{
    RecordBytes b(wordSize, "");
    for (const auto& names : blocks) {
        const size_t block = b.Begin("Block");
        for (size_t i = 0; i < names.size(); ++i)
            b.End(b.Begin(names[i], 1, ValueI(int(i))));
        b.Null();
        b.End(block);
    }
    b.Null();
    return b.Bytes();
}

} // namespace

// Lookups by name in sibling blocks parsed one after another through the kept child level, of kinds that take
// turns: the field made last at a name's place answers, unless it is of another block, of another kind, or another
// field took the place. Names share places (one length and first letter, or lengths 64 apart), differ in case or
// are absent; every answer, field and index, is a plain scan's.
TEST(ZozIOFieldList, FindsByNamePlaceAsAScanAcrossBlocks)
{
    const std::string a65(65, 'a'), a1 = "a";
    const std::vector<std::string> names = {"Pa",      "Pb",      "pc",      "P",       "Px", "Name",
                                            "Nose",    "Type",    "Tape",    "Tale",    a1,   a65,
                                            "Shading", "Skating", "Version", "Culling", "K",  "k2"};
    std::vector<std::string> queries = names;
    for (const std::string& name : names) {
        std::string upper = name;
        for (char& c : upper)
            c = char(std::toupper((unsigned char)c));
        queries.push_back(upper);
    }
    for (const char* absent : {"Pd", "Nape", "Tame", "Sharing", "Q", "aa", "K3"})
        queries.push_back(absent);
    for (int wordSize : {4, 8}) {
        std::mt19937 random(5u + unsigned(wordSize));
        constexpr size_t kBlocks = 240;
        std::vector<std::vector<std::string>> blocks(kBlocks);
        std::vector<uint64_t> kinds(kBlocks);
        for (size_t n = 0; n < kBlocks; ++n) {
            kinds[n] = random() % 5;
            if (n > 0 && random() % 3 == 0) {
                blocks[n] = blocks[n - 1];
                if (!blocks[n].empty() && random() % 2)
                    blocks[n].pop_back();
            } else {
                std::vector<std::string> pool = names;
                std::shuffle(pool.begin(), pool.end(), random);
                pool.resize(random() % 11);
                blocks[n] = pool;
            }
        }
        LevelFixture level(SiblingBlocks(wordSize, blocks), wordSize == 4 ? ZozIO::eBinary32 : ZozIO::eBinary64);
        ASSERT_TRUE(level.mList->Parse());
        ZozIOField* records = level.mList->FindField("Block");
        ASSERT_NE(records, nullptr);
        ASSERT_EQ(records->GetInstanceCount(), int(kBlocks));
        for (size_t n = 0; n < kBlocks; ++n) {
            ZozIOFieldInstance* record = records->GetInstance(int(n));
            ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition(), kinds[n]);
            child->SetLimit(record->GetEndPosition());
            ASSERT_TRUE(child->Parse()) << wordSize << "/" << n;
            std::vector<std::string> order = queries;
            std::shuffle(order.begin(), order.end(), random);
            // In record order first, as readers ask, then in any order.
            order.insert(order.begin(), blocks[n].begin(), blocks[n].end());
            for (const std::string& query : order) {
                const int expected = ScannedIndex(child, query.c_str());
                int index = -2;
                EXPECT_EQ(child->FindField(query.c_str(), &index), child->GetField(expected))
                    << wordSize << "/" << n << " " << query;
                EXPECT_EQ(index, expected) << wordSize << "/" << n << " " << query;
            }
            level.mList->DeleteChildFieldList();
        }
    }
}

TEST(ZozIOFieldList, RecordNamesEndAtTheirFirstZero)
{
    // Runs of one name, spelt in other cases or with bytes after a zero, make one field.
    RecordBytes b(4, "");
    const std::string names[] = {std::string("ab\0cd", 5), std::string("AB\0x", 4), "ab", "abc", "Ab", "a",
                                 std::string("\0z", 2)};
    for (int i = 0; i < 7; ++i)
        b.End(b.Begin(names[i], 1, ValueI(i)));
    b.Null();
    LevelFixture level(b.Bytes());
    ASSERT_TRUE(level.mList->Parse());
    ASSERT_EQ(level.mList->GetFieldCount(), 4);
    ZozIOField* ab = level.mList->FindField("AB");
    ASSERT_NE(ab, nullptr);
    EXPECT_STREQ(ab->GetName(), "ab");
    ASSERT_EQ(ab->GetInstanceCount(), 4);
    const int values[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ab->GetInstance(i)->GetValueI(0, false), values[i]);
    EXPECT_EQ(level.mList->FindField("abc")->GetInstance(0)->GetValueI(0, false), 3);
    EXPECT_EQ(level.mList->FindField("a")->GetInstanceCount(), 1);
    EXPECT_EQ(level.mList->FindField("")->GetInstance(0)->GetValueI(0, false), 6);
    EXPECT_EQ(level.mList->FindField("ab\0cd"), ab);
}

namespace {

// A binary text as GetValueC hands it out: up to its first zero, or class::name for name, 0, 1, class.
std::string HandedOut(const std::string& text)
{
    const size_t zero = text.find('\0');
    if (zero == std::string::npos)
        return text;
    if (zero + 1 < text.size() && text[zero + 1] == '\x01')
        return text.substr(zero + 2) + "::" + text.substr(0, zero);
    return text.substr(0, zero);
}

TEST(ZozIOFieldList, ACallersBufferStaysTheCallers)
{
    RecordBytes b(4, "");
    b.End(b.Begin("Name", 1, ValueI(7)));
    b.Null();
    const std::string bytes = b.Bytes();
    ZozChainedFile file(0, nullptr, ZozFile::EMode(0), true);
    file.OpenReadOnly(bytes.data(), bytes.size());
    // The list holds the block without owning it: it parses into a block of its own, frees nothing of the
    // caller's, and the sanitizer tree sees the block freed once, here.
    std::vector<char> held(64, 'k');
    {
        ZozIOFieldList list(&file, 0, true, false, ZozIO::eBinary32, held.data());
        EXPECT_EQ(list.GetBuffer(), held.data());
        ASSERT_TRUE(list.Parse());
        ZozIOField* field = list.FindField("Name");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetInstance(0)->GetValueI(0, false), 7);
        EXPECT_NE(list.GetBuffer(), held.data());
    }
    {
        ZozIOFieldList unparsed(&file, 0, true, false, ZozIO::eBinary32, held.data());
        EXPECT_EQ(unparsed.GetBuffer(), held.data());
    }
    EXPECT_EQ(held, std::vector<char>(64, 'k'));
    // A text level ignores the argument and keeps a text buffer of its own.
    ZozIOFieldList text(&file, 0, false, false, ZozIO::eBinary32, held.data());
    EXPECT_NE(text.GetBuffer(), held.data());
}

} // namespace

// Texts of every short length with and without zeros, read into the list's blocks (many times over, so reads
// cross blocks) and into the instance's scratch, with plain and swapped lengths.
TEST(ZozIOFieldInstance, TextsReadAsTheirBytesSay)
{
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 18; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i)
            plain += char('a' + i);
        texts.push_back(plain);
        for (size_t z = 0; z < length; ++z) {
            std::string cut = plain;
            cut[z] = '\0';
            texts.push_back(cut);
            if (z + 1 < length) {
                cut[z + 1] = '\x01';
                texts.push_back(cut);
            }
        }
    }
    texts.push_back(std::string(300, 'w'));
    texts.push_back(std::string("\x80\xFF\x7F", 3));
    for (bool swap : {false, true}) {
        std::string values;
        for (const std::string& text : texts) {
            std::string length = zudavi_test::LittleEndian(text.size(), 4);
            if (swap)
                length = std::string(length.rbegin(), length.rend());
            values += "S" + length + text;
        }
        ZozIOFieldInstance instance;
        const int count = int(texts.size());
        ASSERT_TRUE(instance.SetBufferValues(count, int(values.size()), values.data(), swap, false));
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(instance.GetValueC(k, swap), HandedOut(texts[size_t(k)])) << k;
        RecordBytes empty(4, "");
        empty.Null();
        LevelFixture level(empty.Bytes());
        std::vector<const char*> read;
        for (int round = 0; round < 40; ++round) {
            for (int k = 0; k < count; ++k)
                read.push_back(instance.GetValueC(k, swap, level.mList));
        }
        for (size_t n = 0; n < read.size(); ++n)
            ASSERT_EQ(read[n], HandedOut(texts[n % texts.size()])) << n;
        EXPECT_STREQ(instance.GetValueC(count, swap, level.mList), "");
        EXPECT_STREQ(instance.GetValueC(-1, swap, level.mList), "");
    }
}

namespace {

// One record's values, each a type code and its payload; the length of a text is written as stored, in the
// order the swap flag gives.
struct RowCase
{
    const char* what;
    std::vector<std::string> values;
    bool swap;
};

std::string TextValue(const std::string& text, bool swap, uint64_t stored)
{
    std::string length = zudavi_test::LittleEndian(stored, 4);
    if (swap)
        length = std::string(length.rbegin(), length.rend());
    return "S" + length + text;
}

std::string TextValue(const std::string& text, bool swap)
{
    return TextValue(text, swap, text.size());
}

std::vector<RowCase> RowCases()
{
    std::vector<RowCase> cases;
    for (bool swap : {false, true}) {
        const std::string objectName("Bone07\0\x01Model", 13);
        cases.push_back({"a property row",
                         {TextValue("Lcl Translation", swap), TextValue("Lcl Translation", swap), TextValue("", swap),
                          TextValue("A", swap)},
                         swap});
        cases.push_back({"short texts of every length",
                         {TextValue("a", swap), TextValue("ab", swap), TextValue("abcd", swap),
                          TextValue("abcdefg", swap), TextValue("abcdefgh", swap), TextValue("abcdefghijklmnop", swap),
                          TextValue("abcdefghijklmnopq", swap), TextValue(std::string(300, 'w'), swap)},
                         swap});
        cases.push_back({"texts with zeros",
                         {TextValue(objectName, swap), TextValue(std::string("cut\0off", 7), swap),
                          TextValue(std::string("\0", 1), swap), TextValue(std::string("x\0\x01", 3), swap)},
                         swap});
        cases.push_back(
            {"other types among texts",
             {"I" + zudavi_test::LittleEndian(7, 4), TextValue("name", swap),
              "D" + zudavi_test::LittleEndian(0x3FF0000000000000ull, 8), TextValue("", swap), "C" + std::string("T")},
             swap});
        // More than eight values: their offsets are held on the heap.
        std::vector<std::string> many;
        for (int v = 0; v < 11; ++v)
            many.push_back(TextValue("value" + std::to_string(v), swap));
        cases.push_back({"offsets on the heap", many, swap});
        // The last length runs past the bytes: the text is cut where they end.
        cases.push_back({"a cut text", {TextValue("whole", swap), TextValue("cutshort", swap, 40)}, swap});
        cases.push_back({"a length past the sign", {TextValue("sign", swap, 0x80000004u)}, swap});
    }
    return cases;
}

} // namespace

// A row read at once gives every text GetValueC gives one by one, from any start and for any count (past the
// values too), each text staying whole while the list is not cleared; reads cross the list's blocks.
TEST(ZozIOFieldInstance, RowsOfTextsReadAsOneByOne)
{
    for (const RowCase& c : RowCases()) {
        std::string bytes;
        for (const std::string& value : c.values)
            bytes += value;
        ZozIOFieldInstance instance;
        const int count = int(c.values.size());
        (void)instance.SetBufferValues(count, int(bytes.size()), bytes.data(), c.swap, false);
        RecordBytes empty(4, "");
        empty.Null();
        LevelFixture level(empty.Bytes());
        std::vector<std::pair<const char*, std::string>> held;
        for (int round = 0; round < 30; ++round) {
            for (int k = -1; k <= count + 1; ++k) {
                for (unsigned n = 0; n <= unsigned(count) + 2 - unsigned(k + 1); ++n) {
                    std::vector<const char*> row(n + 1, nullptr);
                    instance.GetValuesC(k, n, c.swap, level.mList, row.data());
                    ASSERT_EQ(row[n], nullptr) << c.what;
                    for (unsigned i = 0; i < n; ++i) {
                        const std::string want = instance.GetValueC(k + int(i), c.swap, level.mList);
                        ASSERT_EQ(row[i], want) << c.what << " swap " << c.swap << " @" << k << "+" << i;
                        held.emplace_back(row[i], want);
                    }
                }
            }
        }
        for (const auto& [text, want] : held)
            ASSERT_EQ(text, want) << c.what;
        // Into the scratch, one at a time: each text lives until the next read.
        for (int k = -1; k <= count; ++k) {
            const char* one = nullptr;
            instance.GetValuesC(k, 1, c.swap, nullptr, &one);
            const std::string got = one;
            EXPECT_EQ(got, instance.GetValueC(k, c.swap)) << c.what << " @" << k;
        }
    }
}

// A text level's tokens come back as they are, past the last one the empty text.
TEST(ZozIOFieldInstance, RowsOfTokensReadAsOneByOne)
{
    ZozIOFieldInstance instance;
    const char* tokens[] = {"Lcl Rotation", "", "A+", "*3"};
    for (const char* token : tokens)
        instance.AddValue(token);
    RecordBytes empty(4, "");
    empty.Null();
    LevelFixture level(empty.Bytes());
    const char* row[6];
    instance.GetValuesC(0, 6, false, level.mList, row);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(row[i], instance.GetValueC(i, false, level.mList)) << i;
    EXPECT_EQ(row[0], tokens[0]);
}

// Numbers too small for the normal range a little above the smallest are read as zero, as their binary exponent
// tells, in both widths and across them.
TEST(ZozIOFieldInstance, TinyNumbersFlushByTheirExponent)
{
    const double d = 0x1p-1021;
    const float f = 0x1p-125f;
    const double doubles[] = {d,
                              std::nextafter(d, 0.0),
                              -d,
                              -std::nextafter(d, 0.0),
                              std::nextafter(d, 1.0),
                              std::numeric_limits<double>::denorm_min(),
                              0.0,
                              -0.0,
                              1.0,
                              double(f),
                              double(std::nextafter(f, 0.0f)),
                              -double(f),
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              1e-300};
    const auto flushD = [](double v) { return v != 0.0 && std::logb(v) < -1021.0 ? 0.0 : v; };
    const auto flushF = [](float v) { return v != 0.0f && std::logb(v) < -125.0f ? 0.0f : v; };
    const auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    for (double value : doubles) {
        const float narrow = float(value);
        std::string values = "D" + std::string(reinterpret_cast<const char*>(&value), 8) + "F" +
                             std::string(reinterpret_cast<const char*>(&narrow), 4);
        ZozIOFieldInstance instance;
        ASSERT_TRUE(instance.SetBufferValues(2, int(values.size()), values.data(), false, false));
        EXPECT_TRUE(same(instance.GetValueD(0, false), flushD(value))) << value;
        EXPECT_TRUE(same(instance.GetValueF(0, false), flushF(narrow))) << value;
        EXPECT_TRUE(same(instance.GetValueF(1, false), flushF(narrow))) << value;
        EXPECT_TRUE(same(instance.GetValueD(1, false), flushD(double(narrow)))) << value;
    }
}

// A level whose records all lie inside it but whose later record reaches past the bytes it may read fails, where
// the records before it parsed.
TEST(ZozIOFieldList, ALaterRecordPastTheLevelFailsIt)
{
    for (int word : {4, 8}) {
        for (int bad = 0; bad < 3; ++bad) {
            RecordBytes b(word, "");
            size_t outer = b.Begin("Outer");
            size_t at[3];
            for (int i = 0; i < 3; ++i) {
                at[i] = b.Begin("R", 1, ValueI(i));
                b.End(at[i]);
            }
            b.Null();
            b.End(outer);
            b.Null();
            // The bad record ends past its level, though not past the file.
            b.SetWord(at[bad], b.Size() - 1);
            LevelFixture level(b.Bytes(), word == 4 ? ZozIO::eBinary32 : ZozIO::eBinary64);
            ASSERT_TRUE(level.mList->Parse());
            ZozIOFieldInstance* record = level.mList->FindField("Outer")->GetInstance(0);
            ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition());
            child->SetLimit(record->GetEndPosition());
            EXPECT_FALSE(child->Parse()) << word << " " << bad;
        }
    }
}

namespace {

// The level as a fresh list parses the same records: order, names, indexes, records and their values.
void ExpectSameLevel(ZozIOFieldList* got, const std::vector<std::string>& names, const std::string& label)
{
    LevelFixture fresh(RecordPerName(names));
    ASSERT_TRUE(fresh.mList->Parse()) << label;
    ASSERT_EQ(got->GetFieldCount(), fresh.mList->GetFieldCount()) << label;
    for (int i = 0; i < fresh.mList->GetFieldCount(); ++i) {
        EXPECT_STREQ(got->GetFieldName(i), fresh.mList->GetFieldName(i)) << label << " #" << i;
        ZozIOField* field = got->GetField(i);
        ZozIOField* expected = fresh.mList->GetField(i);
        ASSERT_EQ(field->GetInstanceCount(), expected->GetInstanceCount()) << label << " #" << i;
        for (int k = 0; k < expected->GetInstanceCount(); ++k)
            EXPECT_EQ(field->GetInstance(k)->GetValueI(0, false), expected->GetInstance(k)->GetValueI(0, false))
                << label << " #" << i << "/" << k;
        int index = -2;
        EXPECT_EQ(got->FindField(fresh.mList->GetFieldName(i), &index), field) << label << " #" << i;
        EXPECT_EQ(index, i) << label << " #" << i;
    }
    for (const char* absent : {"Q", "Absent", "x10"})
        EXPECT_EQ(got->FindField(absent), nullptr) << label << " " << absent;
}

// Parses the level's "Block" records one after another into its one child list, as a reader walks sibling
// blocks, and hands each parsed child to check with its index; a fatal failure in check ends the walk.
template <typename CHECK> void ParseEachBlock(const std::string& bytes, size_t count, CHECK&& check)
{
    LevelFixture level(bytes);
    ASSERT_TRUE(level.mList->Parse());
    ZozIOField* records = level.mList->FindField("Block");
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetInstanceCount(), int(count));
    for (size_t n = 0; n < count; ++n) {
        ZozIOFieldInstance* record = records->GetInstance(int(n));
        ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition());
        child->SetLimit(record->GetEndPosition());
        ASSERT_TRUE(child->Parse()) << n;
        check(child, n);
        if (testing::Test::HasFatalFailure())
            return;
        level.mList->DeleteChildFieldList();
    }
}

} // namespace

// Sibling blocks parsed one after another through the kept child level, which replays the fields the block
// before made: the same fields again, fewer, more, a name that differs in case or is new at any point, repeated
// records, an empty block, and levels long enough for the index search. Each reads as a fresh list reads it.
TEST(ZozIOFieldList, SiblingBlocksReadAsFreshLevels)
{
    const std::vector<std::string> x9 = {"x5", "x1", "x9", "x3", "x7", "x2", "x8", "x4", "x6"};
    const std::vector<std::vector<std::string>> blocks = {
        {"P", "Name", "Type"},
        {"P", "Name", "Type"},
        {"P", "Name"},
        {"P", "Name", "Type", "Alpha"},
        {"P", "NAME", "Type"},
        {"Zeta", "P", "P", "alpha", "Name"},
        {},
        {"Zeta", "P", "alpha", "Name"},
        {"Zeta", "P", "alpha", "Name"},
        {"Zeta", "P", "alpha", "Name", "Name", "Zeta"},
        x9,
        x9,
        {"x5", "x1", "x9", "Beta"},
        x9,
        {"P", "Name", "Type"},
    };
    RecordBytes b(4, "");
    std::vector<size_t> starts;
    for (const auto& names : blocks) {
        starts.push_back(b.Begin("Block"));
        for (size_t i = 0; i < names.size(); ++i)
            b.End(b.Begin(names[i], 1, ValueI(int(i))));
        b.Null();
        b.End(starts.back());
    }
    b.Null();
    ParseEachBlock(b.Bytes(), blocks.size(), [&](ZozIOFieldList* child, size_t n) {
        ExpectSameLevel(child, blocks[n], "block " + std::to_string(n));
    });
}

// Sibling blocks of kinds that take turns, parsed one after another through the kept child level under their
// kinds: two kinds alternating, more kinds than the level keeps, a kind whose blocks change between its turns, a
// kind coming back after others pushed it out, and blocks parsed without a kind among them. The walk goes three
// times over, so that it runs both before and after the level keeps kinds apart. Each reads as a fresh list
// reads it.
TEST(ZozIOFieldList, BlocksOfAlternatingKindsReadAsFreshLevels)
{
    struct Block
    {
        uint64_t kind;
        std::vector<std::string> names;
    };
    const std::vector<std::string> a = {"Version", "Properties70", "Shading"};
    const std::vector<std::string> b = {"P", "P", "Name", "Type"};
    std::vector<Block> blocks = {
        {11, a}, {22, b}, {11, a}, {22, b}, {11, a}, {22, b},  {22, {"P", "Name"}}, {11, {"Version", "Culling"}},
        {11, a}, {0, b},  {22, b}, {0, a},  {11, a}, {33, {}}, {33, {"Zeta"}},      {11, a},
    };
    // Ten more kinds, each twice, push the first ones out; then the first ones come back.
    for (int round = 0; round < 2; ++round)
        for (uint64_t kind = 100; kind < 110; ++kind)
            blocks.push_back({kind, {"K" + std::to_string(kind), "Shared", "x" + std::to_string(round)}});
    for (int round = 0; round < 2; ++round) {
        blocks.push_back({11, a});
        blocks.push_back({22, b});
        blocks.push_back({105, {"K105", "Shared", "x1"}});
    }
    const std::vector<Block> once = blocks;
    for (int again = 0; again < 2; ++again)
        blocks.insert(blocks.end(), once.begin(), once.end());
    RecordBytes bytes(4, "");
    for (const Block& block : blocks) {
        const size_t start = bytes.Begin("Block");
        for (size_t i = 0; i < block.names.size(); ++i)
            bytes.End(bytes.Begin(block.names[i], 1, ValueI(int(i))));
        bytes.Null();
        bytes.End(start);
    }
    bytes.Null();
    LevelFixture level(bytes.Bytes());
    ASSERT_TRUE(level.mList->Parse());
    ZozIOField* records = level.mList->FindField("Block");
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->GetInstanceCount(), int(blocks.size()));
    for (size_t n = 0; n < blocks.size(); ++n) {
        ZozIOFieldInstance* record = records->GetInstance(int(n));
        ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition(), blocks[n].kind);
        child->SetLimit(record->GetEndPosition());
        ASSERT_TRUE(child->Parse()) << n;
        ExpectSameLevel(child, blocks[n].names, "block " + std::to_string(n));
        if (testing::Test::HasFatalFailure())
            return;
        level.mList->DeleteChildFieldList();
    }
}

// A field's block kind follows its name: the same for the same spelling, whatever level holds it, and never 0.
TEST(ZozIOField, BlockKindFollowsTheName)
{
    LevelFixture level(RecordPerName({"Model", "Geometry", "Properties70", "P", "Model2"}));
    ASSERT_TRUE(level.mList->Parse());
    LevelFixture other(RecordPerName({"Properties70", "Model"}));
    ASSERT_TRUE(other.mList->Parse());
    std::vector<uint64_t> kinds;
    for (int i = 0; i < level.mList->GetFieldCount(); ++i) {
        kinds.push_back(level.mList->GetField(i)->GetBlockKind());
        EXPECT_NE(kinds.back(), 0u) << i;
        for (size_t j = 0; j + 1 < kinds.size(); ++j)
            EXPECT_NE(kinds[j], kinds.back()) << i;
    }
    for (const char* name : {"Properties70", "Model"})
        EXPECT_EQ(level.mList->FindField(name)->GetBlockKind(), other.mList->FindField(name)->GetBlockKind()) << name;
}

// An instance reset after holding blocks of its own (heap offsets, owned bytes, a scratch) and one reset after
// holding none both read as a new instance, and take the next record's values alike.
TEST(ZozIOFieldInstance, ResetWithAndWithoutBlocksGivesANewInstance)
{
    const std::string text = zudavi_test::ValueS("text");
    std::string nine;
    for (int i = 0; i < 8; ++i)
        nine += ValueI(i);
    nine += text;
    for (bool held : {true, false}) {
        ZozIOFieldInstance instance;
        if (held) {
            char* owned = static_cast<char*>(zudavi::ZozMalloc(nine.size()));
            std::memcpy(owned, nine.data(), nine.size());
            ASSERT_TRUE(instance.SetBufferValues(9, int(nine.size()), owned, false, true));
        } else {
            ASSERT_TRUE(instance.SetBufferValues(1, int(text.size()), const_cast<char*>(text.data()), false, false));
        }
        EXPECT_STREQ(instance.GetValueC(held ? 8 : 0, false), "text");
        instance.SetExtensionPosition(40);
        instance.mValueCursor = 3;
        instance.Reset();
        EXPECT_EQ(instance.GetValueCount(), 0) << held;
        EXPECT_EQ(instance.GetExtensionPosition(), 0) << held;
        EXPECT_EQ(instance.GetEndPosition(), 0) << held;
        EXPECT_EQ(instance.mValueCursor, 0) << held;
        EXPECT_EQ(instance.GetBytes(), nullptr) << held;
        EXPECT_EQ(instance.GetValueI(0, false), 0) << held;
        ASSERT_TRUE(instance.SetBufferValues(1, int(text.size()), const_cast<char*>(text.data()), false, false));
        EXPECT_STREQ(instance.GetValueC(0, false), "text") << held;
    }
}

// Arrays and texts read through the instances of a kept child level, block after block: each record's reads come
// out whole whatever the sizes of the reads on the records before it (short and long arrays, texts with and
// without the list), and two reads on one record each stand until the next.
TEST(ZozIOFieldInstance, ReadsOnKeptInstancesComeOutWhole)
{
    const std::vector<int> sizes = {3, 200, 2, 100, 130, 1, 128, 129, 4};
    const auto elements = [](int n, int seed) {
        std::string bytes;
        for (int i = 0; i < n; ++i)
            bytes += zudavi_test::LittleEndian(uint32_t(seed * 1000 + i), 4);
        return bytes;
    };
    RecordBytes b(4, "");
    std::vector<size_t> starts;
    for (size_t n = 0; n < sizes.size(); ++n) {
        starts.push_back(b.Begin("Block"));
        const std::string text(size_t(sizes[n]), char('a' + n));
        b.End(b.Begin("A", 2,
                      zudavi_test::ValueArrayI(elements(sizes[n], int(n)), uint32_t(sizes[n])) +
                          zudavi_test::ValueS(text)));
        b.Null();
        b.End(starts.back());
    }
    b.Null();
    ParseEachBlock(b.Bytes(), sizes.size(), [&](ZozIOFieldList* child, size_t n) {
        ZozIOFieldInstance* a = child->FindField("A")->GetInstance(0);
        for (int pass = 0; pass < 2; ++pass) {
            zudavi::ZozIOFieldArray<int> array = a->GetValueArrayI(0, false, child);
            ASSERT_EQ(array.mCount, sizes[n]) << n;
            for (int i = 0; i < array.mCount; ++i)
                ASSERT_EQ(array.mArray[i], int(n) * 1000 + i) << n << "/" << i;
            const std::string text(size_t(sizes[n]), char('a' + n));
            EXPECT_EQ(std::string(a->GetValueC(1, false)), text) << n;
            EXPECT_EQ(std::string(a->GetValueC(1, false, child)), text) << n;
        }
    });
}

// A level of more records than a walk over its instances asks ahead for, records with heap offsets and texts
// handed out in their scratch among them, with blocks asked for ahead of their parse: left, entered again and
// parsed again it reads as it did, and the list frees everything its instances held.
TEST(ZozIOFieldList, ManyRecordsClearAndParseAgainWhole)
{
    RecordBytes b(8, "");
    const size_t outer = b.Begin("Level");
    const int kRecords = 41;
    for (int r = 0; r < kRecords; ++r) {
        std::string values;
        const int count = r % 3 == 0 ? 10 : 1;
        for (int v = 0; v + 1 < count; ++v)
            values += ValueI(r * 100 + v);
        values += zudavi_test::ValueS("text" + std::to_string(r));
        const size_t record = b.Begin(r % 2 ? "Odd" : "Even", count, values);
        if (r % 4 == 1) {
            b.End(b.Begin("Inner", 1, ValueI(r)));
            b.Null();
        }
        b.End(record);
    }
    b.Null();
    b.End(outer);
    b.Null();
    LevelFixture level(b.Bytes(), ZozIO::eBinary64);
    ASSERT_TRUE(level.mList->Parse());
    ZozIOFieldInstance* holder = level.mList->FindField("Level")->GetInstance(0);
    for (int pass = 0; pass < 3; ++pass) {
        level.mList->AskForBlock(*holder);
        ZozIOFieldList* list = level.mList->CreateChildFieldList(holder->GetExtensionPosition());
        list->SetLimit(holder->GetEndPosition());
        ASSERT_TRUE(list->Parse()) << pass;
        for (int r = 0; r < kRecords; ++r) {
            ZozIOField* field = list->FindField(r % 2 ? "Odd" : "Even");
            ASSERT_NE(field, nullptr);
            ZozIOFieldInstance* instance = field->GetInstance(r / 2);
            list->AskForBlock(*instance);
            const int count = r % 3 == 0 ? 10 : 1;
            ASSERT_EQ(instance->GetValueCount(), count) << r;
            if (count > 1) {
                EXPECT_EQ(instance->GetValueI(count - 2, false), r * 100 + count - 2) << r;
            }
            EXPECT_EQ(std::string(instance->GetValueC(count - 1, false)), "text" + std::to_string(r)) << r;
            EXPECT_EQ(instance->GetExtensionPosition() != 0, r % 4 == 1) << r;
            if (r % 4 != 1)
                continue;
            ZozIOFieldList* child = list->CreateChildFieldList(instance->GetExtensionPosition());
            child->SetLimit(instance->GetEndPosition());
            ASSERT_TRUE(child->Parse()) << r;
            EXPECT_EQ(child->FindField("Inner")->GetInstance(0)->GetValueI(0, false), r) << r;
            list->DeleteChildFieldList();
        }
        level.mList->DeleteChildFieldList();
    }
}

// A level large enough to have its bytes asked for ahead of the walk reads its records as a small one does, in
// 32- and 64-bit words, and fails as one does when a record past the middle is damaged or the bytes end short.
TEST(ZozIOFieldList, LargeLevelsReadAsSmallOnes)
{
    for (int word : {4, 8}) {
        for (int damage = 0; damage < 3; ++damage) {
            RecordBytes b(word, "");
            const size_t outer = b.Begin("Outer");
            const int kRecords = 400;
            std::vector<size_t> at;
            for (int r = 0; r < kRecords; ++r) {
                at.push_back(b.Begin(r % 3 ? "Big" : "Small", 2,
                                     ValueI(r) + zudavi_test::ValueS(std::string(size_t(200 + r % 7), 'a' + r % 26))));
                if (r % 50 == 7) {
                    b.End(b.Begin("Inner", 1, ValueI(-r)));
                    b.Null();
                }
                b.End(at.back());
            }
            b.Null();
            b.End(outer);
            b.Null();
            if (damage == 1)
                b.SetWord(at[kRecords / 2 + 3], at[kRecords / 2 + 3]); // an end at its own record
            std::string bytes = b.Bytes();
            LevelFixture level(bytes, word == 4 ? ZozIO::eBinary32 : ZozIO::eBinary64);
            ASSERT_TRUE(level.mList->Parse());
            ZozIOFieldInstance* record = level.mList->FindField("Outer")->GetInstance(0);
            ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition());
            child->SetLimit(record->GetEndPosition());
            // The level's bytes end short of its last records.
            if (damage == 2)
                child->LimitWindow((long long)at[kRecords - 2]);
            const bool parsed = child->Parse();
            EXPECT_EQ(parsed, damage == 0) << word << " " << damage;
            if (!parsed)
                continue;
            ASSERT_EQ(child->GetFieldCount(), 2);
            ZozIOField* big = child->FindField("Big");
            ZozIOField* small = child->FindField("Small");
            ASSERT_EQ(big->GetInstanceCount() + small->GetInstanceCount(), kRecords);
            for (int r = 0; r < kRecords; ++r) {
                ZozIOFieldInstance* instance = (r % 3 ? big : small)->GetInstance(r % 3 ? r - r / 3 - 1 : r / 3);
                ASSERT_EQ(instance->GetValueI(0, false), r) << word << " " << r;
                EXPECT_EQ(std::string(instance->GetValueC(1, false, child)),
                          std::string(size_t(200 + r % 7), 'a' + r % 26))
                    << word << " " << r;
                EXPECT_EQ(instance->GetExtensionPosition() != 0, r % 50 == 7) << word << " " << r;
            }
            EXPECT_EQ(child->FindField("Inner"), nullptr);
        }
    }
}

namespace {

// Random values of every code, now and then cut short, of an unknown code, or long enough to pass 255 bytes.
std::string RandomValues(std::mt19937& random, int count)
{
    std::string values;
    for (int i = 0; i < count; ++i) {
        switch (random() % 8) {
        case 0:
            values += ValueI(int32_t(random()));
            break;
        case 1: {
            static const char kFixed[] = {'C', 'Z', 'Y', 'F', 'D', 'L'};
            static const int kWidths[] = {1, 1, 2, 4, 8, 8};
            const int which = int(random() % 6);
            values += kFixed[which];
            values += std::string(size_t(kWidths[which]), char(random()));
            break;
        }
        case 2:
        case 3:
            values += zudavi_test::ValueS(std::string(random() % 4 == 0 ? 60 + random() % 200 : random() % 20, 's'));
            break;
        case 4:
            values += zudavi_test::ValueR(std::string(random() % 9, 'r'));
            break;
        case 5: {
            const uint32_t n = random() % 5;
            values += zudavi_test::ValueArrayI(std::string(4 * n, '\x01'), n);
            break;
        }
        case 6:
            values += random() % 4 == 0 ? std::string("Q\x01", 2) : ValueI(7);
            break;
        default:
            values += zudavi_test::ValueS(std::string(random() % 3, 't'));
            break;
        }
    }
    if (!values.empty() && random() % 6 == 0)
        values.resize(random() % values.size());
    return values;
}

// The record's values as the instance offers them: count, and each value's type and offset.
std::string ValueLayout(const ZozIOFieldInstance& instance)
{
    std::string layout = std::to_string(instance.GetValueCount()) + ":";
    for (int k = 0; k < instance.GetValueCount(); ++k)
        layout += std::string(1, instance.GetValueType(k)) + std::to_string(instance.GetValueOffset(k)) + ",";
    return layout;
}

} // namespace

// A level's parse hands each record's values to a new or reset instance by a shorter way than SetBufferValues:
// blocks of random records, parsed one after another through one kept child level (whose instances held offsets
// on the heap and scratch blocks before), offer the values a new instance given the same bytes offers, and fail
// where it refuses them.
TEST(ZozIOFieldList, ParsedValuesMatchSetBufferValues)
{
    for (int wordSize : {4, 8}) {
        std::mt19937 random(1234u + unsigned(wordSize));
        constexpr int kBlocks = 400;
        RecordBytes b(wordSize, "");
        std::vector<std::vector<std::pair<int, std::string>>> records(kBlocks);
        for (int n = 0; n < kBlocks; ++n) {
            const size_t block = b.Begin("Block");
            const int recordCount = 1 + int(random() % 3);
            for (int r = 0; r < recordCount; ++r) {
                const int made = int(random() % 11);
                const int count = std::max(0, made + int(random() % 5 == 0 ? random() % 3 : 1) - 1);
                std::string values = RandomValues(random, made);
                records[size_t(n)].emplace_back(count, values);
                b.End(b.Begin("v" + std::to_string(r), count, values));
            }
            b.Null();
            b.End(block);
        }
        b.Null();
        LevelFixture level(b.Bytes(), wordSize == 4 ? ZozIO::eBinary32 : ZozIO::eBinary64);
        ASSERT_TRUE(level.mList->Parse());
        ZozIOField* blocks = level.mList->FindField("Block");
        ASSERT_NE(blocks, nullptr);
        ASSERT_EQ(blocks->GetInstanceCount(), kBlocks);
        int refused = 0, heap = 0;
        for (int n = 0; n < kBlocks; ++n) {
            const std::string label = std::to_string(wordSize) + "/" + std::to_string(n);
            bool expectParsed = true;
            std::vector<std::string> expected;
            for (const auto& [count, values] : records[size_t(n)]) {
                ZozIOFieldInstance reference;
                std::string bytes = values;
                if (count != 0 && !reference.SetBufferValues(count, int(bytes.size()), bytes.data(), false, false))
                    expectParsed = false;
                heap += reference.GetInfo()->mHeapOffsetsUsed ? 1 : 0;
                expected.push_back(ValueLayout(reference));
            }
            ZozIOFieldInstance* record = blocks->GetInstance(n);
            ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition());
            child->SetLimit(record->GetEndPosition());
            const bool parsed = child->Parse();
            EXPECT_EQ(parsed, expectParsed) << label;
            refused += expectParsed ? 0 : 1;
            if (parsed && expectParsed) {
                for (size_t r = 0; r < expected.size(); ++r) {
                    ZozIOField* field = child->FindField(("v" + std::to_string(r)).c_str());
                    ASSERT_NE(field, nullptr) << label;
                    ZozIOFieldInstance* got = field->GetInstance(0);
                    EXPECT_EQ(ValueLayout(*got), expected[r]) << label << " v" << r;
                    if (records[size_t(n)][r].first != 0) {
                        EXPECT_EQ(got->GetByteSize(), int(records[size_t(n)][r].second.size())) << label;
                    }
                    // Leave a scratch block and texts behind for the instance's next record.
                    for (int k = 0; k < got->GetValueCount(); ++k)
                        (void)got->GetValueC(k, false);
                }
            }
            level.mList->DeleteChildFieldList();
        }
        // The blocks reach every way: refused records, offsets inline and on the heap.
        EXPECT_GT(refused, 20) << wordSize;
        EXPECT_GT(heap, 20) << wordSize;
    }
}

// Record names end at their first zero: names of every length up to past 16 bytes, with a zero at each place or
// none, make the field a name of the bytes before the zero makes.
TEST(ZozIOFieldList, RecordNamesOfEveryLengthEndAtTheirFirstZero)
{
    for (size_t length = 0; length <= 20; ++length) {
        for (size_t zero = 0; zero <= length; ++zero) {
            std::string name;
            for (size_t i = 0; i < length; ++i)
                name += char('a' + i);
            if (zero < length)
                name[zero] = '\0';
            RecordBytes b(8, "");
            b.End(b.Begin(name, 1, ValueI(int32_t(length))));
            b.Null();
            LevelFixture level(b.Bytes(), ZozIO::eBinary64);
            ASSERT_TRUE(level.mList->Parse()) << length << "/" << zero;
            ASSERT_EQ(level.mList->GetFieldCount(), 1) << length << "/" << zero;
            const std::string expected = name.substr(0, std::min(zero, length));
            EXPECT_EQ(std::string(level.mList->GetFieldName(0)), expected) << length << "/" << zero;
            ZozIOField* field = level.mList->FindField(expected.c_str());
            ASSERT_NE(field, nullptr) << length << "/" << zero;
            EXPECT_EQ(field->GetInstance(0)->GetValueI(0, false), int(length)) << length << "/" << zero;
        }
    }
}

// Sibling blocks of records whose names come from a few spellings, some cut short by a zero, parsed one after
// another through the kept child level: a block mostly repeats the names of the one before, so that records go
// to the last record's field, to replayed fields and to new ones, under names with and without a zero. Each
// level holds the fields a plain model makes of the names: each cut at its first zero, grouped without case,
// the first spelling kept, in case-blind alphabetical order, with the records in file order.
TEST(ZozIOFieldList, NamesCutByAZeroGroupAsAModelGroupsThem)
{
    const std::vector<std::string> spellings = {"P",
                                                "p",
                                                std::string("P\0", 2),
                                                std::string("P\0x", 3),
                                                std::string("p\0P", 3),
                                                "Px",
                                                "Name",
                                                "NAME",
                                                std::string("Name\0\1Model", 11),
                                                std::string("Na\0me", 5),
                                                "",
                                                std::string("\0", 1),
                                                "KeyValueFloat",
                                                std::string("KeyValueFloat\0\0\0\0", 17),
                                                "KeyValueFloaT",
                                                "KeyValueFloats"};
    for (int wordSize : {4, 8}) {
        std::mt19937 random(77u + unsigned(wordSize));
        constexpr size_t kBlocks = 300;
        std::vector<std::vector<std::string>> blocks(kBlocks);
        for (size_t n = 0; n < kBlocks; ++n) {
            if (n > 0 && random() % 4 != 0)
                blocks[n] = blocks[n - 1];
            else
                blocks[n].resize(random() % 7);
            for (std::string& name : blocks[n])
                if (name.empty() || random() % 5 == 0)
                    name = spellings[random() % spellings.size()];
            if (random() % 6 == 0)
                blocks[n].push_back(blocks[n].empty() ? spellings[0] : blocks[n].back());
        }
        LevelFixture level(SiblingBlocks(wordSize, blocks), wordSize == 4 ? ZozIO::eBinary32 : ZozIO::eBinary64);
        ASSERT_TRUE(level.mList->Parse());
        ZozIOField* records = level.mList->FindField("Block");
        ASSERT_NE(records, nullptr);
        ASSERT_EQ(records->GetInstanceCount(), int(kBlocks));
        for (size_t n = 0; n < kBlocks; ++n) {
            const std::string label = std::to_string(wordSize) + "/" + std::to_string(n);
            std::vector<std::pair<std::string, std::vector<int>>> model;
            for (size_t i = 0; i < blocks[n].size(); ++i) {
                const std::string cut = blocks[n][i].substr(0, blocks[n][i].find('\0'));
                auto same = std::find_if(model.begin(), model.end(), [&](const auto& field) {
                    return strcasecmp(field.first.c_str(), cut.c_str()) == 0;
                });
                if (same == model.end())
                    same = model.emplace(model.end(), cut, std::vector<int>());
                same->second.push_back(int(i));
            }
            std::sort(model.begin(), model.end(),
                      [](const auto& a, const auto& c) { return strcasecmp(a.first.c_str(), c.first.c_str()) < 0; });
            ZozIOFieldInstance* record = records->GetInstance(int(n));
            ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition());
            child->SetLimit(record->GetEndPosition());
            ASSERT_TRUE(child->Parse()) << label;
            ASSERT_EQ(child->GetFieldCount(), int(model.size())) << label;
            for (int i = 0; i < child->GetFieldCount(); ++i) {
                ZozIOField* field = child->GetField(i);
                EXPECT_EQ(std::string(field->GetName()), model[size_t(i)].first) << label << " #" << i;
                ASSERT_EQ(field->GetInstanceCount(), int(model[size_t(i)].second.size())) << label << " #" << i;
                for (int k = 0; k < field->GetInstanceCount(); ++k)
                    EXPECT_EQ(field->GetInstance(k)->GetValueI(0, false), model[size_t(i)].second[size_t(k)])
                        << label << " #" << i << "/" << k;
                int index = -2;
                EXPECT_EQ(child->FindField(model[size_t(i)].first.c_str(), &index), field) << label << " #" << i;
                EXPECT_EQ(index, i) << label << " #" << i;
            }
            level.mList->DeleteChildFieldList();
        }
    }
}

// An instance reset, holding blocks or none (inline or heap offsets, owned bytes, a scratch, text tokens past the
// inline ones), holds what a new instance holds but for the spare scratch it may keep.
TEST(ZozIOFieldInstance, ResetInstancesHoldWhatANewOneHolds)
{
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += ValueI(i);
    std::string two = ValueI(1) + zudavi_test::ValueS("two");
    static const char* const kTokens[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (int setup = 0; setup < 6; ++setup) {
        ZozIOFieldInstance instance;
        if (setup == 0) {
            ASSERT_TRUE(instance.SetBufferValues(2, int(two.size()), two.data(), false, false));
        } else if (setup == 1) {
            ASSERT_TRUE(instance.SetBufferValues(9, int(nine.size()), nine.data(), false, false));
        } else if (setup == 2) {
            char* owned = static_cast<char*>(zudavi::ZozMalloc(two.size()));
            std::memcpy(owned, two.data(), two.size());
            ASSERT_TRUE(instance.SetBufferValues(2, int(two.size()), owned, false, true));
        } else if (setup == 3) {
            ASSERT_TRUE(instance.SetBufferValues(2, int(two.size()), two.data(), false, false));
            EXPECT_STREQ(instance.GetValueC(1, false), "two");
        } else {
            for (int k = 0; k < (setup == 4 ? 3 : 10); ++k)
                instance.AddValue(kTokens[k]);
        }
        instance.SetExtensionPosition(40);
        instance.SetEndPosition(80);
        instance.mValueCursor = 2;
        instance.Reset();
        const ZozIOFieldInstance fresh;
        const ZozIOFieldInstance::FieldInfo& got = *instance.GetInfo();
        const ZozIOFieldInstance::FieldInfo& expected = *fresh.GetInfo();
        EXPECT_EQ(got.mAsciiCount, expected.mAsciiCount) << setup;
        EXPECT_EQ(got.mAsciiMore.GetArray(), nullptr) << setup;
        EXPECT_EQ(got.mBytes, expected.mBytes) << setup;
        EXPECT_EQ(got.mValueCount, expected.mValueCount) << setup;
        EXPECT_EQ(got.mHeapOffsets, expected.mHeapOffsets) << setup;
        EXPECT_EQ(got.mHeapOffsetsUsed, expected.mHeapOffsetsUsed) << setup;
        EXPECT_EQ(got.mOwnsBytes, expected.mOwnsBytes) << setup;
        EXPECT_EQ(got.mByteSize, expected.mByteSize) << setup;
        EXPECT_EQ(got.mExtensionPosition, expected.mExtensionPosition) << setup;
        EXPECT_EQ(got.mEndPosition, expected.mEndPosition) << setup;
        EXPECT_EQ(got.mScratch, expected.mScratch) << setup;
        EXPECT_EQ(got.mScratchRoom, expected.mScratchRoom) << setup;
        EXPECT_EQ(instance.mValueCursor, fresh.mValueCursor) << setup;
        EXPECT_EQ(instance.GetValueCount(), 0) << setup;
    }
}

namespace {

// A record of a followed level as a plain model of the header rules finds it.
struct ModelRecord
{
    std::string name;
    int valueCount;
    long long extension;
    long long end;
};

// The rules for a level whose ends are followed as they are read, checked one by one in the plain way: every end
// past the record's start and the end before it, before the limit and the window's end; the header, name and
// property list inside the window and the record; a count that is an int; values SetBufferValues takes. The
// records before a failure are not kept: a failed level offers none.
bool ModelFollowedLevel(const std::string& bytes, int wordSize, long long position, long long windowSize,
                        long long limit, std::vector<ModelRecord>& records)
{
    const auto word = [&](long long at) {
        uint64_t value = 0;
        for (int i = wordSize - 1; i >= 0; --i)
            value = value << 8 | uint64_t(static_cast<unsigned char>(bytes[size_t(at + i)]));
        return (long long)value;
    };
    const long long headerSize = 3LL * wordSize + 1;
    long long previousEnd = 0;
    for (long long at = position;;) {
        if (at < 0 || at > windowSize - wordSize)
            return false;
        const long long end = word(at);
        if (end != 0 && (end >= windowSize || (limit > 0 && end >= limit) || end <= at))
            return false;
        if (at > windowSize - headerSize)
            return false;
        if (end == 0)
            return true;
        const long long count = word(at + wordSize);
        const long long length = word(at + 2 * wordSize);
        const int nameLength = static_cast<unsigned char>(bytes[size_t(at + 3 * wordSize)]);
        if (end <= previousEnd || length < 0)
            return false;
        const long long properties = at + headerSize + nameLength;
        if (properties > windowSize || end < properties || length > end - properties || count < 0 || count > 0x7FFFFFFF)
            return false;
        ModelRecord record;
        record.name = bytes.substr(size_t(at + headerSize), size_t(nameLength));
        record.name = record.name.substr(0, record.name.find('\0'));
        record.valueCount = 0;
        if (count != 0) {
            if (properties + length > windowSize)
                return false;
            std::string values = bytes.substr(size_t(properties), size_t(length));
            ZozIOFieldInstance reference;
            if (!reference.SetBufferValues(int(count), int(length), values.data(), false, false))
                return false;
            record.valueCount = reference.GetValueCount();
        }
        record.extension = properties + length < end ? properties + length : 0;
        record.end = properties + length < end ? end : 0;
        records.push_back(record);
        previousEnd = end;
        at = end;
    }
}

} // namespace

// Sibling blocks whose record headers are damaged at random (ends, counts and lengths set to hostile values or
// moved by a little, name lengths changed, names cut by a zero), parsed one after another through the kept child
// level, succeed or fail as the plain model of the rules does, and hold the records it finds.
TEST(ZozIOFieldList, DamagedHeadersFailAsAPlainModelOfTheRulesDoes)
{
    for (int wordSize : {4, 8}) {
        std::mt19937 random(4321u + unsigned(wordSize));
        constexpr int kBlocks = 600;
        static const char* const kNames[] = {"P", "p", "Name", "KeyValueFloat", "Props", "c"};
        RecordBytes b(wordSize, "");
        std::vector<std::vector<size_t>> headers(kBlocks);
        for (int n = 0; n < kBlocks; ++n) {
            const size_t block = b.Begin("Block");
            const int recordCount = 1 + int(random() % 5);
            for (int r = 0; r < recordCount; ++r) {
                const int count = int(random() % 3);
                std::string values;
                for (int k = 0; k < count; ++k)
                    values += random() % 2 ? ValueI(k) : zudavi_test::ValueS(std::string(random() % 6, 's'));
                const size_t at = b.Begin(kNames[random() % 6], count, values);
                headers[size_t(n)].push_back(at);
                if (random() % 4 == 0) {
                    b.End(b.Begin("Inner", 1, ValueI(r)));
                    b.Null();
                }
                b.End(at);
            }
            b.Null();
            b.End(block);
        }
        b.Null();
        std::string& bytes = b.Bytes();
        const uint64_t wordMask = wordSize == 8 ? ~uint64_t(0) : 0xFFFFFFFFull;
        for (int n = 0; n < kBlocks; ++n) {
            if (n % 3 == 0)
                continue;
            const size_t at = headers[size_t(n)][random() % headers[size_t(n)].size()];
            const int part = int(random() % 4);
            if (part == 3) {
                // The name's length, or a zero in the name.
                if (random() % 2)
                    bytes[at + size_t(3 * wordSize)] = char(random() % 40);
                else if (bytes[at + size_t(3 * wordSize)] != 0)
                    bytes[at + size_t(3 * wordSize) + 1] = '\0';
                continue;
            }
            const size_t wordAt = at + size_t(part * wordSize);
            uint64_t old = 0;
            for (int i = wordSize - 1; i >= 0; --i)
                old = old << 8 | uint64_t(static_cast<unsigned char>(bytes[wordAt + size_t(i)]));
            static const uint64_t kHostile[] = {0,
                                                1,
                                                0x7FFFFFFFull,
                                                0x80000000ull,
                                                0xFFFFFFFFull,
                                                0x100000005ull,
                                                0x7FFFFFFFFFFFFFFFull,
                                                0x8000000000000000ull,
                                                ~uint64_t(0)};
            uint64_t value;
            if (random() % 2)
                value = kHostile[random() % (sizeof(kHostile) / sizeof(kHostile[0]))];
            else
                value = old + uint64_t(int64_t(random() % 61) - 30);
            b.SetWord(wordAt, value & wordMask);
        }
        LevelFixture level(bytes, wordSize == 4 ? ZozIO::eBinary32 : ZozIO::eBinary64);
        ASSERT_TRUE(level.mList->Parse());
        ZozIOField* blocks = level.mList->FindField("Block");
        ASSERT_NE(blocks, nullptr);
        ASSERT_EQ(blocks->GetInstanceCount(), kBlocks);
        int failed = 0;
        for (int n = 0; n < kBlocks; ++n) {
            const std::string label = std::to_string(wordSize) + "/" + std::to_string(n);
            ZozIOFieldInstance* record = blocks->GetInstance(n);
            std::vector<ModelRecord> expected;
            const bool expectParsed =
                ModelFollowedLevel(bytes, wordSize, record->GetExtensionPosition(), level.mList->GetWindowSize(),
                                   record->GetEndPosition(), expected);
            ZozIOFieldList* child = level.mList->CreateChildFieldList(record->GetExtensionPosition());
            child->SetLimit(record->GetEndPosition());
            const bool parsed = child->Parse();
            ASSERT_EQ(parsed, expectParsed) << label;
            failed += parsed ? 0 : 1;
            if (parsed) {
                int total = 0;
                for (int i = 0; i < child->GetFieldCount(); ++i)
                    total += child->GetField(i)->GetInstanceCount();
                EXPECT_EQ(total, int(expected.size())) << label;
                std::vector<std::string> seen;
                for (size_t r = 0; r < expected.size(); ++r) {
                    const ModelRecord& want = expected[r];
                    int earlier = 0;
                    for (const std::string& name : seen)
                        earlier += strcasecmp(name.c_str(), want.name.c_str()) == 0 ? 1 : 0;
                    seen.push_back(want.name);
                    ZozIOField* field = child->FindField(want.name.c_str());
                    ASSERT_NE(field, nullptr) << label << " " << r;
                    ASSERT_GT(field->GetInstanceCount(), earlier) << label << " " << r;
                    ZozIOFieldInstance* got = field->GetInstance(earlier);
                    EXPECT_EQ(got->GetValueCount(), want.valueCount) << label << " " << r;
                    EXPECT_EQ(got->GetExtensionPosition(), want.extension) << label << " " << r;
                    EXPECT_EQ(got->GetEndPosition(), want.end) << label << " " << r;
                }
            }
            level.mList->DeleteChildFieldList();
        }
        // Both ways are met often.
        EXPECT_GT(failed, kBlocks / 4) << wordSize;
        EXPECT_LT(failed, kBlocks * 3 / 4) << wordSize;
    }
}
