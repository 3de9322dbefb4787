/*
 * Runs eng::Files against real temporary directories: how names resolve over the search path and
 * the writable directory, how whole files are read up to a bound, and how atomic writes treat
 * modes, links and failures. The Files object is one shared instance, so the fixture resets it
 * before and after each test. Tests put files on disk directly through TempDir, call Files, then
 * look at the disk again without going through Files. Where a failure has to be reported, a
 * capture object takes over the log for the length of its scope.
 */
#include "engine/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "support/TempDir.h"

namespace {

// Collects log lines while it lives. The sink holds a pointer to this object, so the destructor
// must put the previous sink back; nested captures have to end in reverse order, as locals do.
class LogCapture {
public:
    LogCapture() {
        mPrevious = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(std::move(mPrevious)); }
    bool contains(const std::string& part) const {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    eng::LogSink mPrevious;
};

// Gives the permission bits without the file type, so 0100644 becomes 0644, or -1 if the path can
// not be examined. stat follows links, so a link reports the mode of its target.
int modeOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The directories are members, so they outlive TearDown: Files has let go of their paths before
// they are destroyed. A fatal failure in SetUp, such as an empty path, keeps the test body from
// running.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(packaged.path().empty());
        ASSERT_FALSE(downloaded.path().empty());
        ASSERT_FALSE(writable.path().empty());
        files().reset();
    }
    void TearDown() override { files().reset(); }
    static eng::Files& files() { return eng::Files::get(); }

    TempDir packaged;
    TempDir downloaded;
    TempDir writable;
};

TEST_F(FilesTest, DirectoriesAreKeptWithATrailingSlash) {
    std::string bare = packaged.path();
    // TempDir paths end with a slash. It is cut off here so that Files has to add it back.
    bare.pop_back();
    files().setSearchPaths({bare});
    // The flag puts a directory in front of the others, so downloaded comes before packaged, and
    // /opt/extra, added without it, goes last.
    files().addSearchPath(downloaded.path(), true);
    files().addSearchPath("/opt/extra", false);
    EXPECT_EQ(files().searchPaths(),
              (std::vector<std::string>{downloaded.path(), packaged.path(), "/opt/extra/"}));

    // Neither "a" nor "a/b" exists yet; setting the writable directory has to create both levels.
    const std::string nested = writable.file("a/b");
    files().setWritableDir(nested);
    EXPECT_EQ(files().writableDir(), nested + "/");
    struct stat st;
    EXPECT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FilesTest, ARelativeWritableDirIsMadeAbsoluteOnce) {
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the results are compared.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(writable.path().c_str()), 0);
    files().setWritableDir("./.local/share/game");
    // Read while the working directory is still the temporary one. The leading "./" is gone from
    // the result, and the rest stands behind the absolute path.
    const std::string dir = files().writableDir();
    // A file named by the directory and a name lands in the directory, not below a copy
    // of it, whatever the working directory is later.
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_TRUE(files().writeAtomic(dir + "config.xml", "<config/>"));
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(dir, writable.path() + ".local/share/game/");
    std::string text;
    EXPECT_TRUE(files().readText(writable.file(".local/share/game/config.xml"), text));
    EXPECT_EQ(text, "<config/>");
}

TEST_F(FilesTest, RelativeNamesResolveOverTheSearchPathThenTheWritableDir) {
    ASSERT_TRUE(packaged.write("world.xml", "packaged"));
    ASSERT_TRUE(downloaded.write("world.xml", "downloaded"));
    ASSERT_TRUE(packaged.write("sub/level1.xml", "l1"));
    // The copies of world.xml differ only in where they lie, so the returned path shows which
    // directory won. The writable copy loses to the packaged one, while remote_world.xml exists in
    // the writable directory alone and is found there.
    ASSERT_TRUE(writable.write("world.xml", "writable"));
    ASSERT_TRUE(writable.write("remote_world.xml", "remote"));
    files().setSearchPaths({packaged.path()});
    files().setWritableDir(writable.path());

    EXPECT_EQ(files().fullPath("world.xml"), packaged.file("world.xml"));
    EXPECT_EQ(files().fullPath("sub/level1.xml"), packaged.file("sub/level1.xml"));
    EXPECT_EQ(files().fullPath("remote_world.xml"), writable.file("remote_world.xml"));
    EXPECT_EQ(files().fullPath("missing.xml"), "");
    EXPECT_EQ(files().fullPath("sub"), "");  // directories are not files
    // An absolute path comes back unchanged without a look at the disk; exists() below does check
    // whether such a file is there.
    EXPECT_EQ(files().fullPath("/any/absolute/path"), "/any/absolute/path");

    files().addSearchPath(downloaded.path(), true);
    // The name was already answered with the packaged file. Adding a directory in front has to
    // drop that answer.
    EXPECT_EQ(files().fullPath("world.xml"), downloaded.file("world.xml"));

    EXPECT_TRUE(files().existsInBundle("world.xml"));
    // Only the search path counts as the bundle, so a file in the writable directory is not in it,
    // though exists() finds it.
    EXPECT_FALSE(files().existsInBundle("remote_world.xml"));
    EXPECT_TRUE(files().existsInWritableDir("remote_world.xml"));
    EXPECT_TRUE(files().exists("remote_world.xml"));
    EXPECT_TRUE(files().exists(writable.file("world.xml")));
    EXPECT_FALSE(files().exists(writable.file("nothing")));
    EXPECT_FALSE(files().exists(""));
}

