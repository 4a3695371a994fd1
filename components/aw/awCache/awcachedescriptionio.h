#pragma once
// The description file of a vertex cache: an XML file naming the data-file layout and format, the ticks per
// frame, free texts and every channel with its type and sampling. Read into plain fields, written from them.

#include <cstdint>
#include <vector>

#include "components/aw/awCache/awcachechannel.h"
#include "components/aw/awCache/awcachefileaccessor.h"
#include "components/aw/awString/istring.h"

// libxml2's node handle, declared as libxml2 declares it, so that includers do not compile its headers.
typedef struct _xmlNode xmlNode;

class awCacheDescriptionIO
{
public:
    explicit awCacheDescriptionIO(awString::IString path);
    ~awCacheDescriptionIO();
    awCacheDescriptionIO(const awCacheDescriptionIO&) = delete;
    awCacheDescriptionIO& operator=(const awCacheDescriptionIO&) = delete;

    // False (no message) for a file that is not a regular file, does not parse, carries a document type
    // declaration, has another root or lacks a required attribute; fields read before a failure keep their values.
    bool readFile();
    // False, with the file untouched, for a cache type or a sampling type that has no word.
    bool writeFile();

    awCacheFileAccessor::awCacheFileDistribution cacheType() const { return mCacheType; }
    void setCacheType(awCacheFileAccessor::awCacheFileDistribution type) { mCacheType = type; }
    awString::IString cacheFormat() const { return mCacheFormat; }
    void setCacheFormat(awString::IString format) { mCacheFormat = format; }
    awString::IString fileVersion() const { return mVersion; }
    void setCacheFileVersion(awString::IString version) { mVersion = version; }
    void setStartEnd(int start, int end);
    int startTime() const { return mStart; }
    int endTime() const { return mEnd; }
    bool hasTimeRange() const { return mHasTimeRange; }

    unsigned headerInfoCount() const { return unsigned(mHeaderInfo.size()); }
    void headerInfo(unsigned i, awString::IString& text) const;
    void addHeaderInfo(awString::IString text) { mHeaderInfo.push_back(text); }

    unsigned numChannels() const { return unsigned(mChannels.size()); }
    bool channelName(unsigned i, awString::IString& name) const;
    bool channelType(unsigned i, awCacheData::awCacheDataType& type) const;
    bool channelInterpretation(unsigned i, awString::IString& interpretation) const;
    awCacheChannel::awCacheSamplingType samplingType(unsigned i) const;
    int samplingRate(unsigned i) const;
    int channelStartTime(unsigned i) const;
    int channelEndTime(unsigned i) const;
    void addChannel(awString::IString name, awCacheData::awCacheDataType type, awString::IString interpretation,
                    awCacheChannel::awCacheSamplingType sampling, int rate, int start, int end);

    static awCacheData::awCacheDataType stringToChannelType(const awString::IString& text);
    static awString::IString channelTypeToString(awCacheData::awCacheDataType type);
    bool parseChannels(xmlNode* first);

    // Ticks per frame; 250 unless the file gives a number. Read and written directly by the accessor.
    int timePerFrame = 250;

private:
    struct Record
    {
        awString::IString name;
        awCacheData::awCacheDataType type = awCacheData::kUnknownData;
        awString::IString interpretation;
        awCacheChannel::awCacheSamplingType sampling = awCacheChannel::kRegular;
        int rate = 0;
        int start = 0;
        int end = 0;
    };

    bool readRoot(xmlNode* root);

    awString::IString mPath;
    std::vector<Record> mChannels;
    awString::IString mVersion;
    std::vector<awString::IString> mHeaderInfo;
    awCacheFileAccessor::awCacheFileDistribution mCacheType = awCacheFileAccessor::kOneFilePerFrame;
    int mStart = 0;
    int mEnd = 0;
    bool mHasTimeRange = false;
    awString::IString mCacheFormat = awString::IString("mcc");
};
