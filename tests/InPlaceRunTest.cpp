// The in-place runs, of one file and of a folder, on real files in a temporary folder.

#include "jobs/InPlaceRun.h"
#include "RecordingObserver.h"
#include "RecordingView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace morvex {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadFile;
using test::WriteFile;

using Strings = std::vector<std::string>;

// Ends in CRLF and, like its counterpart below, is 16 bytes long: each letter is one byte in both
// encodings, so Ž goes from 0x8E to 0xA6 and ň from 0xF2 to 0xE5. Tests can therefore compare
// whole files byte for byte.
const Bytes kWindows = "\x8E\x6Clu\x9Dou\xE8k\xFD k\xF9\xF2\r\n";   // Žluťoučký kůň
const Bytes kLatin2 = "\xA6\x6Clu\x9Cou\x9F\x6B\xEC k\x85\xE5\r\n"; // the same in Latin II

// Gives each test a folder, view, observer and request of its own, since googletest builds a new
// fixture per test. The helpers read the request when they are called, so a test changes its
// fields first and runs afterwards.
class InPlaceRun : public testing::Test {
protected:
    RunOutcome RunFile(const std::string& file) {
        return RunInPlace(conversion, file, request, observer);
    }
    RunOutcome RunFolder(const std::string& mask) {
        return RunDirectory(conversion, mask, request, observer);
    }

    test::TempDir dir;
    test::RecordingView view;
    test::RecordingObserver observer;
    // Built from the view, so it must stay declared below it: members are initialised in the order
    // of declaration.
    Conversion conversion{view};
    // The default pair, Windows 1250 into Latin II with the source given; tests that need
    // detection or another target override single fields.
    RunRequest request{.source = Encoding::W, .target = Encoding::L};
};

