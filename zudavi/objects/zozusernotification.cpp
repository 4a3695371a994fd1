/*
 * Collects notifications as entries with a class, a name, a description and detail texts, and
 * sends them to a log text, a log emitter and extra devices. Entries are registered once under an
 * id and start muted; adding a detail unmutes the entry and appends a record to a sequence that
 * keeps the order of events. Output reads either the entries or that sequence, while the filtered
 * iterator walks its own copies of the entries matching a class mask. Lookup and output work only
 * between InitAccumulator and ClearAccumulator, which also open and close the log file and the
 * extra devices.
 */
#include "zudavi/objects/zozusernotification.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozlogbase.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozmessageemitter.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

namespace {

struct StandardEntry
{
    int mId;
    ZozAccumulatorEntry::EClass mClass;
    const char* mName;
    const char* mDescription;
};

// In the order they are added: entry 7 before entry 6.
const StandardEntry kStandardEntries[] = {
    {ZozUserNotification::eBindPoseNotBindPose, ZozAccumulatorEntry::eError, "BindPose - Invalid BindPose",
     "This object is not a BindPose."},
    {ZozUserNotification::eBindPoseNullRoot, ZozAccumulatorEntry::eError, "BindPose - Invalid Argument",
     "The pRoot pointer is NULL."},
    {ZozUserNotification::eBindPoseMissingParents, ZozAccumulatorEntry::eWarning,
     "BindPose - Incomplete BindPose [nodes parents]",
     "The following parent and/or ancestor node(s) is/are not part of the BindPose definition."},
    {ZozUserNotification::eBindPoseMissingLinks, ZozAccumulatorEntry::eWarning,
     "BindPose - Incomplete BindPose [link nodes]",
     "The following Link node(s) is/are not part of the BindPose definition."},
    {ZozUserNotification::eBindPoseMissingLinkParents, ZozAccumulatorEntry::eWarning,
     "BindPose - Incomplete BindPose [link nodes parents]",
     "The following parent and/or ancestor node of the Link(s) is/are not part of the BindPose definition."},
    {ZozUserNotification::eBindPoseMatrixMismatch, ZozAccumulatorEntry::eWarning, "BindPose - Mismatched Matrices",
     "The relative matrix of the following link(s) do not match the one stored in the BindPose definition."},
    {ZozUserNotification::eFileNotices, ZozAccumulatorEntry::eWarning, "Reading or writing file.",
     "While reading or writing a file the following notifications have been raised."},
    {ZozUserNotification::eEmbedMediaMissing, ZozAccumulatorEntry::eWarning,
     "Embed Media:", "The following texture(s) will not be embedded in your scene, as the plug-in cannot locate them:"},
};

// The log file name comes from the caller and is joined to the log folder: an absolute name or a ".." part
// would let it write anywhere.
bool IsContainedName(const char* name)
{
    if (!name || !*name || *name == '/' || *name == '\\')
        return false;
    const char* part = name;
    // Either slash ends a component, and so does the terminator, so the last one is checked before
    // true is returned. In "a/../b" the second component is two characters, both dots, and the
    // name is refused; in "a/..b" it has three and passes.
    for (const char* c = name;; ++c) {
        if (*c == '/' || *c == '\\' || *c == 0) {
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*c == 0)
                return true;
            part = c + 1;
        }
    }
}

// Makes every missing folder of path below base, each private to the user.
bool CreatePrivateFolders(const ZozString& base, const ZozString& path)
{
    // The copy is cut at one separator after another by a temporary null, so that mkdir sees each
    // parent before its children.
    ZozString folder = path;
    char* text = folder.Buffer();
    int length = folder.GetLen();
    // Base must be a prefix of path and is not created itself. For base "/t" and path "/t/a/b" the
    // scan starts at index 3 and makes "/t/a" at index 4 and "/t/a/b" at index 6. When both are
    // equal nothing is made.
    for (int i = base.GetLen() + 1; i <= length; ++i) {
        if (text[i] != '/' && text[i] != 0)
            continue;
        char saved = text[i];
        text[i] = 0;
        // A folder that is already there is accepted and keeps its mode; 0700 applies to new ones
        // only.
        if (mkdir(text, 0700) != 0 && errno != EEXIST) {
            text[i] = saved;
            return false;
        }
        text[i] = saved;
    }
    return true;
}

} // namespace

// Entries.

