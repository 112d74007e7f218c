#include "jobs/Backup.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

TEST(BackupName, ReplacesTheLastExtension) {
    EXPECT_EQ(BackupName("text.txt"), "text.bak");
    EXPECT_EQ(BackupName("a.b.txt"), "a.b.bak");
    EXPECT_EQ(BackupName("readme"), "readme.bak");
    EXPECT_EQ(BackupName("/dir.d/readme"), "/dir.d/readme.bak");
    EXPECT_EQ(BackupName("B.BAK"), "B.bak");
    EXPECT_EQ(BackupName("/x/a.txt"), "/x/a.bak");
}

TEST(RenameWithoutReplacing, NeverOverwritesAnExistingFile) {
    test::TempDir dir;
    test::WriteFile(dir / "text.txt", "new");
    test::WriteFile(dir / "text.bak", "old backup");
    EXPECT_FALSE(RenameWithoutReplacing(dir / "text.txt", dir / "text.bak"));
    EXPECT_EQ(test::ReadFile(dir / "text.bak"), "old backup");
    EXPECT_EQ(test::ReadFile(dir / "text.txt"), "new");

    EXPECT_TRUE(RenameWithoutReplacing(dir / "text.txt", dir / "other.bak"));
    EXPECT_EQ(test::ReadFile(dir / "other.bak"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "text.txt"));
    EXPECT_FALSE(RenameWithoutReplacing(dir / "missing", dir / "x"));
}

} // namespace
} // namespace morvex