TEST_F(InPlaceRun, ConvertsAFileAndKeepsTheOriginalAsItsBackup) {
    // The mode is set by chmod rather than left to the umask, so the check for 0640 below means
    // the same on any machine.
    WriteFile(dir / "text.txt", kWindows);
    ::chmod((dir / "text.txt").c_str(), 0640);
    const RunOutcome outcome = RunFile(dir / "text.txt");
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_FALSE(outcome.refusal);
    EXPECT_EQ(ReadFile(dir / "text.txt"), kLatin2);
    EXPECT_EQ(ReadFile(dir / "text.bak"), kWindows);
    EXPECT_EQ(fs::status(dir / "text.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The whole list is compared, so an extra report would fail too. The source is named as
    // text.bak, because that is where the original bytes are once the run is over.
    EXPECT_EQ(observer.reports,
              (Strings{"converting " + (dir / "text.bak") + " -> " + (dir / "text.txt"),
                       "converted " + (dir / "text.txt")}));
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 2u); // no temporary file is left
}

TEST_F(InPlaceRun, DetectsTheSourceFirstWhenAsked) {
    WriteFile(dir / "text.txt", kWindows);
    // A source that does not fit the text: the result can equal the Latin II bytes only if the
    // detected encoding takes the place of the one in the request.
    request.source = Encoding::I;
    request.detect = true;
    RunFile(dir / "text.txt");
    EXPECT_EQ(ReadFile(dir / "text.txt"), kLatin2);
    // The detection is the second report of the run; this index relies on that order.
    EXPECT_EQ(observer.reports[1], "detected " + (dir / "text.txt") + " W");
}

// Runs each case in a folder of its own and compares the listing before and after, so a backup, a
// renamed original or a leftover temporary would show. The last report must give the reason
// together with the path.
TEST_F(InPlaceRun, RefusalsAndSkipsChangeNothing) {
    struct Case {
        const char* name;
        Bytes content;
        std::optional<Encoding> target;
        bool backupTaken;
        std::string report; // the last report, with the file's name after it
    };
    // The two backup names differ in case to show that the extension is matched without regard to
    // it. DATA.DBF holds plain text, not a table, so its name alone is enough for the refusal into
    // UTF-8.
    const Case cases[] = {
        {"B.BAK", kWindows, Encoding::L, false, "refused backup name"},
        {"b.Bak", kWindows, Encoding::L, false, "refused backup name"},
        {"text.txt", kWindows, Encoding::K8, false, "refused undefined pair"},
        {"empty.txt", "", Encoding::L, false, "skipped empty"},
        {"taken.txt", kWindows, Encoding::L, true, "skipped backup taken"},
        {"DATA.DBF", kWindows, Encoding::U, false, "refused dbase into utf-8"},
    };
    for (const Case& c : cases) {
        test::TempDir folder;
        WriteFile(folder / c.name, c.content);
        if (c.backupTaken) {
            WriteFile(folder / "taken.bak", "older backup");
        }
        const auto before = test::FolderListing(folder.Path());
        // Set anew in each round, because the request is shared by the cases and K8 from one would
        // otherwise carry over to the next.
        request.target = c.target;
        request.detect = true; // a taken backup name is seen before detection
        // The observer is shared as well; without clearing, a case that reported nothing would
        // pass or fail on the report of the one before.
        observer.reports.clear();
        const RunOutcome outcome = RunFile(folder / c.name);
        EXPECT_EQ(outcome.converted, 0) << c.name;
        EXPECT_EQ(test::FolderListing(folder.Path()), before) << c.name;
        // Must stop the test rather than just record a failure: back() on an empty list is
        // undefined.
        ASSERT_FALSE(observer.reports.empty()) << c.name;
        EXPECT_EQ(observer.reports.back(), c.report + " " + (folder / c.name)) << c.name;
    }
}

// A folder's listing tells which backup names are free; one taken after it (here
// while the file before converts) is still never replaced: the file is refused at
// its commit and keeps its text, and the name keeps what took it.
TEST_F(InPlaceRun, ABackupNameTakenAfterTheListingIsNeverReplaced) {
    // Uses the report that a.txt is being converted as its moment to act: the folder has been
    // listed by then and b.txt has not had its turn.
    class TakesABackupName : public test::RecordingObserver {
    public:
        explicit TakesABackupName(std::string name) : name_(std::move(name)) {}
        void Converting(const std::string& source, const std::string& target) override {
            // The base class still records the report, so the reports can be checked as with the
            // plain observer.
            RecordingObserver::Converting(source, target);
            if (target.ends_with("/a.txt")) {
                WriteFile(name_, "taken since");
            }
        }

    private:
        std::string name_;
    };
    WriteFile(dir / "a.txt", kWindows);
    WriteFile(dir / "b.txt", kWindows);
    // Asks the request for the backup name instead of spelling it out, so the test follows the
    // naming rule in use.
    const std::string taken = dir / request.backup.Of("b.txt");
    TakesABackupName takes(taken);
    // Calls the run directly, since the helper would pass the fixture's observer and the name
    // would not be taken.
    const RunOutcome outcome = RunDirectory(conversion, dir / "*.txt", request, takes);
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_EQ(ReadFile(dir / "a.txt"), kLatin2);
    EXPECT_EQ(ReadFile(dir / "b.txt"), kWindows);
    EXPECT_EQ(ReadFile(taken), "taken since");
    // The four are a.txt, its backup, b.txt and the file that took the backup name of b.txt.
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 4u); // no temporary is left
    EXPECT_EQ(takes.reports.back(), "skipped backup taken " + (dir / "b.txt"));
}

TEST_F(InPlaceRun, KeepsOwnerGroupAndModeWhenRootConvertsAUsersFile) {
    // Giving a file to another user needs privilege, so without root the setup below could not be
    // made.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can convert a file of another user";
    }
    WriteFile(dir / "private.txt", kWindows);
    ASSERT_EQ(::chown((dir / "private.txt").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir / "private.txt").c_str(), 0600), 0);
    RunFile(dir / "private.txt");
    struct stat converted {};
    struct stat backup {};
    ASSERT_EQ(::stat((dir / "private.txt").c_str(), &converted), 0);
    ASSERT_EQ(::stat((dir / "private.bak").c_str(), &backup), 0);
    EXPECT_EQ(ReadFile(dir / "private.txt"), kLatin2);
    // Both files must carry the user's identity: the converted one is new content under the old
    // name, and a backup with a wider mode would expose the private text.
    for (const struct stat& st : {converted, backup}) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// Replaces the file under conversion by a symbolic link to another file while the
// kernel runs, as an attacker racing the run would.
class SwapForLinkView : public test::RecordingView {
public:
    // Serves as a hook in the middle of the run, as the conversion sets the title while it works.
    void SetTitle(std::string_view title) override {
        RecordingView::SetTitle(title);
        if (!swapped.empty()) {
            // The old name has to go first, because creating a link fails where a name already
            // exists.
            fs::remove(swapped);
            fs::create_symlink(victim, swapped);
            // An empty name marks the swap as done, so later title changes leave the link alone.
            swapped.clear();
        }
    }
    std::string swapped;
    std::string victim;
};

