/*
 * Exercises a manager's notification object, which keeps a list of entries and a sequence of
 * AddDetail records, and sends either to extra devices, to message listeners and to a log text.
 * The fixture points the system temp path at a test folder, so that log files land where the tests
 * can read them. Tests get the manager's single instance through Make, except one that builds a
 * DeviceNotification directly to see what reaches the devices. Entry order and log lines are
 * compared word for word, so changing either affects several tests.
 */
#include "zudavi/objects/zozusernotification.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/objects/temp_dir.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozlogbase.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozmessage.h"
#include "zudavi/objects/zozmessageemitter.h"

using namespace zudavi;

namespace {

// Every message's class and text, as the log file would get them.
class CapturingListener : public ZozMessageListener
{
public:
    void ReceiveLogMessage(ZozMessage* message) override
    {
        ZozString klass, text;
        message->Get(ZozMessage::sClassName, klass);
        message->Get(ZozLogMsg::sRawMessageName, text);
        // Produces strings such as "ZozLogMsg:Info|Header", which lets a test compare class, text
        // and order in one vector.
        mMessages.push_back(std::string(klass.Buffer()) + "|" + text.Buffer());
    }
    std::vector<std::string> mMessages;
};

// Records what reaches the extra devices, one "name@detail" per single-entry call.
class DeviceNotification : public ZozUserNotification
{
public:
    using ZozUserNotification::ZozUserNotification;
    // Grows until the test empties it, so calls from earlier steps would otherwise show up in
    // later expectations.
    std::vector<std::string> mSent;
    // The answer given for each single-entry call. Setting it to false plays a device that fails.
    bool mAnswer = true;

protected:
    // Declaring one overload in this class hides the base overloads of the same name, so both list
    // forms are declared as well and passed on. The base versions end up in the single-entry form
    // below, which does the recording.
    bool SendToExtraDevices(bool output, ZozArray<ZozAccumulatorEntry*>& entries) override
    {
        return ZozUserNotification::SendToExtraDevices(output, entries);
    }
    bool SendToExtraDevices(bool output, ZozArray<AESequence*>& sequence) override
    {
        return ZozUserNotification::SendToExtraDevices(output, sequence);
    }
    // The entry can be null, when a list position has no entry, and is then recorded as "null". A
    // detailIndex of -1 stands for the whole entry.
    bool SendToExtraDevices(bool, const ZozAccumulatorEntry* entry, int detailIndex) override
    {
        mSent.push_back((entry ? std::string(entry->GetName().Buffer()) : "null") + "@" + std::to_string(detailIndex));
        return mAnswer;
    }
};

class UserNotificationTest : public zudavi_test::TempDir
{
protected:
    void SetUp() override
    {
        TempDir::SetUp();
        // Log file names are resolved below this folder, so "notes.log" is later read from mPath +
        // "/notes.log".
        ASSERT_TRUE(ZozSetSystemTempPath((mPath + "/").c_str()));
        mManager = ZozManager::Create();
    }
    void TearDown() override
    {
        // The manager goes first and takes its notification and log file with it, while the temp
        // path and the folder are still in place.
        mManager->Destroy();
        ZozSetSystemTempPath(nullptr);
        TempDir::TearDown();
    }

    // The notification belongs to the manager, so tests do not delete it. Calling this again
    // returns the same object unless it was destroyed in between.
    ZozUserNotification& Make(const char* logName = "", const char* header = "")
    {
        ZozUserNotification* notification = ZozUserNotification::Create(mManager, logName, header);
        EXPECT_NE(notification, nullptr);
        return *notification;
    }

    static std::string LogText(const ZozUserNotification& notification)
    {
        return notification.GetLogText() ? notification.GetLogText()->Buffer() : "<none>";
    }

    ZozManager* mManager = nullptr;
};

const char kEmbedDescription[] =
    "The following texture(s) will not be embedded in your scene, as the plug-in cannot locate them:";

} // namespace

