#pragma once
// The state every record reader of the ZOZ 7 format shares for one reader: the open record stream, the
// manager and importer, the status, the id maps that tie file ids to objects, the node set, the class
// templates, the take infos and the read's flags. Record readers get it by reference.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozflatmap.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7ids.h"
#include "zudavi/fileio/zozimportsettingsview.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zoziotypenames.h"
#include "zudavi/fileio/zozobjectrows.h"
#include "zudavi/fileio/zozreadobjects.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozIO;
class ZozManager;
class ZozImporter;
class ZozReader;
class ZozStatus;
class ZozObject;
class ZozDocument;
class ZozDocumentInfo;
class ZozGlobalSettings;
class ZozScene;
class ZozNode;
class ZozThumbnail;
class ZozTakeInfo;
class ZozIOSettings;
class ZozProgress;
class ZozStatisticsZoz;
class KTypeReadReferences;
class ZozAnimCurve;
class ZozMesh;
class ZozGeometryWeightedMap;
class ZozEventReferencedDocument;
class ZozSceneReference;
class ZozVideo;
class ZozAudio;
class ZozContainer;

class ZozReaderZoz7_Impl : public ZozImportSettingsView
{
public:
    // The header extension's reader: the scene information found there stays with it until the open hands it on.
    class Zoz7FileHeaderInfo : public ZozIOFileHeaderInfo
    {
    public:
        explicit Zoz7FileHeaderInfo(ZozReaderZoz7_Impl* impl) : mImpl(impl) {}
        ~Zoz7FileHeaderInfo() override;
        void Reset() override;
        bool ReadExtendedHeaderInformation(ZozIO* io) override;

        ZozDocumentInfo* mDocumentInfo = nullptr;
        ZozReaderZoz7_Impl* mImpl;
    };

    ZozReaderZoz7_Impl(ZozManager& manager, ZozImporter* importer, ZozReader* reader, ZozStatus& status);
    ZozReaderZoz7_Impl(const ZozReaderZoz7_Impl&) = delete;
    ZozReaderZoz7_Impl& operator=(const ZozReaderZoz7_Impl&) = delete;
    ~ZozReaderZoz7_Impl();

    // "RelaxedZozCheck" as the settings hold it now; the strict flag is the one of the reader's construction.
    bool IsRelaxed() const;
    // One progress step with the name, unless quiet or without a progress record.
    void ProgressStep(const char* name);
    // The state the record readers every generation shares take (zudavi/fileio/zoziorecordcontext.h).
    ZozIOReadContext RecordContext() const;
    // One progress step with the object's name, then its properties; true.
    bool ReadPropertiesAndFlags(ZozObject& object);

    // The id registry: the first object keeps an id, the first id stays with an object.
    struct IdEntry
    {
        long long mId;
        ZozObject* mObject;
    };
    void AddObjectId(long long id, ZozObject* object);
    // Room for count more ids without growing the maps: an object section knows its records before it reads
    // them.
    void ReserveObjectIds(long long count);
    void RemoveObjectId(ZozObject* object);
    void RegisterRootNodeId(ZozDocument* document, long long id);
    void ClearObjectIds();
    // 0 is the target scene's root node when there is one; null for an unknown id.
    ZozObject* ResolveId(long long id) const;
    // Every registered id whose object is of the class, with its object, by increasing id.
    void GetObjectIdsInOrder(ZozArray<IdEntry>& entries, const ZozClassId& classId) const;
    // GetObjectIdsInOrder for the node class, without reading the objects.
    void GetNodeIdsInOrder(ZozArray<IdEntry>& entries) const;

    // Sections.
    bool ReadObjectSection(ZozDocument* document, ZozStringList& types, KTypeReadReferences& references);
    static void OrderTypeInfoSection(ZozStringList& types);
    // What the dispatch of a record learns from its type word alone, kept for the next record: an object section
    // reads the records of one type word one after another, and asks once for each word.
    struct TypeDispatch
    {
        ZozString mType;
        // Whether ReadSpecialObject compares the word at all.
        bool mSpecial = false;
        // Whether the word is "PluginParameters", whose records the reader's plug-ins also see.
        bool mPlugins = false;
        // The first row of the word in the object rows (their count when none has it).
        std::size_t mFirstRow = 0;
        bool mKnown = false;
    };
    const TypeDispatch& DispatchOf(const ZozString& type);
    TypeDispatch mTypeDispatch;
    // dispatch is DispatchOf(type).
    bool ReadObject(ZozDocument* document, const ZozString& type, const TypeDispatch& dispatch,
                    const ZozString& subtype, const char* name, long long id, ZozObject* reference,
                    KTypeReadReferences& references);

