/*
 * Sets up and destroys the manager and scene, loads a scene from a path or from memory, saves one,
 * and loads the humanoid template. Both scene loads create an importer, initialize it and then
 * share LoadImportInitialized, which prints the versions and stacks, sets the options and imports,
 * with one password retry at a terminal. The template lives in a manager of its own, held in a
 * global until ClearHumanoidManager, so its nodes have to be copied before that call.
 */
#include "host_api/loadsave.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <termios.h>
#include <unistd.h>

#include "host_api/zozmemorystream.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;

namespace {

// Null while no template is loaded. Being separate from the caller's manager, it can be destroyed
// with the whole template while the caller's scene stays.
ZozManager* gsHumanoidManager = nullptr;

// Switched on before the import, so a load does not depend on what an earlier user of the settings
// left in these options.
const char* const kLoadImportOptions[] = {
    "Import|AdvOptGrp|FileFormat|Zoz|Material",
    "Import|AdvOptGrp|FileFormat|Zoz|Texture",
    "Import|AdvOptGrp|FileFormat|Zoz|Link",
    "Import|AdvOptGrp|FileFormat|Zoz|Shape",
    "Import|AdvOptGrp|FileFormat|Zoz|Gobo",
    "Import|AdvOptGrp|FileFormat|Zoz|Animation",
    "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings",
};
// This path and the next are set together for the password retry and reset together after it.
const char kLoadPasswordPath[] = "Import|AdvOptGrp|FileFormat|Zoz|Password";
const char kLoadPasswordEnablePath[] = "Import|AdvOptGrp|FileFormat|Zoz|Password_Enable";

// The importer goes with its manager otherwise; on every outcome of one load it goes here.
struct LoadImporterRelease
{
    // unique_ptr calls its deleter only for a non-null pointer, so no test is needed here.
    void operator()(ZozImporter* importer) const { importer->Destroy(); }
};
using LoadImporterOwned = std::unique_ptr<ZozImporter, LoadImporterRelease>;

// Echo is off while a terminal types the password, and back on afterwards whatever happens.
class LoadNoEcho
{
public:
    // mActive becomes true only when the change went through. With input from a pipe, or when the
    // terminal state cannot be read, it stays false and the destructor leaves the terminal alone
    // instead of writing back the zeroed mSaved.
    LoadNoEcho()
    {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &mSaved) == 0) {
            termios quiet = mSaved;
            // Only the ECHO bit is cleared; the other terminal modes stay as they were, line
            // editing among them.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            mActive = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
    }
    ~LoadNoEcho()
    {
        if (mActive)
            tcsetattr(STDIN_FILENO, TCSANOW, &mSaved);
    }

private:
    termios mSaved{};
    bool mActive = false;
};

// Prompts, then reads one whitespace-delimited word of at most 1023 characters; empty at the end of the input.
// Echo goes off before the prompt shows, so nothing typed after it can appear on the terminal.
void LoadReadPassword(char (&password)[1024])
{
    password[0] = '\0';
    LoadNoEcho quiet;
    std::printf("Please enter password: ");
    // The prompt ends without a newline, so a buffered stdout could hold it back while scanf is
    // already waiting.
    std::fflush(stdout);
    // 1023 characters and the terminator fill the 1024 bytes exactly, so the width in the format
    // must change with the array's size.
    if (std::scanf("%1023s", password) != 1)
        password[0] = '\0';
}

// fileName is null for a load from memory, whose version lines name no file.
void LoadPrintFileVersion(const char* fileName, int major, int minor, int revision)
{
    if (fileName)
        std::printf("ZOZ file format version for file '%s' is %d.%d.%d\n\n", fileName, major, minor, revision);
    else
        std::printf("ZOZ file format version for file is %d.%d.%d\n\n", major, minor, revision);
}

