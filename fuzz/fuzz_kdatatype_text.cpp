// Feeds arbitrary text to the braced-list and number parsers of the legacy data types, then prints what was
// stored back into buffers of several sizes, so a read past the text or a write past a buffer trips the
// sanitizers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/animation/kdatatypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // The parsers take terminated text: an exact copy with one terminator.
    std::vector<char> text(size + 1, 0);
    if (size)
        std::memcpy(text.data(), data, size);
    const zudavi::KDataType* types[] = {zudavi::KDataTypeVector::DataType, zudavi::KDataTypeVector4::DataType,
                                        zudavi::KDataTypeMatrix::DataType, zudavi::KDataTypeNumber::DataType};
    for (const zudavi::KDataType* type : types) {
        // Exactly the value's size, so a component stored past it is caught.
        std::vector<double> value(static_cast<size_t>(type->GetMemberCount()), 0.0);
        type->Set(text.data(), value.data());
        for (int room : {1, 7, 64, 6000}) {
            std::vector<char> out(static_cast<size_t>(room));
            type->Get(out.data(), room, value.data());
        }
    }
    return 0;
}
