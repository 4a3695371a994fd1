/*
 * Finds, opens and reads take files kept beside a scene file, and shifts the curves of a take in
 * time. ZozTakeFileName makes a file name from a stack name, while TakesFilePath joins a given
 * name to the folder of the file being read. ZozTakeFileReader then opens the path as a regular
 * file and starts the record stream on it. TakesReadValues fills a take's description and time
 * spans, and ZozShiftTakeCurves moves its curves and local span together.
 */
#include "zudavi/fileio/zoztakefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zudavi/animation/zozanimcurvefiltertss.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

ZozString ZozTakeFileName(const char* stackName, bool pathSeparators)
{
    std::string name = stackName ? stackName : "";
    // "Take 001" becomes "Take_001.tak"; slashes and backslashes are replaced only on request, and
    // a null name gives just ".tak".
    for (char& c : name)
        if (c == ' ' || c == '\t' || (pathSeparators && (c == '/' || c == '\\')))
            c = '_';
    name += ".tak";
    return ZozString(name.c_str());
}

ZozString TakesFilePath(const ZozString& readPath, const char* name)
{
    if (readPath.IsEmpty() || !name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return ZozString();
    // The name must be a single path element. The cast matters where char is signed: bytes of 0x80
    // and above would be negative there and be refused as control characters.
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':' || (unsigned char)*p < 0x20)
            return ZozString();
    return ZozPathUtils::Bind(ZozPathUtils::GetFolderName(readPath.Buffer()).Buffer(), name, true);
}

void TakesReadValues(ZozIO& io, ZozTakeInfo& take)
{
    // A missing "Comments" gives an empty description instead of keeping the old one.
    take.mDescription = io.FieldReadS("Comments", "");
    take.mLocalTimeSpan = io.FieldReadTS("LocalTime");
    take.mReferenceTimeSpan = io.FieldReadTS("ReferenceTime");
}

bool ZozTakeFileReader::CheckedFile::OpenRegular(const char* path)
{
    if (IsOpen() || !path)
        return false;
    // The check and the read use one descriptor, so the file cannot be swapped for a link in between.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    FILE* file = ::fdopen(fd, "rb");
    // The descriptor passes to the FILE only when fdopen succeeds, so until then it is closed
    // here.
    if (!file) {
        ::close(fd);
        return false;
    }
    // The file was opened without the base class, so its state is set by hand to that of a
    // read-only disk file.
    mFilePtr = file;
    mStream = nullptr;
    mIsStream = false;
    mIsOpen = true;
    mMode = eReadOnly;
    mFilePathName = path;
    return true;
}

ZozTakeFileReader::ZozTakeFileReader(ZozIO::BinaryType width) : mIO(width, mStatus) {}

ZozTakeFileReader::~ZozTakeFileReader()
{
    // The destructor body runs before the members are destroyed, so the project is closed while
    // mFile still exists.
    if (mOpen)
        mIO.ProjectClose();
}

bool ZozTakeFileReader::Open(const ZozString& path, ZozReader* reader, bool zoz7Support)
{
    if (mOpen || path.IsEmpty() || !mFile.OpenRegular(path.Buffer()))
        return false;
    // Set before ProjectOpen, so that it holds while the file is being opened.
    mIO.Zoz7Support(zoz7Support);
    mOpen = mIO.ProjectOpen(&mFile, reader, false, true, nullptr);
    return mOpen;
}

void ZozShiftTakeCurves(ZozScene& scene, ZozAnimStack& stack, ZozTakeInfo& take, ZozTime shift)
{
    if (shift.Get() == 0)
        return;
    ZozAnimCurveFilterTSS filter;
    // The window runs from minus infinity to infinity, so no key is left out by its time.
    filter.SetStartTime(ZozTime(ZozTime::sMinusInfinite));
    filter.SetStopTime(ZozTime(ZozTime::sInfinite));
    filter.SetShift(shift);
    ZozArray<ZozAnimCurve*> curves;
    for (int n = 0, nodes = scene.mRootProperty.GetSrcObjectCount<ZozNode>(); n < nodes; ++n) {
        // The list is emptied for each node; curves left from the node before would be shifted
        // again.
        curves.Clear();
        GetAllAnimCurves(scene.mRootProperty.GetSrcObject<ZozNode>(n), &stack, curves);
        if (curves.GetCount() > 0)
            filter.Apply(curves.GetArray(), curves.GetCount());
    }
    // The local span follows the keys: 0 to 2 seconds with a shift of 1 becomes 1 to 3. The
    // reference span is not changed.
    take.mLocalTimeSpan.Set(take.mLocalTimeSpan.GetStart() + shift, take.mLocalTimeSpan.GetStop() + shift);
}

} // namespace zudavi
