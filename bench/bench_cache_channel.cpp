// Cache channel times: adding increasing irregular times and querying their neighbours should grow with the
// count times a logarithm (a sorted contiguous list searched by bisection), so 4N costs about four times N.
// Wide text conversions: a UTF-8 round trip through IString against iconv alone on the same text.
#include <benchmark/benchmark.h>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

#include "components/aw/awCache/awcachechannel.h"
#include "components/aw/awString/istring.h"

namespace {

void ChannelAddAndQuery(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        awCacheChannel channel(awString::IString(L"c"), awString::IString(L"position"), awCacheData::kFloatArray);
        channel.setSamplingType(awCacheChannel::kIrregular);
        // Irregular but increasing: steps of 3 and 4 ticks in turn.
        int t = 0;
        for (int i = 0; i < n; ++i) {
            t += 3 + (i & 1);
            channel.addDataTime(t);
        }
        int found = 0;
        int q = 0;
        for (int i = 0; i < n; ++i) {
            int probe = 1 + int((std::int64_t(i) * 7) % t);
            found += channel.getPreviousTime(probe, q);
            found += channel.getNextTime(probe, q);
            found += channel.hasTime(probe);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ChannelAddAndQuery)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 1 MiB of UTF-8: ASCII, two-byte and three-byte characters mixed.
const std::string& sampleText()
{
    static const std::string sText = [] {
        std::string s;
        const char* pieces[] = {"plain ascii text ", "caf\xC3\xA9 na\xC3\xAFve ", "\xE2\x82\xAC\xE6\x97\xA5 "};
        for (int i = 0; s.size() < (1u << 20); ++i)
            s += pieces[i % 3];
        s.resize(1u << 20);
        while ((static_cast<unsigned char>(s.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(s.back()) >= 0xC0)
            s.pop_back();
        return s;
    }();
    return sText;
}

void Utf8RoundTripIString(benchmark::State& state)
{
    const std::string& text = sampleText();
    for (auto _ : state) {
        awString::IString s(text.c_str(), awString::kUTF8, nullptr);
        benchmark::DoNotOptimize(s.asUTF8());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(Utf8RoundTripIString)->Unit(benchmark::kMillisecond);

// The yardstick: iconv alone, converters opened once, buffers ready.
void Utf8RoundTripIconv(benchmark::State& state)
{
    const std::string& text = sampleText();
    iconv_t toWide = iconv_open("WCHAR_T", "UTF-8");
    iconv_t fromWide = iconv_open("UTF-8", "WCHAR_T");
    std::vector<wchar_t> wide(text.size() + 1);
    std::vector<char> back(text.size() * 4 + 1);
    for (auto _ : state) {
        iconv(toWide, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* out = reinterpret_cast<char*>(wide.data());
        size_t outLeft = wide.size() * sizeof(wchar_t);
        iconv(toWide, &in, &inLeft, &out, &outLeft);
        size_t wideBytes = wide.size() * sizeof(wchar_t) - outLeft;
        iconv(fromWide, nullptr, nullptr, nullptr, nullptr);
        char* win = reinterpret_cast<char*>(wide.data());
        char* bout = back.data();
        size_t backLeft = back.size();
        iconv(fromWide, &win, &wideBytes, &bout, &backLeft);
        benchmark::DoNotOptimize(back.data());
    }
    iconv_close(toWide);
    iconv_close(fromWide);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(Utf8RoundTripIconv)->Unit(benchmark::kMillisecond);

} // namespace
