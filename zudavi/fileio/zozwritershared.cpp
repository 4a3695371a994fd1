/*
 * Helpers for writers: section banners and the password record on the stream, and checks on
 * embedded files and blend shapes. ZozWriteSettingsPassword uses ZozClearText to wipe its copy of
 * the password. ZozCheckShapesWritable uses ZozIsSparseShape to tell a sparse target from a
 * mismatched one, and has to run before the shapes are written to be of use.
 */
#include "zudavi/fileio/zozwritershared.h"

#include <cstring>

#include <sys/stat.h>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

constexpr const char* kWriterSectionDashes = "------------------------------------------------------------------";

} // namespace

void ZozWriteSectionComments(ZozIO& io, const char* title)
{
    io.WriteComments("");
    io.WriteComments(title);
    io.WriteComments(kWriterSectionDashes);
    io.WriteComments("");
}

void ZozWriteSettingsPassword(ZozIO* io, ZozIOSettings* settings)
{
    if (!settings || !io || !settings->GetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true))
        return;
    ZozString password = settings->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString());
    if (!password.IsEmpty())
        io->WritePassword(password.Buffer());
    // Wiped before the string goes out of scope, since freeing memory does not erase it.
    ZozClearText(password);
}

void ZozClearText(ZozString& text)
{
    // The buffer is the string's own: an empty string points at the shared zero byte, which stays untouched.
    if (text.IsEmpty())
        return;
    // Volatile keeps the optimizer from dropping these stores as dead, since nothing reads the
    // bytes before the string lets go of them.
    volatile char* bytes = const_cast<char*>(text.Buffer());
    // The length is taken once, up front: measured again after the first zero byte, it would be 0
    // and the loop would end there.
    for (size_t i = 0, length = std::strlen(text.Buffer()); i < length; ++i)
        bytes[i] = 0;
    text = ZozString();
}

bool ZozIsEmbeddableFile(const ZozString& fileName, const ZozString& relativeFileName)
{
    struct stat info;
    // An existing path settles the answer, so a folder here gives false even when the relative
    // name is a regular file. stat follows links, so a link to a regular file counts as one.
    if (!fileName.IsEmpty() && ::stat(fileName.Buffer(), &info) == 0)
        return S_ISREG(info.st_mode);
    // The system resolves a relative path against the process's working directory, not the scene's
    // folder.
    return !relativeFileName.IsEmpty() && ::stat(relativeFileName.Buffer(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ZozIsSparseShape(const ZozGeometry& base, ZozShape& shape)
{
    const int points = shape.GetControlPointsCount();
    // For a base of 100 points, 3 points with 3 indices are sparse and 3 points with 2 indices are
    // not. 100 points are not sparse either, whatever the indices: they match the base one to one.
    return points > 0 && points != base.GetControlPointsCount() && shape.GetControlPointIndicesCount() == points;
}

bool ZozCheckShapesWritable(ZozScene& scene, ZozStatus& status)
{
    for (int s = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozShape>(); s < count; ++s) {
        ZozShape* shape = scene.mRootProperty.GetSrcObject<ZozShape>(s);
        ZozGeometry* base = shape ? shape->GetBaseGeometry() : nullptr;
        if (!base)
            continue;
        const int points = shape->GetControlPointsCount();
        const int basePoints = base->GetControlPointsCount();
        // Nothing to place, or one point for each base point: no indices are needed.
        if (points == 0 || points == basePoints)
            continue;
        if (!ZozIsSparseShape(*base, *shape)) {
            status.SetCode(ZozStatus::eInvalidParameter,
                           "Blend-shape target \"%s\" holds %d points for a base of %d and %d indices: its points "
                           "cannot be placed",
                           shape->GetName(), points, basePoints, shape->GetControlPointIndicesCount());
            return false;
        }
        const int* indices = shape->GetControlPointIndices();
        // The sparse test made the index count equal to points, so k stays inside the index array.
        // A base of 8 points accepts indices 0 to 7.
        for (int k = 0; k < points; ++k) {
            if (indices[k] < 0 || indices[k] >= basePoints) {
                status.SetCode(ZozStatus::eInvalidParameter,
                               "Blend-shape target \"%s\" names point %d of a base of %d points", shape->GetName(),
                               indices[k], basePoints);
                return false;
            }
        }
    }
    return true;
}

} // namespace zudavi
