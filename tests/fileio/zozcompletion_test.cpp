// What the engine still leaves to later work, read from its own sources: every reader body of the three file
// generations that only passes over its record, and every services table the slot test would miss. Each stub
// still open is named below with the issue that writes its body; the list empties as they land, and a stub that
// is not listed, or a listed one that is no longer a stub, fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct PendingStub
{
    const char* mFunction;
    const char* mOwner;
};

// Reader bodies that do what an empty entry does until their issue lands: none is left open.
const std::vector<PendingStub> kPendingStubs = {};

// Bodies whose record holds nothing but the object's properties: complete as they are.
const char* const kPropertiesOnly[] = {
    // A scene reference: its record holds the properties alone.
    "ZozReaderZoz7_Impl::ReadReference",
};

// The source tree holds this file in tests/fileio.
std::filesystem::path SourceRoot()
{
    const std::string source = __FILE__;
    return source.substr(0, source.rfind("/tests/fileio/"));
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A reader member "Read..." of a generation whose body does nothing but read the properties or answer: nothing
// else of its record is read. Definitions start at the line's start, and their bodies end at the first "}" there.
std::set<std::string> ReaderStubs()
{
    const std::regex signature(R"(^(?:bool|void) (ZozReaderZoz[567](?:_Impl)?::Read\w*)\()");
    const std::regex idle(R"(^\s*(?:ReadPropertiesAndFlags\(\w+\);|return (?:true|false);|//.*)?\s*$)");
    std::set<std::string> stubs;
    for (const char* generation : {"zoz5", "zoz6", "zoz7"}) {
        const std::filesystem::path folder = SourceRoot() / "zudavi/fileio" / generation;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream in(entry.path());
            std::string function;
            bool inBody = false, idleSoFar = false;
            for (std::string line; std::getline(in, line);) {
                std::smatch match;
                if (!inBody && std::regex_search(line, match, signature)) {
                    function = match[1];
                } else if (!function.empty() && !inBody && line.rfind("    ", 0) == 0) {
                    // The parameters go on over this line.
                } else if (!function.empty() && !inBody && line == "{") {
                    inBody = true;
                    idleSoFar = true;
                } else if (inBody && line == "}") {
                    if (idleSoFar)
                        stubs.insert(function);
                    function.clear();
                    inBody = false;
                } else if (inBody) {
                    idleSoFar = idleSoFar && std::regex_match(line, idle);
                } else {
                    function.clear();
                }
            }
        }
    }
    return stubs;
}

TEST(Completion, EveryReaderStubIsListedWithItsOwner)
{
    ASSERT_TRUE(std::filesystem::is_directory(SourceRoot() / "zudavi/fileio/zoz6")) << SourceRoot();
    const std::set<std::string> stubs = ReaderStubs();
    std::map<std::string, std::string> pending;
    for (const PendingStub& stub : kPendingStubs)
        EXPECT_TRUE(pending.emplace(stub.mFunction, stub.mOwner).second) << "listed twice: " << stub.mFunction;
    const std::set<std::string> complete(std::begin(kPropertiesOnly), std::end(kPropertiesOnly));
    for (const std::string& stub : stubs)
        EXPECT_TRUE(pending.count(stub) || complete.count(stub))
            << stub << " only passes over its record and is listed with no owner";
    for (const auto& [function, owner] : pending)
        EXPECT_TRUE(stubs.count(function)) << function << " (" << owner << ") is no stub now: drop it from the list";
}

// The slot test of the built-in registration names each services table it checks: a table declared without a
// line there would go unchecked.
TEST(Completion, TheSlotTestChecksEveryServicesTable)
{
    const std::regex declaration(R"(\nstruct (Zoz\w*Services)\n\{)");
    std::set<std::string> declared;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceRoot() / "zudavi")) {
        if (entry.path().extension() != ".h")
            continue;
        const std::string text = FileText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
            declared.insert((*it)[1]);
    }
    const std::string test = FileText(SourceRoot() / "tests/objects/zozbuiltinclasses_test.cpp");
    const std::regex row(R"(\n\s*TABLE\((Zoz\w*Services)\);)");
    std::set<std::string> checked;
    for (std::sregex_iterator it(test.begin(), test.end(), row), end; it != end; ++it)
        checked.insert((*it)[1]);
    EXPECT_GE(declared.size(), 10u);
    EXPECT_EQ(checked, declared);
}

} // namespace
