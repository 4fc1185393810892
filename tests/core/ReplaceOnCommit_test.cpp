#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/ReplaceOnCommit.h"
#include "core/SimpleException.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("qvx_replace_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    size_t Entries() const { return size_t(std::distance(fs::directory_iterator(path), fs::directory_iterator())); }
};

std::string Slurp(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(ReplaceOnCommit, ExistingOutputSurvivesUntilCommitThenIsReplacedWhole)
{
    Folder folder;
    const fs::path out = folder.path / "out.bin";
    std::ofstream(out) << "old";
    {
        ReplaceOnCommit output(out.string());
        EXPECT_EQ(fs::path(output.TempName()).parent_path(), folder.path);
        std::ofstream(output.TempName()) << "new";
        EXPECT_EQ(Slurp(out), "old");
        ASSERT_TRUE(output.Commit());
    }
    EXPECT_EQ(Slurp(out), "new");
    EXPECT_EQ(folder.Entries(), 1u);
}

TEST(ReplaceOnCommit, UncommittedTemporaryIsRemovedAndOutputKept)
{
    Folder folder;
    const fs::path out = folder.path / "out.bin";
    std::ofstream(out) << "old";
    {
        ReplaceOnCommit output(out.string());
        std::ofstream(output.TempName()) << "partial";
    }
    EXPECT_EQ(Slurp(out), "old");
    EXPECT_EQ(folder.Entries(), 1u);
}

TEST(ReplaceOnCommit, FolderThatCannotHoldTheOutputIsRefused)
{
    Folder folder;
    EXPECT_THROW(ReplaceOnCommit((folder.path / "missing" / "out.bin").string()), SimpleException);
}

}  // namespace