// What the search path holds is looked up on disk once a name: a packaged file put in
// or taken out behind the game's back is seen once the search path is set again or a file
// is written through here. The writable folder is looked at every time.
TEST_F(FilesTest, SearchPathAnswersHoldUntilItChanges) {
    files().setSearchPaths({packaged.path()});
    files().setWritableDir(writable.path());
    ASSERT_TRUE(packaged.write("gone.png", "x"));
    // These two questions fix the answers: one found, one not found. The disk is then changed to
    // the opposite of both.
    EXPECT_TRUE(files().existsInBundle("gone.png"));
    EXPECT_FALSE(files().existsInBundle("late.png"));
    ASSERT_TRUE(packaged.write("late.png", "x"));
    ASSERT_EQ(::unlink(packaged.file("gone.png").c_str()), 0);
    EXPECT_FALSE(files().existsInBundle("late.png")) << "answered before";
    EXPECT_EQ(files().fullPath("gone.png"), packaged.file("gone.png")) << "answered before";

    ASSERT_TRUE(writable.write("saved.xml", "x"));
    EXPECT_TRUE(files().existsInWritableDir("saved.xml"));
    ASSERT_EQ(::unlink(writable.file("saved.xml").c_str()), 0);
    EXPECT_FALSE(files().existsInWritableDir("saved.xml"));
    // The search path's "not found" may be remembered for this name, but the writable directory is
    // asked afresh, so the deleted file is gone at once.
    EXPECT_EQ(files().fullPath("saved.xml"), "");

    // Each of these must make Files forget its remembered answers. The last one writes to the
    // writable directory and still has to refresh the search path.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the search path set again", [&] { files().setSearchPaths({packaged.path()}); }},
        {"a folder added", [&] { files().addSearchPath(downloaded.path(), false); }},
        {"a file written", [&] { ASSERT_TRUE(files().writeAtomic("note.txt", "n")); }},
    };
    // Each change runs twice, once after late.png appears and once after it is removed, so both a
    // stale "not found" and a stale "found" would show. The file is gone at the end of a round,
    // which gives the next one the same start.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(packaged.write("late.png", "x"));
        c.change();
        EXPECT_TRUE(files().existsInBundle("late.png"));
        EXPECT_EQ(files().fullPath("late.png"), packaged.file("late.png"));
        ASSERT_EQ(::unlink(packaged.file("late.png").c_str()), 0);
        c.change();
        EXPECT_FALSE(files().existsInBundle("late.png"));
        EXPECT_EQ(files().fullPath("late.png"), "");
    }
}

TEST_F(FilesTest, NamesThatClimbOutOfTheirDirectoryNeverResolve) {
    ASSERT_TRUE(writable.write("secret.txt", "s"));
    ASSERT_TRUE(packaged.write("ok..name", "x"));
    // The search directory is "inner", one level below packaged, so "../ok..name" leads to a file
    // that exists. Its refusal therefore comes from the name and not from a missing file.
    files().setSearchPaths({packaged.file("inner")});
    ASSERT_TRUE(packaged.write("inner/a.txt", "a"));
    files().setWritableDir(packaged.file("inner"));
    for (const char* name : {"../secret.txt", "../ok..name", "x/../a.txt", ".."}) {
        EXPECT_EQ(files().fullPath(name), "") << name;
        EXPECT_FALSE(files().exists(name)) << name;
    }
    // Shows that the directory itself works, so the refusals above are not due to a wrong search
    // path.
    EXPECT_EQ(files().fullPath("a.txt"), packaged.file("inner/a.txt"));
    LogCapture log;
    EXPECT_FALSE(files().writeAtomic("../escaped.txt", "x"));
    // This is where the write would have landed, one level above the writable directory.
    EXPECT_FALSE(packaged.exists("escaped.txt"));
}

