// The FL routines beyond the file layer's own use: lists and memory blocks, path lists, name parts, terminals,
// contexts, the memory summary and the pass-through wrappers of both file kinds.

#include "components/iff/flsupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/iff/awflibwrapper.h"
#include "components/iff/flchunk.h"
#include "tests/support/temp_folder.h"

namespace {

class FlRoutinesTest : public zudavi_test::TempFolderTest
{
};

// Stops at the node whose next is null, which is the list's end mark and not a member, so its word
// is never read. The test of n itself is for an empty list, whose head FLgethead answers as null.
std::vector<std::uint32_t> Words(_FLlist* list)
{
    std::vector<std::uint32_t> words;
    for (_FLnode* n = FLgethead(list); n && n->next; n = n->next)
        words.push_back(n->word);
    return words;
}

// The size given is the whole block including the node header, so these nodes carry no data after
// it.
_FLnode* Node(std::uint32_t word)
{
    return FLnewnode("n", word, sizeof(_FLnode));
}

TEST(FlSupport, ListRoutines)
{
    _FLlist* list = FLnewlist();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FLgethead(list), nullptr);
    EXPECT_EQ(FLgettail(list), nullptr);
    for (std::uint32_t w : {1u, 2u, 3u})
        FLtailnode(list, Node(w));
    EXPECT_EQ(Words(list), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(FLgettail(list)->word, 3u);
    // A node that is already linked is moved, not linked twice: taking the head 1 to the tail
    // turns 1, 2, 3 into 2, 3, 1.
    FLtailnode(list, FLgethead(list));
    EXPECT_EQ(Words(list), (std::vector<std::uint32_t>{2, 3, 1}));

    _FLlist* other = FLnewmkey();
    FLtailnode(other, Node(2));
    FLtailnode(other, Node(5));
    // Merging appends the nodes in order and keeps duplicates, so the word 2 now occurs twice. The
    // source is left empty but still has to be freed by its owner.
    FLmergelist(list, other);
    EXPECT_EQ(Words(list), (std::vector<std::uint32_t>{2, 3, 1, 2, 5}));
    EXPECT_EQ(FLgethead(other), nullptr);
    FLfreemkey(other);

    // With the words 2, 3, 1, 2, 5 the first match is the head and the last is the node before the
    // tail, which tells the scan directions apart.
    auto isTwo = [](_FLnode* n, void*) { return n->word == 2u ? 1 : 0; };
    EXPECT_EQ(FLgetnodebytype(list, 2), FLgethead(list));
    EXPECT_EQ(FLrgetnodebytype(list, 2), FLgettail(list)->prev);
    EXPECT_EQ(FLgetnodebytype(list, 9), nullptr);
    EXPECT_EQ(FLscanlist(list, isTwo, nullptr), FLgethead(list));
    EXPECT_EQ(FLrscanlist(list, isTwo, nullptr), FLgettail(list)->prev);
    // The two scans with the extra f do not end at the first match: they answer the last one met
    // in their direction, so the forward one gives the second 2 and the backward one the head.
    EXPECT_EQ(FLfscanlist(list, isTwo, nullptr), FLgettail(list)->prev);
    EXPECT_EQ(FLfrscanlist(list, isTwo, nullptr), FLgethead(list));
    // The backward scan may free what it is given, as the forward one.
    auto freeAll = [](_FLnode* n, void*) { return FLfreenode(n); };
    EXPECT_EQ(FLrscanlist(list, freeAll, nullptr), nullptr);
    EXPECT_EQ(FLgethead(list), nullptr);

    _FLnode* cleared = FLnewcnode("name", 7, sizeof(_FLnode) + 8);
    FLheadnode(list, cleared);
    // Clearing unlinks the node and resets its name and word but keeps the memory, so the block
    // still has to be released by hand below.
    FLclearnode(cleared);
    EXPECT_EQ(FLgethead(list), nullptr);
    EXPECT_EQ(cleared->name, nullptr);
    EXPECT_EQ(cleared->word, 0u);
    std::free(cleared);
    EXPECT_EQ(FLfreelist(list), nullptr);
}

TEST(FlSupport, MemoryBlocks)
{
    _FLlist list;
    FLinitlist(&list);
    EXPECT_EQ(FLmalloc(0, &list), nullptr);
    char* a = static_cast<char*>(FLmalloc(10, &list));
    char* b = static_cast<char*>(FLcalloc(6, &list));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::string(b, 6), std::string(6, '\0'));
    std::memcpy(a, "0123456789", 10);
    long overhead = -1;
    // The data total counts the sizes asked for, 10 + 6 = 16, while the two node headers are
    // reported apart as overhead.
    EXPECT_EQ(FLminfo(&list, &overhead), 16);
    EXPECT_EQ(overhead, 2 * long(sizeof(_FLnode)));
    // Pins the size of the header that stands before each block; a new field in _FLnode would show
    // here.
    EXPECT_EQ(sizeof(_FLnode), 32u);