    // The object section's dispatch (zozreaderzoz7objects.cpp): one row per record kind, first match wins; the
    // key a record's object is registered under is its file id.
    using ObjectRow = ZozObjectRow<ZozReaderZoz7_Impl>;
    using ObjectRecord = ZozObjectRecord<long long, const char*>;
    // Registered under the record's id and connected below its document; nothing for null.
    void KeepObject(const ObjectRecord& record, ZozObject* object);
    void ReadTypedObject(const ObjectRecord& record, const ObjectRow& row);
    // ReadTypedObject with the body's arrays free to inflate on the record stream's workers; should one of them
    // prove damaged, what the body made goes and the record is read again on this thread alone.
    void ReadBatchedObject(const ObjectRecord& record, const ObjectRow& row);
    void ReadRuntimeObject(const ObjectRecord& record, const ZozClassId& base);
    // The records whose objects are made otherwise than by a row; false for any other record.
    bool ReadSpecialObject(const ObjectRecord& record);
    void ReadTextureObject(const ObjectRecord& record);
    void ReadConstraintObject(const ObjectRecord& record);
    bool ReadDefinitionSection(ZozDocument* document, ZozStringList& types);
    bool ReadConnectionSection(ZozDocument* document);
    // Cuts every connection that makes a node its own ancestor; the number cut. kept receives the number of such
    // links the connection rules would not let go: only with some kept can the nodes still hold a loop.
    int CutNodeCycles(ZozDocument* document, int* kept = nullptr);
    bool ReadDescriptionSection(ZozDocument* document);
    ZozDocument* CreateChildDocument(const ZozString& typeName, const ZozString& name, bool hasRootNode);
    // The nested documents this read made that no connection placed in a document go below the document read,
    // so they leave with it instead of staying in the manager for good.
    void AttachUnplacedDocuments(ZozDocument* document);
    // The nested documents this read made, in file order.
    ZozArray<ZozDocument*> mChildDocuments;
    ZozDocumentInfo* ReadDocumentInfo();
    ZozDocumentInfo* ReadDocumentInfo(const ZozString& type);
    ZozThumbnail* ReadThumbnail();
    bool ReadThumbnail(ZozThumbnail& thumbnail);
    void ReadTakeOptions();
    bool ReadDocumentAnimation(ZozDocument* document);
    void ReadGlobalSettings(ZozGlobalSettings& settings, bool openMainSection);
    bool ReadGlobalSettings(ZozGlobalSettings& settings);
    bool ReadPassword(const ZozString& password);
    // Animation bodies: properties only, and a curve's keys after them.
    bool ReadAnimStack(ZozObject& stack) { return ReadPropertiesAndFlags(stack); }
    bool ReadAnimLayer(ZozObject& layer) { return ReadPropertiesAndFlags(layer); }
    bool ReadAudioLayer(ZozObject& layer) { return ReadPropertiesAndFlags(layer); }
    bool ReadCurveNode(ZozObject& node) { return ReadPropertiesAndFlags(node); }
    bool ReadCurve(ZozAnimCurve& curve);
    bool ReadEmbeddedFiles(ZozDocument* document);
    void ReadAndAdjustEmbeddedConsumers(const ZozString& fileName);
    static int FindString(const ZozString& text, const ZozArray<ZozString*>& list);

