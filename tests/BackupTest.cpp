#include "jobs/Backup.h"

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

TEST(IsBackupName, InAnyLetterCase) {
    for (const char* name : {"b.bak", "B.BAK", "/x/c.Bak", ".bak"}) {
        EXPECT_TRUE(IsBackupName(name)) << name;
    }
    for (const char* name : {"b.txt", "bak", "b.bak.txt", "/d.bak/readme", "b.baks"}) {
        EXPECT_FALSE(IsBackupName(name)) << name;
    }
}

} // namespace
} // namespace morvex
