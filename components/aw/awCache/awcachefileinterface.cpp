/*
 * Presents a description-plus-data-files cache through C strings, by converting text and
 * forwarding to one accessor that holds the cache's state. A reader calls initFileRead first and
 * then queries channels and arrays by time. A writer calls initFileWrite, adds channels, brackets
 * the arrays of each time between beginWriteAtTime and endWriteAtTime, and finishes with
 * endFileWrite. The two PC2 conversions build an interface object of their own and run through
 * these same steps, moving one sample at a time.
 */
#include "components/aw/awCache/awcachefileinterface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "components/aw/awCache/awcachefileaccessor.h"
#include "components/aw/awCache/awcachefileiffio.h"
#include "components/aw/awCache/awpointcache2io.h"
#include "components/aw/awOS/filename.h"

namespace {

// The permissions a file made in place of path gets: the old file's, else what a plain create would give.
mode_t awIfNewFileMode(const char* path)
{
    struct stat st;
    // The mask keeps the permission, set-id and sticky bits and drops the file type, so a regular
    // file's 0100644 gives 0644.
    if (::stat(path, &st) == 0)
        return st.st_mode & 07777;
    // The process's mask, read without changing it (umask() would race with other threads creating files).
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The kernel prints the mask in octal, hence base 8. strtoul skips the blank after
                // the colon, so "0022" is read as 022.
                mask = mode_t(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(f);
    }
    // With a mask of 022 this gives 0644. The initial 022 also stands when the status file cannot
    // be opened or has no such line.
    return 0666 & ~mask;
}

// Hands the text out as UTF-8. The block belongs to the caller of the public method, who frees it.
char* awIfCopy(const awString::IString& text)
{
    return text.copyAsMultibyte(awString::kUTF8);
}

// Null is turned into an empty string, so the accessor cannot tell a missing argument from an
// empty one.
awString::IString awIfText(const char* text)
{
    return awString::IString(text ? text : "", awString::kUTF8);
}

} // namespace

// The accessor exists from construction on, which is why the forwarding methods use it without a
// null check.
awCacheFileInterface::awCacheFileInterface() : mAccessor(awCacheFileAccessor::createAwCacheFileAccessor()) {}

awCacheFileInterface::~awCacheFileInterface()
{
    // A running pre-load worker would otherwise keep the accessor, and its files, for ever.
    mAccessor->stopMultiThreadRead();
    // The accessor is released by reference count, not deleted. accessor() adds no reference, so a
    // pointer taken from it needs a reference of its own to outlast this object.
    mAccessor->unref();
}

// Success means different things by layout: a single data file has been opened by then, while for
// one file per frame only the description has been read.
bool awCacheFileInterface::initFileRead(const char* fileName, const char* directory)
{
    // The description comes first, because the format given to the data reader and the
    // distribution tested below are taken from the accessor after this call.
    if (!mAccessor->readDescriptionFile(awIfText(fileName), awIfText(directory)))
        return false;
    mAccessor->setFileAccessor(new awCacheFileIffIO(awCacheFileIO::kRead, mAccessor->cacheFormat));
    if (mAccessor->distribution == awCacheFileAccessor::kOneFile)
        return mAccessor->fileAccessor->open(mAccessor->constructDataFilePathForOneFile());
    // A distribution that is neither of the two known layouts is refused here.
    return mAccessor->distribution == awCacheFileAccessor::kOneFilePerFrame;
}