ZozAccumulatorEntry::ZozAccumulatorEntry(EClass entryClass, const ZozString& name, const ZozString& description,
                                         const ZozString& detail, bool mute)
    : mMute(mute), mClass(entryClass), mName(name), mDescription(description)
{
    // An empty detail is not stored, so the detail count stays 0.
    if (!detail.IsEmpty()) {
        mDetails.MakeRoomForOne();
        mDetails.Add(ZozNew<ZozString>(detail));
    }
}

ZozAccumulatorEntry::ZozAccumulatorEntry(const ZozAccumulatorEntry& other, bool skipDetails)
    : mMute(other.mMute), mClass(other.mClass), mName(other.mName), mDescription(other.mDescription)
{
    if (skipDetails)
        return;
    // Each entry deletes its detail strings in its destructor, so they are duplicated here;
    // sharing the pointers would free them twice.
    for (int i = 0; i < other.mDetails.GetCount(); ++i) {
        mDetails.MakeRoomForOne();
        mDetails.Add(ZozNew<ZozString>(*other.mDetails[i]));
    }
}

ZozAccumulatorEntry::~ZozAccumulatorEntry()
{
    ZozArrayDelete(mDetails);
}

const ZozString* ZozAccumulatorEntry::GetDetail(int index) const
{
    // The index -1, which a sequence record carries when it has no new text, gives null here.
    if (index < 0 || index >= mDetails.GetCount())
        return nullptr;
    return mDetails[index];
}

// The notification.

const char* const ZozUserNotification::sAEClassStr[3] = {"ERROR  ", "WARNING", "INFO   "};

// Gives the index into sAEClassStr. The bits are tested from error down, so a combined value takes
// the most severe class, and a value with none of the three counts as an error.
int ZozUserNotification::AEClassToIndex(int entryClass)
{
    if (entryClass & ZozAccumulatorEntry::eError)
        return 0;
    if (entryClass & ZozAccumulatorEntry::eWarning)
        return 1;
    if (entryClass & ZozAccumulatorEntry::eInfo)
        return 2;
    return 0;
}

ZozUserNotification* ZozUserNotification::Create(ZozManager* manager, const ZozString& logFileName,
                                                 const ZozString& logHeader)
{
    if (!manager)
        return nullptr;
    // A manager has one notification: a second call returns the first and ignores the file name
    // and header passed with it.
    if (ZozUserNotification* existing = manager->GetUserNotification())
        return existing;
    // Held by an owner during set-up, so an exception from InitAccumulator frees it; after release
    // the manager's pointer is the one Destroy uses.
    ZozOwned<ZozUserNotification> notification(ZozNew<ZozUserNotification>(manager, logFileName, logHeader));
    notification->InitAccumulator();
    manager->SetUserNotification(notification.get());
    return notification.release();
}

void ZozUserNotification::Destroy(ZozManager* manager)
{
    if (!manager)
        return;
    ZozUserNotification* notification = manager->GetUserNotification();
    if (!notification)
        return;
    // Must come before the delete, since the destructor frees entries and removes the listener but
    // closes no extra devices.
    notification->ClearAccumulator();
    ZozDelete(notification);
    manager->SetUserNotification(nullptr);
}

ZozUserNotification::ZozUserNotification(ZozManager* manager, const ZozString& logFileName, const ZozString& logHeader)
    : mLogFileName(logFileName), mLogHeader(logHeader), mEntryMap(20), mManager(manager)
{
}

ZozUserNotification::~ZozUserNotification()
{
    // Normally empty by now; a notification destroyed without ClearAccumulator still frees what it holds.
    FreeEntriesAndSequence();
    // After ClearAccumulator mLogFile is null and this is skipped. Otherwise the listener has to
    // leave the emitter before its memory goes with this object.
    if (mLogFile && mLogEmitter)
        mLogEmitter->RemoveListener(mLogFile.get());
}

// Supplies the folder for InitAccumulator; an empty path keeps OpenLogFile from opening a file.
void ZozUserNotification::GetLogFilePath(ZozString& path)
{
    path = ZozGetSystemTempPath();
}

