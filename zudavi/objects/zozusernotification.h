#pragma once
// Notices for the person who runs an import or export: a fixed set of entries (class, name, description) to
// which the code that meets a problem adds detail texts. The entries can be written to a text log kept in
// memory, through the manager's message emitter to a log file, and to extra devices that a derived class
// provides. A manager holds at most one notification.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozManager;
class ZozMessageEmitter;
class ZozLogFile;
class ZozNode;
class ZozUserNotificationFilteredIterator;

class ZozAccumulatorEntry
{
public:
    // Used as bits by the filters.
    enum EClass { eError = 1, eWarning = 2, eInfo = 4 };

    // A non-empty detail becomes detail 0.
    ZozAccumulatorEntry(EClass entryClass, const ZozString& name, const ZozString& description,
                        const ZozString& detail = ZozString(), bool mute = false);
    // Copies the details too unless skipDetails.
    ZozAccumulatorEntry(const ZozAccumulatorEntry& other, bool skipDetails);
    ZozAccumulatorEntry& operator=(const ZozAccumulatorEntry&) = delete;
    ~ZozAccumulatorEntry();

    EClass GetClass() const { return mClass; }
    ZozString GetName() const { return mName; }
    ZozString GetDescription() const { return mDescription; }
    int GetDetailsCount() const { return mDetails.GetCount(); }
    // Null outside the details.
    const ZozString* GetDetail(int index) const;
    ZozArray<ZozString*>& GetDetails() { return mDetails; }
    const ZozArray<ZozString*>& GetDetails() const { return mDetails; }
    // A muted entry is neither logged nor iterated.
    void Mute(bool mute) { mMute = mute; }
    bool IsMuted() const { return mMute; }

private:
    bool mMute;
    EClass mClass;
    ZozString mName;
    ZozString mDescription;
    // Owned.
    ZozArray<ZozString*> mDetails;
};

class ZozUserNotification
{
public:
    // The standard entries.
    enum EEntryID {
        eBindPoseNotBindPose = 0,
        eBindPoseNullRoot = 1,
        eBindPoseMissingParents = 2,
        eBindPoseMissingLinks = 3,
        eBindPoseMissingLinkParents = 4,
        eBindPoseMatrixMismatch = 5,
        eEmbedMediaMissing = 6,
        eFileNotices = 7
    };

    enum EOutputSource {
        // The entry list.
        eEntries = 0,
        // The detail sequence: one record per AddDetail call.
        eSequence = 1
    };

    // One AddDetail call: the entry and the detail's index in it, -1 for the entry as a whole.
    struct AESequence
    {
        ZozAccumulatorEntry* mEntry;
        int mDetailIndex;
    };

    // The manager's notification, made and initialised when it holds none. The log file name is relative to
    // the log folder; an empty name keeps no log file.
    static ZozUserNotification* Create(ZozManager* manager, const ZozString& logFileName, const ZozString& logHeader);
    // Clears, destroys and detaches the manager's notification, if any.
    static void Destroy(ZozManager* manager);

    ZozUserNotification(ZozManager* manager, const ZozString& logFileName, const ZozString& logHeader);
    ZozUserNotification(const ZozUserNotification&) = delete;
    ZozUserNotification& operator=(const ZozUserNotification&) = delete;
    // Entries, records, log text and log file go with ClearAccumulator.
    virtual ~ZozUserNotification();

    void InitAccumulator();
    void ClearAccumulator();
    // Drops every entry (the standard ones are not added back).
    void ResetAccumulator();
    void ResetSequence();
    void SetLogMessageEmitter(ZozMessageEmitter* emitter) { mLogEmitter = emitter; }
    bool IsInitialized() const { return mInitialized; }
    // Null while not initialised.
    const ZozString* GetLogText() const { return mLogText.get(); }

    // Answers id; an existing id keeps its entry. New entries start muted.
    int AddEntry(int id, const ZozString& name, const ZozString& description, ZozAccumulatorEntry::EClass entryClass);
    // Unmutes the entry and records the call; a text is stored once per entry. The record's position, or -1
    // for an unknown id.
    int AddDetail(int id, const ZozString& text);
    int AddDetail(int id);
    // The node's name as the text.
    int AddDetail(int id, ZozNode* node);

