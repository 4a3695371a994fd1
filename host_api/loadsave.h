#pragma once
// The roads into and out of the engine: a manager with its settings and an empty scene, its destruction, the
// import of an ZOZ file from a path or from bytes, the export of a scene, and the humanoid template loader.
// Every load and save prints its progress lines to standard output.

namespace zudavi {
class ZozManager;
class ZozScene;
class ZozDocument;
class ZozNode;
} // namespace zudavi

// Sets both or ends the process with status 1.
void InitializeSdkObjects(zudavi::ZozManager*& manager, zudavi::ZozScene*& scene);
// A null manager is allowed; the line is printed whenever asked for.
void DestroySdkObjects(zudavi::ZozManager* manager, bool printSuccess);
bool LoadScene(zudavi::ZozManager* manager, zudavi::ZozDocument* scene, const char* path);
// The bytes are copied before the import starts; null bytes or a negative length load nothing.
bool LoadSceneFromMemory(zudavi::ZozManager* manager, zudavi::ZozDocument* scene, char* bytes, int length);
// A writer index outside the registry picks the first ZOZ writer described as "ascii".
bool SaveScene(zudavi::ZozManager* manager, zudavi::ZozDocument* scene, const char* path, const char* fileVersion,
               int writerIndex, bool embedMedia);

// The first child of the root of "BipRigged02.ZOZ" in the current folder, in a manager of its own that lives
// until ClearHumanoidManager.
zudavi::ZozNode* GetHumanoidMesh();
void ClearHumanoidManager();