// Prepares the accessor for writing. A single data file is created and given its header at once;
// with one file per frame, no data file is opened here.
bool awCacheFileInterface::initFileWrite(const char* directory, const char* baseName, cacheFileFormat format,
                                         const char* extension, int timePerFrame)
{
    // Location and base name are stored before the arguments are checked, so a refused call has
    // still replaced them.
    mAccessor->setStorageLocation(awIfText(directory));
    mAccessor->setBaseFileName(awIfText(baseName));
    if (timePerFrame <= 0 || (format != kOneFile && format != kOneFilePerFrame))
        return false;
    // The extension serves twice: it selects the format of the data writer and is kept as the
    // cache format, which reOpenForWrite later uses to build a matching writer.
    awString::IString formatText = awIfText(extension);
    mAccessor->distribution =
        format == kOneFile ? awCacheFileAccessor::kOneFile : awCacheFileAccessor::kOneFilePerFrame;
    mAccessor->timePerFrame = timePerFrame;
    mAccessor->setFileAccessor(new awCacheFileIffIO(awCacheFileIO::kWrite, formatText));
    mAccessor->cacheFormat = formatText;
    if (format == kOneFilePerFrame)
        return true;
    // The path is built from the location, base name and format set above, so those assignments
    // have to come before it.
    if (!mAccessor->fileAccessor->open(mAccessor->constructDataFilePathForOneFile()))
        return false;
    // The header's times stay as written; the description carries the real range.
    mAccessor->fileAccessor->writeHeader(awString::IString(L"0.1"), 0, 1);
    return true;
}

char* awCacheFileInterface::storageLocation() const
{
    return awIfCopy(mAccessor->storageLocation);
}

char* awCacheFileInterface::baseFileName() const
{
    return awIfCopy(mAccessor->baseFileName);
}

awCacheFileInterface::cacheFileFormat awCacheFileInterface::format() const
{
    // There is no third answer: a distribution other than kOneFile is reported as
    // kOneFilePerFrame.
    return mAccessor->distribution == awCacheFileAccessor::kOneFile ? kOneFile : kOneFilePerFrame;
}

unsigned int awCacheFileInterface::numChannels() const
{
    return mAccessor->numChannels();
}

bool awCacheFileInterface::hasChannelByName(const char* name, unsigned int& index) const
{
    return mAccessor->hasChannelByName(awIfText(name), index);
}

bool awCacheFileInterface::channelName(unsigned int i, char** name) const
{
    awString::IString text;
    // The out pointer is tested before the accessor is asked. On false, *name is left untouched,
    // so the caller has nothing to free.
    if (!name || !mAccessor->channelName(i, text))
        return false;
    *name = awIfCopy(text);
    return true;
}

bool awCacheFileInterface::channelInterpretation(unsigned int i, char** interpretation) const
{
    awString::IString text;
    // Same contract as channelName: *interpretation is written only on success and is then the
    // caller's to free.
    if (!interpretation || !mAccessor->channelInterpretation(i, text))
        return false;
    *interpretation = awIfCopy(text);
    return true;
}

bool awCacheFileInterface::channelDataType(unsigned int i, awCacheData::awCacheDataType& type) const
{
    return mAccessor->channelDataType(i, type);
}

bool awCacheFileInterface::isChannelSamplingRegular(unsigned int i) const
{
    return mAccessor->isChannelSamplingRegular(i);
}

bool awCacheFileInterface::channelSamplingRate(unsigned int i, int& rate) const
{
    return mAccessor->channelSamplingRate(i, rate);
}

bool awCacheFileInterface::getChannelStartTime(unsigned int i, int& time) const
{
    return mAccessor->getChannelStartTime(i, time);
}

bool awCacheFileInterface::getChannelEndTime(unsigned int i, int& time) const
{
    return mAccessor->getChannelEndTime(i, time);
}

unsigned int awCacheFileInterface::getDataCount(unsigned int channel)
{
    return mAccessor->getDataCount(channel);
}

bool awCacheFileInterface::getDataTime(unsigned int channel, unsigned int i, int& time)
{
    return mAccessor->getDataTime(channel, i, time);
}

bool awCacheFileInterface::getNextTimeWithData(unsigned int channel, int time, int& next)
{
    return mAccessor->getNextTimeWithData(channel, time, next);
}

bool awCacheFileInterface::getNextTimeWithData(int time, int& next)
{
    return mAccessor->getNextTimeWithData(time, next);
}

