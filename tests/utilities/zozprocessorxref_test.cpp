/*
 * Runs the cross-reference processors against real files in a temporary folder and checks which
 * files they gather or copy and how they rewrite URL properties. The fixture makes a manager and a
 * collection for each test, Member() adds objects whose URL property the processors then visit,
 * and a listener on the manager's emitter keeps raw messages so that a refused copy can be
 * recognised. A copier gets its output folder and options before ProcessCollection(), because that
 * one call both copies the files and re-points the properties.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozmessage.h"
#include "zudavi/objects/zozmessageemitter.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/utilities/zozembeddedfilesaccumulator.h"
#include "zudavi/utilities/zozprocessorxref.h"
#include "zudavi/utilities/zozprocessorxrefuserlib.h"

using namespace zudavi;

namespace {

// Stores the message text with its placeholders still unfilled, so a test can compare it with a
// fixed template whatever temporary paths took part.
class Messages : public ZozMessageListener
{
public:
    void ReceiveLogMessage(ZozMessage* message) override
    {
        ZozString text;
        if (message->Get(ZozLogMsg::sRawMessageName, text))
            mTexts.push_back(text.Buffer());
    }
    // In order of arrival; tests read back() to get the latest message.
    std::vector<std::string> mTexts;
};

// Keeps the URLs that the copier could not resolve. The copier is given its address, so the object
// has to stay alive while the copier runs.
class Missing : public ZozProcessorXRefCopy::MissingUrlHandler
{
public:
    void ReportMissingUrl(const ZozString& url, const ZozProperty&) override { mUrls.push_back(url.Buffer()); }
    std::vector<std::string> mUrls;
};

class ProcessorTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        // The temporary folder is set up first and torn down last, around everything that may use
        // files in it.
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mCollection = ZozCollection::Create(mManager, "assets");
        mManager->GetMessageEmitter().AddListener(&mMessages);
    }
    void TearDown() override
    {
        // The emitter is reached through the manager, so the listener has to come off before
        // Destroy() ends the manager.
        mManager->GetMessageEmitter().RemoveListener(&mMessages);
        mManager->Destroy();
        TempFolderTest::TearDown();
    }
    // A member object with a file-reference property holding the value.
    ZozProperty Member(const char* name, const char* property, const std::string& value,
                       ZozCollection* collection = nullptr)
    {
        // A null collection means mCollection. The value may hold several URLs joined by "|", and
        // the new object can be reached later through GetZozObject() of the returned property.
        ZozObject* object = ZozObject::Create(mManager, name);
        (collection ? collection : mCollection)->AddMember(object);
        ZozProperty url = ZozProperty::Create(object, ZozXRefUrlDT, property);
        url.Set(ZozString(value.c_str()));
        return url;
    }
    ZozManager* mManager = nullptr;
    ZozCollection* mCollection = nullptr;
    Messages mMessages;
};

TEST_F(ProcessorTest, AccumulatorGathersResolvedFilesWithTheirConsumers)
{
    const std::string shared = At("shared.png"), other = At("other.png");
    WriteFile(shared, "s");
    WriteFile(other, "o");
    // A pipe exists on disk but is no regular file, and opening one for reading would block until
    // a writer appears.
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    Member("A", "Url", shared + "|" + At("missing.png"));
    Member("B", "Url", shared);
    Member("B2", "Skip", other);
    Member("P", "Url", At("pipe"));
    ZozCollection* inner = ZozCollection::Create(mManager, "inner");
    mCollection->AddMember(inner);
    // This names other.png a second time, inside the nested collection. B2's property is skipped,
    // so the file's entry can come only from the walk into that collection.
    Member("C", "Url", other, inner);

    ZozSet<ZozString> skip;
    skip.Insert(ZozString("Skip"));
    ZozEmbeddedFilesAccumulator accumulator(*mManager, "", skip);
    EXPECT_TRUE(accumulator.ProcessCollection(mCollection));

    // Sorted by path: the pipe and the missing file are left out, the skipped property adds no consumer.
    ASSERT_EQ(accumulator.mEmbeddedFiles.GetSize(), 2);
    auto* first = accumulator.mEmbeddedFiles.Find(ZozString(other.c_str()));
    auto* second = accumulator.mEmbeddedFiles.Find(ZozString(shared.c_str()));
    ASSERT_TRUE(first && second);
    // C is the one consumer; B2 would make it two if the skip set were ignored.
    EXPECT_EQ(first->mData.mSecond.mConsumers.GetSize(), 1);
    const auto& consumers = second->mData.mSecond.mConsumers;
    ASSERT_EQ(consumers.GetSize(), 2);
    // The consumers are A and B. Both have index 0, because shared.png comes first in A's two URLs
    // and is the sole URL of B.
    for (auto it = consumers.Begin(); it != consumers.End(); ++it) {
        ASSERT_EQ(it->mSecond.GetSize(), 1);
        EXPECT_STREQ(it->mSecond.Begin()->mPropertyName.Buffer(), "Url");
        EXPECT_EQ(it->mSecond.Begin()->mUrlIndex, 0);
    }
}

TEST_F(ProcessorTest, CopierCopiesAndRepointsEachUrl)
{
    const std::string source = At("src/a.txt");
    ASSERT_EQ(mkdir(At("src").c_str(), 0700), 0);
    WriteFile(source, "alpha");
    ZozProperty url = Member("A", "Url", source + "|" + At("nowhere.txt"));
    ZozProcessorXRefCopy* copier = ZozProcessorXRefCopy::Create(mManager, "copier");
    ASSERT_TRUE(copier);
    // Pins the defaults, which other tests lean on: ForceCopy is on unless a test switches it off.
    EXPECT_STREQ(copier->OutputDirectory.Get().Buffer(), "");
    EXPECT_TRUE(copier->UpdateProperties.Get());
    EXPECT_FALSE(copier->TrackUpdatedProperties.Get());
    EXPECT_TRUE(copier->ForceCopy.Get() && copier->CopyFileTimes.Get());
    Missing missing;
    copier->SetMissingUrlHandler(&missing);
    // The folder does not exist yet; the run makes it, as the read of out/a.txt shows.
    copier->OutputDirectory.Set(ZozString(At("out").c_str()));
    // Off by default, and set before the run so that RevertPropertyChanges() has old values to
    // return to.
    copier->TrackUpdatedProperties.Set(true);
    // True although nowhere.txt is not found: an unresolved URL goes to the handler and does not
    // fail the run.
    EXPECT_TRUE(copier->ProcessCollection(mCollection));

    // The absolute URL becomes its bare name; the one that resolves nowhere stays as written.
    EXPECT_EQ(std::string(url.Get<ZozString>().Buffer()), "a.txt|" + At("nowhere.txt"));
    EXPECT_EQ(ReadFile(At("out/a.txt")), "alpha");
    ASSERT_EQ(missing.mUrls.size(), 1u);
    struct stat from, to;
    ASSERT_EQ(stat(source.c_str(), &from), 0);
    ASSERT_EQ(stat(At("out/a.txt").c_str(), &to), 0);
    EXPECT_EQ(from.st_mtime, to.st_mtime);
    copier->RevertPropertyChanges();
    EXPECT_EQ(std::string(url.Get<ZozString>().Buffer()), source + "|" + At("nowhere.txt"));
    copier->Destroy();
}

TEST_F(ProcessorTest, CopierSkipsAnUnchangedTargetWithoutForceButRepoints)
{
    WriteFile(At("a.txt"), "alpha");
    ASSERT_EQ(mkdir(At("out").c_str(), 0700), 0);
    // Both texts are five bytes long and both files get the same time below, so size and time show
    // no difference. Only the contents reveal whether a copy took place.
    WriteFile(At("out/a.txt"), "omega");
    struct utimbuf times = {1000000, 1000000};
    // Set after the writes, which would otherwise move the times on.
    ASSERT_EQ(utime(At("a.txt").c_str(), &times), 0);
    ASSERT_EQ(utime(At("out/a.txt").c_str(), &times), 0);
    ZozProperty url = Member("A", "Url", At("a.txt"));
    ZozProcessorXRefCopy* copier = ZozProcessorXRefCopy::Create(mManager, "copier");
    copier->OutputDirectory.Set(ZozString(At("out").c_str()));
    copier->ForceCopy.Set(false);
    EXPECT_TRUE(copier->ProcessCollection(mCollection));
    EXPECT_EQ(ReadFile(At("out/a.txt")), "omega");
    EXPECT_STREQ(url.Get<ZozString>().Buffer(), "a.txt");
    copier->Destroy();
}

// A relative URL that climbs, and a link planted in the output folder, cannot make the copy land outside it.
TEST_F(ProcessorTest, CopierKeepsEveryCopyInsideTheOutputFolder)
{
    ASSERT_EQ(mkdir(At("lib").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(At("lib/sub").c_str(), 0700), 0);
    WriteFile(At("x.txt"), "climb");
    WriteFile(At("lib/sub/y.txt"), "linked");
    WriteFile(At("victim.txt"), "keep");
    ASSERT_EQ(mkdir(At("out").c_str(), 0700), 0);
    // The link to a plain file sits where the copy of sub/y.txt needs a folder.
    ASSERT_EQ(symlink(At("victim.txt").c_str(), At("out/sub").c_str()), 0);
    // The two projects give relative URLs different base folders. From lib/sub/, "../../x.txt"
    // leads to x.txt at the top of the temporary folder; from lib/, "sub/y.txt" leads to
    // lib/sub/y.txt.
    mManager->GetXRefManager().AddXRefProject("lib", (At("lib/sub") + "/").c_str());
    ZozProperty climbing = Member("A", "Url", "../../x.txt");
    ZozProperty linked = Member("B", "Url", "sub/y.txt");
    mManager->GetXRefManager().AddXRefProject("root", (At("lib") + "/").c_str());
    ZozProcessorXRefCopy* copier = ZozProcessorXRefCopy::Create(mManager, "copier");
    copier->OutputDirectory.Set(ZozString(At("out").c_str()));
    EXPECT_TRUE(copier->ProcessCollection(mCollection));
    EXPECT_STREQ(linked.Get<ZozString>().Buffer(), "sub/y.txt");
    EXPECT_EQ(ReadFile(At("victim.txt")), "keep");
    // The copy through the link is refused with the copy error's text.
    ASSERT_FALSE(mMessages.mTexts.empty());
    EXPECT_EQ(mMessages.mTexts.back(), "{object}.{property}: Unable to copy copy \"{source}\" to \"{dest}\".");
    // The climbing steps are dropped from the URL, so the copy is out/x.txt and not a file two
    // levels above it.
    EXPECT_STREQ(climbing.Get<ZozString>().Buffer(), "x.txt");
    EXPECT_EQ(ReadFile(At("out/x.txt")), "climb");
    copier->Destroy();
}

TEST_F(ProcessorTest, CopierNeverWritesThroughALinkPlantedAsTheCopy)
{
    WriteFile(At("z.txt"), "source");
    WriteFile(At("victim.txt"), "keep");
    ASSERT_EQ(mkdir(At("out").c_str(), 0700), 0);
    // Here the link has the name of the copy itself, not of a folder on the way to it. Writing
    // through it would turn "keep" into "source".
    ASSERT_EQ(symlink(At("victim.txt").c_str(), At("out/z.txt").c_str()), 0);
    ZozProperty url = Member("A", "Url", At("z.txt"));
    ZozProcessorXRefCopy* copier = ZozProcessorXRefCopy::Create(mManager, "copier");
    copier->OutputDirectory.Set(ZozString(At("out").c_str()));
    EXPECT_TRUE(copier->ProcessCollection(mCollection));
    EXPECT_EQ(ReadFile(At("victim.txt")), "keep");
    ASSERT_FALSE(mMessages.mTexts.empty());
    EXPECT_EQ(mMessages.mTexts.back(), "{object}.{property}: Unable to copy copy \"{source}\" to \"{dest}\".");
    // The property is re-pointed all the same, as after any failed copy.
    EXPECT_STREQ(url.Get<ZozString>().Buffer(), "z.txt");
    copier->Destroy();
}

TEST_F(ProcessorTest, OutputFolderThatCannotBeMadeStopsTheRun)
{
    // A plain file cannot have a folder below it, so making file/out fails whatever rights the
    // test runs with.
    WriteFile(At("file"), "");
    ZozProperty url = Member("A", "Url", At("file"));
    ZozProcessorXRefCopy* copier = ZozProcessorXRefCopy::Create(mManager, "copier");
    copier->OutputDirectory.Set(ZozString(At("file/out").c_str()));
    // Unlike a single failed copy, which still answers true, a missing output folder fails the run
    // before the property is touched.
    EXPECT_FALSE(copier->ProcessCollection(mCollection));
    EXPECT_EQ(std::string(url.Get<ZozString>().Buffer()), At("file"));
    copier->Destroy();
}

TEST_F(ProcessorTest, UserLibraryCopierFiltersByUrlKind)
{
    ZozProcessorXRefCopyUserLibrary* copier = ZozProcessorXRefCopyUserLibrary::Create(mManager, "user");
    ASSERT_TRUE(copier);
    EXPECT_FALSE(copier->CopyAllAssets.Get());
    EXPECT_TRUE(copier->CopyExternalAssets.Get());
    EXPECT_FALSE(copier->CopyAbsoluteUrlAssets.Get());
    // Neither file is written: the filter is asked directly and answers here by the kind of URL,
    // not by what is on disk.
    ZozProperty absolute = Member("A", "Url", At("a.txt"));
    ZozProperty relative = Member("B", "Url", "b.txt");
    ZozObject* owner = absolute.GetZozObject();
    // CopyExternalAssets is on at this point, so that option alone does not let an absolute URL
    // through.
    EXPECT_FALSE(copier->ValidPropertyForXRefCopy(owner, absolute));
    EXPECT_TRUE(copier->ValidPropertyForXRefCopy(relative.GetZozObject(), relative));
    copier->CopyAbsoluteUrlAssets.Set(true);
    EXPECT_TRUE(copier->ValidPropertyForXRefCopy(owner, absolute));
    // Switched off again so that the next true answer is owed to CopyAllAssets alone.
    copier->CopyAbsoluteUrlAssets.Set(false);
    copier->CopyAllAssets.Set(true);
    EXPECT_TRUE(copier->ValidPropertyForXRefCopy(owner, absolute));
    copier->Destroy();
}

} // namespace

// A null object is nothing that failed: a processor answers true without running its hook. The base's own hook
// refuses any object, so its true answer shows that the hook was not called.
TEST_F(ProcessorTest, NullObjectAnswersTrueWithoutTheHook)
{
    ZozProcessor* base = ZozProcessor::Create(mManager, "base");
    ZozProcessorXRefCopy* copier = ZozProcessorXRefCopy::Create(mManager, "copier");
    ASSERT_TRUE(base && copier);
    EXPECT_TRUE(base->ProcessObject(nullptr));
    // The counterpart to the null case: a real object does reach the base's hook and is refused.
    EXPECT_FALSE(base->ProcessObject(ZozObject::Create(mManager, "plain")));
    EXPECT_TRUE(copier->ProcessObject(nullptr));
}
