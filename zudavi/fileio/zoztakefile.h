#pragma once
// The separate file a "Take" record may name, for the readers and writers of every generation: the name a writer
// gives it, where a reader may look for it, how it is opened and the three values it shares with the record; and
// the two helpers the older generations' take readers share.

#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi {

class ZozAnimStack;
class ZozReader;
class ZozScene;
class ZozTakeInfo;

// The take file a "Take" record names: the stack's name with ".tak" appended, blanks and tabs as "_"; with
// pathSeparators also '/' and '\\' as "_", so that the name cannot lead out of the scene's folder.
ZozString ZozTakeFileName(const char* stackName, bool pathSeparators);

// The path of a take file beside the file read from readPath: empty when nothing was read by path (a stream or
// a byte block has no folder) or when the name is not one plain file name (a separator, a drive colon, a
// control character, "." or ".."). The file itself is checked when it is opened.
ZozString TakesFilePath(const ZozString& readPath, const char* name);

// "Comments", "LocalTime" and "ReferenceTime" of the current block into the take.
void TakesReadValues(ZozIO& io, ZozTakeInfo& take);

// The keys of every node of the scene in the stack, and the take's local span, moved by shift; a zero shift
// moves nothing.
void ZozShiftTakeCurves(ZozScene& scene, ZozAnimStack& stack, ZozTakeInfo& take, ZozTime shift);

// The temporary root that older take records are read below, destroyed with them at the end of the scope.
struct ZozTakesLegacyRoot
{
    ZozAnimUtilities::CurveNodeIntfce mRoot = ZozAnimUtilities::CreateCurveNode("temp");
    ZozTakesLegacyRoot() = default;
    ~ZozTakesLegacyRoot()
    {
        if (mRoot.GetHandle())
            ZozAnimUtilities::DestroyCurveNode(mRoot);
    }
    ZozTakesLegacyRoot(const ZozTakesLegacyRoot&) = delete;
    ZozTakesLegacyRoot& operator=(const ZozTakesLegacyRoot&) = delete;
};

// A take file open on a record stream of its own, whose failures stay in its own status. The file is opened
// without following a link and without waiting on a FIFO, and refused unless it is a regular file there, so a
// file name in a scene can neither stall the read nor reach a device.
class ZozTakeFileReader
{
public:
    explicit ZozTakeFileReader(ZozIO::BinaryType width);
    ~ZozTakeFileReader();
    ZozTakeFileReader(const ZozTakeFileReader&) = delete;
    ZozTakeFileReader& operator=(const ZozTakeFileReader&) = delete;

    // Opens the path (from TakesFilePath; empty opens nothing) with its main section for the reader.
    bool Open(const ZozString& path, ZozReader* reader, bool zoz7Support);
    ZozIO& GetIO() { return mIO; }

private:
    class CheckedFile : public ZozFile
    {
    public:
        bool OpenRegular(const char* path);
    };

    ZozStatus mStatus;
    CheckedFile mFile;
    ZozIO mIO;
    bool mOpen = false;
};

} // namespace zudavi