void ZozUserNotification::OpenLogFile(const ZozString& folder)
{
    // Created and later registered even if the name is refused or the file cannot be opened; it
    // then has no open file set. Being non-null, it also stops a repeated InitAccumulator from
    // coming here again.
    mLogFile = ZozMakeOwned<ZozLogFile>();
    if (IsContainedName(mLogFileName) && !folder.IsEmpty()) {
        // Base and path both go through Clean, because the folder scan uses the length of base as
        // an offset into path and splits at forward slashes only.
        ZozString base = ZozPathUtils::Clean(folder);
        ZozString path = ZozPathUtils::Clean(folder + "\\" + mLogFileName);
        // Appended to, never through a link, and readable by the user alone.
        if (CreatePrivateFolders(base, ZozPathUtils::GetFolderName(path))) {
            // The mode 0600 takes effect only when the file is created; O_NOFOLLOW makes the open
            // fail if the last component is a symbolic link.
            int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor >= 0) {
                // fdopen takes over the descriptor only on success, so on failure it has to be
                // closed here.
                if (FILE* file = fdopen(descriptor, "a"))
                    mLogFile->SetOpenFile(file, path);
                else
                    close(descriptor);
            }
        }
    }
    if (!mManager)
        return;
    mLogEmitter = &mManager->GetMessageEmitter();
    mLogEmitter->AddListener(mLogFile.get());
    // Logged after the listener is added, so that the header reaches the log file.
    mLogEmitter->LogMessage(ZozLogMsg::CreateInfoLogMsg(mLogHeader));
}

void ZozUserNotification::InitAccumulator()
{
    // Kept when it exists, so a repeated call does not lose the text collected so far.
    if (!mLogText)
        mLogText = ZozMakeOwned<ZozString>();
    ZozString folder;
    GetLogFilePath(folder);
    if (!mLogFileName.IsEmpty() && !mLogFile)
        OpenLogFile(folder);
    // Without this, a repeated call would find the standard ids already known, and AddEntry would
    // leave the old entries in place with their details.
    FreeEntriesAndSequence();
    FillWithSdkMessages();
    AccumulatorInit();
    OpenExtraDevices();
    // Set last: calls made from AccumulatorInit or OpenExtraDevices can add entries, but GetEntry
    // still gives null, the counts give -1 and nothing is logged.
    mInitialized = true;
}

void ZozUserNotification::ClearAccumulator()
{
    if (!mInitialized)
        return;
    // The devices are closed and AccumulatorClear runs while the entries, the sequence and the log
    // still exist; freeing starts after them.
    CloseExtraDevices();
    AccumulatorClear();
    FreeEntriesAndSequence();
    mLogText.reset();
    // Removed whatever the emitter holds, so the emitter is never left pointing at a freed listener.
    if (mLogFile) {
        if (mLogEmitter)
            mLogEmitter->RemoveListener(mLogFile.get());
        mLogFile.reset();
        mLogEmitter = nullptr;
    }
    // Runs once the entries, log text and log file are gone, but before the notification counts as
    // uninitialised.
    mPostTerminated = PostTerminate();
    mInitialized = false;
}

void ZozUserNotification::FreeEntriesAndSequence()
{
    // The sequence goes first because its records point at the entries.
    ResetSequence();
    ResetAccumulator();
}

void ZozUserNotification::ResetAccumulator()
{
    ZozArrayDelete(mEntries);
    // The array owns the entries and the map holds the same addresses as numbers, so both are
    // emptied together; a map left filled would hand out freed entries.
    mEntryMap.Clear();
}

void ZozUserNotification::ResetSequence()
{
    ZozArrayDelete(mSequence);
}

void ZozUserNotification::FillWithSdkMessages()
{
    for (const StandardEntry& entry : kStandardEntries)
        AddEntry(entry.mId, entry.mName, entry.mDescription, entry.mClass);
}

int ZozUserNotification::AddEntry(int id, const ZozString& name, const ZozString& description,
                                  ZozAccumulatorEntry::EClass entryClass)
{
    int found = -1;
    // The id is sign-extended to 64 bits, so -1 becomes the key with all bits set. GetEntry builds
    // its key the same way.
    mEntryMap.Get(uint64_t(int64_t(id)), &found);
    // A known id keeps its first name, description and class; the caller gets the id back in
    // either case.
    if (found >= 0)
        return id;
    // Created muted, so an entry that was never reported stays out of the log until AddDetail
    // unmutes it.
    ZozOwned<ZozAccumulatorEntry> entry(ZozNew<ZozAccumulatorEntry>(entryClass, name, description, ZozString(), true));
    mEntries.MakeRoomForOne();
    mEntryMap.Add(uint64_t(int64_t(id)), reinterpret_cast<uint64_t>(entry.get()));
    mEntries.Add(entry.release());
    return id;
}