    // Growing keeps the bytes and puts the block first.
    FLmrelink(a, &list);
    // The node header lies directly before the memory handed out, so stepping back one _FLnode
    // from the pointer gives the list's node. Relinking has put that node last.
    EXPECT_EQ(FLgettail(&list), reinterpret_cast<_FLnode*>(a) - 1);
    a = static_cast<char*>(FLrealloc(a, 4000, &list));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(a, 10), "0123456789");
    EXPECT_EQ(FLgethead(&list), reinterpret_cast<_FLnode*>(a) - 1);
    // The grown block counts with its new size and b with its old one: 4000 + 6.
    EXPECT_EQ(FLminfo(&list, nullptr), 4006);
    // Resizing to 0 answers null and takes the block out of the list, so the total falls by b's 6
    // bytes and b must not be used again.
    EXPECT_EQ(FLrealloc(b, 0, &list), nullptr);
    EXPECT_EQ(FLminfo(&list, nullptr), 4000);

    void* inner = FLnodealloc(4, "inner", 42, &list);
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(static_cast<_FLnode*>(inner)->name, "inner");
    EXPECT_EQ(static_cast<_FLnode*>(inner)->word, 42u);
    // Only 4 bytes were asked for, but the block must hold a whole node, so it counts as 32 and
    // the total is 4032.
    EXPECT_EQ(FLminfo(&list, nullptr), 4000 + long(sizeof(_FLnode)));
    // This block holds a node of its own behind the memory header, so that inner node is cleared
    // first and the block freed afterwards.
    FLclearnode(static_cast<_FLnode*>(inner));
    FLfree(inner);
    // Relinking to no list only takes the block out; it stays allocated and is freed on its own.
    FLmrelink(a, nullptr);
    EXPECT_EQ(FLgethead(&list), nullptr);
    FLfree(a);
}

