// Bytes as an object name through every decoder of the ZOZ 5 and ZOZ 6 name encoding and both escape modes;
// the first byte picks the flags. Beyond survival it checks two round trips that must hold: byte escapes of a
// name without an escape marker decode back to it, and an accepted case marker restores the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zoznamehandler.h"
#include "zudavi/utilities/zozrenamingstrategy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using zudavi::ZozRenamingStrategyUtils;
    using zudavi::ZozString;
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    // A name ends at its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const ZozString name(text.c_str());
    const ZozString permitted((flags & 4) ? "_-\xC3\xA9" : "_");

    for (ZozString copy : {name, name, name}) {
        ZozRenamingStrategyUtils::DecodeDuplicate(copy);
        ZozRenamingStrategyUtils::DecodeCaseInsensitive(copy);
    }
    ZozString plain(name);
    ZozRenamingStrategyUtils::DecodeNonAlpha(plain);
    ZozString prefixed(name);
    ZozRenamingStrategyUtils::NoPrefixName(prefixed);

    ZozString bytes(name);
    const bool escaped = ZozRenamingStrategyUtils::EncodeNonAlpha(bytes, flags & 1, permitted, true);
    if (escaped && name.Find("ZOZASC") < 0) {
        ZozRenamingStrategyUtils::DecodeNonAlpha(bytes);
        if (bytes != name)
            std::abort();
    }
    ZozString characters(name);
    ZozRenamingStrategyUtils::EncodeNonAlpha(characters, flags & 2, permitted, false);
    ZozRenamingStrategyUtils::DecodeNonAlpha(characters);

    ZozString marked(name);
    const ZozString upper = name.Upper();
    if (ZozRenamingStrategyUtils::EncodeCaseInsensitive(marked, upper)) {
        ZozRenamingStrategyUtils::DecodeCaseInsensitive(marked);
        if (marked != name)
            std::abort();
    }

    zudavi::ZozRenamingStrategyZoz6 zoz6;
    zudavi::ZozRenamingStrategyZoz5 zoz5;
    for (int round = 0; round < 2; ++round) {
        zudavi::ZozNameHandler six(name);
        zoz6.EncodeString(six, (flags & 8) != 0);
        zoz6.DecodeString(six);
        zudavi::ZozNameHandler five(name);
        zoz5.EncodeString(five, false);
        zoz5.DecodeString(five);
    }
    return 0;
}