int ZozUserNotification::AddDetail(int id, const ZozString& text)
{
    if (id < 0)
        return -1;
    int found = -1;
    uint64_t value = mEntryMap.Get(uint64_t(id), &found);
    if (found < 0 || !value)
        return -1;
    ZozAccumulatorEntry* entry = reinterpret_cast<ZozAccumulatorEntry*>(value);
    // Unmuted even when the text is empty, because the report itself counts.
    entry->Mute(false);
    // Stays -1 for an empty text and for one the entry already has; SendToLog takes -1 as all
    // details. Adding "a", "b" and "a" to a new entry records the indices 0, 1 and -1.
    int detailIndex = -1;
    if (!text.IsEmpty()) {
        ZozArray<ZozString*>& details = entry->GetDetails();
        bool known = false;
        for (int i = 0; i < details.GetCount() && !known; ++i)
            known = *details[i] == text;
        if (!known) {
            details.MakeRoomForOne();
            detailIndex = details.Add(ZozNew<ZozString>(text));
        }
    }
    ZozOwned<AESequence> record(ZozNew<AESequence>(AESequence{entry, detailIndex}));
    mSequence.MakeRoomForOne();
    // The position in the sequence, as GetDetail expects it, not the index of the text within its
    // entry.
    int position = mSequence.Add(record.release());
    return position;
}

int ZozUserNotification::AddDetail(int id)
{
    return AddDetail(id, ZozString());
}

int ZozUserNotification::AddDetail(int id, ZozNode* node)
{
    // A null node is still recorded as a report, without text.
    return AddDetail(id, node ? ZozString(ZozObjectOf(node)->GetName()) : ZozString());
}

int ZozUserNotification::GetNbEntries() const
{
    return mInitialized ? mEntries.GetCount() : -1;
}

ZozAccumulatorEntry* ZozUserNotification::GetEntry(int id) const
{
    if (!mInitialized)
        return nullptr;
    int found = -1;
    uint64_t value = mEntryMap.Get(uint64_t(int64_t(id)), &found);
    return found >= 0 ? reinterpret_cast<ZozAccumulatorEntry*>(value) : nullptr;
}

ZozAccumulatorEntry* ZozUserNotification::GetEntryAt(int position) const
{
    if (!mInitialized || position < 0 || position >= mEntries.GetCount())
        return nullptr;
    return mEntries[position];
}

int ZozUserNotification::GetNbDetails() const
{
    return mInitialized ? mSequence.GetCount() : -1;
}

int ZozUserNotification::GetDetail(int position, const ZozAccumulatorEntry*& entry) const
{
    // Callers tell the cases apart by entry as well as by the result: null with 0 means
    // uninitialised, null with -2 a position out of range, and a set entry with -1 a record
    // without a text of its own.
    entry = nullptr;
    if (!mInitialized)
        return 0;
    if (position < 0 || position >= mSequence.GetCount())
        return -2;
    entry = mSequence[position]->mEntry;
    return mSequence[position]->mDetailIndex;
}

// Output.

bool ZozUserNotification::SendToExtraDevices(bool output, ZozArray<ZozAccumulatorEntry*>& entries)
{
    if (!output)
        return true;
    // The send stands before the && so that one failure makes the result false without keeping
    // later entries from being sent.
    bool result = true;
    for (int i = 0; i < entries.GetCount(); ++i)
        result = SendToExtraDevices(true, entries[i], -1) && result;
    return result;
}

bool ZozUserNotification::SendToExtraDevices(bool output, ZozArray<AESequence*>& sequence)
{
    if (!output)
        return true;
    bool result = true;
    for (int i = 0; i < sequence.GetCount(); ++i)
        result = SendToExtraDevices(true, sequence[i]->mEntry, sequence[i]->mDetailIndex) && result;
    return result;
}

bool ZozUserNotification::SendToExtraDevices(bool, const ZozAccumulatorEntry*, int)
{
    // Both array forms end in this call, which writes nothing and reports success, for a null
    // entry too.
    return true;
}

