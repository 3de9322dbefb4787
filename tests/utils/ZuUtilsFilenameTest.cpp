/*
 * Checks two ways of turning a URL into a local file name: taking the part after the last slash,
 * or squeezing the whole URL into letters and digits and adding an extension.
 */
#include "utils/ZuUtilsFilename.h"

#include <gtest/gtest.h>

namespace {

// A query string stays in the name. An empty result means the URL names no file, so callers have
// to handle it.
TEST(ZuUtilsFilename, LocalNameIsThePartAfterTheLastSlash) {
    const struct {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://example.test/files/world.xml", "world.xml"},
        {"world.xml", "world.xml"},
        {"http://example.test/dir/", ""},
        {"http://example.test/a/b.xml?v=2", "b.xml?v=2"},
        // Names that would point at a directory instead of a file.
        {"http://example.test/a/..", ""},
        {"http://example.test/a/.", ""},
        {"..", ""},
        {"http://example.test/a/..x", "..x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuUtilsGetLocalFilenameFromUrl(c.url), c.expected) << c.url;
}

TEST(ZuUtilsFilename, FullUrlKeepsOnlyAsciiLettersAndDigits) {
    EXPECT_EQ(
        ZuUtilsGetLocalFilenameFromFullUrl("http://img.example.test/p/12_a-B.png?s=9", ".png"),
        "httpimgexampletestp12aBpngs9.png");
    // With dots and slashes dropped, the result cannot climb out of its folder. The extension is
    // appended unfiltered.
    EXPECT_EQ(ZuUtilsGetLocalFilenameFromFullUrl("../../etc/passwd", ""), "etcpasswd");
    EXPECT_EQ(ZuUtilsGetLocalFilenameFromFullUrl("caf\xC3\xA9/1", ".png"), "caf1.png");
    EXPECT_EQ(ZuUtilsGetLocalFilenameFromFullUrl("", ".png"), ".png");
    EXPECT_EQ(ZuUtilsGetLocalJPGFilenameFromFullUrl("https://pics.example.test/u/77/picture"),
              "httpspicsexampletestu77picture.jpg");
}

}  // namespace
