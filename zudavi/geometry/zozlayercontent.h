#pragma once
// Raw reads and writes of the layer content stream (native byte order) and the bound that every count read from
// it is checked against before it sizes anything.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozstream.h"

namespace zudavi {

// The stream's byte counts are ints: longer transfers go in pieces.
bool ZozLayerContentWrite(ZozStream& stream, const void* data, size_t size);
bool ZozLayerContentRead(const ZozStream& stream, void* data, size_t size);
// The bytes between the stream's position and its end; 0 when the stream cannot tell.
uint64_t ZozLayerContentBytesLeft(const ZozStream& stream);

template <typename T> bool ZozLayerContentWriteValue(ZozStream& stream, const T& value)
{
    return ZozLayerContentWrite(stream, &value, sizeof(T));
}
template <typename T> bool ZozLayerContentReadValue(const ZozStream& stream, T& value)
{
    return ZozLayerContentRead(stream, &value, sizeof(T));
}

} // namespace zudavi
