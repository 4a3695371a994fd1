#pragma once
// The scene's settings: axis system, units, ambient colour, default camera, time mode, protocol, snapping, the
// default time span, custom frame rate and the named time markers. Everything lives in properties, so a file
// stores the settings as the properties of one object.

#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozsystemunit.h"
#include "zudavi/scenegraph/zozaxissystem.h"

namespace zudavi {

class ZozStatus;

class ZozGlobalSettings : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozGlobalSettings, ZozObject)

public:
    enum ESnapOnFrameMode : int { eNoSnap = 0, eSnapOnFrame = 1, ePlayOnFrame = 2, eSnapAndPlayOnFrame = 3 };

    struct TimeMarker
    {
        ZozString mName;
        ZozTime mTime;
        bool mLoop = false;
    };

    // Axes and units.
    void SetAxisSystem(const ZozAxisSystem& axisSystem);
    // Indices outside 0..2 read as 0, negative signs as -1 and every other sign as +1.
    ZozAxisSystem GetAxisSystem();
    void SetOriginalUpAxis(const ZozAxisSystem& axisSystem);
    // -1 unless 0, 1 or 2.
    int GetOriginalUpAxis() const;
    // Only the scale factor is stored.
    void SetSystemUnit(const ZozSystemUnit& unit);
    ZozSystemUnit GetSystemUnit() const;
    void SetOriginalSystemUnit(const ZozSystemUnit& unit);
    ZozSystemUnit GetOriginalSystemUnit() const;

    // Look.
    void SetAmbientColor(ZozColor color);
    // Alpha 1; the colour clamps each component.
    ZozColor GetAmbientColor() const;
    // False for null.
    bool SetDefaultCamera(const char* name);
    ZozString GetDefaultCamera() const;

    // Time. A default mode reads the global mode, and 30 frames when that is default too; a default protocol reads
    // the global protocol, frame count when that is default too.
    void SetTimeMode(ZozTime::EMode mode);
    ZozTime::EMode GetTimeMode() const;
    void SetTimeProtocol(ZozTime::EProtocol protocol);
    ZozTime::EProtocol GetTimeProtocol() const;
    void SetSnapOnFrameMode(ESnapOnFrameMode mode);
    ESnapOnFrameMode GetSnapOnFrameMode() const;
    void SetTimelineDefaultTimeSpan(const ZozTimeSpan& span);
    void GetTimelineDefaultTimeSpan(ZozTimeSpan& span) const;
    void SetCustomFrameRate(double rate);
    // -1 unless the mode in force is custom.
    double GetCustomFrameRate() const;

    // Time markers: children "0", "1", ... of "TimeMarker", each the text name|ticks|loop. Status codes 1
    // (failure) and 4 (index out of range).
    bool AddTimeMarker(const TimeMarker& marker, ZozStatus* status = nullptr);
    bool ReplaceTimeMarker(int index, const TimeMarker& marker, ZozStatus* status = nullptr);
    // The empty record on any failure; text from a file that does not read as a marker gives status 1.
    TimeMarker GetTimeMarker(int index, ZozStatus* status = nullptr) const;
    int GetTimeMarkerCount() const;
    bool SetCurrentTimeMarker(int index, ZozStatus* status = nullptr);
    int GetCurrentTimeMarker() const;
    void RemoveAllTimeMarkers();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<int> UpAxis;
    ZozPropertyT<int> UpAxisSign;
    ZozPropertyT<int> FrontAxis;
    ZozPropertyT<int> FrontAxisSign;
    ZozPropertyT<int> CoordAxis;
    ZozPropertyT<int> CoordAxisSign;
    ZozPropertyT<int> OriginalUpAxis;
    ZozPropertyT<int> OriginalUpAxisSign;
    ZozPropertyT<double> UnitScaleFactor;
    ZozPropertyT<double> OriginalUnitScaleFactor;
    ZozPropertyT<ZozDouble3> AmbientColor;
    ZozPropertyT<ZozString> DefaultCamera;
    ZozPropertyT<ZozTime::EMode> TimeMode;
    ZozPropertyT<ZozTime::EProtocol> TimeProtocol;
    ZozPropertyT<ESnapOnFrameMode> SnapOnFrameMode;
    ZozPropertyT<ZozTime> TimeSpanStart;
    ZozPropertyT<ZozTime> TimeSpanStop;
    ZozPropertyT<double> CustomFrameRate;
    // "TimeMarker": a dynamic compound, parent of the markers.
    ZozProperty TimeMarkers;
    ZozPropertyT<int> CurrentTimeMarker;

protected:
    ZozGlobalSettings(ZozManager& manager, const char* name);
    ~ZozGlobalSettings() override;

private:
    void Init();
    void WriteAxisProperties();
    bool StoreTimeMarker(int index, const TimeMarker& marker, ZozStatus* status, bool add);
    void DestroyTimeMarkers();
    void AppendTimeMarkersOf(const ZozGlobalSettings& source);
    bool SharesTimeMarkersOf(const ZozGlobalSettings& source) const;

    ZozAxisSystem mAxisSystem;
    // 0 until counted.
    mutable int mTimeMarkerCount = 0;
};

} // namespace zudavi