TEST_F(InPlaceRun, AFileSwappedForALinkMidRunNeverRedirectsTheWrite) {
    WriteFile(dir / "victim", "not yours");
    ::chmod((dir / "victim").c_str(), 0600);
    WriteFile(dir / "text.txt", kWindows + Bytes(100000, 'x'));
    SwapForLinkView swapping;
    swapping.swapped = dir / "text.txt";
    swapping.victim = dir / "victim";
    // Needs a conversion of its own, since the fixture's is tied to the plain view and would not
    // trigger the swap.
    Conversion racing(swapping);
    const RunOutcome outcome = RunInPlace(racing, dir / "text.txt", request, observer);
    EXPECT_EQ(ReadFile(dir / "victim"), "not yours");
    // The mode is checked besides the content, as a chmod through the link would change the victim
    // without writing to it.
    EXPECT_EQ(fs::status(dir / "victim").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // The name no longer holds the file that was read: nothing takes it, and the
    // run says so.
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_EQ(observer.failures.size(), 1u);
    // Looks for the Czech word for "changed" in the message, so the failure must give the reason
    // and not just happen.
    EXPECT_NE(observer.failures[0].find("změnil"), std::string::npos) << observer.failures[0];
    EXPECT_TRUE(fs::is_symlink(dir / "text.txt"));
    EXPECT_FALSE(fs::exists(dir / "text.bak"));
    // The victim and the link; the converted text has been discarded.
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 2u); // no temporary file
}

// Puts seven entries in the folder, and the counts below add up to them: 2 converted, 4 skipped
// and 1 refused. The skipped ones are b.bak, sub, link.txt and pipe, so the mask *.* also takes in
// names without a dot.
TEST_F(InPlaceRun, FolderRunConvertsRegularFilesOnlyInNameOrder) {
    fs::create_directory(dir / "d");
    fs::create_directory(dir / "d/sub");
    // Shares the backup name a.bak with a.htm. As "h" sorts before "t", a.htm gets it and a.txt
    // has to be refused; another order would swap the two results.
    WriteFile(dir / "d/a.txt", kWindows);
    WriteFile(dir / "d/a.htm", kWindows);
    WriteFile(dir / "d/b.bak", kWindows);
    WriteFile(dir / "d/c.txt", kWindows);
    WriteFile(dir / "d/sub/s.txt", kWindows);
    fs::create_symlink("c.txt", dir / "d/link.txt");
    // Opening a pipe for reading blocks until a writer comes, so a run that tried to read it would
    // hang here.
    ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
    const RunOutcome outcome = RunFolder(dir / "d/*.*");
    EXPECT_EQ(outcome.converted, 2);
    EXPECT_EQ(outcome.skipped, 4);
    EXPECT_EQ(outcome.refused, 1);                 // a.txt: its backup name is taken
    EXPECT_EQ(ReadFile(dir / "d/a.htm"), kLatin2); // first by name: a.bak is its backup
    EXPECT_EQ(ReadFile(dir / "d/a.bak"), kWindows);
    EXPECT_EQ(ReadFile(dir / "d/a.txt"), kWindows); // its backup name was taken
    EXPECT_EQ(ReadFile(dir / "d/c.txt"), kLatin2);  // once, not again through the link
    EXPECT_EQ(ReadFile(dir / "d/c.bak"), kWindows);
    EXPECT_EQ(ReadFile(dir / "d/b.bak"), kWindows);
    EXPECT_EQ(ReadFile(dir / "d/sub/s.txt"), kWindows);
    EXPECT_EQ(fs::read_symlink(dir / "d/link.txt"), "c.txt");
    EXPECT_EQ(observer.reports.front(), "started");
    EXPECT_EQ(view.statuses.front(), "Zjišťuji velikost...");

    // A second run converts nothing.
    const auto before = test::FolderListing(dir / "d");
    EXPECT_EQ(RunFolder(dir / "d/*.*").converted, 0);
    EXPECT_EQ(test::FolderListing(dir / "d"), before);
}

