#pragma once
// A processor that copies a binding table's shader files and their includes into one folder.
//
// For a binding table, the description file named by "DescAbsoluteURL" and every file it pulls in through
// #include, recursively, are copied into the folder "RootProcessPath"; the include directives of the copies are
// rewritten to name the other copies, and "DescAbsoluteURL" becomes the list of copies. An empty
// "RootProcessPath" gets a private folder of the temporary folder, which the cleanup removes with everything in
// it; in a folder the caller named, the cleanup removes only the copies this processor made.

#include <cstdint>

#include "zudavi/base/zozdynamicarray.h"
#include "zudavi/base/zozhashmap.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/utilities/zozprocessor.h"

namespace zudavi {

class ZozBindingTable;

class ZozProcessorShaderDependency : public ZozProcessor
{
    ZOZOBJECT_DECLARE(ZozProcessorShaderDependency, ZozProcessor)

public:
    // Longest shader file read, less one: a file that fills this many bytes is refused.
    static constexpr int kShaderBufferSize = 5242880;
    // Highest number a copy's name gets when the plain name is taken.
    static constexpr int kMaxCopyNumber = 9997;
    // Deepest chain of includes followed below a description file.
    static constexpr int kMaxIncludeDepth = 64;
    static constexpr int kDependencyBucketCount = 30;

    struct Dependency
    {
        ZozString mCopyPath;
        ZozString mExtra;
    };
    // One include directive found in a file.
    struct FilePathData
    {
        // From "#include" through the closing delimiter, as written.
        ZozString mDirective;
        ZozString mResolvedPath;
        ZozString mExtra;
    };
    struct StringHash
    {
        // The text's own hash.
        static uint32_t Hash(const ZozString& text);
        // The hash mixed once more; its remainder by the bucket count is the bucket.
        uint32_t operator()(const ZozString& text) const;
    };
    using DependencyMap = ZozHashMap<ZozString, Dependency, StringHash>;

    ZozPropertyT<ZozString> RootProcessPath;
    ZozPropertyT<bool> CleanupOnDestroy;
    // Declared for the file format; nothing reads it.
    ZozPropertyT<ZozString> AdditionalIncludePaths;

    void ConstructProperties(bool forceSet) override;

    // False when "DescAbsoluteURL" is empty, else whether every one of its URLs was added.
    bool ParseDependencies(const ZozBindingTable& table);
    // Copies the file and, recursively, its includes; true at once for a file already in the map.
    bool AddDependency(ZozString& path);
    bool AddSystemPaths() { return true; }
    // Removes the private folder with its contents, or else only the copies made in the caller's folder, and
    // empties "RootProcessPath".
    void ClearProcessedFiles();
    const DependencyMap& GetDependencies() const { return mDependencies; }

    // The include directives of the file, their names resolved with manager. False for a file that cannot be
    // read (not a regular file, or too large) or for an include that does not resolve; the directives found
    // before it stay in list.
    virtual bool GetIncludePaths(const ZozString& path, ZozDynamicArray<FilePathData>& list,
                                 const ZozXRefManager& manager) const;
    // Writes source to target with every directive of list pointing at its dependency's copy. False, with target
    // left as it was, when an entry's file is not in the map, the source cannot be read, or target is not a
    // regular file (or no longer the copy made under that name); false also when the writing fails.
    virtual bool ReplaceUrls(const ZozString& source, const ZozString& target,
                             const ZozDynamicArray<FilePathData>& list) const;

protected:
    ZozProcessorShaderDependency(ZozManager& manager, const char* name);
    ~ZozProcessorShaderDependency() override;

    void Destruct(bool recursive) override;
    bool internal_ProcessObject(ZozObject* object) override;

private:
    struct MadeCopy
    {
        ZozString mPath;
        uint64_t mDevice;
        uint64_t mInode;
    };

    // Copies path under the first free name of the folder; target receives the name.
    bool CopyToFreeName(const ZozString& path, ZozString& target);
    // The copy's name as an include of another copy names it.
    ZozString CopyNameFromRoot(const ZozString& copy) const;

    DependencyMap mDependencies{kDependencyBucketCount};
    ZozXRefManager mXRefManager;
    // The private folder this processor made, with a trailing '/'; empty when none.
    ZozString mMadeFolder;
    // Every copy made outside that folder, so that cleanup removes these and nothing else.
    ZozDynamicArray<MadeCopy> mMadeCopies;
    int mDepth = 0;
};

} // namespace zudavi
