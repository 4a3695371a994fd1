/*
 * Reads and writes the XML description that goes with a vertex cache: its file layout, format,
 * version, time range, time per frame, extra texts and one record per channel. readFile() loads
 * the file into memory, has libxml2 parse it into a tree and walks that tree to fill the members;
 * writeFile() builds a tree from the same members and saves it. Reading appends channels and extra
 * texts to those already held, and whatever was read before a failure stays, so a false result can
 * leave the object partly filled.
 */
#include "components/aw/awCache/awcachedescriptionio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Descriptions are a few kilobytes; anything past this is not one.
constexpr std::size_t kDescriptionMaxBytes = std::size_t(64) << 20;

const xmlChar* awDescX(const char* text)
{
    // libxml2 strings are unsigned bytes in UTF-8, so the cast changes the type and not the
    // content.
    return reinterpret_cast<const xmlChar*>(text);
}

bool awDescIsNamed(const xmlNode* node, const char* name)
{
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The attribute's value, or false when the element has none.
bool awDescAttribute(xmlNode* node, const char* name, std::string& value)
{
    // xmlGetProp() returns an allocated copy that has to go back through xmlFree(). An attribute
    // that is present but empty counts as found and gives an empty value.
    xmlChar* text = xmlGetProp(node, awDescX(name));
    if (!text)
        return false;
    value.assign(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return true;
}

// The whole file through one descriptor opened without blocking, so a FIFO or a device never stalls the read
// and is refused; only a regular file is taken.
bool awDescReadBytes(const awString::IString& path, std::string& bytes)
{
    const char* name = path.asUTF8();
    if (!name || !*name)
        return false;
    // O_CLOEXEC keeps the descriptor from passing to a program started by another thread during
    // the read.
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // The check uses the open descriptor and not the path, so it applies to the very file that is
    // read. The size is tested before it decides how much memory to allocate.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > kDescriptionMaxBytes) {
        ::close(fd);
        return false;
    }
    bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        // A read interrupted by a signal is tried again; end of file or another error ends the
        // loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    // If the file shrank after fstat(), the unread tail is cut off so that no zero bytes reach the
    // parser.
    bytes.resize(got);
    return true;
}

// A document type declaration could define entities or pull in outside files: the parse stops where it starts.
void awDescRefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// The returned tree belongs to the caller, who releases it with xmlFreeDoc(); null means the text
// was refused.
xmlDocPtr awDescParse(const std::string& bytes)
{
    // The parser takes the size as an int, so a larger buffer must not reach the cast below.
    if (bytes.empty() || bytes.size() > std::size_t(0x7FFFFFFF))
        return nullptr;
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size()));
    if (!context)
        return nullptr;
    // Both handlers have to be in place before xmlParseDocument() runs, because they are called
    // during the parse.
    context->sax->internalSubset = awDescRefuseDocumentType;
    context->sax->externalSubset = awDescRefuseDocumentType;
    // Never the network, no entity substitution, no DTD loading or defaults, the parser's size limits kept.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(context);
    xmlDocPtr document = context->myDoc;
    // xmlStopParser() leaves an error number in the context, so a document stopped by the handler
    // fails here. A tree built up to that point is freed below.
    bool ok = context->wellFormed && context->errNo == 0;
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    if (!ok && document) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    return document;
}

bool awDescInt(const std::string& text, const char* format, int& value)
{
    // Leading digits are enough: "12abc" gives 12. When no number is found, `value` keeps what the
    // caller put there.
    return std::sscanf(text.c_str(), format, &value) == 1;
}

} // namespace

awCacheDescriptionIO::awCacheDescriptionIO(awString::IString path) : mPath(path) {}

awCacheDescriptionIO::~awCacheDescriptionIO() = default;

void awCacheDescriptionIO::setStartEnd(int start, int end)
{
    mStart = start;
    mEnd = end;
    // Without this flag writeFile() leaves the time element out.
    mHasTimeRange = true;
}

void awCacheDescriptionIO::headerInfo(unsigned i, awString::IString& text) const
{
    // An index past the end leaves `text` as the caller had it.
    if (i < mHeaderInfo.size())
        text = mHeaderInfo[i];
}