int awCacheFileInterface::getTicksPerFrame() const
{
    return mAccessor->timePerFrame;
}

bool awCacheFileInterface::getArrayDataAtTime(unsigned int channel, int time, void*& data, unsigned int& length)
{
    // length is both the input capacity and the output count, so the capacity is copied before the
    // same variable is passed as the result. The data pointer goes by reference too, and callers
    // should read through it after the call instead of assuming their own buffer was filled.
    unsigned capacity = length;
    return mAccessor->getArrayDataAtTime(channel, time, capacity, data, length);
}

bool awCacheFileInterface::getArrayLengthAtTime(unsigned int channel, int time, unsigned int& length)
{
    return mAccessor->getArrayLengthAtTime(channel, time, length);
}

bool awCacheFileInterface::addChannel(const char* name, const char* interpretation, awCacheData::awCacheDataType type,
                                      unsigned int& index)
{
    return mAccessor->addChannel(awIfText(name), awIfText(interpretation), type, index);
}

// Ownership of the new writer depends on the result: the accessor keeps it on success, and on
// failure it is deleted here.
bool awCacheFileInterface::reOpenForWrite()
{
    awCacheFileIffIO* io = new awCacheFileIffIO(awCacheFileIO::kWrite, mAccessor->cacheFormat);
    if (mAccessor->reOpenForWrite(io))
        return true;
    delete io;
    return false;
}

void awCacheFileInterface::beginWriteAtTime(int time)
{
    mAccessor->beginWriteAtTime(time);
}

bool awCacheFileInterface::addArrayData(unsigned int channel, int time, void* data, unsigned int length)
{
    return mAccessor->addArrayData(channel, time, data, length);
}

void awCacheFileInterface::endWriteAtTime()
{
    mAccessor->endWriteAtTime();
}

bool awCacheFileInterface::endFileWrite()
{
    return mAccessor->endFileWrite();
}

void awCacheFileInterface::setOptimizeMultiChannelRead(bool on)
{
    // The flag is set before the scan so that the scan runs under the new setting. The scan is
    // requested when switching off as well.
    mAccessor->optimizeMultiChannelRead = on;
    mAccessor->scanForAllData();
}

unsigned int awCacheFileInterface::getDataFileCount()
{
    return mAccessor->getDataFileCount();
}

bool awCacheFileInterface::getDataFilePath(unsigned int i, char** path)
{
    awString::IString text;
    // As with the channel strings, *path is written only on success and is then the caller's to
    // free.
    if (!path || !mAccessor->getDataFilePath(i, text))
        return false;
    *path = awIfCopy(text);
    return true;
}

bool awCacheFileInterface::startMultiThreadRead(bool verbose)
{
    return mAccessor->startMultiThreadRead(verbose);
}

bool awCacheFileInterface::stopMultiThreadRead()
{
    return mAccessor->stopMultiThreadRead();
}

bool awCacheFileInterface::isInMultiThreadReadMode()
{
    return mAccessor->isInMultiThreadReadMode();
}

void awCacheFileInterface::setMemoryPreLoadQueueSize(unsigned int q)
{
    mAccessor->setMemoryPreLoadQueueSize(q);
}

bool awCacheFileInterface::copyChannelData(awCacheFileAccessor& from, unsigned int fromChannel, awCacheFileAccessor& to,
                                           unsigned int toChannel, int time)
{
    return awCacheFileAccessor::copyChannelData(from, fromChannel, to, toChannel, time, false);
}

