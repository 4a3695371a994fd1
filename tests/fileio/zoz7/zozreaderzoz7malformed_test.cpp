// Malformed ZOZ 7 input: each case ends in a failed status (or, where the file is still readable, a status that
// says what was refused) with its message, never in a crash, a hang or a leak.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7Binary;
using zudavi_test::Zoz7ReadTest;
using zudavi_test::Zoz7WritePreamble;

namespace {

// Builds a text file of Models with ids 1 to count, named N1, N2 and so on, none of them linked by
// itself. The connections go in as raw record text, so a test can write links that no writer would
// make.
std::string Nodes(const std::string& connections, int count = 3)
{
    std::string text = Zoz7AsciiPreamble("Model") + "Objects:  {\n";
    for (int i = 1; i <= count; ++i)
        text += "\tModel: " + std::to_string(i) + ", \"Model::N" + std::to_string(i) + "\", \"Null\" {\n\t}\n";
    return Zoz7Ascii(text + "}\nConnections:  {\n" + connections + "}\n");
}

// One document is declared whatever the count says, so a count of 0 or -3 contradicts a record
// that is otherwise good.
std::string WithCount(int count)
{
    return Zoz7Ascii("Documents:  {\n\tCount: " + std::to_string(count) +
                     "\n\tDocument: 1, \"Scene\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n}\n");
}

// The default content declares three bytes and holds "YWJj", the Base64 form of "abc". The name
// goes between the quotes as it is, which lets tests pass in path parts and backslashes.
std::string EmbeddedFile(const char* name, const char* content = "3 {\n\t\t\tBinaryData: \"YWJj\"\n\t\t}")
{
    return Zoz7Ascii(Zoz7AsciiPreamble("Model") + "Embedding:  {\n\tFile:  {\n\t\tFilename: \"" + name +
                     "\"\n\t\tContent: " + content + "\n\t}\n}\n");
}

// A second document whose class word names a class that is no document.
std::string WithChildOfClass(const char* word)
{
    // The first document is sound, so a failed read can be put down to the class word of the
    // second.
    return Zoz7Ascii(
        std::string("Documents:  {\n\tCount: 2\n\tDocument: 1, \"Scene\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n"
                    "\tDocument: 2, \"Child\", \"") +
        word + "\" {\n\t}\n}\n");
}

// A binary file whose header names the version, whatever the writer can make.
std::string WithVersion(int version)
{
    std::string bytes = Zoz7Binary(7500, [](ZozIO& io) { Zoz7WritePreamble(io, {"Model"}); });
    uint32_t patched = uint32_t(version);
    std::memcpy(&bytes[23], &patched, 4);
    return bytes;
}

// No node reaches itself through the links to its parents (all of them, not only the first).
bool Acyclic(ZozScene& scene)
{
    int count = scene.mRootProperty.GetSrcObjectCount<ZozNode>();
    for (int i = 0; i < count; ++i) {
        ZozNode* node = scene.mRootProperty.GetSrcObject<ZozNode>(i);
        // Each node is the start of its own walk with its own step count. The list holds parents
        // still to be visited, and a node with several parents adds all of them.
        std::vector<ZozNode*> pending{node};
        int steps = 0;
        while (!pending.empty()) {
            ZozNode* at = pending.back();
            pending.pop_back();
            for (int k = 0; k < at->mRootProperty.GetDstObjectCount<ZozNode>(); ++k) {
                ZozNode* up = at->mRootProperty.GetDstObject<ZozNode>(k);
                // Meeting the start node again is a loop. A loop further up that does not pass
                // through the start would keep the walk going for ever, so the step limit ends it:
                // with a count of 3, the tenth step reports a loop.
                if (up == node || ++steps > count * count)
                    return false;
                pending.push_back(up);
            }
        }
    }
    return true;
}

// Gives each test a directory of its own, with a media folder to extract into and an outside
// folder that must stay untouched, besides what the base fixture sets up.
class Zoz7MalformedTest : public Zoz7ReadTest
{
protected:
    void SetUp() override
    {
        Zoz7ReadTest::SetUp();
        std::string pattern = "/tmp/zoz7readXXXXXX";
        // mkdtemp replaces the six X's in the string it is given, so it needs writable storage,
        // and mRoot can take the name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
        std::filesystem::create_directories(mRoot + "/media");
        std::filesystem::create_directories(mRoot + "/outside");
    }
    void TearDown() override
    {
        Zoz7ReadTest::TearDown();
        // remove_all deletes a symbolic link itself and not what it points to, so the links some
        // tests plant cannot lead the cleanup elsewhere.
        std::filesystem::remove_all(mRoot);
    }

