/*
 * Hands the host the error text of a status in two steps, a size query and then a copy into the
 * host's own buffer. Both treat a status that is no error as having no message.
 */
#include "host_api/exposestatus.h"
#include "host_api/exposehandles.h"

#include <cstdio>
#include <cstring>

#include "host_api/hostguard.h"
#include "host_api/tolvane.h"

ExposeStatus::ExposeStatus(ExposeContext* scene) : ExposeBase(scene, eExposeStatus) {}

int ExposeStatus::GetMessageSize() const
{
    if (!_status.Error())
        return 0;
    const char* text = _status.GetErrorString();
    return text ? int(std::strlen(text)) : 0;
}

void ExposeStatus::GetMessage(char* buffer, int size) const
{
    if (!_status.Error() || size <= 0)
        return;
    if (!buffer) {
        std::printf("ERROR: ExposeStatus::GetMessage buffer is null\n");
        return;
    }
    const char* text = _status.GetErrorString();
    if (!text)
        text = "";
    // For a text of 3 characters, size 3 copies the characters without terminator, and size 4 or
    // more copies 4 bytes. A host that wants a terminated string therefore passes GetMessageSize
    // plus 1.
    const size_t length = std::strlen(text);
    // The terminator is the last byte that may be copied: min(size, length + 1).
    const size_t count = size_t(size) < length + 1 ? size_t(size) : length + 1;
    std::memcpy(buffer, text, count);
}

extern "C" {

int ExposeStatus_GetMessageSize(ExposeStatus* status)
{
    // The lambda uses status unchecked and relies on TolvaneHandled, which is given the handle.
    return TolvaneHandled("ExposeStatus_GetMessageSize", status, 0, [&] { return status->GetMessageSize(); });
}

void ExposeStatus_GetMessage(ExposeStatus* status, char* buffer, int size)
{
    TolvaneHandledVoid("ExposeStatus_GetMessage", status, [&] { status->GetMessage(buffer, size); });
}

} // extern "C"
