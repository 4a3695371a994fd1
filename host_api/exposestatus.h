#pragma once
// The outcome of a check the host asked for (a bind pose's validity): a status of its own, success until the
// check fills it, whose message the host reads after a size query.

#include "host_api/exposebase.h"
#include "zudavi/base/zozstatus.h"

class ExposeStatus : public ExposeBase
{
public:
    explicit ExposeStatus(ExposeContext* scene);

    // For the check that fills it.
    zudavi::ZozStatus* GetInternalPtr() { return &_status; }

    // The message's length without terminator while the status is an error, else 0.
    int GetMessageSize() const;
    // While the status is an error: the first size bytes of the message, its terminator counting as the byte
    // after the last character; nothing past that terminator is written. Else the buffer is left alone.
    void GetMessage(char* buffer, int size) const;

private:
    zudavi::ZozStatus _status;
};