TEST(FlSupport, NameParts)
{
    struct Case
    {
        const char* name;
        int has;
        const char* base;
        const char* extension;
        const char* version;
    };
    // The extension starts at the last dot of the file name and ends at a comma, after which the
    // version follows. A dot in a folder name or at the start of the file name does not count, and
    // without an extension a comma stays part of the base, as in "a,1".
    const Case cases[] = {
        {"a.Z", 1, "a", "Z", ""},
        {"dir/a.b.mcx,12", 1, "dir/a.b", "mcx", "12"},
        {"dir.d/file", 0, "dir.d/file", "", ""},
        {".profile", 0, ".profile", "", ""},
        {"a,1", 0, "a,1", "", ""},
        {"", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        char base[64], extension[64], version[64];
        EXPECT_EQ(FLgetext(c.name, base, sizeof base, extension, sizeof extension, version, sizeof version), c.has)
            << c.name;
        EXPECT_STREQ(base, c.base) << c.name;
        EXPECT_STREQ(extension, c.extension) << c.name;
        EXPECT_STREQ(version, c.version) << c.name;
    }
    // Three bytes hold two characters and the terminator, so "long" is cut to "lo". The parts
    // passed as null with size 0 are left out, and the answer still tells that there is an
    // extension.
    char small[3];
    EXPECT_EQ(FLgetext("long.ext", small, sizeof small, nullptr, 0, nullptr, 0), 1);
    EXPECT_STREQ(small, "lo");
}

TEST_F(FlRoutinesTest, TerminalsAccessAndCreation)
{
    WriteFile(At("plain"), "x");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct Case
    {
        std::string name;
        int tty;
    };
    // A name "fd:N" stands for an open descriptor. Text that is no number, a negative number and
    // one too large for an int all give 0, as does the pipe, which is open but no terminal.
    std::vector<Case> cases = {
        {At("plain"), 0}, {At("missing"), 0},    {"/dev/null", 0}, {"fd:x", 0},
        {"fd:-1", 0},     {"fd:99999999999", 0}, {"", 0},          {"fd:" + std::to_string(fds[0]), 0}};
    // A system without pseudo-terminals just runs fewer cases. O_NOCTTY keeps the new terminal
    // from becoming the controlling one of the test process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 && ptsname(master)) {
        cases.push_back({ptsname(master), 1});
        cases.push_back({"fd:" + std::to_string(master), 1});
    }
    for (const Case& c : cases)
        EXPECT_EQ(FListty(c.name.c_str()), c.tty) << c.name;
    // Closed only after the loop, because the added cases name this descriptor and its other end,
    // which need the master to be open.
    if (master >= 0)
        close(master);
    close(fds[0]);
    close(fds[1]);

    EXPECT_EQ(ACCESS(At("plain").c_str(), R_OK), 0);
    EXPECT_EQ(ACCESS(At("missing").c_str(), F_OK), -1);
    EXPECT_EQ(ACCESS(nullptr, F_OK), -1);

    // Creating over an existing file empties it, so the "x" written above is gone. The answer is 1
    // for success and 0 for failure.
    EXPECT_EQ(FLcreateIFFFile(At("plain").c_str()), 1);
    EXPECT_EQ(ReadFile(At("plain")), "");
    EXPECT_EQ(FLcreateIFFFile(At("new").c_str()), 1);
    EXPECT_EQ(ACCESS(At("new").c_str(), F_OK), 0);
    EXPECT_EQ(FLcreateIFFFile(At("no/such/folder").c_str()), 0);
    // A failure leaves two codes: the FL one in flerrno and the system's own in floserror.
    EXPECT_EQ(flerrno, 40);
    EXPECT_EQ(floserror, ENOENT);
}

// The path must not be null, but it may be empty: first then points at the end mark, whose next is
// null, and the loop does not run.
std::vector<std::string> Names(const FLpath* path)
{
    std::vector<std::string> names;
    for (_FLnode* n = path->list.first; n->next; n = n->next)
        names.push_back(n->name);
    return names;
}

TEST(FlSupport, SearchPaths)
{
    // An empty entry is dropped, and the one of 1100 characters is left out with an error code
    // while the entries after it are still taken. A slash is added only where it is missing.
    const std::string text = "/usr/lib::relative/dir/:" + std::string(1100, 'x') + ":/last";
    FLpath* built = FLbuildpath(text.c_str());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(Names(built), (std::vector<std::string>{"/usr/lib/", "relative/dir/", "/last/"}));
    EXPECT_EQ(floserror, ENAMETOOLONG);

    // The library's path starts empty; the caller keeps a path it marks as its own.
    built->flags |= 1u;
    // FLswitchpath answers the path it is given, whereas FLswappath further down answers the one
    // it replaces. From here FLaddpath extends built itself.
    EXPECT_EQ(FLswitchpath(built), built);
    EXPECT_EQ(FLaddpath("/more"), 0);
    EXPECT_EQ(Names(built), (std::vector<std::string>{"/usr/lib/", "relative/dir/", "/last/", "/more/"}));
    FLpath* set = FLsetpath("/only");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"/only/"}));
    // Replacing the current path did not free built, since its flag bit is set, so it is still
    // readable here and freed by the test.
    EXPECT_EQ(Names(built).size(), 4u);
    EXPECT_EQ(FLswappath(nullptr), set);
    FLfreepath(set);
    FLfreepath(built);
    // With no path in place, adding creates one. Swapping it out hands it to the test to free and
    // leaves no path behind for later tests.
    EXPECT_EQ(FLaddpath("/a:/b"), 0);
    FLpath* added = FLswappath(nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Names(added), (std::vector<std::string>{"/a/", "/b/"}));
    FLfreepath(added);
}