void ZozUserNotification::SendToLog(const ZozAccumulatorEntry* entry, int detailIndex)
{
    if (!mInitialized || !entry || !mLogText || entry->IsMuted())
        return;
    // The second standard entry gives "[ERROR  ] BindPose - Invalid Argument - The pRoot pointer
    // is NULL.", followed by its details, each after a blank.
    ZozString line = ZozString("[") + sAEClassStr[AEClassToIndex(entry->GetClass())] + "] " + entry->GetName() + " - " +
                     entry->GetDescription();
    const ZozArray<ZozString*>& details = entry->GetDetails();
    // An index of -1 appends all details and a valid one just that text; with another index the
    // line goes out without details.
    if (detailIndex == -1) {
        for (int i = 0; i < details.GetCount(); ++i)
            line += " " + *details[i];
    } else if (detailIndex >= 0 && detailIndex < details.GetCount()) {
        line += " " + *details[detailIndex];
    }
    *mLogText += line;
    // The line is already in mLogText; without a manager there is no emitter and the work ends
    // here.
    if (!mLogEmitter)
        return;
    ZozLogMsg* message = nullptr;
    if (entry->GetClass() == ZozAccumulatorEntry::eWarning)
        message = ZozLogMsg::CreateWarningLogMsg(line);
    else if (entry->GetClass() == ZozAccumulatorEntry::eInfo)
        message = ZozLogMsg::CreateInfoLogMsg(line);
    else
        message = ZozLogMsg::CreateErrorLogMsg(line.Buffer());
    mLogEmitter->LogMessage(message);
}

void ZozUserNotification::SendToLog(EOutputSource source, int index)
{
    if ((source != eEntries && source != eSequence) || index < -1 || !mInitialized)
        return;
    if (source == eEntries) {
        if (index == -1) {
            for (int i = 0; i < mEntries.GetCount(); ++i)
                SendToLog(mEntries[i], -1);
        } else if (index < mEntries.GetCount()) {
            SendToLog(mEntries[index], -1);
        }
        return;
    }
    // One index becomes a range of one, cut to the count. With 5 records, index 4 runs from 4 to
    // 5, while index 7 runs from 7 to 5 and so sends nothing.
    int first = index == -1 ? 0 : index;
    int last = index == -1 ? mSequence.GetCount() : ZozMin(index + 1, mSequence.GetCount());
    for (int i = first; i < last; ++i) {
        const AESequence& record = *mSequence[i];
        // A record with -1 passes whatever the count is, so reports without text are logged as
        // well.
        if (record.mDetailIndex < record.mEntry->GetDetailsCount())
            SendToLog(record.mEntry, record.mDetailIndex);
    }
}

bool ZozUserNotification::Output(EOutputSource source, int index, bool devicesOnly)
{
    if ((source != eEntries && source != eSequence) || index < -1 || !mInitialized)
        return false;
    bool result = false;
    if (source == eEntries) {
        // An index past the last entry sends a null entry to the devices; past the end of the
        // sequence nothing is sent and the result stays false.
        if (index == -1)
            result = SendToExtraDevices(true, mEntries);
        else
            result = SendToExtraDevices(true, index < mEntries.GetCount() ? mEntries[index] : nullptr, -1);
    } else if (index == -1) {
        result = SendToExtraDevices(true, mSequence);
    } else if (index < mSequence.GetCount()) {
        const AESequence& record = *mSequence[index];
        if (record.mDetailIndex < record.mEntry->GetDetailsCount())
            result = SendToExtraDevices(true, record.mEntry, record.mDetailIndex);
    }
    // The log is written whatever the devices answered, and the result speaks for the devices
    // alone.
    if (!devicesOnly)
        SendToLog(source, index);
    return result;
}

bool ZozUserNotification::OutputById(EEntryID id, EOutputSource source, bool devicesOnly)
{
    if ((source != eEntries && source != eSequence) || !mInitialized)
        return false;
    ZozAccumulatorEntry* entry = GetEntry(id);
    bool result = false;
    if (source == eEntries) {
        // An unknown id reaches the devices as a null entry.
        result = SendToExtraDevices(true, entry, -1);
    } else if (entry) {
        for (int i = 0; i < mSequence.GetCount(); ++i) {
            const AESequence& record = *mSequence[i];
            // Several records can belong to one entry; each is sent, and the result is that of the
            // last one.
            if (record.mEntry == entry && record.mDetailIndex < entry->GetDetailsCount())
                result = SendToExtraDevices(true, entry, record.mDetailIndex);
        }
    }
    // The log gets a single line with all details whichever source was chosen; SendToLog drops a
    // null or muted entry.
    if (!devicesOnly)
        SendToLog(entry, -1);
    return result;
}

