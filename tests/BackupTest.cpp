/*
 * Pins down by example how a backup name is made from a path and which names count as backups;
 * both rules look only at the part after the last slash.
 */
#include "jobs/Backup.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

TEST(BackupName, ReplacesTheLastExtension) {
    EXPECT_EQ(BackupName("text.txt"), "text.bak");
    EXPECT_EQ(BackupName("a.b.txt"), "a.b.bak");
    EXPECT_EQ(BackupName("readme"), "readme.bak");
    EXPECT_EQ(BackupName("/dir.d/readme"), "/dir.d/readme.bak");
    // The suffix is written in lower case even when it replaces ".BAK", so the result differs from
    // the input only in case.
    EXPECT_EQ(BackupName("B.BAK"), "B.bak");
    EXPECT_EQ(BackupName("/x/a.txt"), "/x/a.bak");
}

TEST(BackupName, ADotThatBeginsTheNameStartsNoExtension) {
    // Otherwise every dot file of a folder would share the backup name ".bak".
    EXPECT_EQ(BackupName(".profile"), ".profile.bak");
    EXPECT_EQ(BackupName("/home/eva/.bashrc"), "/home/eva/.bashrc.bak");
    EXPECT_EQ(BackupName("dir.d/.bashrc"), "dir.d/.bashrc.bak");
    EXPECT_EQ(BackupName(".config.old"), ".config.bak");
    EXPECT_EQ(BackupName(".bak"), ".bak.bak");
}

TEST(IsBackupName, InAnyLetterCase) {
    for (const char* name : {"b.bak", "B.BAK", "/x/c.Bak", ".x.bak"}) {
        EXPECT_TRUE(IsBackupName(name)) << name;
    }
    // ".bak" alone is a dot file with no extension, so it is no backup.
    for (const char* name : {"b.txt", "bak", ".bak", "b.bak.txt", "/d.bak/readme", "b.baks"}) {
        EXPECT_FALSE(IsBackupName(name)) << name;
    }
}

} // namespace
} // namespace morvex
