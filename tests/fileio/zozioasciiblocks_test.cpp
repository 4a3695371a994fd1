// Text levels read alike whatever road their bytes take: by path through the buffered file (whose blocks the
// tokens below straddle), through a plain file, from a memory block and from a host stream. Each case puts one
// token across a block edge and names the value the level must hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"

using zudavi::ZozChainedFile;
using zudavi::ZozFile;
using zudavi::ZozIO;
using zudavi::ZozIOField;
using zudavi::ZozIOFieldList;

namespace {

// The block of the buffered file of 1 KB the by-path roads read through, and the pieces lines arrive in.
constexpr size_t kBlock = 1024;
constexpr size_t kPiece = 6143;

// Comment lines (which the level skips) up to position at, then the text.
std::string PlacedAt(size_t at, const std::string& text)
{
    std::string padded;
    while (padded.size() + 4 <= at) {
        const size_t line = std::min<size_t>(at - padded.size(), 80);
        padded += "; " + std::string(line - 3, 'x') + "\n";
    }
    padded += std::string(at - padded.size(), ' ');
    return padded + text;
}

// The fields of a level in index order, each instance's values joined and its block, if any, marked.
std::string Dump(ZozIOFieldList& list)
{
    std::string dump;
    for (int i = 0; i < list.GetFieldCount(); ++i) {
        ZozIOField* field = list.GetField(i);
        dump += std::string(field->GetName()) + ":";
        for (int j = 0; j < field->GetInstanceCount(); ++j) {
            auto* instance = field->GetInstance(j);
            for (int k = 0; k < instance->GetValueCount(); ++k)
                dump += (k ? "|" : "") + std::string(instance->GetValueC(k, false));
            if (instance->GetExtensionPosition() > 0)
                dump += "{" + std::to_string(instance->GetExtensionPosition()) + "}";
            dump += ";";
        }
        dump += "\n";
    }
    return dump;
}

struct StraddleCase
{
    const char* what;
    std::string text;
    const char* name;
    const char* values;
};

class ZozIOAsciiRoads : public zudavi_test::TempFolderTest
{
protected:
    // The level's dump read through one road; the parse's answer in parsed.
    std::string Read(const std::string& text, int road, bool& parsed)
    {
        // The stream outlives the file, which closes it.
        zudavi_test::MemoryStream stream(text);
        ZozChainedFile file(0, nullptr, ZozFile::EMode(0), true);
        const std::string path = mRoot + "/level.txt";
        if (road >= 2) {
            std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        }
        switch (road) {
        case 0:
            EXPECT_TRUE(file.OpenReadOnly(text.data(), text.size()));
            break;
        case 1:
            EXPECT_TRUE(file.Open(&stream, nullptr, "rb"));
            break;
        default:
            // 1 KB blocks, 8 KB blocks, and a plain file.
            EXPECT_TRUE(file.Open(path.c_str(), ZozFile::eReadOnly, true, road == 2 ? 1 : road == 3 ? 8 : 0));
            break;
        }
        ZozIOFieldList list(&file, 0, false, false, ZozIO::eBinary64);
        parsed = list.Parse();
        return Dump(list);
    }
};

TEST_F(ZozIOAsciiRoads, TokensAcrossABlockEdgeReadAlikeOnEveryRoad)
{
    const std::string longLine = [] {
        std::string line = "L: ";
        while (line.size() < kPiece - 4)
            line += "7,";
        return line + "123456,8\n";
    }();
    const std::vector<StraddleCase> cases = {
        {"a number", PlacedAt(kBlock - 8, "N: 123456.75, 2\n"), "N", "123456.75|2"},
        {"a quoted text with an escaped quote", PlacedAt(kBlock - 7, "S: \"ab&quot;cd\", 1\n"), "S", "ab\"cd|1"},
        {"a comment", PlacedAt(kBlock - 5, "; a comment across the edge\nC: 7\n"), "C", "7"},
        {"a line end of two bytes", PlacedAt(kBlock - 6, "R: 41\r\nT: 5\r\n"), "T", "5"},
        {"a marker's brace", PlacedAt(kBlock - 3, "B: 1 {\n\tI: 2\n}\nA: 3\n"), "A", "3"},
        {"a line longer than a piece", longLine + "Z: 9\n", "L", nullptr},
        {"a last line without its end", PlacedAt(kBlock - 3, "E: 4"), "E", "4"},
        // What follows the zero on its piece is not taken: the next line's name runs on from the "1".
        {"a zero inside a line", PlacedAt(kBlock - 4, std::string("Q: 1\0junk, 2\nP: 6\n", 18)), "1P", "6"},
        {"a zero inside a first line", std::string("Q: 1\0junk, 2\nP: 6\n", 18), "Q", "1"},
    };
    for (const StraddleCase& c : cases) {
        bool parsed = false;
        const std::string expected = Read(c.text, 0, parsed);
        EXPECT_TRUE(parsed) << c.what;
        if (c.values) {
            EXPECT_NE(expected.find(std::string(c.name) + ":" + c.values + ";"), std::string::npos) << c.what << "\n"
                                                                                                    << expected;
        }
        for (int road = 1; road <= 4; ++road) {
            bool roadParsed = false;
            EXPECT_EQ(Read(c.text, road, roadParsed), expected) << c.what << " on road " << road;
            EXPECT_TRUE(roadParsed) << c.what << " on road " << road;
        }
    }
    // The long line's numbers all arrive, the one at the pieces' edge whole.
    bool parsed = false;
    const std::string dump = Read(longLine, 2, parsed);
    EXPECT_NE(dump.find("|7|123456|8;"), std::string::npos) << dump.substr(dump.size() > 200 ? dump.size() - 200 : 0);
}

TEST_F(ZozIOAsciiRoads, ASectionCutInsideABlockOrAQuoteFailsItsParse)
{
    struct CutCase
    {
        const char* what;
        std::string text;
        bool parses;
    };
    const std::vector<CutCase> cases = {
        {"whole", "A: 1 {\n\tB: 2\n}\nC: \"x\"\n", true},
        {"cut between sections", "A: 1 {\n\tB: 2\n}\n", true},
        {"cut between sections, no line end", "A: 1 {\n\tB: 2\n}\nC: 3", true},
        {"cut inside a block", "A: 1 {\n\tB: 2\n", false},
        {"cut inside a nested block", "A: 1 {\n\tB: 2 {\n\t\tD: 4\n\t}\n", false},
        {"cut inside an array", "A: 1 {\n\tV: *3 {\n\t\ta: 1,2", false},
        {"cut inside a quoted text", "A: 1 {\n}\nC: \"Tolv", false},
        {"cut after a block's brace on a comment", "A: 1 {\n}\n; \"note", true},
    };
    for (const CutCase& c : cases)
        for (int road = 0; road <= 4; ++road) {
            bool parsed = false;
            Read(PlacedAt(kBlock - 2, c.text), road, parsed);
            EXPECT_EQ(parsed, c.parses) << c.what << " on road " << road;
        }
}

// Every level of the file, each nested block read as its own level, with its parse's answer.
std::string DumpTree(ZozIOFieldList& list, int depth = 0)
{
    std::string dump = std::string(size_t(depth), '>') + (list.Parse() ? "parsed\n" : "failed\n") + Dump(list);
    for (int i = 0; i < list.GetFieldCount() && depth < 8; ++i) {
        ZozIOField* field = list.GetField(i);
        for (int j = 0; j < field->GetInstanceCount(); ++j) {
            const long long position = field->GetInstance(j)->GetExtensionPosition();
            if (position <= 0)
                continue;
            dump += DumpTree(*list.CreateChildFieldList(position), depth + 1);
            list.DeleteChildFieldList();
        }
    }
    return dump;
}

TEST_F(ZozIOAsciiRoads, NestedBlocksReadAlikeWhetherKnownPiecesArePassedOver)
{
    // Inner text that outer levels read to find their ends: blank and comment lines (braces in them count for
    // nothing), braces in quotes, a line with an odd count of quotes, text after a closing brace, two blocks on
    // one line, line ends of two bytes, a zero inside a line, and lines longer than a piece.
    std::string longInner = "\t\t\tL: ";
    while (longInner.size() < kPiece + 100)
        longInner += "1,{2},";
    longInner += "3\n";
    std::string longOpen = "W: ";
    while (longOpen.size() < kPiece + 50)
        longOpen += "9,";
    longOpen += "9 {\n\tX: 1 {\n\t\tY: 2\n\t}\n}\n";
    const std::string inner = "A: 1 {\n"
                              "\tB: 2 {\n"
                              "\t\tC: 3 {\n"
                              "\t\t\tD: 4\n"
                              "\n"
                              "\t\t\t; a comment { with a brace\n"
                              "\t\t\tS: \"in {quotes}\", \"a &quot;}\"\n"
                              "\t\t\tO: \"odd { \n" +
                              longInner + "\t\t\tZ: 1" + '\0' +
                              "junk }, 2\n"
                              "\t\t\tE: *2 {\r\n\t\t\t\ta: 1,2\r\n\t\t\t}\r\n"
                              "\t\t} F: 5\n"
                              "\t\tG: 6 { H: 7 } I: 8 { J: 9\n"
                              "\t\t}\n"
                              "\t}\n"
                              "\tK: 10 {\n\t\t; }\n\t}\n"
                              "}\n";
    const std::vector<std::string> texts = {
        inner + "M: 11\n",
        PlacedAt(kBlock - 3, inner) + longOpen,
        "P: 0 {\n" + inner + "}\n",
        // Cut inside the deepest block, and inside a quoted text there.
        inner.substr(0, inner.find("\t\t\tZ")),
        inner.substr(0, inner.find("odd") + 2),
    };
    for (size_t t = 0; t < texts.size(); ++t)
        for (int road = 0; road <= 3; road += 3) {
            std::string dumps[2];
            for (int pass = 0; pass < 2; ++pass) {
                ZozIOFieldList::sPassOverKnownPieces = pass == 1;
                zudavi_test::MemoryStream stream(texts[t]);
                ZozChainedFile file(0, nullptr, ZozFile::EMode(0), true);
                const std::string path = mRoot + "/nested.txt";
                std::ofstream(path, std::ios::binary).write(texts[t].data(), std::streamsize(texts[t].size()));
                if (road == 0)
                    ASSERT_TRUE(file.OpenReadOnly(texts[t].data(), texts[t].size()));
                else
                    ASSERT_TRUE(file.Open(path.c_str(), ZozFile::eReadOnly, true, 1));
                ZozIOFieldList list(&file, 0, false, false, ZozIO::eBinary64);
                dumps[pass] = DumpTree(list);
            }
            ZozIOFieldList::sPassOverKnownPieces = true;
            EXPECT_EQ(dumps[1], dumps[0]) << "text " << t << " on road " << road;
            EXPECT_NE(dumps[0].find(">>>"), std::string::npos) << "text " << t << "\n" << dumps[0];
        }

    // And the fuzzers' seeds of the text reader, odd inputs all.
    const std::filesystem::path corpus = std::filesystem::path(__FILE__).parent_path() / "../../fuzz/corpus";
    int seeds = 0;
    for (const char* folder : {"ascii", "zoz7", "zoz7_file"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder, error)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.empty())
                continue;
            std::string dumps[2];
            for (int pass = 0; pass < 2; ++pass) {
                ZozIOFieldList::sPassOverKnownPieces = pass == 1;
                ZozChainedFile file(0, nullptr, ZozFile::EMode(0), true);
                ASSERT_TRUE(file.OpenReadOnly(bytes.data(), bytes.size()));
                ZozIOFieldList list(&file, 0, false, false, ZozIO::eBinary64);
                dumps[pass] = DumpTree(list);
            }
            ZozIOFieldList::sPassOverKnownPieces = true;
            EXPECT_EQ(dumps[1], dumps[0]) << entry.path();
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 40);
}

} // namespace