TEST_F(UserNotificationTest, CreateAddsTheEightStandardEntriesMuted)
{
    ZozUserNotification& notification = Make();
    EXPECT_EQ(ZozUserNotification::Create(mManager, "other", "x"), &notification); // one per manager
    EXPECT_EQ(mManager->GetUserNotification(), &notification);
    EXPECT_EQ(notification.GetNbEntries(), 8);
    EXPECT_EQ(notification.GetNbDetails(), 0);
    // This runs after the second Create, so it also shows that the name "other" passed there
    // opened no file.
    EXPECT_TRUE(std::filesystem::is_empty(mPath)); // no log file name, no file

    // The classes are raw numbers: entries of class 1 are logged as ERROR and those of class 2 as
    // WARNING.
    struct Row
    {
        int id;
        int entryClass;
        const char* name;
    };
    // In list order: entry 7 is added before entry 6.
    const Row rows[] = {
        {0, 1, "BindPose - Invalid BindPose"},
        {1, 1, "BindPose - Invalid Argument"},
        {2, 2, "BindPose - Incomplete BindPose [nodes parents]"},
        {3, 2, "BindPose - Incomplete BindPose [link nodes]"},
        {4, 2, "BindPose - Incomplete BindPose [link nodes parents]"},
        {5, 2, "BindPose - Mismatched Matrices"},
        {7, 2, "Reading or writing file."},
        {6, 2, "Embed Media:"},
    };
    for (int position = 0; position < 8; ++position) {
        const Row& row = rows[position];
        ZozAccumulatorEntry* entry = notification.GetEntryAt(position);
        ASSERT_NE(entry, nullptr);
        // GetEntryAt takes a list position and GetEntry an id. The two differ at the end of the
        // list, where position 6 holds id 7 and position 7 holds id 6.
        EXPECT_EQ(entry, notification.GetEntry(row.id)) << position;
        EXPECT_EQ(entry->GetClass(), row.entryClass) << position;
        EXPECT_EQ(entry->GetName(), row.name) << position;
        EXPECT_TRUE(entry->IsMuted()) << position;
    }
    EXPECT_EQ(notification.GetEntry(6)->GetDescription(), kEmbedDescription);
    EXPECT_EQ(notification.GetEntry(1)->GetDescription(), "The pRoot pointer is NULL.");
    EXPECT_EQ(notification.GetEntryAt(8), nullptr);
    EXPECT_EQ(notification.GetEntryAt(-1), nullptr);

    // Index -1 means the whole list. Nothing is written because an entry stays muted until it gets
    // a detail.
    notification.SendToLog(ZozUserNotification::eEntries, -1);
    EXPECT_EQ(LogText(notification), "");
}

TEST_F(UserNotificationTest, DetailsAreStoredOnceAndEveryCallIsRecorded)
{
    ZozUserNotification& notification = Make();
    // AddDetail returns the index of the new record in the sequence, not of the detail in the
    // entry. The repeated text therefore returns 1, although the entry still holds a single
    // detail.
    EXPECT_EQ(notification.AddDetail(6, "a.png"), 0);
    EXPECT_EQ(notification.AddDetail(6, "a.png"), 1);
    ZozAccumulatorEntry* entry = notification.GetEntry(6);
    EXPECT_FALSE(entry->IsMuted());
    EXPECT_EQ(entry->GetDetailsCount(), 1);
    const ZozAccumulatorEntry* recorded = nullptr;
    // The result is the detail's index within its entry. It is -1 for a record that covers the
    // whole entry, such as the repeated text, and -2 for an index outside the sequence, which also
    // sets the pointer to null.
    EXPECT_EQ(notification.GetDetail(0, recorded), 0);
    EXPECT_EQ(recorded, entry);
    EXPECT_EQ(notification.GetDetail(1, recorded), -1);
    EXPECT_EQ(notification.GetDetail(2, recorded), -2);
    EXPECT_EQ(recorded, nullptr);
    EXPECT_EQ(notification.GetDetail(-1, recorded), -2);
    EXPECT_EQ(notification.AddDetail(6), 2); // no text: a record for the whole entry
    EXPECT_EQ(notification.AddDetail(6, static_cast<ZozNode*>(nullptr)), 3);
    EXPECT_EQ(entry->GetDetailsCount(), 1);

    // Unknown ids are refused without leaving a record, so the count stays at the four from the
    // calls above.
    EXPECT_EQ(notification.AddDetail(9, "x"), -1);
    EXPECT_EQ(notification.AddDetail(-1, "x"), -1);
    EXPECT_EQ(notification.GetNbDetails(), 4);

    // Adding an id that exists returns that id and leaves the first name in place. A new id adds a
    // ninth entry, which starts muted like the standard ones.
    EXPECT_EQ(notification.AddEntry(7, "other", "other", ZozAccumulatorEntry::eError), 7);
    EXPECT_EQ(notification.GetEntry(7)->GetName(), "Reading or writing file.");
    EXPECT_EQ(notification.AddEntry(20, "Mine", "My own", ZozAccumulatorEntry::eInfo), 20);
    EXPECT_EQ(notification.GetNbEntries(), 9);
    EXPECT_TRUE(notification.GetEntry(20)->IsMuted());
}