// Steps after a successful initialisation: the lines, the options, the import and the one password retry.
bool LoadImportInitialized(ZozManager* manager, ZozDocument* scene, ZozImporter& importer, const char* fileName)
{
    int sdkMajor = 0, sdkMinor = 0, sdkRevision = 0;
    ZozManager::GetFileFormatVersion(sdkMajor, sdkMinor, sdkRevision);
    int fileMajor = 0, fileMinor = 0, fileRevision = 0;
    importer.GetFileVersion(fileMajor, fileMinor, fileRevision);

    ZozStatus::EStatusCode code = importer.GetStatus().GetCode();
    // A password error is let through because the import below can still succeed with a typed
    // password; other errors end the load here.
    if (code != ZozStatus::eSuccess && code != ZozStatus::ePasswordError) {
        std::printf("Importer status is not sucess returned: %s\n\n", importer.GetStatus().GetErrorString());
        return false;
    }
    std::printf("ZOZ file format version for this ZUD AVI is %d.%d.%d\n", sdkMajor, sdkMinor, sdkRevision);
    if (!importer.IsZOZ())
        return false;

    LoadPrintFileVersion(fileName, fileMajor, fileMinor, fileRevision);
    std::printf("Animation Stack Information\n");
    int stackCount = importer.GetAnimStackCount();
    std::printf("    Number of Animation Stacks: %d\n", stackCount);
    std::printf("    Current Animation Stack: \"%s\"\n", importer.GetActiveAnimStackName().Buffer());
    std::printf("\n");
    for (int i = 0; i < stackCount; ++i) {
        ZozTakeInfo* take = importer.GetTakeInfo(i);
        // A null take is skipped but i still advances, so the printed numbers remain the
        // importer's own indexes and may have gaps.
        if (!take)
            continue;
        std::printf("    Animation Stack %d\n", i);
        std::printf("         Name: \"%s\"\n", take->mName.Buffer());
        std::printf("         Description: \"%s\"\n", take->mDescription.Buffer());
        std::printf("         Import Name: \"%s\"\n", take->mImportName.Buffer());
        std::printf("         Import State: %s\n", take->mSelect ? "true" : "false");
        std::printf("\n");
    }

    // These are the settings Initialize was given. They are changed only after the status and type
    // checks, so a file refused there leaves the options untouched.
    ZozIOSettings* settings = manager->GetIOSettings();
    if (settings) {
        for (const char* option : kLoadImportOptions)
            settings->SetBoolProp(option, true);
    }
    bool imported = importer.Import(scene, false);
    // Without a terminal nobody can type: a pipe left open would hold the load for as long as it stays open.
    if (!imported && importer.GetStatus().GetCode() == ZozStatus::ePasswordError && !isatty(STDIN_FILENO)) {
        std::printf("\nPassword is wrong, import aborted.\n");
        return false;
    }
    // Input is a terminal at this point, as the other case has returned. There is no loop: a
    // second wrong password ends the load.
    if (!imported && importer.GetStatus().GetCode() == ZozStatus::ePasswordError) {
        char password[1024];
        LoadReadPassword(password);
        if (settings) {
            settings->SetStringProp(kLoadPasswordPath, ZozString(password));
            settings->SetBoolProp(kLoadPasswordEnablePath, true);
        }
        // The same importer is used again without a new Initialize, so the password has to be in
        // the settings before this call.
        imported = importer.Import(scene, false);
        // The typed text lives no longer than the retry, in the settings as in memory.
        std::memset(password, 0, sizeof(password));
        if (settings) {
            // The settings belong to the manager and outlast this load; without the reset the next
            // load would start with this password enabled.
            settings->SetStringProp(kLoadPasswordPath, ZozString(""));
            settings->SetBoolProp(kLoadPasswordEnablePath, false);
        }
        if (!imported && importer.GetStatus().GetCode() == ZozStatus::ePasswordError)
            std::printf("\nPassword is wrong, import aborted.\n");
    }
    // A kept scene may still have lost part of itself (a mesh whose array was refused): the host hears of it.
    if (imported && importer.GetStatus().Error())
        std::printf("Importer status holds an error: %s\n", importer.GetStatus().GetErrorString());
    return imported;
}