    // The reader alone over the bytes: its FileOpen result, the status in the importer's record.
    bool OpenDirect(const std::string& bytes)
    {
        // An importer left from an earlier call goes first, before the stream it may have been
        // reading from is replaced.
        if (mImporter)
            mImporter->Destroy();
        mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        mImporter->SetOrCreateIOSettings(nullptr, false);
        ZozReaderZoz7 reader(*mManager, *mImporter, 0, mImporter->GetStatus());
        return reader.FileOpen(mStream.get(), nullptr);
    }

    // Has no slash at its end; paths are built by adding "/..." to it.
    std::string mRoot;
};

} // namespace

// Opens the reader directly, because through the importer such a file ends in a general message,
// as TheImporterFindsNoReaderForVersionsPast7999 shows.
TEST_F(Zoz7MalformedTest, VersionsPast7999AreRefusedWithTheirCode)
{
    for (const char* version : {"8.0.0", "8.1.2"}) {
        EXPECT_FALSE(OpenDirect(Zoz7Ascii("", version))) << version;
        EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidFileVersion) << version;
        EXPECT_EQ(Message(), std::string("ZOZ file version ") + version + " is not supported in this product");
    }
    // The last version below the limit must still open, which fixes the border between 7.9.9 and
    // 8.0.0.
    EXPECT_TRUE(OpenDirect(Zoz7Ascii("", "7.9.9"))) << Message();
}