TEST_F(InPlaceRun, BinaryFilesAreLeftAloneAndADbaseTableIsNot) {
    fs::create_directory(dir / "d");
    // A program, an image, an archive: each holds a NUL byte at its start, and bytes
    // that would be letters in Windows 1250.
    fs::copy_file("/bin/true", dir / "d/program");
    // The length is given because the literal holds NUL bytes and would end at the first one: 8
    // bytes of signature, 4 of length and 4 of chunk type make 16.
    const Bytes png = Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + "\x8E\xE8" + kWindows;
    WriteFile(dir / "d/picture.png", png);
    WriteFile(dir / "d/text.txt", kWindows);
    // With -n gzip stores neither name nor time, which leaves zero bytes in the header, so the
    // archive counts as binary however short it is.
    const Bytes gzip = test::RunProgram({"gzip", "-c", "-n", dir / "d/text.txt"}).out;
    WriteFile(dir / "d/text.gz", gzip);
    // A NUL late in the first 32 KiB still makes a file binary; one beyond does not.
    WriteFile(dir / "d/late.dat", Bytes(30000, 'a') + Bytes(1, '\0') + kWindows);
    WriteFile(dir / "d/long.txt", Bytes(40000, 'a') + Bytes(1, '\0') + kWindows);
    // A dBASE table: NUL bytes in its header, converted by the table step.
    const std::vector<test::DbaseField> fields = {{"TEXT", 'C', kWindows.size()}};
    // The leading space is the deletion flag of a live record. The field is exactly as wide as the
    // text, and the Latin II text has the same length, so the record keeps its layout.
    WriteFile(dir / "d/table.dbf", test::DbaseTable(0x03, fields, {" " + kWindows}));
    const Bytes program = ReadFile(dir / "d/program");
    const RunOutcome outcome = RunFolder(dir / "d/*");
    EXPECT_EQ(outcome.converted, 3); // text.txt, long.txt, table.dbf
    // The program, the picture, the archive and late.dat. Skipped files claim no backup name:
    // text.gz comes before text.txt, yet text.bak stays free for the latter.
    EXPECT_EQ(outcome.skipped, 4);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(ReadFile(dir / "d/program"), program);
    EXPECT_EQ(ReadFile(dir / "d/picture.png"), png);
    EXPECT_EQ(ReadFile(dir / "d/text.gz"), gzip);
    EXPECT_EQ(ReadFile(dir / "d/text.txt"), kLatin2);
    EXPECT_EQ(ReadFile(dir / "d/long.txt"), Bytes(40000, 'a') + Bytes(1, '\0') + kLatin2);
    // One field makes a header of 32 + 32 + 1 = 65 bytes; from there on the records must match a
    // table built with the converted text.
    EXPECT_EQ(ReadFile(dir / "d/table.dbf").substr(65), // past the header
              test::DbaseTable(0x03, fields, {" " + kLatin2}).substr(65));
    for (const char* binary : {"program", "picture.png", "text.gz", "late.dat"}) {
        EXPECT_NE(std::find(observer.reports.begin(), observer.reports.end(),
                            "skipped binary " + dir / "d/" + binary),
                  observer.reports.end())
            << binary;
    }
    EXPECT_FALSE(fs::exists(dir / "d/picture.bak"));
    EXPECT_FALSE(fs::exists(dir / "d/program.bak"));

    // Named alone, a binary file is passed over too, and detection finds nothing in it.
    test::RecordingObserver alone;
    // A copy, so that turning detection on does not alter the fixture's request.
    RunRequest detecting = request;
    detecting.detect = true;
    EXPECT_EQ(RunInPlace(conversion, dir / "d/picture.png", detecting, alone).skipped, 1);
    EXPECT_EQ(ReadFile(dir / "d/picture.png"), png);
    const Detection detection = DetectFileEncoding(dir / "d/late.dat");
    EXPECT_TRUE(detection.binary);
    EXPECT_FALSE(detection.choice);
}

TEST_F(InPlaceRun, FolderRunTakesNamesThatAreNoUtf8AsTheirBytes) {
    fs::create_directory(dir / "d");
    // As UTF-8 the name is malformed: 0xE8 opens a three-byte sequence, but "t" cannot continue
    // one. A run that decoded names on the way would fail or look for another file.
    const std::string name = dir / "d/\xE8ten\xED"
                                   ".txt"; // "čtení.txt" in Windows 1250
    WriteFile(name, kWindows);
    EXPECT_EQ(RunFolder(dir / "d/*.txt").converted, 1);
    EXPECT_EQ(ReadFile(name), kLatin2);
    EXPECT_EQ(ReadFile(dir / "d/\xE8ten\xED"
                             ".bak"),
              kWindows);
}