TEST_F(FilesTest, ReadsWholeFilesByteForByte) {
    // The length 8 is given because the literal holds a zero byte, at which the plain constructor
    // would stop: four letters, \r, \n, \0 and \xff.
    const std::string bytes = std::string("line\r\n\0\xff", 8) + std::string(200000, 'z');
    ASSERT_TRUE(packaged.write("data.bin", bytes));
    files().setSearchPaths({packaged.path()});
    std::vector<uint8_t> out;
    ASSERT_TRUE(files().readAll("data.bin", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), bytes);
    std::string text;
    ASSERT_TRUE(files().readText(packaged.file("data.bin"), text));
    EXPECT_EQ(text, bytes);

    ASSERT_TRUE(packaged.write("empty.txt", ""));
    // Old content shows that reading an empty file succeeds and still clears the output.
    text = "stale";
    EXPECT_TRUE(files().readText("empty.txt", text));
    EXPECT_EQ(text, "");
}

TEST_F(FilesTest, MissingFilesAreLoggedWithTheirName) {
    LogCapture log;
    // The outputs start filled, so the checks prove that a failed read empties them and leaves no
    // old data for the caller.
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(files().readAll("nowhere.xml", out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("nowhere.xml"));
    std::string text = "old";
    EXPECT_FALSE(files().readText(writable.file("gone.txt"), text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(log.contains(writable.file("gone.txt")));
}

// A file over the bound is refused whole; an endless device, which has no size to check
// first, is cut off once it passes the bound instead of filling memory.
TEST_F(FilesTest, FilesLongerThanTheBoundAreRefused) {
    LogCapture log;
    ASSERT_TRUE(packaged.write("big.bin", std::string(1000, 'b')));
    std::vector<uint8_t> out;
    // The bound is inclusive: 1000 bytes pass with a bound of 1000 and are refused with 999. The
    // refused read also has to clear the 1000 bytes left from the first.
    EXPECT_TRUE(files().readAll(packaged.file("big.bin"), out, 1000));
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_FALSE(files().readAll(packaged.file("big.bin"), out, 999));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains(packaged.file("big.bin") + " is larger than 999 bytes"));

    EXPECT_FALSE(files().readAll("/dev/zero", out, 200000));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("/dev/zero is larger than 200000 bytes"));
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
    files().setWritableDir(writable.path());
    // The old text has 26 bytes and the new one 9, so writing over it in place without shortening
    // the file would leave 17 old bytes behind.
    ASSERT_TRUE(writable.write("config.1.6.xml", "old content that is longer"));
    ASSERT_TRUE(files().writeAtomic(writable.file("config.1.6.xml"), "<config/>"));
    EXPECT_EQ(writable.read("config.1.6.xml"), "<config/>");
    ASSERT_TRUE(files().writeAtomic("other.xml", ""));  // relative: into the writable dir
    EXPECT_EQ(writable.read("other.xml"), "");
    EXPECT_EQ(writable.list(), (std::vector<std::string>{"config.1.6.xml", "other.xml"}));
}

TEST_F(FilesTest, AtomicWriteGivesTheRequestedModeWhateverTheUmask) {
    // The umask is process-wide, so it is restored below. With 077 a plain create asking for 0644
    // would end as 0600, which is why the write has to set the mode itself.
    const mode_t previous = ::umask(077);
    EXPECT_TRUE(files().writeAtomic(writable.file("public.txt"), "p"));
    ::umask(022);
    EXPECT_TRUE(files().writeAtomic(writable.file("secret.txt"), "s", 0600));
    ::umask(previous);
    EXPECT_EQ(modeOf(writable.file("public.txt")), 0644);
    EXPECT_EQ(modeOf(writable.file("secret.txt")), 0600);
    // Rewriting an existing public file as a secret tightens it.
    EXPECT_TRUE(files().writeAtomic(writable.file("public.txt"), "now secret", 0600));
    EXPECT_EQ(modeOf(writable.file("public.txt")), 0600);
}

TEST_F(FilesTest, AtomicWriteIntoAMissingDirectoryFails) {
    LogCapture log;
    const std::string path = writable.file("missing/config.xml");
    EXPECT_FALSE(files().writeAtomic(path, "x"));
    EXPECT_TRUE(log.contains("can not create file " + path));
    // Unlike setting the writable directory, a write does not create missing folders.
    EXPECT_EQ(writable.list(), std::vector<std::string>{});
}

TEST_F(FilesTest, AtomicWriteOverADirectoryFailsAndCleansUp) {
    LogCapture log;
    // The target is a directory with a file in it, which a file can not replace. The listing then
    // has to show the directory alone, with no temporary file beside it.
    ASSERT_TRUE(writable.write("taken/inside.txt", "x"));
    EXPECT_FALSE(files().writeAtomic(writable.file("taken"), "x"));
    EXPECT_EQ(writable.list(), std::vector<std::string>{"taken"});
    EXPECT_FALSE(log.lines.empty());
    std::string why;
    EXPECT_FALSE(files().writeAtomic(writable.file("taken"), "x", 0644, &why));
    // This is the C library's wording for EISDIR, handed out through the optional last argument.
    EXPECT_EQ(why, "Is a directory");
}

// Gives the text stored in a link without following it, and an empty string for a plain file or a
// missing path. readlink adds no closing zero, so the length comes from its result.
std::string linkOf(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? "" : std::string(buffer, static_cast<size_t>(n));
}

// A link the player made (the save kept in a synchronised folder) keeps working: the file
// it leads to gets the new content and the link itself stays.
TEST_F(FilesTest, AtomicWriteThroughALinkReplacesTheFileItNames) {
    // A target starting with "@" stands for an absolute path: the directory is not known until the
    // case runs, so "@saves/real.xml" becomes that file's full path in the case's own TempDir.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds
        const char* lands;                                       // the file that changes
        bool existed;
    };
    const Case cases[] = {
        {"relative", {{"config.xml", "saves/real.xml"}}, "saves/real.xml", true},
        {"chain",
         {{"config.xml", "hop.xml"}, {"hop.xml", "saves/real.xml"}},
         "saves/real.xml",
         true},
        {"absolute", {{"config.xml", "@saves/real.xml"}}, "saves/real.xml", true},
        {"to a file not made yet", {{"config.xml", "saves/new.xml"}}, "saves/new.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Also creates the "saves" folder, which the case with a file not made yet needs, as a
        // write does not create folders.
        ASSERT_TRUE(dir.write("saves/real.xml", "old"));
        for (const auto& [link, to] : c.links) {
            const std::string target = to[0] == '@' ? dir.file(to.substr(1)) : to;
            // symlink stores the text unchecked, so a link can be made before its target exists. A
            // relative target is resolved from the folder that holds the link.
            ASSERT_EQ(::symlink(target.c_str(), dir.file(link).c_str()), 0);
        }
        ASSERT_TRUE(files().writeAtomic(dir.file("config.xml"), "new", 0600));
        EXPECT_EQ(dir.read(c.lands), "new");
        EXPECT_EQ(modeOf(dir.file(c.lands)), 0600);
        // Here the write made saves/new.xml, so real.xml must be untouched and the folder holds
        // two files instead of one.
        if (!c.existed) {
            EXPECT_EQ(dir.read("saves/real.xml"), "old");
        }
        for (const auto& [link, to] : c.links) {
            const std::string target = to[0] == '@' ? dir.file(to.substr(1)) : to;
            // Had the write replaced the link with a plain file, linkOf would give an empty string
            // here.
            EXPECT_EQ(linkOf(dir.file(link)), target) << link;
        }
        // Nothing left beside the links and the file.
        EXPECT_EQ(dir.list("saves").size(), c.existed ? 1u : 2u);
    }
}

TEST_F(FilesTest, AtomicWriteThroughALinkLoopFailsAndTouchesNothing) {
    LogCapture log;
    // The two links name each other, so following them has no end and the write has to give up by
    // itself.
    ASSERT_EQ(::symlink("b.xml", writable.file("a.xml").c_str()), 0);
    ASSERT_EQ(::symlink("a.xml", writable.file("b.xml").c_str()), 0);
    std::string why;
    EXPECT_FALSE(files().writeAtomic(writable.file("a.xml"), "x", 0644, &why));
    EXPECT_EQ(why, "too many levels of symbolic links");
    EXPECT_TRUE(log.contains("can not create file " + writable.file("a.xml")));
    EXPECT_EQ(linkOf(writable.file("a.xml")), "b.xml");
    // Both links are still there and no temporary file was left by the refused write.
    EXPECT_EQ(writable.list(), (std::vector<std::string>{"a.xml", "b.xml"}));
}

}  // namespace
