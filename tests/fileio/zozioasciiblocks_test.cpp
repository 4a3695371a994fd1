// Text levels read alike whatever road their bytes take: by path through the buffered file (whose blocks the
// tokens below straddle), through a plain file, from a memory block and from a host stream. Each case puts one
// token across a block edge and names the value the level must hold.
#include <gtest/gtest.h>

#include <fstream>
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
        if (c.values)
            EXPECT_NE(expected.find(std::string(c.name) + ":" + c.values + ";"), std::string::npos) << c.what << "\n"
                                                                                                    << expected;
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

} // namespace