TEST_F(UserNotificationTest, LogLinesFollowTheEntryList)
{
    ZozUserNotification& notification = Make();
    // Only entry 7 is unmuted, which lets the two calls below tell a position from an id.
    notification.AddDetail(7, "scene.zoz");
    // Position 6 of the list holds entry 7.
    notification.SendToLog(ZozUserNotification::eEntries, 7);
    EXPECT_EQ(LogText(notification), ""); // entry 6 is still muted
    notification.SendToLog(ZozUserNotification::eEntries, 6);
    EXPECT_EQ(LogText(notification), "[WARNING] Reading or writing file. - While reading or writing a file the "
                                     "following notifications have been raised. scene.zoz");
}

TEST_F(UserNotificationTest, LogLineOfAnEntryWithTwoDetails)
{
    ZozUserNotification& notification = Make();
    notification.AddDetail(6, "a.png");
    notification.AddDetail(6, "b.png");
    std::string line = std::string("[WARNING] Embed Media: - ") + kEmbedDescription;
    struct Case
    {
        int detail;
        std::string appended;
    };
    // -1 appends all details and a valid index just that one. Any other index still writes the
    // line, but without a detail.
    const Case cases[] = {{-1, " a.png b.png"}, {0, " a.png"}, {1, " b.png"}, {2, ""}, {-2, ""}};
    for (const Case& c : cases) {
        // The log text keeps growing, so each case is checked against what was there before it.
        std::string before = LogText(notification);
        notification.SendToLog(notification.GetEntry(6), c.detail);
        EXPECT_EQ(LogText(notification), before + line + c.appended) << c.detail; // no line break
    }

    // These entries are in no list; this form of SendToLog works from the pointer alone. The
    // labels are padded to seven characters, the length of WARNING, and a class of 6, which no
    // standard entry has, is written as WARNING.
    ZozAccumulatorEntry error(ZozAccumulatorEntry::eError, "E", "e");
    ZozAccumulatorEntry info(ZozAccumulatorEntry::eInfo, "I", "i", "d");
    ZozAccumulatorEntry mixed(ZozAccumulatorEntry::EClass(6), "M", "m");
    std::string before = LogText(notification);
    notification.SendToLog(&error, -1);
    notification.SendToLog(&info, -1);
    notification.SendToLog(&mixed, -1);
    EXPECT_EQ(LogText(notification), before + "[ERROR  ] E - e[INFO   ] I - i d[WARNING] M - m");
}

TEST_F(UserNotificationTest, LogMessagesCarryTheEntryClass)
{
    CapturingListener listener;
    // The listener is added before the notification is made, because the header is sent during
    // creation. It lives on the stack while the manager lives until TearDown, so it has to be
    // removed at the end of the test.
    mManager->GetMessageEmitter().AddListener(&listener);
    ZozUserNotification& notification = Make("notes.log", "Header");
    notification.AddDetail(0, "n");
    notification.AddDetail(2, "p");
    // This text is sent at once and does not join the entry list: it comes before the entries and
    // is not repeated by SendToLog.
    notification.Output("Note", "text", ZozAccumulatorEntry::eInfo);
    notification.SendToLog(ZozUserNotification::eEntries, -1);
    EXPECT_EQ(listener.mMessages,
              (std::vector<std::string>{"ZozLogMsg:Info|Header", "ZozLogMsg:Info|[INFO   ] Note - text",
                                        "ZozLogMsg:Error|[ERROR  ] BindPose - Invalid BindPose - This object is "
                                        "not a BindPose. n",
                                        "ZozLogMsg:Warning|[WARNING] BindPose - Incomplete BindPose [nodes "
                                        "parents] - The following parent and/or ancestor node(s) is/are not part "
                                        "of the BindPose definition. p"}));
    mManager->GetMessageEmitter().RemoveListener(&listener);
}

