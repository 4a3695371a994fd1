#pragma once
// The node records of a ZOZ 7 read: "Model", "GenericNode" and "NodeAttribute" bodies, and the camera switcher
// that older files keep in the main section. Each body reads the whole block of the entered record, its
// property block included.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozObject;
class ZozString;
class ZozNode;
class ZozGenericNode;
class ZozScene;
class ZozCameraStereo;

// The node's legacy records and properties; the node joins the reader's node set. True.
bool ReadModel(ZozReaderZoz7_Impl& reader, ZozNode& node);
bool ReadGenericNode(ZozReaderZoz7_Impl& reader, ZozGenericNode& node);
// Picks the attribute class by subtype, creates (or clones from reference) the attribute and reads it; null
// for the record of id 0 or a class that cannot be made.
ZozObject* ReadNodeAttribute(ZozReaderZoz7_Impl& reader, const ZozString& subtype, const char* name, long long id,
                             ZozObject* reference);
// The stereo camera's "Version" only; the dispatch reads it in place. True.
bool ReadCameraStereo(ZozReaderZoz7_Impl& reader, ZozCameraStereo& camera);
// The precomputed file of a stereo camera, extracted by the record stream into the media folder when the import
// setting allows, both names are set and the record is there; the names then point at the extracted file.
// Nothing is opened here. True unless the extraction failed.
bool ReadCameraStereoPrecomp(ZozReaderZoz7_Impl& reader, ZozCameraStereo& camera);
// The main section's "Switcher" record into the scene's camera switcher; nothing without either.
void ReadSceneCameraSwitcher(ZozReaderZoz7_Impl& reader, ZozScene& scene);

} // namespace zudavi
