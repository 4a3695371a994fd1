/*
 * Writes the fixed fields of camera, stereo camera, camera switcher, light and null attributes
 * straight to the ZozIO it is handed. The functions keep no state between calls and can be used
 * independently of each other. None of them opens a block, so the fields land wherever the caller
 * has positioned the output, and the enclosing record is the caller's to open and close.
 */
#include "zudavi/fileio/zozattributefieldswriter.h"

#include "zudavi/base/zozstringlist.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"

namespace zudavi {

namespace {

void AttributeFieldsWriteVector(ZozIO& io, const char* name, const ZozDouble3& value)
{
    const double values[3] = {value[0], value[1], value[2]};
    io.FieldWrite3D(name, values);
}

} // namespace

void ZozWriteTypeFlags(ZozIO& io, const ZozStringList& flags)
{
    io.FieldWriteBegin("TypeFlags");
    // All flags become values of one field, in list order; an empty list still writes the field,
    // with no values.
    for (int i = 0; i < flags.GetCount(); ++i)
        io.FieldWriteS(flags.GetStringAt(i));
    io.FieldWriteEnd();
}

void ZozWriteNullTypeFlags(ZozIO& io)
{
    io.FieldWriteBegin("TypeFlags");
    io.FieldWriteS("Null");
    io.FieldWriteEnd();
}

void ZozWriteCameraFields(ZozIO& io, ZozCamera& camera)
{
    io.FieldWriteI("GeometryVersion", 124);
    AttributeFieldsWriteVector(io, "Position", camera.Position.Get());
    AttributeFieldsWriteVector(io, "Up", camera.UpVector.Get());
    AttributeFieldsWriteVector(io, "LookAt", camera.InterestPosition.Get());
    io.FieldWriteB("ShowInfoOnMoving", camera.ShowInfoOnMoving.Get());
    io.FieldWriteB("ShowAudio", camera.ShowAudio.Get());
    AttributeFieldsWriteVector(io, "AudioColor", camera.AudioColor.Get());
    io.FieldWriteD("CameraOrthoZoom", camera.OrthoZoom.Get());
}

void ZozWriteStereoPrecompFile(ZozIO& io, ZozCameraStereo& stereo)
{
    const ZozString fileName = stereo.PrecompFileName.Get();
    const ZozString relativeFileName = stereo.RelativePrecompFileName.Get();
    // Tested before the field is opened, so a stereo camera without an embeddable file leaves no
    // empty PrecompFileContent behind.
    if (!ZozIsEmbeddableFile(fileName, relativeFileName))
        return;
    io.FieldWriteBegin("PrecompFileContent");
    io.FieldWriteEmbeddedFile(fileName, relativeFileName, ZozCameraStereo::ClassId);
    io.FieldWriteEnd();
}

void ZozWriteCameraSwitcherFields(ZozIO& io, ZozCameraSwitcher& switcher)
{
    io.FieldWriteI("Version", 101);
    io.FieldWriteC("Name", "Model::Camera Switcher");
    io.FieldWriteI("CameraId", switcher.GetDefaultCameraIndex());
    io.FieldWriteI("CameraName", 100);
    // The names share one field in index order, so a reader can match them by position; with no
    // names the field is written without values.
    io.FieldWriteBegin("CameraIndexName");
    for (int i = 0; i < switcher.GetCameraNameCount(); ++i)
        io.FieldWriteS(switcher.GetCameraName(unsigned(i)));
    io.FieldWriteEnd();
}

void ZozWriteLightFields(ZozIO& io)
{
    io.FieldWriteBegin("TypeFlags");
    io.FieldWriteS("Light");
    io.FieldWriteEnd();
    io.FieldWriteI("GeometryVersion", 124);
}

} // namespace zudavi