TEST_F(UserNotificationTest, ClearLeavesNeutralAnswers)
{
    ZozUserNotification& notification = Make();
    notification.AddDetail(6, "a");
    notification.ClearAccumulator();
    EXPECT_FALSE(notification.IsInitialized());
    // A cleared notification answers -1 here, which keeps it apart from an initialized one with a
    // count of 0.
    EXPECT_EQ(notification.GetNbEntries(), -1);
    EXPECT_EQ(notification.GetNbDetails(), -1);
    EXPECT_EQ(notification.GetEntry(6), nullptr);
    // Any non-null pointer serves here, as it is never followed; it shows that GetDetail resets
    // it. The call returns 0, which is also a valid detail index, so after a clear only the null
    // pointer tells that there was no record.
    const ZozAccumulatorEntry* entry = reinterpret_cast<const ZozAccumulatorEntry*>(&notification);
    EXPECT_EQ(notification.GetDetail(0, entry), 0);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(notification.GetLogText(), nullptr);
    EXPECT_FALSE(notification.Output());
    EXPECT_FALSE(notification.OutputById(ZozUserNotification::eEmbedMediaMissing));
    notification.ClearAccumulator(); // twice is harmless
    ZozUserNotification::Destroy(mManager);
    EXPECT_EQ(mManager->GetUserNotification(), nullptr);
    ZozUserNotification::Destroy(mManager);
}

TEST_F(UserNotificationTest, SequenceIteratorCopiesOneDetailPerRecord)
{
    ZozUserNotification& notification = Make();
    notification.AddDetail(6, "a");
    notification.AddDetail(0, "e"); // an error: filtered out
    notification.AddDetail(6, "b");
    notification.AddDetail(6, "a");
    // The sequence holds a, e, b and the repeated a. The warning mask drops e, which belongs to
    // error entry 0, and leaves three items. The last argument says whether to leave details out.
    ZozUserNotificationFilteredIterator iterator(notification, ZozAccumulatorEntry::eWarning,
                                                 ZozUserNotification::eSequence, false);
    ASSERT_EQ(iterator.GetNbItems(), 3);
    EXPECT_EQ(iterator.Previous(), nullptr);
    ZozAccumulatorEntry* first = iterator.First();
    ASSERT_NE(first, nullptr);
    // The entry in the notification holds both "a" and "b" by now, so a count of 1 shows that the
    // iterator hands out its own copy, cut down to the record's detail.
    EXPECT_EQ(first->GetDetailsCount(), 1);
    EXPECT_EQ(*first->GetDetail(0), "a");
    EXPECT_FALSE(first->IsMuted());
    EXPECT_EQ(iterator.Previous(), nullptr); // and the position is -1 again
    // From position -1, Next does not move to the first item, so a walk has to start with First.
    EXPECT_EQ(iterator.Next(), nullptr);
    iterator.First();
    EXPECT_EQ(*iterator.Next()->GetDetail(0), "b");
    EXPECT_EQ(iterator.Next()->GetDetailsCount(), 0); // the repeated text recorded the whole entry
    EXPECT_EQ(iterator.Next(), nullptr);
    EXPECT_EQ(iterator.Next(), nullptr);

    // The entry list: unmuted entries of the mask, details copied unless told not to.
    ZozUserNotificationFilteredIterator entries(
        notification, ZozAccumulatorEntry::eError | ZozAccumulatorEntry::eWarning, ZozUserNotification::eEntries, true);
    // Entries 0 and 6 have received details; the other six are still muted and are left out
    // whatever their class.
    ASSERT_EQ(entries.GetNbItems(), 2);
    EXPECT_EQ(entries.First()->GetName(), "BindPose - Invalid BindPose");
    // Entry 0 does hold the detail "e", but the iterator was told to leave details out.
    EXPECT_EQ(entries.First()->GetDetailsCount(), 0);
    ZozUserNotificationFilteredIterator infos(notification, ZozAccumulatorEntry::eInfo, ZozUserNotification::eEntries,
                                              false);
    EXPECT_EQ(infos.GetNbItems(), 0);
    EXPECT_EQ(infos.First(), nullptr);
    EXPECT_FALSE(notification.Output(infos));
}

