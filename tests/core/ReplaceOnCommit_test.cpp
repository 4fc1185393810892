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

// A rename over /dev/null would put a regular file in its place.
TEST(ReplaceOnCommit, DeviceIsWrittenInPlace)
{
    {
        ReplaceOnCommit output("/dev/null");
        EXPECT_EQ(output.TempName(), "/dev/null");
        EXPECT_TRUE(output.Commit());
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(ReplaceOnCommit, LinkKeepsPointingAtTheFileItNamesAndItsMode)
{
    Folder folder;
    const fs::path real = folder.path / "real.bin";
    const fs::path link = folder.path / "link.bin";
    std::ofstream(real) << "old";
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, link);
    {
        ReplaceOnCommit output(link.string());
        EXPECT_EQ(output.Target(), link.string());
        std::ofstream(output.TempName()) << "new";
        ASSERT_TRUE(output.Commit());
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), "new");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder.Entries(), 2u);
}

TEST(ReplaceOnCommit, FolderThatCannotHoldTheOutputIsRefused)
{
    Folder folder;
    EXPECT_THROW(ReplaceOnCommit((folder.path / "missing" / "out.bin").string()), SimpleException);
}

}  // namespace