// On a false result the output argument is untouched; the type and interpretation getters below
// behave the same.
bool awCacheDescriptionIO::channelName(unsigned i, awString::IString& name) const
{
    if (i >= mChannels.size())
        return false;
    name = mChannels[i].name;
    return true;
}

bool awCacheDescriptionIO::channelType(unsigned i, awCacheData::awCacheDataType& type) const
{
    if (i >= mChannels.size())
        return false;
    type = mChannels[i].type;
    return true;
}

bool awCacheDescriptionIO::channelInterpretation(unsigned i, awString::IString& interpretation) const
{
    if (i >= mChannels.size())
        return false;
    interpretation = mChannels[i].interpretation;
    return true;
}

awCacheChannel::awCacheSamplingType awCacheDescriptionIO::samplingType(unsigned i) const
{
    // An index past the end reads as irregular, which looks the same as a real irregular channel,
    // so callers need to keep the index in range.
    return i < mChannels.size() ? mChannels[i].sampling : awCacheChannel::kIrregular;
}

int awCacheDescriptionIO::samplingRate(unsigned i) const
{
    // The -1 for a bad index can also be a stored value, as nothing restricts what addChannel()
    // records.
    return i < mChannels.size() ? mChannels[i].rate : -1;
}

int awCacheDescriptionIO::channelStartTime(unsigned i) const
{
    return i < mChannels.size() ? mChannels[i].start : -1;
}

int awCacheDescriptionIO::channelEndTime(unsigned i) const
{
    return i < mChannels.size() ? mChannels[i].end : -1;
}

void awCacheDescriptionIO::addChannel(awString::IString name, awCacheData::awCacheDataType type,
                                      awString::IString interpretation, awCacheChannel::awCacheSamplingType sampling,
                                      int rate, int start, int end)
{
    Record r;
    r.name = name;
    r.type = type;
    r.interpretation = interpretation;
    r.sampling = sampling;
    r.rate = rate;
    r.start = start;
    r.end = end;
    // A channel's index is its position in order of adding; repeated names are kept as separate
    // records.
    mChannels.push_back(r);
}

awCacheData::awCacheDataType awCacheDescriptionIO::stringToChannelType(const awString::IString& text)
{
    // The words are matched exactly, case included, and must agree with channelTypeToString(), or
    // a written file would lose its types when read back.
    static const struct
    {
        const wchar_t* word;
        awCacheData::awCacheDataType type;
    } kWords[] = {
        {L"Double", awCacheData::kDouble},
        {L"DoubleArray", awCacheData::kDoubleArray},
        {L"DoubleVectorArray", awCacheData::kDoubleVectorArray},
        {L"Int32Array", awCacheData::kInt32Array},
        {L"FloatVectorArray", awCacheData::kFloatVectorArray},
        {L"FloatArray", awCacheData::kFloatArray},
    };
    for (const auto& w : kWords)
        if (text.str() == w.word)
            return w.type;
    return awCacheData::kUnknownData;
}

awString::IString awCacheDescriptionIO::channelTypeToString(awCacheData::awCacheDataType type)
{
    switch (type) {
    case awCacheData::kDouble:
        return awString::IString(L"Double");
    case awCacheData::kDoubleArray:
        return awString::IString(L"DoubleArray");
    case awCacheData::kDoubleVectorArray:
        return awString::IString(L"DoubleVectorArray");
    case awCacheData::kInt32Array:
        return awString::IString(L"Int32Array");
    case awCacheData::kFloatArray:
        return awString::IString(L"FloatArray");
    case awCacheData::kFloatVectorArray:
        return awString::IString(L"FloatVectorArray");
    default:
        // This word is not in the table of stringToChannelType(), so it reads back as
        // kUnknownData.
        return awString::IString(L"UnknownData");
    }
}