TEST_F(UserNotificationTest, OutputReachesTheDevicesThenTheLog)
{
    // This object is not made by Create, so the test itself must call InitAccumulator before
    // adding details and ClearAccumulator at the end.
    DeviceNotification notification(mManager, "", "");
    notification.InitAccumulator();
    notification.AddDetail(6, "a");
    notification.AddDetail(6, "b");
    notification.AddDetail(7, "f");
    // Returns the recorded calls and empties the record, so each check sees only what was sent
    // since the previous one.
    auto sent = [&]() {
        std::vector<std::string> result = notification.mSent;
        notification.mSent.clear();
        return result;
    };

    // An index beyond the sequence, an unknown source and an index below -1 are refused before a
    // device or the log is reached.
    EXPECT_FALSE(notification.Output(ZozUserNotification::eSequence, 5, false)); // three records
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(LogText(notification), "");
    EXPECT_FALSE(notification.Output(ZozUserNotification::EOutputSource(2), -1, false));
    EXPECT_FALSE(notification.Output(ZozUserNotification::eEntries, -2, false));

    // The last argument limits the output to the devices. Record 1 is the second detail of entry
    // 6, hence "@1".
    EXPECT_TRUE(notification.Output(ZozUserNotification::eSequence, 1, true));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Embed Media:@1"}));
    EXPECT_EQ(LogText(notification), ""); // devices only

    // Only the records of the given id are sent: two of the three, without the one for entry 7.
    EXPECT_TRUE(notification.OutputById(ZozUserNotification::eEmbedMediaMissing, ZozUserNotification::eSequence, true));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Embed Media:@0", "Embed Media:@1"}));
    EXPECT_TRUE(notification.Output(ZozUserNotification::eEntries, 6, true));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Reading or writing file.@-1"}));
    // Unlike a sequence index that is too high, a list position beyond the end is not refused. The
    // device gets a null entry, and its answer becomes the result.
    EXPECT_TRUE(notification.Output(ZozUserNotification::eEntries, 20, true));
    EXPECT_EQ(sent(), (std::vector<std::string>{"null@-1"}));
    EXPECT_TRUE(notification.Output(ZozUserNotification::eSequence, -1, true));
    EXPECT_EQ(sent().size(), 3u);
    // All eight entries go to the devices, muted ones included, whereas the log skips muted
    // entries.
    EXPECT_TRUE(notification.Output(ZozUserNotification::eEntries, -1, true));
    EXPECT_EQ(sent().size(), 8u);

    notification.mAnswer = false;
    EXPECT_FALSE(notification.Output(ZozUserNotification::eEntries, -1, true));
    sent();
    ZozUserNotificationFilteredIterator iterator(notification, ZozAccumulatorEntry::eWarning,
                                                 ZozUserNotification::eEntries, false);
    // The device's false answer becomes the result but does not hold back the log, which gets both
    // lines. The entries come in list order, 7 before 6.
    EXPECT_FALSE(notification.Output(iterator, false));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Reading or writing file.@-1", "Embed Media:@-1"}));
    EXPECT_EQ(iterator.Next(), nullptr); // the position went back to -1
    EXPECT_EQ(LogText(notification),
              std::string("[WARNING] Reading or writing file. - While reading or writing a file the following "
                          "notifications have been raised. f[WARNING] Embed Media: - ") +
                  kEmbedDescription + " a b");
    notification.ClearAccumulator();
}

