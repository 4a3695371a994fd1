/*
 * Checks awCacheDescriptionIO, which writes and reads the XML description of a cache: its layout,
 * time range, version, extra lines and channels. One test compares the written file character by
 * character and reads it back through a second object. The others feed hand-written XML to
 * readFile, first to pin down defaults and tolerated spellings, then to show which descriptions
 * are refused. The fixture does its work in a temporary folder and owns the latest description it
 * has read.
 */
#include "components/aw/awCache/awcachedescriptionio.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"

using awString::IString;

namespace {

// Read replaces the description held in mDescription, so a pointer handed out by one call is
// dangling after the next. Tests use d up to the next Read and never delete it.
class CacheDescriptionTest : public zudavi_test::TempFolderTest
{
protected:
    IString Path(const char* name) const { return IString(At(name).c_str(), awString::kUTF8); }
    // Reads the text as a description file.
    bool Read(const std::string& text, awCacheDescriptionIO*& out)
    {
        // The same file name is reused, so each text overwrites the one before.
        WriteFile(At("d.xml"), text);
        delete mDescription;
        // out is set even if reading fails, so it can be inspected either way; the result tells
        // whether its contents count.
        mDescription = out = new awCacheDescriptionIO(Path("d.xml"));
        return out->readFile();
    }
    void TearDown() override
    {
        // Frees the last description before the base class finishes the folder.
        delete mDescription;
        TempFolderTest::TearDown();
    }
    // Starts as null, so the delete in the first Read or in a test without Read does nothing.
    awCacheDescriptionIO* mDescription = nullptr;
};

// A complete channel element with its seven attributes, serving as the valid base from which the
// malformed variants are cut.
const char kChannel[] = "<channel0 ChannelName=\"p\" ChannelType=\"DoubleVectorArray\" ChannelInterpretation=\"x\" "
                        "SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"500\"/>";

// The root name is a parameter so that the legacy root and an unknown one can be tried with the
// same contents.
std::string Wrap(const std::string& inner, const char* root = "Vevozodi_Cache_File")
{
    return std::string("<?xml version=\"1.0\"?>\n<") + root + ">" + inner + "</" + root + ">\n";
}

// The channel element without one of its seven attributes.
std::string WithoutAttribute(const char* name)
{
    // The leading space and the equals sign make the match a whole attribute name. It must be
    // present, since erase throws std::out_of_range if nothing was found.
    std::string text(kChannel);
    std::size_t at = text.find(std::string(" ") + name + "=");
    // The inner find stops at the opening quote of the value, the outer one at the closing quote.
    // For StartTime this removes the text from the space through the quote after 0.
    std::size_t end = text.find('"', text.find('"', at) + 1);
    return text.erase(at, end + 1 - at);
}

} // namespace

