/*
 * Builds binary cache files and their XML descriptions as plain strings. Numbers become big-endian
 * bytes, CacheChunk wraps them with a tag and a size, CacheEntry strings the chunks of one channel
 * together, and CacheStep and CacheHeader close them into groups. The wide flag selects 8-byte
 * sizes over 4-byte ones and must be the same in every nested call, since the returned string does
 * not record it.
 */
#pragma once
// Cache data files and descriptions built byte by byte, for the tests that compare what the writers make and
// feed the readers damaged files.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zudavi_test {

// Shifts by 24, 16, 8 and 0, so 0x01020304 gives the bytes 01 02 03 04 whatever the byte order of
// the host.
inline std::string CacheBE32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (24 - 8 * i));
    return s;
}

inline std::string CacheBE64(std::uint64_t v)
{
    return CacheBE32(std::uint32_t(v >> 32)) + CacheBE32(std::uint32_t(v));
}

// The bits are copied, not converted, so negative zero and NaN keep their patterns; 1.0 becomes 3F
// F0 and six zero bytes.
inline std::string CacheBEDoubles(const std::vector<double>& values)
{
    std::string s;
    for (double d : values) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        s += CacheBE64(bits);
    }
    return s;
}

inline std::string CacheBEFloats(const std::vector<float>& values)
{
    std::string s;
    for (float f : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        s += CacheBE32(bits);
    }
    return s;
}

// One chunk of either width, padded as its group pads.
inline std::string CacheChunk(bool wide, const char* tag, const std::string& data)
{
    // Exactly four characters are read, so a tag must have at least four.
    std::string s(tag, 4);
    if (wide)
        s += std::string(4, '\0') + CacheBE64(data.size());
    else
        s += CacheBE32(std::uint32_t(data.size()));
    s += data;
    std::size_t a = wide ? 8 : 4;
    // The padding is not counted in the size field. Twelve bytes of data need none in a narrow
    // chunk and four in a wide one; the outer remainder turns a full unit of padding into none.
    s += std::string((a - data.size() % a) % a, '\0');
    return s;
}

inline std::string CacheGroup(bool wide, const char* type, const std::string& members)
{
    // The size covers the type as well as the members: one narrow chunk with 4 bytes of data takes
    // 12, so its group says 16.
    std::string body = std::string(type, 4) + members;
    std::string h = wide ? std::string("FOR8") + std::string(4, '\0') + CacheBE64(body.size())
                         : std::string("FOR4") + CacheBE32(std::uint32_t(body.size()));
    return h + body;
}

// The version's length is given explicitly so that its closing zero is part of the data.
inline std::string CacheHeader(bool wide, int start, int end)
{
    return CacheGroup(wide, "CACH",
                      CacheChunk(wide, "VRSN", std::string("0.1\0", 4)) +
                          CacheChunk(wide, "STIM", CacheBE32(std::uint32_t(start))) +
                          CacheChunk(wide, "ETIM", CacheBE32(std::uint32_t(end))));
}

// One channel entry: name, count and its array chunk.
inline std::string CacheEntry(bool wide, const std::string& name, std::uint32_t count, const char* tag,
                              const std::string& payload)
{
    // The name's closing zero counts in its chunk size. The count is written as passed and not
    // taken from the payload, so a test can make the two disagree.
    return CacheChunk(wide, "CHNM", name + std::string(1, '\0')) + CacheChunk(wide, "SIZE", CacheBE32(count)) +
           CacheChunk(wide, tag, payload);
}

// A time step of a one-file cache.
inline std::string CacheStep(bool wide, int time, const std::string& entries)
{
    return CacheGroup(wide, "MYCH", CacheChunk(wide, "TIME", CacheBE32(std::uint32_t(time))) + entries);
}

// The arguments go into the XML unescaped; channels is expected to hold finished elements, such as
// those from CacheChannelElement.
inline std::string CacheDescription(const char* type, const std::string& channels, int timePerFrame = 250,
                                    const char* format = "mcc")
{
    return std::string("<?xml version=\"1.0\"?>\n<Vevozodi_Cache_File><cacheType Type=\"") + type + "\" Format=\"" +
           format + "\"/><cacheTimePerFrame TimePerFrame=\"" + std::to_string(timePerFrame) +
           "\"/><cacheVersion Version=\"2.0\"/><Channels>" + channels + "</Channels></Vevozodi_Cache_File>\n";
}

inline std::string CacheChannelElement(const char* name, const char* type, const char* sampling, int rate, int start,
                                       int end, const char* interpretation = "position")
{
    return std::string("<c ChannelName=\"") + name + "\" ChannelType=\"" + type + "\" ChannelInterpretation=\"" +
           interpretation + "\" SamplingType=\"" + sampling + "\" SamplingRate=\"" + std::to_string(rate) +
           "\" StartTime=\"" + std::to_string(start) + "\" EndTime=\"" + std::to_string(end) + "\"/>";
}

} // namespace zudavi_test