TEST_F(InPlaceRun, FolderRunReportsTotalProgressAndTakesTheMask) {
    fs::create_directory(dir / "d");
    // 0x9A is š in Windows 1250 and 0xE7 in Latin II, so a missed or doubly converted block would
    // show in the comparison.
    WriteFile(dir / "d/one.txt", Bytes(40000, '\x9A'));
    WriteFile(dir / "d/two.txt", Bytes(40000, '\x9A'));
    WriteFile(dir / "d/skip.dat", Bytes(40000, '\x9A'));
    RunFolder(dir / "d/*.txt");
    EXPECT_EQ(ReadFile(dir / "d/one.txt"), Bytes(40000, '\xE7'));
    EXPECT_EQ(ReadFile(dir / "d/skip.dat"), Bytes(40000, '\x9A'));
    // The total reaches 100 although the 40,000 bytes of skip.dat, outside the mask, are not
    // converted.
    EXPECT_EQ(view.totalGauge.back(), 100);
    EXPECT_EQ(view.titles.back(), "100% převádění");
    EXPECT_EQ(std::count(view.statuses.begin(), view.statuses.end(), ""), 0); // kept to the end
}

TEST_F(InPlaceRun, FolderRunWithAnUndefinedPairRenamesNothing) {
    fs::create_directory(dir / "d");
    WriteFile(dir / "d/a.txt", kWindows);
    request.target = Encoding::K8;
    const RunOutcome outcome = RunFolder(dir / "d/*.*");
    // The pair is the same for all files here, so the refusal belongs to the run as a whole and
    // comes before anything is renamed.
    EXPECT_EQ(outcome.refusal, Refusal::UndefinedPair);
    EXPECT_EQ(test::FolderListing(dir / "d").size(), 1u);
}