// Copies each PC2 sample into one double vector channel of a new cache. A failure part way still
// ends the cache write before returning false, and the samples written until then are not removed.
bool awCacheFileInterface::convertFromPc2(const char* pc2File, const char* directory, const char* baseName,
                                          cacheFileFormat format, const char* extension, int timePerFrame)
{
    // The PC2 file is opened and its header checked before the cache is set up, so a bad source
    // creates no cache file.
    awPointCache2IO pc2;
    if (!pc2File || !pc2.initialize(pc2File, awPointCache2IO::kRead))
        return false;
    awCacheFileInterface cache;
    if (!cache.initFileWrite(directory, baseName, format, extension, timePerFrame))
        return false;
    // The channel takes its name from the PC2 file, not from baseName, which names the cache
    // itself.
    awString::IString name = awOS::Filename(awIfText(pc2File)).baseTrunk();
    unsigned index = 0;
    if (!cache.mAccessor->addChannel(name, awString::IString(L"Points"), awCacheData::kDoubleVectorArray, index))
        return false;
    const unsigned points = unsigned(pc2.pointCount());
    // Each point has three coordinates, so 100 points need 300 values. The count is widened before
    // the multiplication.
    const std::size_t values = std::size_t(points) * 3;
    std::vector<float> floats(values);
    std::vector<double> doubles(values);
    const float rate = pc2.sampleRate(), start = pc2.startFrame();
    for (int i = 0; i < pc2.sampleCount(); ++i) {
        // Reset for each sample, because readSample writes the file's point count back through
        // this argument when the two differ.
        unsigned asked = points;
        if (!pc2.readSample(unsigned(i), floats.data(), asked)) {
            cache.endFileWrite();
            return false;
        }
        for (std::size_t k = 0; k < values; ++k)
            doubles[k] = floats[k];
        // Turns a sample index into cache ticks. Sample 2 at rate 0.5 from start frame 1 lies at
        // frame 2, which is tick 500 with 250 ticks per frame.
        float when = (float(i) * rate + start) * float(timePerFrame);
        // A time that leaves int32 has no cache time; the conversion stops rather than wrap it.
        if (!(when > -2147483648.0f && when < 2147483648.0f)) {
            // NaN fails both comparisons as well, so a header with a NaN start frame ends up here
            // instead of in the integer conversion below.
            cache.endFileWrite();
            return false;
        }
        // The conversion drops the fraction toward zero: 62.5 becomes 62 and -62.5 becomes -62.
        int t = int(when);
        cache.mAccessor->beginWriteAtTime(t);
        // The length is counted in points, not doubles: for a vector array one element is three
        // values.
        cache.mAccessor->addArrayData(index, t, doubles.data(), points);
        cache.mAccessor->endWriteAtTime();
    }
    return cache.mAccessor->endFileWrite();
}