TEST_F(Zoz7MalformedTest, BrokenFilesFailWithAMessage)
{
    // The sound file that the damaged ones are cut or changed from. It is imported at the end of
    // the test, so that a failure of the others comes from their damage and not from the file
    // itself.
    std::string good = Zoz7Binary(7500, [](ZozIO& io) {
        Zoz7WritePreamble(io, {"Model"});
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Model");
        io.FieldWriteLL(1);
        io.FieldWriteS("Model::A");
        io.FieldWriteS("Null");
        io.FieldWriteBlockBegin();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    // A 7500 file with 32-bit words: the width its version names does not fit its records.
    std::string misfit;
    {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        ZozIOFileHeaderInfo info;
        info.mFileVersion = 7500;
        ZozIO io(ZozIO::eBinary32, status);
        io.Zoz7Support(true);
        io.ProjectCreate(&stream, nullptr, nullptr, true, false, &info);
        Zoz7WritePreamble(io, {"Model"});
        io.ProjectClose();
        misfit = stream.mBytes;
    }
    // One byte of the signature is changed and the rest is left sound.
    std::string badMagic = good;
    badMagic[0] = 'X';
    struct Case
    {
        const char* mWhat;
        std::string mBytes;
    };
    std::vector<Case> cases = {{"empty", std::string()},
                               {"bad magic", badMagic},
                               {"header width misfits the version", misfit},
                               {"ascii header only", "; ZOZ 7.5.0 project"}};
    // The cuts fall inside the header, at offset 27, a little further on, in the middle and 200
    // bytes before the end. The file must stay longer than 200 bytes: otherwise the unsigned
    // difference wraps and substr returns the whole sound file.
    for (size_t cut : {size_t(10), size_t(27), size_t(64), good.size() / 2, good.size() - 200})
        cases.push_back({"truncated", good.substr(0, cut)});
    for (const Case& c : cases) {
        bool read = Import(c.mBytes);
        // The truncated cases share one name, so the size is printed to tell them apart.
        EXPECT_FALSE(read) << c.mWhat << " " << c.mBytes.size();
        EXPECT_TRUE(Status().Error()) << c.mWhat << " " << c.mBytes.size();
        EXPECT_FALSE(Message().empty()) << c.mWhat << " " << c.mBytes.size();
    }
    EXPECT_TRUE(Import(good)) << Message();
}

TEST_F(Zoz7MalformedTest, ReadsEndInTheirStatusAndMessage)
{
    // Turns on the one import option that the relaxed cases differ in; all other settings keep the
    // values Import gives them.
    auto relaxed = [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    };
    // N1 hangs under the root and also under N3, N3 under N2 and N2 under N1, which closes the
    // loop. The link from N1 to the root makes N1 a node with two parents, so a check along first
    // parents alone could miss it.
    const std::string cycle = "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,2\n\tC: \"OO\",1,3\n";
    // The property declares 100 bytes while its data decodes to three.
    const std::string blob = Zoz7AsciiPreamble("Model") +
                             "Objects:  {\n\tModel: 1, \"Model::B\", \"Null\" {\n\t\tProperties70:  {\n"
                             "\t\t\tP: \"Data\", \"Blob\", \"\", \"U\",100 {\n\t\t\t\tBinaryData: \"YWJj\"\n"
                             "\t\t\t}\n\t\t}\n\t}\n}\n";
    // Result and code are separate because they need not agree: the blob case imports with a true
    // result and still leaves eFailure in the status.
    struct Case
    {
        const char* mWhat;
        std::string mBytes;
        bool mRelaxed;
        bool mResult;
        int mCode;
        const char* mMessage;
    };
    const Case kCases[] = {
        {"Count 0", WithCount(0), false, false, ZozStatus::eInvalidFile, "File is corrupted "},
        {"Count -3", WithCount(-3), false, false, ZozStatus::eInvalidFile, "File is corrupted "},
        // A link to an id no record declares is skipped, and the rest of the file stays good.
        {"dangling id, strict", Nodes("\tC: \"OO\",1,99\n"), false, true, ZozStatus::eSuccess, ""},
        {"dangling id, relaxed", Nodes("\tC: \"OO\",1,99\n"), true, true, ZozStatus::eSuccess, ""},
        {"three-node cycle, strict", Nodes(cycle), false, false, ZozStatus::eSceneCheckFail,
         "Cycle(s) detected in the scene graph"},
        {"three-node cycle, relaxed", Nodes(cycle), true, true, ZozStatus::eSuccess, ""},
        // The connection rules refuse this link themselves.
        {"node its own parent", Nodes("\tC: \"OO\",2,2\n"), false, true, ZozStatus::eSuccess, ""},
        {"blob size above its data", Zoz7Ascii(blob), false, true, ZozStatus::eFailure,
         "Error decoding binary data chunk. Cannot write data."},
        {"document of a node class", WithChildOfClass("Model"), false, false, ZozStatus::eInvalidFile,
         "File is corrupted "},
        {"document of an unknown class", WithChildOfClass("NoSuchWord"), false, true, ZozStatus::eSuccess, ""},
    };
    for (const Case& c : kCases) {
        // Strict cases pass an empty function, meaning no change to the settings. Naming its type
        // lets the lambda convert, so that both arms of the conditional agree.
        bool result = Import(c.mBytes, c.mRelaxed ? relaxed : std::function<void(ZozIOSettings&)>());
        EXPECT_EQ(result, c.mResult) << c.mWhat << ": " << Message();
        EXPECT_EQ(Status().GetCode(), c.mCode) << c.mWhat << ": " << Message();
        // Only the start of the message is compared, so text behind it may vary. An empty expected
        // message matches any, so for those cases the code is what counts.
        EXPECT_EQ(Message().rfind(c.mMessage, 0), 0u) << c.mWhat << ": " << Message();
        // Checked for failed reads too: even when the import is refused, the scene must not be
        // left with a loop.
        EXPECT_TRUE(Acyclic(*mScene)) << c.mWhat;
    }
}

TEST_F(Zoz7MalformedTest, EmbeddedNamesStayInsideTheMediaFolder)
{
    // A link planted in the media folder leads outside; the reader must not write through it.
    ASSERT_EQ(symlink((mRoot + "/outside").c_str(), (mRoot + "/media/planted").c_str()), 0);
    // The names try the parent folder, an absolute path, a path that goes down and then up past
    // the media folder, the same with backslashes, a drive prefix, the planted link and no name at
    // all. For "a/../../x" the first ".." returns to media and the second leaves it.
    const char* const kRefused[] = {"../x", "/x", "a/../../x", "..\\x", "\\x", "C:x", "planted/x", ""};
    for (const char* name : kRefused) {
        std::string bytes = EmbeddedFile(name);
        mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        ASSERT_TRUE(mImporter->Initialize(mStream.get(), nullptr, 0)) << name;
        // The folder has to be set between Initialize and Import, so these tests make the importer
        // themselves and do not call the fixture's Import.
        mImporter->SetEmbeddingExtractionFolder((mRoot + "/media/").c_str());
        EXPECT_FALSE(mImporter->Import(mScene)) << name;
        EXPECT_EQ(Status().GetCode(), ZozStatus::eFailure) << name;
        EXPECT_FALSE(Message().empty()) << name;
        mImporter->Destroy();
        // The pointer is cleared with the importer so that no later user of mImporter destroys it
        // a second time.
        mImporter = nullptr;
    }
    // "planted/x" would have ended up in outside, "../x" and "a/../../x" beside the media folder,
    // and "/x" at the root of the file system. Looking there shows that nothing was written before
    // the refusal.
    EXPECT_TRUE(std::filesystem::is_empty(mRoot + "/outside"));
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/x"));
    EXPECT_FALSE(std::filesystem::exists("/x"));

    // A name that stays inside is written, folders and all.
    for (const char* name : {"0000/tex.png", "sub\\deep/tex.png"}) {
        // The second name mixes both separators. The backslash counts as one, so the file is
        // expected at sub/deep/tex.png and not under a name with a backslash in it.
        std::string bytes = EmbeddedFile(name);
        mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        ASSERT_TRUE(mImporter->Initialize(mStream.get(), nullptr, 0));
        mImporter->SetEmbeddingExtractionFolder((mRoot + "/media/").c_str());
        EXPECT_TRUE(mImporter->Import(mScene)) << name << ": " << Message();
        mImporter->Destroy();
        mImporter = nullptr;
    }
    std::ifstream written(mRoot + "/media/0000/tex.png");
    std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // Comparing the bytes shows that the decoded content was written and not its Base64 text.
    EXPECT_EQ(content, "abc");
    EXPECT_TRUE(std::filesystem::exists(mRoot + "/media/sub/deep/tex.png"));
}

TEST_F(Zoz7MalformedTest, RecordsCannotMakeObjectsOutsideTheFileClasses)
{
    // Subtypes naming an importer, a settings tree or a processor get a runtime class of their own instead.
    std::string text = Zoz7AsciiPreamble("Gadget") + "Objects:  {\n"
                                                     "\tGadget: 1, \"Gadget::A\", \"ZozImporter\" {\n\t}\n"
                                                     "\tGadget: 2, \"Gadget::B\", \"ZozIOSettings\" {\n\t}\n"
                                                     "\tGadget: 3, \"Gadget::C\", \"ZozProcessor\" {\n\t}\n"
                                                     "}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    int found = 0;
    for (int i = 0, count = mScene->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = mScene->mRootProperty.GetSrcObject(i);
        const char* name = object->GetName();
        // strcmp gives zero for equal texts, so this skips an object when its name is none of the
        // three. The scene may hold others besides those of the records.
        if (std::strcmp(name, "A") && std::strcmp(name, "B") && std::strcmp(name, "C"))
            continue;
        ++found;
        // The runtime class is named from the record's kind, an underscore and the subtype, which
        // the check follows as far as "Gadget_Zoz".
        EXPECT_EQ(std::string(object->GetRuntimeClassId().GetName()).rfind("Gadget_Zoz", 0), 0u) << name;
        EXPECT_FALSE(object->GetClassId().Is(ZozImporter::ClassId)) << name;
    }
    // Without this count the loop would pass even if no record had made an object.
    EXPECT_EQ(found, 3);
}

TEST_F(Zoz7MalformedTest, CustomThumbnailSidesAreCapped)
{
    std::string text = Zoz7AsciiPreamble("Thumbnail") +
                       "Objects:  {\n\tThumbnail: 4, \"Thumbnail::T\", \"\" {\n\t\tVersion: 100\n\t\tFormat: 1\n"
                       "\t\tSize: -1\n\t\tImageEncoding: 0\n\t}\n}\n";
    // A template that makes every custom thumbnail 100000 pixels on a side.
    std::string definitions = "Definitions:  {\n\tVersion: 100\n\tObjectType: \"Thumbnail\" {\n"
                              "\t\tPropertyTemplate: \"ZozThumbnail\" {\n\t\t\tProperties70:  {\n"
                              "\t\t\t\tP: \"CustomWidth\", \"int\", \"Integer\", \"\",100000\n"
                              "\t\t\t\tP: \"CustomHeight\", \"int\", \"Integer\", \"\",100000\n"
                              "\t\t\t}\n\t\t}\n\t}\n}\n";
    std::string documents = Zoz7AsciiPreamble("");
    // The file is put together from three parts: the preamble up to its own definitions, the
    // template above in their place, and the object section cut out of the first text.
    documents = documents.substr(0, documents.find("Definitions"));
    ASSERT_TRUE(Import(Zoz7Ascii(documents + definitions + text.substr(text.find("Objects"))))) << Message();
    ZozThumbnail* thumbnail = mScene->mRootProperty.GetSrcObject<ZozThumbnail>(0);
    ASSERT_TRUE(thumbnail);
    // The property keeps the value from the file, while the image is given no memory. At these
    // sides it would have 10,000,000,000 pixels, more than a 32-bit count can hold.
    EXPECT_EQ(thumbnail->CustomWidth.Get(), 100000);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 0u);
}

TEST_F(Zoz7MalformedTest, EmbeddedContentThatCannotBeReadLeavesNoFile)
{
    struct Case
    {
        const char* mContent;
        const char* mMessage;
    };
    // The first size is above the three bytes that follow, the second is negative, and the third
    // is right but its data begins with an empty piece.
    const Case kCases[] = {
        {"6 {\n\t\t\tBinaryData: \"YWJj\"\n\t\t}", "Error decoding binary data chunk. Cannot write data."},
        {"-1 {\n\t\t}", "Error decoding binary data chunk. Cannot write data."},
        {"3 {\n\t\t\tBinaryData: \"\", \"YWJj\"\n\t\t}",
         "Error decoding binary data chunk. The file may be corrupted."},
    };
    for (const Case& c : kCases) {
        std::string bytes = EmbeddedFile("tex.png", c.mContent);
        mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        ASSERT_TRUE(mImporter->Initialize(mStream.get(), nullptr, 0)) << c.mContent;
        mImporter->SetEmbeddingExtractionFolder((mRoot + "/media/").c_str());
        EXPECT_FALSE(mImporter->Import(mScene)) << c.mContent;
        EXPECT_EQ(Status().GetCode(), ZozStatus::eFailure) << c.mContent;
        EXPECT_EQ(Message(), c.mMessage) << c.mContent;
        // All cases use the same folder and file name, so a file left by one case would also fail
        // those after it.
        EXPECT_FALSE(std::filesystem::exists(mRoot + "/media/tex.png")) << c.mContent;
        mImporter->Destroy();
        mImporter = nullptr;
    }
}

TEST_F(Zoz7MalformedTest, TheImporterFindsNoReaderForVersionsPast7999)
{
    // The probe of the registry cannot open the file, so no reader is made for it.
    EXPECT_FALSE(Import(Zoz7Ascii(Zoz7AsciiPreamble("Model"), "8.0.0")));
    // The read stops at opening. The status is the importer's general one, not the
    // eInvalidFileVersion that the reader gives when it is opened directly.
    EXPECT_FALSE(mOpened);
    EXPECT_EQ(Status().GetCode(), ZozStatus::eFailure);
    EXPECT_EQ(Message(), "Unexpected file type");
}

TEST_F(Zoz7MalformedTest, TakeFilesArePlainRegularFilesBesideTheReadFile)
{
    std::filesystem::create_directories(mRoot + "/scene");
    // The file object is a temporary, so the text is flushed and the file closed by the end of the
    // statement, before the importer reads it.
    auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
    write(mRoot + "/scene/walk.tak", Zoz7Ascii("Comments: \"from file\"\n"));
    write(mRoot + "/up.tak", Zoz7Ascii("Comments: \"from file\"\n"));
    // The link leads to walk.tak, which is accepted under its own name, so a refusal here is due
    // to the link and not to its target.
    ASSERT_EQ(symlink((mRoot + "/scene/walk.tak").c_str(), (mRoot + "/scene/link.tak").c_str()), 0);
    std::string takes = "Takes:  {\n\tCurrent: \"Walk\"\n";
    // Each record carries its own comment, different from the one in the take files, so the
    // description read later tells which of the two was used.
    for (const char* name : {"walk.tak", "../up.tak", "link.tak", "missing.tak"})
        takes += std::string("\tTake: \"") + name + "\" {\n\t\tFileName: \"" + name +
                 "\"\n\t\tComments: \"from record\"\n\t}\n";
    write(mRoot + "/scene/scene.zoz", Zoz7Ascii(Zoz7AsciiPreamble("Model") + takes + "}\n"));

    mImporter = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(mImporter->Initialize((mRoot + "/scene/scene.zoz").c_str())) << Message();
    ASSERT_TRUE(mImporter->Import(mScene)) << Message();
    // A take whose file is refused or missing is still there, with its record's values. The count
    // is asserted before the loop because the loop reads a take for each index.
    ASSERT_EQ(mImporter->GetAnimStackCount(), 4);
    // In the order of the names above: just walk.tak, a regular file in the scene's folder, is
    // read.
    const char* const kExpected[] = {"from file", "from record", "from record", "from record"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(mImporter->GetTakeInfo(i)->mDescription.Buffer(), kExpected[i]) << i;

    // A stream has no folder: the record's own values.
    std::ifstream in(mRoot + "/scene/scene.zoz");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Import(bytes)) << Message();
    // Take 0 is walk.tak, the one whose file was used when the same bytes were read by path.
    EXPECT_STREQ(mImporter->GetTakeInfo(0)->mDescription.Buffer(), "from record");
}

TEST_F(Zoz7MalformedTest, AManagerClearedAfterAReadReadsAgain)
{
    // The importer goes before the clear: it destroys its settings, which a clear keeps.
    const std::string cycle = "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,2\n\tC: \"OO\",1,3\n\tC: \"OO\",2,77\n";
    auto relaxed = [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    };
    // The file holds a loop and a link to the undeclared id 77, so the first read goes through the
    // handling of both before the manager is cleared.
    ASSERT_TRUE(Import(Nodes(cycle), relaxed)) << Message();
    mImporter->Destroy();
    mImporter = nullptr;
    mManager->Clear();
    // The earlier scene belonged to the manager that was just cleared, so a new one must be in
    // place before Import reads into it.
    mScene = ZozScene::Create(mManager, "Again");
    ASSERT_TRUE(Import(Nodes(cycle), relaxed)) << Message();
    EXPECT_TRUE(Acyclic(*mScene));
}

// The probe that picks the reader may leave out the statistics: the status after opening (code, message and
// the history kept from the second open on) must be that of a probe that read them and then the reader's open,
// by stream and by path with each pair of parse flags, on files whose main section fails to parse.
TEST_F(Zoz7MalformedTest, AnOpenSetsTheStatusOfAFullProbeAndTheReadersOpen)
{
    const std::string good = Zoz7Binary(7500, [](ZozIO& io) { Zoz7WritePreamble(io, {"Model"}); });
    // A text file whose object section is never closed.
    std::vector<std::string> files{Zoz7Ascii("Objects:  {\n\tModel: 1, \"Model::A\" {\n")};
    // Six files, cut 40, 33, 26, 19, 12 and 5 bytes before the end.
    for (size_t cut = good.size() - 40; cut < good.size(); cut += 7)
        files.push_back(good.substr(0, cut));
    // Records that claim to end past the file: the header reads, the main section does not.
    for (size_t at = 27; at + 180 < good.size(); at += 23) {
        // Each copy has one byte set to 0xFF, at offset 27, 50, 73 and so on, so the damage falls
        // on different fields of the records.
        files.push_back(good);
        files.back()[at] = char(0xFF);
    }
    // Counts the opens that pass the probe and then find the file corrupt. Those are the ones the
    // test is about, and the last line requires at least one.
    int corruptAfterProbe = 0;
    // Joins the kept messages into one text, so that their number, order and wording are compared
    // at once. The strings handed out are deleted here, after they have been copied.
    auto history = [](const ZozStatus& status) {
        ZozArray<ZozString*> texts;
        status.GetErrorStringHistory(texts);
        std::string joined;
        for (int i = 0; i < texts.GetCount(); ++i)
            joined += std::string(texts[i]->Buffer()) + "|";
        ZozArrayDelete(texts);
        return joined;
    };
    const std::string path = mRoot + "/probe.zoz";
    for (size_t f = 0; f < files.size(); ++f) {
        std::ofstream(path, std::ios::binary) << files[f];
        for (int flags = -1; flags < 4; ++flags) {
            // -1: by stream; else by path with these parse flags.
            ZozImporter* importer = ZozImporter::Create(mManager, "");
            // Bit 1 of flags asks for the global settings and bit 2 for the statistics: flags 2
            // means statistics alone. By stream the settings are left out and the statistics read.
            importer->ParseForGlobalSettings(flags >= 0 && (flags & 1));
            importer->ParseForStatistics(flags < 0 || (flags & 2));
            // Lives across both rounds like the importer's own status, so that the history
            // switched on in the first round is still on when the second begins.
            ZozStatus expected;
            for (int round = 0; round < 2; ++round) {
                zudavi_test::MemoryStream stream(files[f]);
                const bool opened =
                    flags < 0 ? importer->Initialize(&stream, nullptr, 0) : importer->Initialize(path.c_str(), 0);
                // The same by hand: the reader opened with defaults, then (past the probe, which turns the
                // history on) as the importer opens it.
                expected.Clear();
                bool probed = false;
                // Pass 0 stands for the probe and pass 1 for the reader's own open, which follows
                // only when the probe succeeded. Both report into the same status.
                for (int pass = 0; pass < 2 && (pass == 0 || probed); ++pass) {
                    // A new stream for each pass, so that the second open starts at the first
                    // byte.
                    zudavi_test::MemoryStream again(files[f]);
                    ZozReaderZoz7 reader(*mManager, *importer, 0, expected);
                    bool done = false;
                    if (flags < 0)
                        done = reader.FileOpen(&again, nullptr);
                    else if (pass == 0)
                        done = reader.FileOpen(const_cast<char*>(path.c_str()));
                    else
                        done = reader.FileOpen(const_cast<char*>(path.c_str()),
                                               ZozReader::EFileOpenSpecialFlags((flags & 1) | (flags & 2)));
                    if (pass == 0 && done) {
                        probed = true;
                        expected.KeepErrorStringHistory(true);
                    }
                }
                // When the probe itself fails, the importer sets a status of its own for finding
                // no reader, so just the failed result is compared.
                if (!probed) {
                    EXPECT_FALSE(opened);
                    continue;
                }
                corruptAfterProbe += expected.GetCode() == ZozStatus::eInvalidFile;
                EXPECT_EQ(importer->GetStatus().GetCode(), expected.GetCode()) << f << " " << flags << " " << round;
                EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), expected.GetErrorString())
                    << f << " " << flags << " " << round;
                // The history can differ even where code and last message agree, for example when
                // a probe left out the error that a full one would have recorded.
                EXPECT_EQ(history(importer->GetStatus()), history(expected)) << f << " " << flags << " " << round;
                // The stream ends with this round, so the importer has to let go of it here, and
                // the next round opens the same importer again.
                importer->FileClose();
            }
            importer->Destroy();
        }
    }
    std::filesystem::remove(path);
    EXPECT_GT(corruptAfterProbe, 0);
}