bool awCacheDescriptionIO::readFile()
{
    std::string bytes;
    if (!awDescReadBytes(mPath, bytes))
        return false;
    xmlDocPtr document = awDescParse(bytes);
    if (!document)
        return false;
    // The tree must live until readRoot() returns; the values kept are copied into strings, so it
    // can be freed right after.
    bool ok = readRoot(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
    return ok;
}

bool awCacheDescriptionIO::readRoot(xmlNode* root)
{
    // Either root name is accepted for reading, while writeFile() writes only the first.
    if (!root || (!awDescIsNamed(root, "Vevozodi_Cache_File") && !awDescIsNamed(root, "Alias_Cache_File")))
        return false;
    std::string value;
    for (xmlNode* node = root->children; node; node = node->next) {
        // Indentation between elements arrives as text nodes. Elements with a name not handled
        // below are passed over without an error.
        if (node->type == XML_TEXT_NODE || node->type != XML_ELEMENT_NODE)
            continue;
        if (awDescIsNamed(node, "cacheType")) {
            if (!awDescAttribute(node, "Type", value))
                return false;
            // `value` is shared by all attributes, so the type has to be compared before the
            // Format lookup overwrites it. A missing Format falls back to "mcc".
            if (value == "OneFilePerFrame")
                mCacheType = awCacheFileAccessor::kOneFilePerFrame;
            else if (value == "OneFile")
                mCacheType = awCacheFileAccessor::kOneFile;
            else
                return false;
            mCacheFormat =
                awDescAttribute(node, "Format", value) ? awString::IString(value.c_str()) : awString::IString("mcc");
        } else if (awDescIsNamed(node, "cacheVersion")) {
            if (!awDescAttribute(node, "Version", value))
                return false;
            mVersion = awString::IString(value.c_str());
        } else if (awDescIsNamed(node, "Channels")) {
            if (!parseChannels(node->children))
                return false;
        } else if (awDescIsNamed(node, "time")) {
            if (!awDescAttribute(node, "Range", value))
                return false;
            // "0-250" gives 0 and 250. A negative start works too: in "-10-20" the first number
            // takes its own sign, and the next dash is the separator.
            std::sscanf(value.c_str(), "%d-%d", &mStart, &mEnd);
            mHasTimeRange = true;
        } else if (awDescIsNamed(node, "cacheTimePerFrame")) {
            if (!awDescAttribute(node, "TimePerFrame", value))
                return false;
            // Not a number: the default stays. Zero or less would divide by zero in every frame file name.
            int ticks = 0;
            if (awDescInt(value, "%d", ticks)) {
                if (ticks <= 0)
                    return false;
                timePerFrame = ticks;
            }
        } else if (awDescIsNamed(node, "extra")) {
            // The content is an allocated copy, freed below once it is stored. An element without
            // content still adds an empty entry, so the indexes follow the order in the file.
            xmlChar* text = xmlNodeGetContent(node);
            mHeaderInfo.push_back(text ? awString::IString(reinterpret_cast<const char*>(text), awString::kUTF8)
                                       : awString::IString());
            if (text)
                xmlFree(text);
        }
    }
    return true;
}

bool awCacheDescriptionIO::parseChannels(xmlNode* first)
{
    // The order here fixes the indexes used below: values[0] is the type, values[2] the name,
    // values[4] to values[6] the numbers.
    static const char* const kAttributes[] = {
        "ChannelType", "ChannelInterpretation", "ChannelName", "SamplingType", "SamplingRate", "StartTime", "EndTime"};
    for (xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_TEXT_NODE)
            continue;
        std::string values[7];
        // A channel lacking even one of the seven attributes fails the whole read. The element's
        // own name is not checked.
        for (int k = 0; k < 7; ++k)
            if (!awDescAttribute(node, kAttributes[k], values[k]))
                return false;
        // The zeros are what remains when an attribute holds no number.
        int rate = 0, start = 0, end = 0;
        awDescInt(values[4], "%d", rate);
        awDescInt(values[5], "%d", start);
        awDescInt(values[6], "%d", end);
        // Any sampling word other than "Regular" is taken as irregular, and an unknown type word
        // becomes kUnknownData; neither fails the read.
        addChannel(awString::IString(values[2].c_str(), awString::kUTF8),
                   stringToChannelType(awString::IString(values[0].c_str())),
                   awString::IString(values[1].c_str(), awString::kUTF8),
                   values[3] == "Regular" ? awCacheChannel::kRegular : awCacheChannel::kIrregular, rate, start, end);
    }
    return true;
}