TEST(FlSupport, ConfigurationAndContexts)
{
    // The flags are global to the process, so they are put back for the tests that follow.
    const unsigned saved = flflags;
    FLsetreorder(1);
    EXPECT_EQ(flflags & 1u, 1u);
    FLsetreorder(0);
    EXPECT_EQ(flflags & 1u, 0u);
    flflags = saved;

    _FLcontext* c = FLgetcontext();
    _FLcontext8* c8 = FLgetcontext8();
    EXPECT_NE(c, nullptr);
    EXPECT_NE(c8, nullptr);
    FLputcontext(c);
    FLputcontext8(c8);
    // Giving back null is allowed and does nothing the test has to undo.
    FLputcontext(nullptr);
}

// A file that cannot be opened gives an empty string, which then fails the comparison with the
// expected bytes.
std::string Contents(const std::string& path)
{
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

// Both kinds through their wrappers: a group with a plain, a typed and an open-sized chunk, read back and
// skipped; the bytes are the container's for the kind.
template <class Wrapper, class File, class Size> struct Kind
{
    File* (*open)(const char*, const char*);
    int (*close)(File*);
    int (*puts)(File*, const char*);
    // Bytes in a chunk header, 8 or 16; the round trip also picks the group tag by it.
    int header;
};

template <class Wrapper, class File, class Size>
void WrapperRoundTrip(const Kind<Wrapper, File, Size>& kind, const std::string& path, const std::string& expected)
{
    const Wrapper w;
    const std::uint32_t form = kind.header == 8 ? 0x464F5234u : 0x464F5238u; // the kind's form tag
    File* f = kind.open(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w.FLWbgnwgroup(f, form, 0x54455354u), 0);
    EXPECT_EQ(w.FLWputchunk(f, 0x4F4E4531u, 1, "a"), 0);
    // The size covers the 4-byte type as well as the data, so 6 stands for "KIND" and the two
    // letters "bc".
    EXPECT_EQ(w.FLWputchunkTyped(f, 0x54595045u, 6, "bc", 0x4B494E44u), 0);
    // A size of -1 leaves the length open until FLWendput, which stores what was written: 3 here,
    // as FLputs adds the terminating zero to "de".
    EXPECT_EQ(w.FLWbgnput(f, 0x4F50454Eu, -1), 0);
    EXPECT_EQ(kind.puts(f, "de"), 0);
    EXPECT_EQ(w.FLWendput(f), 0);
    EXPECT_EQ(w.FLWendwgroup(f), 0);
    EXPECT_EQ(kind.close(f), 0);
    EXPECT_EQ(Contents(path), expected);

    f = kind.open(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::uint32_t tag = 0, type = 0;
    Size size = 0;
    EXPECT_EQ(w.FLWbgnrgroup(f, &tag, &type), 0);
    EXPECT_EQ(tag, form);
    EXPECT_EQ(type, 0x54455354u);
    const void* data = w.FLWgetchunk(f, &tag, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 1), "a");
    EXPECT_EQ(w.FLWbgnget(f, &tag, &size), 0);
    EXPECT_EQ(tag, 0x54595045u);
    EXPECT_EQ(size, Size(6));
    // The file is closed with a chunk and its group still open, which must succeed as well.
    EXPECT_EQ(kind.close(f), 0);

    f = kind.open(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w.FLWskipgroup(f), 0);
    // The skipped group was the whole file, so the next read answers 1 for the end.
    EXPECT_EQ(w.FLWbgnget(f, &tag, &size), 1);
    EXPECT_EQ(kind.close(f), 0);
}

// Writes v with its highest byte first. Places from the eighth up are written as zero without
// shifting, because shifting a 64-bit value by 64 or more is undefined; Be(1, 12) is eleven zeros
// and a 1.
std::string Be(std::uint64_t v, int bytes)
{
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += i < 8 ? char(v >> (8 * i)) : '\0';
    return s;
}

TEST_F(FlRoutinesTest, WrappersPassThroughInBothKinds)
{
    // Chunk data is filled up to a multiple of 4, so the members take 12 + 16 + 12 = 40 bytes and
    // the group's size, with its type, is 44.
    const std::string members4 = "ONE1" + Be(1, 4) + "a" + std::string(3, '\0') + "TYPE" + Be(6, 4) + "KINDbc" +
                                 std::string(2, '\0') + "OPEN" + Be(3, 4) + "de" + std::string(2, '\0');
    WrapperRoundTrip(Kind<awFlibWrapper, _FLfile, std::int32_t>{&FLopen, &FLclose, &FLputs, 8}, At("w4"),
                     "FOR4" + Be(4 + members4.size(), 4) + "TEST" + members4);
    // Here data is filled up to a multiple of 8 and the 12 bytes after a tag are four zeros and an
    // 8-byte size. Each member takes 24 bytes, so the group's size is 4 + 72 = 76.
    const std::string members8 = "ONE1" + Be(1, 12) + "a" + std::string(7, '\0') + "TYPE" + Be(6, 12) + "KINDbc" +
                                 std::string(2, '\0') + "OPEN" + Be(3, 12) + "de" + std::string(6, '\0');
    WrapperRoundTrip(Kind<awFlibWrapper8, _FLfile8, std::int64_t>{&FLopen8, &FLclose8, &FLputs8, 16}, At("w8"),
                     "FOR8" + Be(0, 4) + Be(4 + members8.size(), 8) + "TEST" + members8);
}

TEST_F(FlRoutinesTest, MemorySummaryOfOneFileOrAll)
{
    long overhead = 0;
    // Null sums over the open files of the kind. Taking this first lets the test check
    // differences, whatever else the process holds open.
    const long before = FLfminfo(nullptr, &overhead);
    const long beforeOverhead = overhead;
    _FLfile* w = FLsopen(At("m").c_str(), "w", 304 + 16);
    ASSERT_NE(w, nullptr);
    const long one = FLfminfo(w, &overhead);
    EXPECT_GE(one, 0x500000);
    // The overhead equals the structure size passed to FLsopen, extra 16 bytes included.
    EXPECT_EQ(overhead, 304 + 16);
    EXPECT_EQ(FLfminfo(nullptr, &overhead), before + one);
    EXPECT_EQ(overhead, beforeOverhead + 320);
    _FLfile8* w8 = FLopen8(At("m8").c_str(), "w");
    ASSERT_NE(w8, nullptr);
    EXPECT_GE(FLfminfo8(w8, &overhead), 0x500000);
    EXPECT_EQ(overhead, 352);
    // The kinds keep apart.
    EXPECT_EQ(FLfminfo(nullptr, nullptr), before + one);
    EXPECT_EQ(FLclose8(w8), 0);
    EXPECT_EQ(FLclose(w), 0);
    // Closing takes the file out of the sums again, so both return to their first values.
    EXPECT_EQ(FLfminfo(nullptr, &overhead), before);
    EXPECT_EQ(overhead, beforeOverhead);
}

} // namespace