// Samples one channel at even steps from its start time to its end time and writes each result as
// a PC2 sample. timePerFrame is used only as the step of an irregular channel; frame numbers are
// computed from the cache's own time per frame.
bool awCacheFileInterface::convertToPc2(const char* pc2File, const char* directory, const char* baseName,
                                        unsigned int channel, int timePerFrame)
{
    if (!pc2File || !*pc2File)
        return false;
    awCacheFileInterface cache;
    // initFileRead takes the file name before the directory, the reverse of this method's
    // parameter order.
    if (!cache.initFileRead(baseName, directory))
        return false;
    awCacheFileAccessor& acc = *cache.mAccessor;
    awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    // A float array has a third of the values a PC2 sample needs: refused with the other non-vector types.
    if (channel >= acc.numChannels() || !acc.channelDataType(channel, type) ||
        (type != awCacheData::kDoubleVectorArray && type != awCacheData::kFloatVectorArray))
        return false;
    const bool regular = acc.isChannelSamplingRegular(channel);
    int step = timePerFrame;
    // A regular channel brings its own step, which replaces the caller's.
    if (regular && !acc.channelSamplingRate(channel, step))
        return false;
    int start = 0, end = 0;
    if (!acc.getChannelStartTime(channel, start) || !acc.getChannelEndTime(channel, end))
        return false;
    // The step is a divisor and the loop increment, and the cache's time per frame is a divisor
    // too, so neither may be zero or negative.
    if (step <= 0 || end < start || acc.timePerFrame <= 0)
        return false;
    // Both ends are included: from 0 to 1000 in steps of 250 there are 1000 / 250 + 1 = 5 samples.
    // The 64-bit subtraction keeps a range from far below zero to far above it from overflowing.
    std::int64_t count = (std::int64_t(end) - start) / step + 1;
    if (regular) {
        // For a regular channel the number of stored samples decides. It must agree with the time
        // range, or the check after the loop fails the conversion.
        count = acc.getDataCount(channel);
        if (count < 1)
            return false;
    }
    // The PC2 header and writeSample count samples in a signed 32-bit int.
    if (count > 0x7FFFFFFF)
        return false;
    unsigned points = 0;
    // The first sample fixes the point count for the whole file. The limit keeps three values per
    // point within a signed 32-bit int.
    if (!acc.getArrayLengthAtTime(channel, start, points) || points > 0x7FFFFFFFu / 3)
        return false;

    // The samples go to a new file beside the target, which takes the target's name only when complete.
    std::string temp = std::string(pc2File) + ".XXXXXX";
    // mkstemp replaces the six X characters in place, so temp holds the real name from here on,
    // for the writer, the rename and the cleanup.
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, and a rename carries the mode along. Without this
    // step the target would become readable by its owner alone.
    fchmod(fd, awIfNewFileMode(pc2File));
    ::close(fd);
    bool ok = false;
    {
        // The inner scope ends the writer's life before the rename, and initialize reopens by name
        // the empty file made above.
        awPointCache2IO pc2;
        // PC2 times are in frames, so ticks are divided by this. A start of 500 and a step of 250,
        // with 250 ticks per frame, give start frame 2 and rate 1.
        const float T = float(acc.timePerFrame);
        if (pc2.initialize(temp.c_str(), awPointCache2IO::kWrite) &&
            pc2.beginWriteData(int(points), int(count), float(start) / T, float(step) / T)) {
            const std::size_t values = std::size_t(points) * 3;
            std::vector<float> floats(values);
            // Only a double channel needs the second buffer; a float channel is read straight into
            // the output buffer.
            std::vector<double> doubles(type == awCacheData::kDoubleVectorArray ? values : 0);
            ok = true;
            int k = 0;
            // The time is 64-bit, so the last addition of step cannot wrap when end is close to
            // the int limit.
            for (std::int64_t t = start; ok && t <= end && k < count; t += step, ++k) {
                // Set again for each sample, since the read may have pointed data at another
                // buffer.
                void* data = type == awCacheData::kDoubleVectorArray ? static_cast<void*>(doubles.data())
                                                                     : static_cast<void*>(floats.data());
                unsigned length = points;
                // A sample with another point count fails the conversion, because PC2 blocks have
                // one fixed size.
                ok = cache.getArrayDataAtTime(channel, int(t), data, length) && length == points;
                if (ok && type == awCacheData::kDoubleVectorArray) {
                    // Read through data, not doubles, in case the accessor answered with a buffer
                    // of its own.
                    const double* source = static_cast<const double*>(data);
                    for (std::size_t v = 0; v < values; ++v)
                        floats[v] = float(source[v]);
                } else if (ok && data != floats.data())
                    std::memcpy(floats.data(), data, values * sizeof(float));
                ok = ok && pc2.writeSample(k, floats.data());
            }
            // Catches a time range that ran out before the announced count was reached: with a
            // count of 6 but only 5 steps up to end, k stops at 5 and the file is dropped.
            ok = ok && k == count;
        }
        pc2.endWriteData();
    }
    // Source and target are in the same directory, so the rename replaces the old file in one step
    // and readers see either the old or the new one.
    if (ok && std::rename(temp.c_str(), pc2File) == 0)
        return true;
    // Reached after a failed conversion and after a failed rename, so the temporary file is left
    // behind in neither case.
    std::remove(temp.c_str());
    return false;
}
