/*
 * Gives each test a private folder and undoes what the test changed in the process around it.
 * SetUp records TMPDIR and the current folder before it makes mRoot; TearDown restores both and
 * then deletes the tree. In between, At builds the paths that the read and write helpers can take.
 */
#pragma once
// A fresh folder per test (mkdtemp) that is removed afterwards, with TMPDIR and the current folder restored.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace zudavi_test {

class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // Unset and empty are different states: an empty TMPDIR is put back empty, a missing one
        // is unset again.
        mHadTmpDir = tmp != nullptr;
        if (tmp)
            mSavedTmpDir = tmp;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        mSavedCwd = cwd;

        std::string pattern = "/tmp/zozfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char real[PATH_MAX];
        // Where /tmp is a link, the resolved path matches what getcwd reports inside the folder.
        ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
        mRoot = real;
    }

    void TearDown() override
    {
        // Leave the folder before deleting it.
        EXPECT_EQ(chdir(mSavedCwd.c_str()), 0);
        if (mHadTmpDir)
            setenv("TMPDIR", mSavedTmpDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // Depth first without following links, so nothing outside the folder is touched.
        nftw(mRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string At(const std::string& name) const { return mRoot + "/" + name; }

    void WriteFile(const std::string& path, const std::string& content) const
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void EnterRoot() const { ASSERT_EQ(chdir(mRoot.c_str()), 0); }

    std::string mRoot;

private:
    // Removes a file or an empty folder; a nonzero result ends the walk.
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

    bool mHadTmpDir = false;
    std::string mSavedTmpDir;
    std::string mSavedCwd;
};

} // namespace zudavi_test