    // References and media (zozreaderzoz7references.cpp, zozreaderzoz7media.cpp).
    bool ReadReferenceSection(ZozDocument* document, KTypeReadReferences& references);
    // The entered block's document path: its first element, the elements joined by "::", its last element.
    void FieldReadDocumentPath(ZozString& first, ZozString& path, ZozString& last);
    // False when an external reference points into the document the event names.
    bool IsInternalDocument(ZozDocument* document, ZozEventReferencedDocument& event, KTypeReadReferences& references);
    // Against every other document of the manager; status 1 for what stays unresolved.
    void ResolveReferences(ZozDocument* document, KTypeReadReferences& references);
    bool ReadReference(ZozSceneReference& reference);
    // True for a clip that refers to another clip; else whether it ends with a file name.
    bool ReadVideo(ZozVideo& video);
    bool ReadAudio(ZozAudio& audio);
    // The last extraction's result, or true when nothing was extracted.
    bool ReadContainer(ZozContainer& container);
    // Walks the scene's file textures, cameras and lights; changes nothing.
    bool ReadMedia(ZozDocument* document, const char* folder);

    // Mesh bodies (zozreaderzoz7mesh.cpp). ReadMesh answers false when the polygons are refused.
    bool ReadMesh(ZozMesh& mesh);
    bool ReadMeshSmoothness(ZozMesh& mesh);
    bool ReadMeshVertices(ZozMesh& mesh);
    bool ReadMeshPolygonIndex(ZozMesh& mesh);
    bool ReadMeshEdges(ZozMesh& mesh);
    // A "GeometryWeightedMap" body (zozreaderzoz7weightedmap.cpp): false without "DestinationCount", for counts
    // of 0 or less and for counts the file cannot hold.
    bool ReadGeometryWeightedMap(ZozGeometryWeightedMap& map);

    // Every field is the readers' shared state. The stream read through is the reader's own (which the reader
    // owns) or one lent for an embedded scene while that read runs; never released here.
    ZozIO* mIO = nullptr;
    ZozManager& mManager;
    ZozImporter* mImporter;
    ZozReader* mReader;
    ZozStatus& mStatus;
    // Every node of a "Model" record, in file order; sorted by name (byte order) when the fix-ups walk it.
    ZozArray<ZozNode*> mNodeSet;
    // An id's object and its entry in mIdOrder.
    using IdSlot = ZozFileIdTable::Slot;
    ZozFileIdTable mIdMap;
    // The ids in the order they were added; an entry whose id was removed again has a null object.
    ZozArray<IdEntry> mIdOrder;
    // The places in mIdOrder of the entries made for nodes, increasing. The class is asked when an object is
    // registered, while the reader has just made it; the walk after the sections then reads no object that is
    // not a node.
    ZozArray<int> mNodeEntries;
    // A node's place could not be added: the list is short of it.
    bool mNodeEntriesShort = false;
    // Each object's first id. Only a removal asks for it, and most reads remove nothing: until the first
    // removal the pairs are only logged, in the order they came, and the map is made from the log then.
    ZozFlatMap<ZozObject*, long long> mObjectMap;
    ZozArray<IdEntry> mObjectLog;
    bool mObjectMapMade = false;
    ZozDocumentInfo* mHeaderDocumentInfo = nullptr;
    bool mParseGlobalSettings = false;
    ZozGlobalSettings* mTempGlobalSettings = nullptr;
    bool mParseStatistics = true;
    ZozOwned<ZozStatisticsZoz> mStatistics;
    ClassTemplateMap mTemplateMap;
    ZozScene* mTargetScene = nullptr;
    ZozArray<ZozTakeInfo*> mTakeInfos;
    ZozDocumentInfo* mSceneInfo = nullptr;
    ZozProgress* mProgress = nullptr;
    bool mProgressQuiet = true;
    bool mCancelled = false;
    bool mStrict = true;
    // A path-opened file's folder, for take files; empty for streams and file objects.
    ZozString mOpenedPath;
    // The layered textures read and the inputs their records gave (zozreaderzoz7materials.cpp).
    struct LayeredInputs;
    ZozOwned<LayeredInputs> mLayeredInputs;
    // The data types of the property rows' type words, asked through every record context.
    mutable ZozIOTypeNames mTypeNames;
};

// text with its "|"-separated token at index replaced; an index outside the tokens changes nothing.
ZozString ReplaceStringToken(const ZozString& text, int index, const ZozString& replacement);

// Unless the name ends in "tif" or "tiff" (any case): deletes the file of that name and, for a name with a ".",
// gives it the extension "tif". No read step calls it.
void ForceFileNameExtensionToTif(ZozString& fileName);

} // namespace zudavi
