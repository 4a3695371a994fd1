/*
 * Checks the processor that copies the shader file named by a binding table, together with the
 * files it includes, into one output folder. It rewrites the include directives to the bare names
 * of the copies and puts the list of copies, joined by bars, back into the table. The tests plant
 * source files in a temporary folder, run the processor and read the results from the out folder.
 * Copies are tracked until the processor is destroyed, so it has to go before its manager and
 * before the temporary folder is removed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/utilities/zozprocessorshaderdependency.h"

using namespace zudavi;

namespace {

using Processor = ZozProcessorShaderDependency;

// Returns one part more than there are bars: "a|b" is cut at index 1 into "a", and the rest from
// index 2 is "b". An empty value gives one empty part, so the size alone does not prove that a
// file was listed.
std::vector<std::string> SplitUrls(const std::string& value)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = value.find('|'); bar != std::string::npos; bar = value.find('|', start)) {
        parts.push_back(value.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(value.substr(start));
    return parts;
}

// Reads only the first bytes, which spares loading the very large files. The text is cut to what
// was really read, so a short file gives a short text and a missing one an empty text.
std::string Head(const std::string& path, size_t count)
{
    std::string text(count, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(&text[0], std::streamsize(count));
    text.resize(size_t(in.gcount()));
    return text;
}

// Uses lstat, which looks at the link itself. With stat a dangling link would look like a missing
// file.
bool IsLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class ShaderDependencyTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mProcessor = Processor::Create(mManager, "shaders");
        ASSERT_NE(mProcessor, nullptr);
        ASSERT_EQ(mkdir(At("out").c_str(), 0700), 0);
        // The folder is given with a closing slash, the same form the processor uses for its
        // default folder.
        mProcessor->RootProcessPath.Set(ZozString((At("out") + "/").c_str()));
    }
    void TearDown() override
    {
        // A test that wants to see the cleanup destroys the processor itself and sets the pointer
        // to null. The check also covers a SetUp that failed early, since TearDown runs even then.
        if (mProcessor)
            mProcessor->Destroy();
        mManager->Destroy();
        TempFolderTest::TearDown();
    }
    ZozBindingTable* Table(const std::string& urls)
    {
        ZozBindingTable* table = ZozBindingTable::Create(mManager, "table");
        table->DescAbsoluteURL.Set(ZozString(urls.c_str()));
        return table;
    }
    // Runs the processor on a table naming urls; value receives the rewritten "DescAbsoluteURL".
    bool Process(const std::string& urls, std::string* value = nullptr)
    {
        ZozBindingTable* table = Table(urls);
        const bool result = mProcessor->ProcessObject(table);
        // The table is read back after failures too, so value holds whatever the processor left
        // there.
        if (value)
            *value = table->DescAbsoluteURL.Get().Buffer();
        return result;
    }
    // Creates only the last folder of the name, and ignores the result because the folder may
    // exist already. Deeper folders need their parent planted earlier: "src/sub/a.h" works once
    // "src/main.fx" is there.
    void Plant(const std::string& name, const std::string& content)
    {
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            mkdir(At(name.substr(0, slash)).c_str(), 0700);
        WriteFile(At(name), content);
    }
    std::string Out(const std::string& name) const { return At("out/" + name); }

    ZozManager* mManager = nullptr;
    Processor* mProcessor = nullptr;
};

TEST(ShaderDependencyHash, HashAndBucketOfTexts)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
        uint32_t bucket;
    };
    const Case kCases[] = {
        {"", 0u, 0u},                    // no final multiplication
        {"a", 894816u, 18u},             // (97 * 1025) ^ 1, then * 9
        {"shader.fx", 4241292274u, 23u}, // wraps around 32 bits
        {"/tmp/a.h", 160866270u, 27u},
        {"\xE9", 4294589638u, 17u}, // a byte above 127 counts as negative
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Processor::StringHash::Hash(ZozString(c.text)), c.hash) << c.text;
        // The functor mixes further than the static Hash, so buckets cannot be derived from the
        // hash column: 894816 % 30 is 6, but "a" belongs in bucket 18.
        EXPECT_EQ(Processor::StringHash()(ZozString(c.text)) % 30u, c.bucket) << c.text;
    }
}

TEST_F(ShaderDependencyTest, DefaultsAndRefusals)
{
    Processor* fresh = Processor::Create(mManager, "fresh");
    EXPECT_TRUE(fresh->RootProcessPath.Get().IsEmpty());
    EXPECT_TRUE(fresh->CleanupOnDestroy.Get());
    EXPECT_TRUE(fresh->AdditionalIncludePaths.Get().IsEmpty());
    fresh->Destroy();

    EXPECT_TRUE(mProcessor->ProcessObject(nullptr)); // nothing to visit, nothing failed
    // An object that is not a binding table is skipped and counts as success, whereas a table with
    // an empty or unusable URL is a failure.
    EXPECT_TRUE(mProcessor->ProcessObject(ZozObject::Create(mManager, "plain")));
    EXPECT_FALSE(Process(""));
    EXPECT_FALSE(Process(At("missing.fx")));
    Plant("folder/x", "");
    EXPECT_FALSE(Process(At("folder"))); // a folder is no shader file
}

TEST_F(ShaderDependencyTest, CopiesIncludesRewritesThemAndListsCopies)
{
    // The file sub/a.h is named twice and b.h is reached from two files, yet each is copied and
    // listed once, which makes three copies in all.
    Plant("src/main.fx", "#include <sub/a.h>\n#include \"b.h\"\nfloat4 main;\n#include <sub/a.h>\n");
    Plant("src/sub/a.h", "#include \"b.h\"\n");
    Plant("src/b.h", "float b;\n");
    std::string value;
    ASSERT_TRUE(Process(At("src/main.fx"), &value));

    // Angle brackets and a folder in the name both become the quoted bare name of the copy.
    EXPECT_EQ(ReadFile(Out("main.fx")), "#include \"a.h\"\n#include \"b.h\"\nfloat4 main;\n#include \"a.h\"\n");
    EXPECT_EQ(ReadFile(Out("a.h")), "#include \"b.h\"\n");
    EXPECT_EQ(ReadFile(Out("b.h")), "float b;\n");

    // The description's copy first, then the others in bucket order, a later entry first within a bucket.
    struct Source
    {
        std::string path;
        int added;
    };
    std::vector<Source> rest = {{At("src/sub/a.h"), 1}, {At("src/b.h"), 2}};
    // The full path is hashed and the temporary folder is part of it, so the order differs between
    // runs. It is therefore worked out here with the processor's own hash instead of being written
    // down.
    std::sort(rest.begin(), rest.end(), [](const Source& x, const Source& y) {
        const uint32_t bx = Processor::StringHash()(ZozString(x.path.c_str())) % 30u;
        const uint32_t by = Processor::StringHash()(ZozString(y.path.c_str())) % 30u;
        return bx != by ? bx < by : x.added > y.added;
    });
    std::vector<std::string> expected = {Out("main.fx")};
    for (const Source& source : rest)
        expected.push_back(Out(ZozPathUtils::GetFileName(source.path.c_str()).Buffer()));
    EXPECT_EQ(SplitUrls(value), expected);
}

TEST_F(ShaderDependencyTest, SameNameFromTwoFoldersGetsNumberedAndSelfIncludeEnds)
{
    // The file includes itself, which must neither recurse for ever nor make a second copy. The
    // directive ends up naming the file's own copy.
    Plant("one/shader.fx", "#include <shader.fx>\n");
    Plant("two/shader.fx", "two\n");
    std::string first, second;
    ASSERT_TRUE(Process(At("one/shader.fx"), &first));
    ASSERT_TRUE(Process(At("two/shader.fx"), &second));
    // Both runs share one processor and one folder. The second file finds the name taken, so the
    // number 1 goes in before the extension.
    EXPECT_EQ(first, Out("shader.fx"));
    EXPECT_EQ(second, Out("shader1.fx"));
    EXPECT_EQ(ReadFile(Out("shader.fx")), "#include \"shader.fx\"\n");
    EXPECT_EQ(ReadFile(Out("shader1.fx")), "two\n");
}

TEST_F(ShaderDependencyTest, UnresolvedIncludeKeepsTheFileAndRewritesOnlyKnownEarlierOnes)
{
    // The file's own copy is known by the time its includes are handled, so the first directive
    // can be rewritten although the second one leads nowhere.
    Plant("src/self.fx", "#include <self.fx>\n#include \"missing.h\"\n");
    Plant("src/other.fx", "#include <a.h>\n#include \"missing.h\"\n");
    Plant("src/a.h", "a\n");
    std::string value;
    ASSERT_TRUE(Process(At("src/self.fx"), &value));
    EXPECT_EQ(value, Out("self.fx"));
    EXPECT_EQ(ReadFile(Out("self.fx")), "#include \"self.fx\"\n#include \"missing.h\"\n");

    // Here a.h can be found but has no copy yet when the missing include ends the work. Its
    // directive therefore stays as written, a.h is not copied, and the run still succeeds.
    ASSERT_TRUE(Process(At("src/other.fx"), &value));
    EXPECT_EQ(value, Out("other.fx"));
    EXPECT_EQ(ReadFile(Out("other.fx")), "#include <a.h>\n#include \"missing.h\"\n");
    EXPECT_FALSE(ZozFileUtils::Exist(Out("a.h").c_str()));
}

TEST_F(ShaderDependencyTest, FilesOfFiveMebibytesAreNotScanned)
{
    Plant("src/a.h", "a\n");
    const std::string head = "#include <a.h>\n";
    const size_t limit = size_t(Processor::kShaderBufferSize);
    // The two files differ by a single byte. At limit - 1 bytes the file is still scanned, and at
    // exactly limit bytes it is only copied.
    Plant("src/fits.fx", head + std::string(limit - 1 - head.size(), ' '));
    Plant("src/full.fx", head + std::string(limit - head.size(), ' '));

    std::string value;
    ASSERT_TRUE(Process(At("src/full.fx"), &value));
    EXPECT_EQ(value, Out("full.fx"));
    EXPECT_EQ(ZozFileUtils::Size(Out("full.fx").c_str()), ZozFileUtils::Size(At("src/full.fx").c_str()));
    EXPECT_EQ(Head(Out("full.fx"), head.size()), head); // a plain copy

    ASSERT_TRUE(Process(At("src/fits.fx"), &value));
    EXPECT_EQ(SplitUrls(value), (std::vector<std::string>{Out("fits.fx"), Out("a.h")}));
    // The rewritten directive with its line break takes 15 characters, and the sixteenth is the
    // first padding space, which shows that the text after the directive is kept in place.
    EXPECT_EQ(Head(Out("fits.fx"), 16), "#include \"a.h\"\n ");
}

TEST_F(ShaderDependencyTest, PlantedFilesAndLinksSurviveAndCleanupTakesOnlyItsCopies)
{
    Plant("src/shader.fx", "mine\n");
    Plant("outside.txt", "outside\n");
    // The first three candidate names are occupied in three ways: by a regular file, by a link to
    // a file and by a dangling link. The copy has to move on to number 3.
    Plant("out/shader.fx", "planted\n");
    ASSERT_EQ(symlink(At("outside.txt").c_str(), Out("shader1.fx").c_str()), 0);
    // A check that follows links would take this name for free, and writing through it would
    // create the file ghost.
    ASSERT_EQ(symlink(At("ghost").c_str(), Out("shader2.fx").c_str()), 0); // dangling
    Plant("src/keep.fx", "keep\n");

    std::string value;
    ASSERT_TRUE(Process(At("src/shader.fx"), &value));
    EXPECT_EQ(value, Out("shader3.fx"));
    EXPECT_EQ(ReadFile(Out("shader3.fx")), "mine\n");
    ASSERT_TRUE(Process(At("src/keep.fx"), &value));
    // A file put in the place of a copy is not the copy any more.
    Plant("out/new", "replaced\n");
    // The rename puts another file under the name of the copy, so the path still matches while the
    // file behind it does not.
    ASSERT_EQ(rename(Out("new").c_str(), Out("keep.fx").c_str()), 0);
    // With an empty list there is nothing to replace, so the refusal can only come from the
    // exchanged file.
    const ZozDynamicArray<Processor::FilePathData> none;
    EXPECT_FALSE(
        mProcessor->ReplaceUrls(ZozString(At("src/keep.fx").c_str()), ZozString(Out("keep.fx").c_str()), none));

    // Destroyed here rather than in TearDown, so that the result of the cleanup can be looked at
    // while the folder still exists.
    mProcessor->Destroy();
    mProcessor = nullptr;
    EXPECT_FALSE(ZozFileUtils::Exist(Out("shader3.fx").c_str()));
    EXPECT_EQ(ReadFile(Out("shader.fx")), "planted\n");
    EXPECT_EQ(ReadFile(Out("keep.fx")), "replaced\n");
    EXPECT_TRUE(IsLink(Out("shader1.fx")));
    EXPECT_TRUE(IsLink(Out("shader2.fx")));
    EXPECT_EQ(ReadFile(At("outside.txt")), "outside\n");
    EXPECT_FALSE(ZozFileUtils::Exist(At("ghost").c_str()));
}

TEST_F(ShaderDependencyTest, DefaultFolderIsPrivateReusedAndRemoved)
{
    // Leads the default folder into the test's own temporary folder, where its name can be
    // predicted and leftovers are removed with the rest.
    setenv("TMPDIR", mRoot.c_str(), 1);
    Plant("src/a.fx", "a\n");
    Plant("src/b.fx", "b\n");
    for (bool cleanup : {true, false}) {
        Processor* processor = Processor::Create(mManager, "default");
        processor->CleanupOnDestroy.Set(cleanup);
        ZozBindingTable* first = Table(At("src/a.fx"));
        ZozBindingTable* second = Table(At("src/b.fx"));
        ASSERT_TRUE(processor->ProcessObject(first));
        const std::string folder = processor->RootProcessPath.Get().Buffer();
        // The name holds the processor's id and the process id, which keeps processors and
        // parallel runs apart. Seven characters follow this stem, the last of them a slash.
        const std::string stem = mRoot + "/zoz.shader.temp." + std::to_string(int32_t(processor->GetUniqueID())) + "." +
                                 std::to_string(getpid()) + "-";
        EXPECT_EQ(folder.compare(0, stem.size(), stem), 0) << folder;
        ASSERT_EQ(folder.size(), stem.size() + 7);
        EXPECT_EQ(folder.back(), '/');
        struct stat info;
        // The closing slash is cut off because lstat would follow a link if it were there, and
        // then a link could pass for a folder.
        ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // Clearing the path does not lead to a second folder: the processor goes back to the one
        // it made, and b.fx lands beside a.fx.
        processor->RootProcessPath.Set(ZozString());
        ASSERT_TRUE(processor->ProcessObject(second));
        EXPECT_EQ(std::string(second->DescAbsoluteURL.Get().Buffer()), folder + "b.fx");
        EXPECT_EQ(std::string(first->DescAbsoluteURL.Get().Buffer()), folder + "a.fx");
        processor->Destroy();
        // The folder disappears with the processor only when CleanupOnDestroy was set.
        EXPECT_EQ(ZozPathUtils::Exist(folder.c_str()), !cleanup);
    }
}

TEST_F(ShaderDependencyTest, NumberedNamesEndAfter9997)
{
    Plant("src/shader.fx", "s\n");
    Plant("out/shader.fx", "");
    // Takes every numbered name below the limit, so together with the plain name only the last
    // one, 9997, is free.
    for (int n = 1; n < Processor::kMaxCopyNumber; ++n)
        WriteFile(Out("shader" + std::to_string(n) + ".fx"), "");
    std::string value;
    ASSERT_TRUE(Process(At("src/shader.fx"), &value));
    EXPECT_EQ(value, Out("shader9997.fx"));
    // The first copy now holds that last name. The processor must fail rather than overwrite a
    // file or go on counting.
    EXPECT_FALSE(Process(At("src/shader.fx")));
}

TEST_F(ShaderDependencyTest, IncludeChainsEndAt64Levels)
{
    // Builds a chain from f0 to f65 in which each file includes the next and the last includes
    // nothing. Starting one file later therefore shortens the depth by exactly one.
    const int kFiles = Processor::kMaxIncludeDepth + 2;
    for (int i = 0; i < kFiles; ++i) {
        const std::string next = i + 1 < kFiles ? "#include \"f" + std::to_string(i + 1) + ".h\"\n" : "";
        Plant("src/f" + std::to_string(i) + ".h", next);
    }
    std::string value;
    ASSERT_TRUE(Process(At("src/f1.h"), &value)); // 64 levels below the description
    // From f1 down to f65 there are 65 files, the described one and 64 below it.
    EXPECT_EQ(SplitUrls(value).size(), size_t(kFiles - 1));
    EXPECT_FALSE(Process(At("src/f0.h"), &value)); // 65
}

TEST_F(ShaderDependencyTest, ScannerFindsDirectivesAsWritten)
{
    Plant("src/a.h", "");
    // A directive counts even in the middle of a line, after other text and without a space before
    // the quote. The last one has no closing quote and is left out.
    Plant("src/main.fx", "x#include <a.h> #include\"a.h\" #include \"unterminated");
    ZozXRefManager manager;
    manager.AddXRefProject("src", At("src").c_str());
    ZozDynamicArray<Processor::FilePathData> list;
    // Only scans: nothing is copied, and names are resolved through the projects registered in the
    // manager.
    ASSERT_TRUE(mProcessor->GetIncludePaths(ZozString(At("src/main.fx").c_str()), list, manager));
    // Both directives lead to the same a.h and are still listed separately, since each has its own
    // text to be replaced.
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_STREQ(list[0].mDirective.Buffer(), "#include <a.h>");
    EXPECT_STREQ(list[1].mDirective.Buffer(), "#include\"a.h\"");
    EXPECT_STREQ(list[1].mResolvedPath.Buffer(), At("src/a.h").c_str());
    EXPECT_TRUE(list[1].mExtra.IsEmpty());
}

} // namespace