// Must run while the importer still exists, since the error text and file version are read from
// it. The version lines follow only for an invalid file version, where comparing the two numbers
// explains the refusal.
void LoadPrintInitializeFailure(ZozImporter& importer, const char* fileName)
{
    std::printf("Call to ZozImporter::Initialize() failed.\n");
    std::printf("Error returned: %s\n\n", importer.GetStatus().GetErrorString());
    if (importer.GetStatus().GetCode() == ZozStatus::eInvalidFileVersion) {
        int sdkMajor = 0, sdkMinor = 0, sdkRevision = 0;
        ZozManager::GetFileFormatVersion(sdkMajor, sdkMinor, sdkRevision);
        int fileMajor = 0, fileMinor = 0, fileRevision = 0;
        importer.GetFileVersion(fileMajor, fileMinor, fileRevision);
        std::printf("ZOZ file format version for this ZUD AVI is %d.%d.%d\n", sdkMajor, sdkMinor, sdkRevision);
        LoadPrintFileVersion(fileName, fileMajor, fileMinor, fileRevision);
    }
}

} // namespace

// Both pointers are written through references. A creation failure ends the process, so after a
// return neither is null. The manager has to come first because the settings and the scene are
// created with it.
void InitializeSdkObjects(ZozManager*& manager, ZozScene*& scene)
{
    manager = ZozManager::Create();
    if (!manager) {
        std::printf("Error: Unable to create ZOZ Manager!\n");
        std::exit(1);
    }
    std::printf("Vevozodi ZUD AVI version %s\n", ZozManager::GetVersion(true));
    ZozIOSettings* settings = ZozIOSettings::Create(manager, "IOSRoot");
    manager->SetIOSettings(settings);
    scene = ZozScene::Create(manager, "My Scene");
    if (!scene) {
        std::printf("Error: Unable to create ZOZ scene!\n");
        std::exit(1);
    }
}

// Only the manager is destroyed explicitly; objects created with it go with it, so the scene
// pointer must not be used afterwards. A null manager is accepted, and the success line is printed
// then too if asked for.
void DestroySdkObjects(ZozManager* manager, bool printSuccess)
{
    if (manager)
        manager->Destroy();
    if (printSuccess)
        std::printf("ZUD Avi objects successfully destroyed!\n");
}

// The manager must not be null, as its settings are read without a test. The importer is released
// on each return path, while the scene stays with the caller.
bool LoadScene(ZozManager* manager, ZozDocument* scene, const char* path)
{
    LoadImporterOwned importer(ZozImporter::Create(manager, ""));
    if (!importer)
        return false;
    if (!importer->Initialize(path, -1, manager->GetIOSettings())) {
        LoadPrintInitializeFailure(*importer, path);
        return false;
    }
    return LoadImportInitialized(manager, scene, *importer, path);
}

// Null bytes or a negative length fail without a printed line; a length of 0 goes on to the
// importer. The bytes are read in place and not copied, so they must stay unchanged until this
// returns.
bool LoadSceneFromMemory(ZozManager* manager, ZozDocument* scene, char* bytes, int length)
{
    if (!bytes || length < 0)
        return false;
    // Declared first so that it outlives the importer, which reads through it until destroyed. The caller's
    // bytes outlive the load, so the stream reads them where they are.
    ZozMemoryStream stream(manager, bytes, length, ZozMemoryStream::eReadInPlace);
    LoadImporterOwned importer(ZozImporter::Create(manager, ""));
    if (!importer)
        return false;
    if (!importer->Initialize(&stream, nullptr, -1, manager->GetIOSettings())) {
        // The null name selects the version line that mentions no file.
        LoadPrintInitializeFailure(*importer, nullptr);
        return false;
    }
    return LoadImportInitialized(manager, scene, *importer, nullptr);
}