bool ZozUserNotification::Output(const ZozString& name, const ZozString& description,
                                 ZozAccumulatorEntry::EClass entryClass, bool devicesOnly)
{
    if (!mInitialized)
        return false;
    // Lives for this call only and joins neither the entries nor the sequence. It is created
    // unmuted, as SendToLog would otherwise drop it.
    ZozAccumulatorEntry entry(entryClass, name, description, ZozString(), false);
    bool result = SendToExtraDevices(true, &entry, -1);
    if (!devicesOnly)
        SendToLog(&entry, -1);
    return result;
}

bool ZozUserNotification::Output(ZozUserNotificationFilteredIterator& iterator, bool devicesOnly)
{
    ZozAccumulatorEntry* item = iterator.First();
    if (!item)
        return false;
    bool result = false;
    for (; item; item = iterator.Next()) {
        // Sent before the results are combined, so no item is skipped. One success is enough for
        // true here, whereas the array forms need every send to succeed.
        bool sent = SendToExtraDevices(true, item, -1);
        result = result || sent;
        if (!devicesOnly)
            SendToLog(item, -1);
    }
    iterator.Reset();
    return result;
}

// The filtered iterator.

ZozUserNotificationFilteredIterator::ZozUserNotificationFilteredIterator(ZozUserNotification& notification,
                                                                         int classMask,
                                                                         ZozUserNotification::EOutputSource source,
                                                                         bool noDetails)
    : mClassMask(classMask), mNoDetails(noDetails), mSource(source)
{
    // The list is filled once, here, with copies; later changes to the notification do not show in
    // it.
    BuildFilteredList(notification);
}

ZozUserNotificationFilteredIterator::~ZozUserNotificationFilteredIterator()
{
    ZozArrayDelete(mFilteredList);
}

void ZozUserNotificationFilteredIterator::BuildFilteredList(ZozUserNotification& notification)
{
    if (!notification.IsInitialized())
        return;
    if (mSource == ZozUserNotification::eEntries) {
        for (int i = 0; i < notification.GetNbEntries(); ++i) {
            const ZozAccumulatorEntry* entry = notification.GetEntryAt(i);
            // The mask needs one bit in common with the class. Muted entries are left out, which
            // covers the standard ones nobody has reported.
            if (!(entry->GetClass() & mClassMask) || entry->IsMuted())
                continue;
            ZozOwned<ZozAccumulatorEntry> copy(ZozNew<ZozAccumulatorEntry>(*entry, mNoDetails));
            mFilteredList.MakeRoomForOne();
            mFilteredList.Add(copy.release());
        }
    } else if (mSource == ZozUserNotification::eSequence) {
        for (int i = 0; i < notification.GetNbDetails(); ++i) {
            const ZozAccumulatorEntry* entry = nullptr;
            int detailIndex = notification.GetDetail(i, entry);
            if (!entry || !(entry->GetClass() & mClassMask) || entry->IsMuted())
                continue;
            // Each record becomes an entry of its own with at most one detail, so an entry
            // reported three times appears three times. An index of -1 gives null and a copy
            // without details.
            const ZozString* detail = entry->GetDetail(detailIndex);
            ZozOwned<ZozAccumulatorEntry> copy(ZozNew<ZozAccumulatorEntry>(
                entry->GetClass(), entry->GetName(), entry->GetDescription(), detail ? *detail : ZozString(), false));
            mFilteredList.MakeRoomForOne();
            mFilteredList.Add(copy.release());
        }
    }
}

ZozAccumulatorEntry* ZozUserNotificationFilteredIterator::First()
{
    if (mFilteredList.GetCount() == 0)
        return nullptr;
    mCurrent = 0;
    return mFilteredList[0];
}

ZozAccumulatorEntry* ZozUserNotificationFilteredIterator::Next()
{
    int count = mFilteredList.GetCount();
    // mCurrent runs from -1, before the first item, to count, past the last. At either end Next
    // returns null and does not move, so from -1 only First starts the walk again.
    if (mCurrent == count || count == 0 || mCurrent == -1)
        return nullptr;
    ++mCurrent;
    return mCurrent < count ? mFilteredList[mCurrent] : nullptr;
}

ZozAccumulatorEntry* ZozUserNotificationFilteredIterator::Previous()
{
    if (mCurrent == -1 || mFilteredList.GetCount() == 0)
        return nullptr;
    // After Next has run off the end this returns to the last item: with 3 items mCurrent goes
    // from 3 to 2. From the first item it goes to -1 and gives null.
    --mCurrent;
    return mCurrent >= 0 ? mFilteredList[mCurrent] : nullptr;
}

} // namespace zudavi