TEST_F(InPlaceRun, FolderRunIntoUtf8DeclaresItInPagesWhenAsked) {
    fs::create_directory(dir / "web");
    // 0x9E is ž in Windows 1250. It follows the declaration in each sample, so the text and the
    // declared name are checked together.
    WriteFile(dir / "web/page.html", "<meta charset=windows-1250>\x9E");
    WriteFile(dir / "web/other.htm", "<meta charset=windows-1250>\x9E");
    request.target = Encoding::U;
    request.rewriteCharset = true;
    // The comment holds a decoy, "charset=x>", ahead of the real declaration; it must stay, and
    // only the value inside header() may change.
    const Bytes script = "<?php /* charset=x> */ header('Content-Type: text/html; "
                         "charset=windows-1250'); ?>\x9E";
    WriteFile(dir / "web/script.php", script);
    ::chmod((dir / "web/script.php").c_str(), 0750);
    // The extension is in capitals to show that its case does not matter for declarations either.
    WriteFile(dir / "web/feed.RSS", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><r>\x9E</r>");
    WriteFile(dir / "web/styl.css", "@charset \"windows-1250\";\n/* \x9E */");
    EXPECT_EQ(RunFolder(dir / "web/*").converted, 5);
    EXPECT_EQ(ReadFile(dir / "web/page.html"), "<meta charset=utf-8>ž");
    EXPECT_EQ(ReadFile(dir / "web/other.htm"), "<meta charset=utf-8>ž"); // .htm is a page too
    EXPECT_EQ(ReadFile(dir / "web/script.php"),
              "<?php /* charset=x> */ header('Content-Type: text/html; charset=utf-8'); ?>ž");
    EXPECT_EQ(ReadFile(dir / "web/script.bak"), script);
    EXPECT_EQ(ReadFile(dir / "web/feed.RSS"), "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>ž</r>");
    EXPECT_EQ(ReadFile(dir / "web/styl.css"), "@charset \"utf-8\";\n/* ž */");
    EXPECT_EQ(fs::status(dir / "web/script.php").permissions(), fs::perms(0750));
    // Five files and their five backups.
    EXPECT_EQ(test::FolderListing(dir / "web").size(), 10u); // converted in one pass: no leftovers

    // The choice not to declare it leaves every page as converted.
    fs::remove_all(dir / "web");
    // Starts from an empty folder, since the backups of the first run would keep names taken.
    fs::create_directory(dir / "web");
    WriteFile(dir / "web/page.HTM", "<meta charset=windows-1250>\x9E");
    request.rewriteCharset = false;
    EXPECT_EQ(RunFolder(dir / "web/*").converted, 1);
    EXPECT_EQ(ReadFile(dir / "web/page.HTM"), "<meta charset=windows-1250>ž");
}

// A declaration that cannot be rewritten whole leaves its page as it was, refused;
// the other pages of the folder are converted.
TEST_F(InPlaceRun, APageWhoseDeclarationCannotBeRewrittenWholeIsRefusedUntouched) {
    fs::create_directory(dir / "web");
    // The tag opens at offset 30,000 and its charset stands beyond 70,000, so no single stretch of
    // 32 KiB holds both ends of the declaration.
    const Bytes cut = Bytes(30000, ' ') + "<meta http-equiv=\"Content-Type\" title=\"" +
                      Bytes(40000, 'x') + "\" content=\"text/html; charset=windows-1250\">\x9E";
    WriteFile(dir / "web/cut.html", cut);
    WriteFile(dir / "web/page.html", "<meta charset=windows-1250>\x9E");
    request.target = Encoding::U;
    request.rewriteCharset = true;
    const RunOutcome outcome = RunFolder(dir / "web/*");
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_EQ(outcome.refused, 1);
    EXPECT_EQ(ReadFile(dir / "web/cut.html"), cut);
    EXPECT_EQ(ReadFile(dir / "web/page.html"), "<meta charset=utf-8>ž");
    // The two pages and the backup of page.html.
    EXPECT_EQ(test::FolderListing(dir / "web").size(), 3u); // no backup, no temporary of cut.html
    EXPECT_NE(std::find(observer.reports.begin(), observer.reports.end(),
                        "refused declaration cut " + (dir / "web/cut.html")),
              observer.reports.end());
}

TEST_F(InPlaceRun, FolderRunWithDetectionSkipsFilesItCannotConvert) {
    fs::create_directory(dir / "d");
    WriteFile(dir / "d/a.txt", kWindows);
    WriteFile(dir / "d/b.txt", "žluťoučký\n"); // UTF-8 into Latin II has no conversion
    request.detect = true;
    // With no source given, the encoding can come from detection alone, file by file.
    request.source = std::nullopt;
    const RunOutcome outcome = RunFolder(dir / "d/*");
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_EQ(outcome.refused, 1);
    // A pair that fails for one file is counted under refused, while the refusal of the whole run
    // stays empty and the other files go on.
    EXPECT_FALSE(outcome.refusal);
    EXPECT_EQ(ReadFile(dir / "d/a.txt"), kLatin2);
    EXPECT_EQ(ReadFile(dir / "d/b.txt"), "žluťoučký\n");
    EXPECT_FALSE(fs::exists(dir / "d/b.bak"));
}

// A leading dot does not start an extension: .profile becomes .profile.bak. Were it treated as
// one, both files would want the name .bak and the second could not be converted.
TEST_F(InPlaceRun, EveryDotFileOfAFolderGetsABackupOfItsOwn) {
    fs::create_directory(dir / "home");
    for (const std::string name : {".profile", ".bashrc"}) {
        WriteFile(dir / ("home/" + name), kWindows);
    }
    EXPECT_EQ(RunFolder(dir / "home/*").converted, 2);
    for (const std::string name : {".profile", ".bashrc"}) {
        EXPECT_EQ(ReadFile(dir / ("home/" + name)), kLatin2) << name;
        EXPECT_EQ(ReadFile(dir / ("home/" + name + ".bak")), kWindows) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "home/.bak"));
}

TEST_F(InPlaceRun, AMissingFolderIsAFailureThatNamesIt) {
    // The folder is the part of the path before the mask, here "none". Its absence counts as one
    // failure instead of passing for an empty folder.
    const RunOutcome outcome = RunFolder(dir / "none/*.*");
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_NE(observer.failures[0].find("none"), std::string::npos);
    // The system's own error text has to reach the user along with the folder's name.
    EXPECT_NE(observer.failures[0].find("No such file"), std::string::npos);
}

} // namespace
} // namespace morvex
