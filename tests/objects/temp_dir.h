/*
 * Gives each test its own folder, made in SetUp and deleted in TearDown, with helpers that build
 * paths in it and write and read files byte for byte.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace zudavi_test {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TempDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zudavi-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mPath = pattern;
    }

    void TearDown() override
    {
        // An empty path means SetUp made no folder, so there is nothing to remove.
        if (!mPath.empty())
            std::filesystem::remove_all(mPath);
    }

    std::string PathOf(const std::string& name) const { return mPath + "/" + name; }

    std::string Write(const std::string& name, const std::string& content) const
    {
        std::string path = PathOf(name);
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the caller gets the path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string Read(const std::string& path) { return ReadFile(path); }

    std::string mPath;
};

} // namespace zudavi_test