    // -1 while not initialised.
    int GetNbEntries() const;
    ZozAccumulatorEntry* GetEntry(int id) const;
    ZozAccumulatorEntry* GetEntryAt(int position) const;
    int GetNbDetails() const;
    // The record's detail index with entry set; 0 while not initialised and -2 outside the sequence, entry null.
    int GetDetail(int position, const ZozAccumulatorEntry*& entry) const;

    // Each sends to the extra devices and, unless devicesOnly, logs; the devices' answer, false while not
    // initialised.
    bool Output(EOutputSource source = eEntries, int index = -1, bool devicesOnly = false);
    bool OutputById(EEntryID id, EOutputSource source = eEntries, bool devicesOnly = false);
    bool Output(const ZozString& name, const ZozString& description, ZozAccumulatorEntry::EClass entryClass,
                bool devicesOnly = false);
    bool Output(ZozUserNotificationFilteredIterator& iterator, bool devicesOnly = false);
    void SendToLog(EOutputSource source, int index);
    void SendToLog(const ZozAccumulatorEntry* entry, int detailIndex);

    ZozManager* GetManager() const { return mManager; }

    // The seven-character class words of the log lines.
    static const char* const sAEClassStr[3];
    static int AEClassToIndex(int entryClass);

protected:
    // The folder that the log file name is taken in: the system temporary folder.
    virtual void GetLogFilePath(ZozString& path);
    virtual bool PostTerminate() { return true; }
    virtual void AccumulatorInit() {}
    virtual void AccumulatorClear() {}
    virtual void OpenExtraDevices() {}
    virtual bool SendToExtraDevices(bool output, ZozArray<ZozAccumulatorEntry*>& entries);
    virtual bool SendToExtraDevices(bool output, ZozArray<AESequence*>& sequence);
    virtual bool SendToExtraDevices(bool output, const ZozAccumulatorEntry* entry, int detailIndex);
    virtual void CloseExtraDevices() {}

private:
    void FillWithSdkMessages();
    void FreeEntriesAndSequence();
    void OpenLogFile(const ZozString& folder);

    ZozString mLogFileName;
    ZozOwned<ZozString> mLogText;
    ZozOwned<ZozLogFile> mLogFile;
    ZozMessageEmitter* mLogEmitter = nullptr;
    bool mInitialized = false;
    ZozString mLogHeader;
    bool mPostTerminated = false;
    // Entry id to entry; lookups sort it lazily.
    mutable ZozMultiMap mEntryMap;
    // In the order added; the same entries as the map, owned.
    ZozArray<ZozAccumulatorEntry*> mEntries;
    // In the order of the AddDetail calls; owned.
    ZozArray<AESequence*> mSequence;
    ZozManager* mManager;
};

// Copies of the entries (or of the sequence records, one detail each) of the given classes that are not muted.
class ZozUserNotificationFilteredIterator
{
public:
    ZozUserNotificationFilteredIterator(ZozUserNotification& notification, int classMask,
                                        ZozUserNotification::EOutputSource source, bool noDetails);
    ZozUserNotificationFilteredIterator(const ZozUserNotificationFilteredIterator&) = delete;
    ZozUserNotificationFilteredIterator& operator=(const ZozUserNotificationFilteredIterator&) = delete;
    virtual ~ZozUserNotificationFilteredIterator();

    int GetNbItems() const { return mFilteredList.GetCount(); }
    void Reset() { mCurrent = -1; }
    ZozAccumulatorEntry* First();
    ZozAccumulatorEntry* Next();
    ZozAccumulatorEntry* Previous();

protected:
    virtual void BuildFilteredList(ZozUserNotification& notification);

private:
    int mCurrent = -1;
    int mClassMask;
    bool mNoDetails;
    ZozUserNotification::EOutputSource mSource;
    // Owned copies.
    ZozArray<ZozAccumulatorEntry*> mFilteredList;
};

} // namespace zudavi