bool awCacheDescriptionIO::writeFile()
{
    const char* type = mCacheType == awCacheFileAccessor::kOneFilePerFrame ? "OneFilePerFrame"
                       : mCacheType == awCacheFileAccessor::kOneFile       ? "OneFile"
                                                                           : nullptr;
    // With neither file layout set there is no word to write, so the call fails before anything is
    // created.
    if (!type)
        return false;
    // The output below has just two words and would write any other value as "Irregular", so such
    // a value is refused first.
    for (const Record& r : mChannels)
        if (r.sampling != awCacheChannel::kRegular && r.sampling != awCacheChannel::kIrregular)
            return false;
    const char* path = mPath.asUTF8();
    if (!path || !*path)
        return false;

    xmlDocPtr document = xmlNewDoc(awDescX("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, awDescX("Vevozodi_Cache_File"));
    // Once attached, the root and all nodes added under it are released by the one xmlFreeDoc() at
    // the end.
    xmlDocSetRootElement(document, root);
    // Reused for each number, which works because libxml2 copies names and values when a node or
    // attribute is made. The longest text, two ints and a dash, needs 24 bytes with its
    // terminator.
    char number[64];
    xmlNodePtr node = xmlNewChild(root, nullptr, awDescX("cacheType"), nullptr);
    xmlNewProp(node, awDescX("Type"), awDescX(type));
    xmlNewProp(node, awDescX("Format"), awDescX(mCacheFormat.asChar() ? mCacheFormat.asChar() : ""));
    if (mHasTimeRange) {
        std::snprintf(number, sizeof number, "%d-%d", mStart, mEnd);
        node = xmlNewChild(root, nullptr, awDescX("time"), nullptr);
        xmlNewProp(node, awDescX("Range"), awDescX(number));
    }
    std::snprintf(number, sizeof number, "%d", timePerFrame);
    node = xmlNewChild(root, nullptr, awDescX("cacheTimePerFrame"), nullptr);
    xmlNewProp(node, awDescX("TimePerFrame"), awDescX(number));
    node = xmlNewChild(root, nullptr, awDescX("cacheVersion"), nullptr);
    xmlNewProp(node, awDescX("Version"), awDescX(mVersion.asUTF8() ? mVersion.asUTF8() : ""));
    // xmlNewTextChild() escapes characters such as & and <, which xmlNewChild() would not do for
    // its content.
    for (const awString::IString& text : mHeaderInfo)
        xmlNewTextChild(root, nullptr, awDescX("extra"), awDescX(text.asUTF8() ? text.asUTF8() : ""));
    xmlNodePtr channels = xmlNewChild(root, nullptr, awDescX("Channels"), nullptr);
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        const Record& r = mChannels[i];
        // Elements are named channel0, channel1 and so on by position.
        std::snprintf(number, sizeof number, "channel%d", int(i));
        node = xmlNewChild(channels, nullptr, awDescX(number), nullptr);
        // A null string is written as an empty attribute and not left out, because parseChannels()
        // refuses a channel with a missing one.
        xmlNewProp(node, awDescX("ChannelName"), awDescX(r.name.asUTF8() ? r.name.asUTF8() : ""));
        awString::IString word = channelTypeToString(r.type);
        xmlNewProp(node, awDescX("ChannelType"), awDescX(word.asUTF8()));
        xmlNewProp(node, awDescX("ChannelInterpretation"),
                   awDescX(r.interpretation.asUTF8() ? r.interpretation.asUTF8() : ""));
        xmlNewProp(node, awDescX("SamplingType"),
                   awDescX(r.sampling == awCacheChannel::kRegular ? "Regular" : "Irregular"));
        std::snprintf(number, sizeof number, "%d", r.rate);
        xmlNewProp(node, awDescX("SamplingRate"), awDescX(number));
        std::snprintf(number, sizeof number, "%d", r.start);
        xmlNewProp(node, awDescX("StartTime"), awDescX(number));
        std::snprintf(number, sizeof number, "%d", r.end);
        xmlNewProp(node, awDescX("EndTime"), awDescX(number));
    }
    // The last argument asks for indented output; both reading loops skip the text nodes this
    // adds.
    xmlSaveFormatFileEnc(path, document, "UTF-8", 1);
    xmlFreeDoc(document);
    return true;
}
