/*
 * Forwards the curve code's record calls to one ZozIO and keeps no state of its own, so the open
 * record, its cursor and the status are those of the stream. A record is begun, its values are
 * passed in order, and it is ended; a ReadEnd belongs only to a ReadBegin that returned true.
 * ReadKeyArrays and the reads that take a name and a default need no begin from the caller.
 */
#pragma once
// The keyed curve's view of a record stream: its storage reads and writes records through this adapter, which
// the built-in registration unit hands to it as ZozCurveServices::mWithRecordStream.

#include "zudavi/animation/kfcurvestream.h"

namespace zudavi {

class ZozIO;

class ZozIOCurveStream final : public KFCurveRecordStream
{
public:
    explicit ZozIOCurveStream(ZozIO& io) : mIO(io) {}

    // The service entry: body runs with an adapter over io.
    static bool With(ZozIO* io, void (*body)(KFCurveRecordStream& stream, void* context), void* context);

    bool IsBinary() const override;
    bool NeedTCConversion() const override;

    void WriteBegin(const char* name) override;
    void WriteEnd() override;
    void WriteBlockBegin() override;
    void WriteBlockEnd() override;
    void WriteT(ZozTime time) override;
    void WriteD(double value) override;
    void WriteCH(char letter) override;
    void WriteI(int value) override;
    void WriteS(const char* value) override;
    void WriteArrayLL(int count, const int64_t* values) override;
    void WriteArrayF(int count, const float* values) override;
    void WriteArrayI(int count, const int32_t* values) override;
    void WriteArrayUI(int count, const uint32_t* values) override;
    void WriteComment(const char* text) override;

    bool ReadBegin(const char* name) override;
    void ReadEnd() override;
    bool ReadBlockBegin() override;
    void ReadBlockEnd() override;
    int ReadI(const char* name, int defaultValue) override;
    char ReadCH(const char* name, char defaultValue) override;
    // Gives an empty string, never null, when no value remains.
    const char* ReadS() override;
    int GetCurrentSectionVersion() const override;
    int GetRemain() const override;
    char GetType() const override;
    // Reads one value as a double and drops it, which moves the cursor on.
    void Skip() override;
    ZozTime ReadT() override;
    double ReadD() override;
    char ReadCH() override;
    const int64_t* ReadArrayLL(int& count) override;
    const float* ReadArrayF(int& count) override;
    const double* ReadArrayD(int& count) override;
    const int32_t* ReadArrayI(int& count) override;
    const uint32_t* ReadArrayUI(int& count) override;

    // Without key times the other arrays stay empty. The words are read as ints or floats by the
    // flag, but handed out as raw 32-bit patterns.
    void ReadKeyArrays(KFCurveKeyArrays& arrays, bool wordsAsIntegers) override;

    void ClearStatus() override;
    void SetCorrupted() override;
    void SetStatus(int code, const char* message) override;

private:
    // Not owned; it must outlive the adapter, which With keeps only while body runs.
    ZozIO& mIO;
};

} // namespace zudavi