TEST_F(UserNotificationTest, LogFileIsPrivateAndAppendedTo)
{
    std::string path = mPath + "/logs/deep/notes.log";
    {
        // A backslash counts as a folder separator too, so this name leads to logs/deep/notes.log,
        // and both missing folders are created.
        ZozUserNotification& notification = Make("logs\\deep/notes.log", "First run");
        notification.AddDetail(6, "a.png");
        notification.OutputById(ZozUserNotification::eEmbedMediaMissing);
        // Without this, the second Make below would return the same object and start no new run.
        ZozUserNotification::Destroy(mManager);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. 0600 lets only the owner read and write the
    // file, and 0700 does the same for each folder made on the way.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((mPath + "/logs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((mPath + "/logs/deep").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::string first = Read(path);
    EXPECT_NE(first.find("First run"), std::string::npos);
    EXPECT_NE(first.find("[WARNING] Embed Media: - "), std::string::npos);
    EXPECT_NE(first.find(" a.png"), std::string::npos);

    Make("logs/deep/notes.log", "Second run");
    ZozUserNotification::Destroy(mManager);
    std::string both = Read(path);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // file still begins with the text of the first run.
    EXPECT_EQ(both.rfind(first, 0), 0u); // appended, not replaced
    EXPECT_NE(both.find("Second run"), std::string::npos);
    EXPECT_EQ(mManager->GetMessageEmitter().GetListenerCount(), 0);
}

// The caller's name stays inside the log folder and never follows a link.
TEST_F(UserNotificationTest, LogFileNamesThatLeaveTheFolderAreRefused)
{
    std::string outside = mPath + "/outside";
    std::filesystem::create_directory(outside);
    ASSERT_TRUE(ZozSetSystemTempPath((mPath + "/inner/").c_str()));
    std::filesystem::create_directory(mPath + "/inner");
    std::string target = outside + "/target.log";
    Write("outside/target.log", "keep");
    // The link's name is a plain one inside the folder, so checking the name alone would not
    // refuse it.
    ASSERT_EQ(symlink(target.c_str(), (mPath + "/inner/link.log").c_str()), 0);

    // The names climb out directly or behind a first folder, start at the root with either
    // separator, go through the link, or name the parent folder itself.
    const char* names[] = {
        "../outside/escape.log", "a/../../outside/escape.log", "/tmp/escape.log", "\\escape.log", "link.log", ".."};
    for (const char* name : names) {
        ZozUserNotification& notification = Make(name, "header");
        notification.AddDetail(6, "x");
        notification.SendToLog(ZozUserNotification::eEntries, -1);
        // A refused name does not make Create fail: the notification works as usual and collects
        // its log text in memory.
        EXPECT_NE(LogText(notification).find("[WARNING] Embed Media:"), std::string::npos) << name;
        ZozUserNotification::Destroy(mManager);
    }
    EXPECT_EQ(Read(target), "keep");
    EXPECT_FALSE(std::filesystem::exists(outside + "/escape.log"));
    EXPECT_FALSE(std::filesystem::exists(mPath + "/outside/escape.log"));
    std::vector<std::string> inner;
    for (const auto& entry : std::filesystem::directory_iterator(mPath + "/inner"))
        inner.push_back(entry.path().filename().string());
    // The link is still the only item, so no folder "a" was created for the second name either.
    EXPECT_EQ(inner, (std::vector<std::string>{"link.log"}));
}

// The log file leaves the emitter on Clear even when someone else emptied the emitter's listeners.
TEST_F(UserNotificationTest, ClearFreesTheLogFileWhateverTheEmitterHolds)
{
    ZozUserNotification& notification = Make("notes.log", "h");
    ZozMessageEmitter& emitter = mManager->GetMessageEmitter();
    ASSERT_EQ(emitter.GetListenerCount(), 1);
    // Removing the listener only takes it off the emitter. The notification still has to free its
    // log file when it is cleared.
    emitter.RemoveListener(emitter.GetListener(0));
    notification.ClearAccumulator(); // a leak here fails the sanitizer run
    EXPECT_EQ(emitter.GetListenerCount(), 0);
}

// A new emitter on the manager receives the notification's messages, the log file among its listeners.
TEST_F(UserNotificationTest, FollowsTheManagersNewEmitter)
{
    Make("notes.log", "h");
    ZozMessageEmitter* replacement = ZozNew<ZozMessageEmitter>();
    // The log file was registered with the old emitter, so it has to move to this one for the line
    // to reach the file.
    ASSERT_TRUE(mManager->SetMessageEmitter(replacement));
    CapturingListener listener;
    replacement->AddListener(&listener);
    ZozUserNotification* notification = mManager->GetUserNotification();
    notification->Output("After", "switch", ZozAccumulatorEntry::eWarning);
    // The header went out through the old emitter, so this listener sees only the one message.
    EXPECT_EQ(listener.mMessages, (std::vector<std::string>{"ZozLogMsg:Warning|[WARNING] After - switch"}));
    // The test's own listener is removed first, so that a count of 0 after Destroy shows that the
    // log file has left as well.
    replacement->RemoveListener(&listener);
    ZozUserNotification::Destroy(mManager);
    EXPECT_EQ(replacement->GetListenerCount(), 0);
    EXPECT_NE(Read(mPath + "/notes.log").find("[WARNING] After - switch"), std::string::npos);
}

// The manager's destruction clears and destroys its notification, log file included.
TEST_F(UserNotificationTest, ManagerDestroysItsNotification)
{
    ZozUserNotification& notification = Make("notes.log", "h");
    notification.AddDetail(6, "x");
    // The test neither clears nor destroys the notification itself, and its reference must not be
    // used after this call.
    mManager->Destroy();
    // TearDown destroys mManager, so it needs a live one again. The new manager starts without a
    // notification.
    mManager = ZozManager::Create();
    EXPECT_EQ(mManager->GetUserNotification(), nullptr);
}