TEST_F(CacheDescriptionTest, WritesTheFixedLayoutIndented)
{
    awCacheDescriptionIO out(Path("w.xml"));
    out.setCacheType(awCacheFileAccessor::kOneFile);
    out.setCacheFormat(IString("mcx"));
    out.setStartEnd(10, 20);
    out.timePerFrame = 250;
    out.setCacheFileVersion(IString("2.0"));
    // The ampersand has to be escaped in the file and come back as a plain character when read.
    out.addHeaderInfo(IString("a & b"));
    out.addChannel(IString("pts"), awCacheData::kDoubleVectorArray, IString("position"), awCacheChannel::kRegular, 250,
                   0, 500);
    out.addChannel(IString("w"), awCacheData::kUnknownData, IString("user"), awCacheChannel::kIrregular, 0, 5, 9);
    ASSERT_TRUE(out.writeFile());
    // Comparing the whole text fixes element order, attribute order and indentation, so a change
    // in any of these fails here.
    EXPECT_EQ(ReadFile(At("w.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Vevozodi_Cache_File>\n"
              "  <cacheType Type=\"OneFile\" Format=\"mcx\"/>\n"
              "  <time Range=\"10-20\"/>\n"
              "  <cacheTimePerFrame TimePerFrame=\"250\"/>\n"
              "  <cacheVersion Version=\"2.0\"/>\n"
              "  <extra>a &amp; b</extra>\n"
              "  <Channels>\n"
              "    <channel0 ChannelName=\"pts\" ChannelType=\"DoubleVectorArray\" ChannelInterpretation=\"position\" "
              "SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"500\"/>\n"
              "    <channel1 ChannelName=\"w\" ChannelType=\"UnknownData\" ChannelInterpretation=\"user\" "
              "SamplingType=\"Irregular\" SamplingRate=\"0\" StartTime=\"5\" EndTime=\"9\"/>\n"
              "  </Channels>\n"
              "</Vevozodi_Cache_File>\n");

    // A fresh object is used, so the values checked below can only have come from the file.
    awCacheDescriptionIO back(Path("w.xml"));
    ASSERT_TRUE(back.readFile());
    EXPECT_EQ(back.cacheType(), awCacheFileAccessor::kOneFile);
    EXPECT_EQ(back.cacheFormat().str(), L"mcx");
    EXPECT_EQ(back.startTime(), 10);
    EXPECT_EQ(back.endTime(), 20);
    ASSERT_EQ(back.headerInfoCount(), 1u);
    IString extra;
    back.headerInfo(0, extra);
    EXPECT_EQ(extra.str(), L"a & b");
    ASSERT_EQ(back.numChannels(), 2u);
    awCacheData::awCacheDataType type = awCacheData::kDouble;
    EXPECT_TRUE(back.channelType(1, type));
    EXPECT_EQ(type, awCacheData::kUnknownData);
    EXPECT_EQ(back.samplingType(1), awCacheChannel::kIrregular);
    EXPECT_EQ(back.channelEndTime(1), 9);
    // An index beyond the two channels yields -1 instead of a rate.
    EXPECT_EQ(back.samplingRate(7), -1);

    // A cache type without a word writes nothing.
    awCacheDescriptionIO bad(Path("bad.xml"));
    bad.setCacheType(awCacheFileAccessor::kUnknownDistribution);
    EXPECT_FALSE(bad.writeFile());
    // The failed write must not leave a file behind, not even an empty one, so stat has to fail.
    struct stat st;
    EXPECT_NE(stat(At("bad.xml").c_str(), &st), 0);
}

TEST_F(CacheDescriptionTest, ReadsTheRulesOfEachElement)
{
    awCacheDescriptionIO* d = nullptr;
    // The legacy root reads alike; without cacheType the layout is one file per frame in "mcc".
    ASSERT_TRUE(Read(Wrap(std::string("<!-- top --><time Range=\"10-20\"/><Channels>") + kChannel + "</Channels>",
                          "Alias_Cache_File"),
                     d));
    EXPECT_EQ(d->cacheType(), awCacheFileAccessor::kOneFilePerFrame);
    EXPECT_EQ(d->cacheFormat().str(), L"mcc");
    EXPECT_EQ(d->startTime(), 10);
    EXPECT_EQ(d->endTime(), 20);
    // The text has no cacheTimePerFrame element, so 250 is the default here.
    EXPECT_EQ(d->timePerFrame, 250);
    EXPECT_EQ(d->numChannels(), 1u);

    // Sampling words other than "Regular" are irregular; type words are exact.
    ASSERT_TRUE(Read(Wrap("<cacheType Type=\"OneFile\"/><cacheTimePerFrame TimePerFrame=\"abc\"/><Channels>"
                          "<c ChannelName=\"a\" ChannelType=\"double\" ChannelInterpretation=\"\" "
                          "SamplingType=\"regular\" SamplingRate=\"1\" StartTime=\"2\" EndTime=\"3\"/></Channels>"),
                     d));
    EXPECT_EQ(d->cacheType(), awCacheFileAccessor::kOneFile);
    EXPECT_EQ(d->cacheFormat().str(), L"mcc");
    // Not a number: the default.
    EXPECT_EQ(d->timePerFrame, 250);
    // Starts as kDouble to show that the call overwrites it: lower-case "double" is no known type
    // word and reads as unknown data, without failing the file.
    awCacheData::awCacheDataType type = awCacheData::kDouble;
    d->channelType(0, type);
    EXPECT_EQ(type, awCacheData::kUnknownData);
    EXPECT_EQ(d->samplingType(0), awCacheChannel::kIrregular);
    EXPECT_TRUE(Read(Wrap("<cacheTimePerFrame TimePerFrame=\"125\"/>"), d));
    EXPECT_EQ(d->timePerFrame, 125);
}

TEST_F(CacheDescriptionTest, MalformedDescriptionsFailQuickly)
{
    const std::string channels = std::string("<Channels>") + kChannel + "</Channels>";
    // These cases mark the border of what the previous test tolerates. A missing Format is fine
    // but a missing Type is not; TimePerFrame "abc" falls back to the default, but 0 and -250 are
    // refused; a comment is skipped beside the top-level elements, but not inside Channels. Each
    // variant with one channel attribute removed fails, so the seven are all required.
    const std::string kCases[] = {
        Wrap(channels, "Other_Root"),
        "<Vevozodi_Cache_File><cacheType Type=\"OneFile\">",
        "",
        Wrap("<cacheType Type=\"Several\"/>"),
        Wrap("<cacheType Format=\"mcc\"/>"),
        Wrap("<cacheVersion/>"),
        Wrap("<time/>"),
        Wrap("<cacheTimePerFrame/>"),
        Wrap("<cacheTimePerFrame TimePerFrame=\"0\"/>"),
        Wrap("<cacheTimePerFrame TimePerFrame=\"-250\"/>"),
        Wrap(std::string("<Channels>") + kChannel + "<!-- a comment --></Channels>"),
        Wrap("<Channels>" + WithoutAttribute("ChannelType") + "</Channels>"),
        Wrap("<Channels>" + WithoutAttribute("ChannelInterpretation") + "</Channels>"),
        Wrap("<Channels>" + WithoutAttribute("ChannelName") + "</Channels>"),
        Wrap("<Channels>" + WithoutAttribute("SamplingType") + "</Channels>"),
        Wrap("<Channels>" + WithoutAttribute("SamplingRate") + "</Channels>"),
        Wrap("<Channels>" + WithoutAttribute("StartTime") + "</Channels>"),
        Wrap("<Channels>" + WithoutAttribute("EndTime") + "</Channels>"),
        // Entities need a document type declaration, which is refused where it starts.
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"OneFile\">]>\n"
        "<Vevozodi_Cache_File><cacheType Type=\"&e;\"/></Vevozodi_Cache_File>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"/etc/passwd\">\n<Vevozodi_Cache_File/>",
    };
    // A steady clock does not jump when the system time is set, so the limit at the end measures
    // real elapsed time.
    const auto start = std::chrono::steady_clock::now();
    awCacheDescriptionIO* d = nullptr;
    for (const std::string& text : kCases)
        EXPECT_FALSE(Read(text, d)) << text;
    // A FIFO is not a file: refused at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo(At("fifo.xml").c_str(), 0600), 0);
    awCacheDescriptionIO fifo(Path("fifo.xml"));
    EXPECT_FALSE(fifo.readFile());
    // A file that does not exist is a failure, not an empty description.
    awCacheDescriptionIO missing(Path("missing.xml"));
    EXPECT_FALSE(missing.readFile());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