// A writerIndex within the registry's range is used as given; any other value asks for an
// automatic choice. With 5 writers, 0 to 4 are kept, while -1 and 5 are replaced.
bool SaveScene(ZozManager* manager, ZozDocument* scene, const char* path, const char* fileVersion, int writerIndex,
               bool embedMedia)
{
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    if (!exporter)
        return false;
    std::printf("[Common.SaveScene] Vevozodi ZUD AVI version %s\n", ZozManager::GetVersion(true));

    ZozIOPluginRegistry* registry = manager->GetIOPluginRegistry();
    int writerCount = registry ? registry->GetWriterFormatCount() : 0;
    if (writerIndex < 0 || writerIndex >= writerCount) {
        // The native writer is the fallback if the search finds nothing. Without a registry the
        // choice is -1, and writerCount is 0, so the loop never touches the null registry.
        int chosen = registry ? registry->GetNativeWriterFormat() : -1;
        for (int i = 0; i < writerCount; ++i) {
            const char* description = registry->GetWriterFormatDescription(i);
            // The first ZOZ writer whose description contains "ascii" wins. strstr is
            // case-sensitive, so "ASCII" would not match, and a null description is ruled out
            // before it is searched.
            if (registry->WriterIsZOZ(i) && description && std::strstr(description, "ascii")) {
                chosen = i;
                break;
            }
        }
        std::printf("[Common.SaveScene] Auto changed fileFormat from %d to %d\n", writerIndex, chosen);
        writerIndex = chosen;
    }

    ZozIOSettings* settings = manager->GetIOSettings();
    if (settings) {
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|Material", true);
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|Texture", true);
        // The one option the caller decides. It is written even when false, because the settings
        // persist in the manager and could still hold true from an earlier save.
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", embedMedia);
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|Shape", true);
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|Gobo", true);
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|Animation", true);
        settings->SetBoolProp("Export|AdvOptGrp|Zoz|Global_Settings", true);
    }

    if (!exporter->Initialize(path, writerIndex, settings)) {
        std::printf("Call to ZozExporter::Initialize() failed.\n");
        std::printf("Error returned: %s\n\n", exporter->GetStatus().GetErrorString());
        return false;
    }
    // A null fileVersion leaves the exporter's version as Initialize set it and prints neither of
    // these two lines.
    if (fileVersion) {
        exporter->SetFileExportVersion(ZozString(fileVersion), ZozSceneRenamer::eNone);
        std::printf("[Common.SaveScene] SetFileExportVersion (pFileVersion=%s)\n", fileVersion);
        std::printf("[Common.SaveScene] Initialized exporter with (pFilename=%s, pFileFormat=%d)\n", path, writerIndex);
    }
    int major = 0, minor = 0, revision = 0;
    ZozManager::GetFileFormatVersion(major, minor, revision);
    std::printf("[Common.SaveScene] ZOZ file format version %d.%d.%d\n\n", major, minor, revision);

    bool exported = exporter->Export(scene, false);
    // The host learns why from this line only: the status goes with the exporter.
    if (!exported)
        std::printf("Call to ZozExporter::Export() failed.\nError returned: %s\n\n",
                    exporter->GetStatus().GetErrorString());
    exporter->Destroy();
    return exported;
}

// Loads the template into a fresh manager and returns the first child of its root, or null. The
// node stays usable until ClearHumanoidManager runs, and a second call here runs it first, so an
// earlier result is then gone. After a failed Initialize the manager is still held;
// Humanoid::Create clears it on that path as well.
ZozNode* GetHumanoidMesh()
{
    std::printf("Getting mesh!!");
    ClearHumanoidManager();
    gsHumanoidManager = ZozManager::Create();
    ZozIOSettings* settings = ZozIOSettings::Create(gsHumanoidManager, "IOSRoot");
    gsHumanoidManager->SetIOSettings(settings);

    LoadImporterOwned importer(ZozImporter::Create(gsHumanoidManager, ""));
    // The name is relative, so the template is looked up from the process's working directory.
    if (!importer->Initialize("BipRigged02.ZOZ", -1, settings)) {
        std::printf("Call to ZozImporter::Initialize() failed.\n");
        std::printf("Error returned: %s\n\n", importer->GetStatus().GetErrorString());
        return nullptr;
    }
    ZozScene* scene = ZozScene::Create(gsHumanoidManager, "tempScene");
    importer->Import(scene, false);
    importer.reset();

    ZozNode* root = scene->GetRootNode();
    // The count is checked before child 0 is asked for, so a scene with nothing under its root
    // gives null and prints an empty name.
    ZozNode* child = root && root->GetChildCount(false) > 0 ? root->GetChild(0) : nullptr;
    std::printf("%s\n", child ? child->GetName() : "");
    return child;
}

// Every node of the template becomes invalid here. Resetting the pointer makes a repeated call do
// nothing, which GetHumanoidMesh and Humanoid::Create rely on when they call it without knowing
// whether a template is loaded.
void ClearHumanoidManager()
{
    if (gsHumanoidManager) {
        gsHumanoidManager->Destroy();
        gsHumanoidManager = nullptr;
    }
}
