// The settings dialog's terms page in the window: the desktop web view draws the packaged
// page over the dialog's page area and takes it away with the dialog; and how a page text
// becomes headings and paragraphs.
#include "platform/desktop/DesktopWebView.h"

#include "LevelScreenTest.h"

namespace lstest {
namespace {

struct BlocksCase {
    const char* name;
    const char* text;
    std::vector<eng::desktop::PageBlock> blocks;
};

class PageText : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(PageText, BecomesHeadingsAndParagraphsInOrder) {
    const BlocksCase& c = GetParam();
    const std::vector<eng::desktop::PageBlock> blocks = eng::desktop::pageBlocks(c.text);
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].heading, c.blocks[i].heading) << i;
        EXPECT_EQ(blocks[i].text, c.blocks[i].text) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageText,
    ::testing::Values(
        BlocksCase{"XmlPage",
                   "<?xml version=\"1.0\"?>\n<page title=\"T\">\n  <h>Data</h>\n  <p>One\n"
                   "    two</p><p>  Three &amp; four </p></page>",
                   {{true, "Data"}, {false, "One two"}, {false, "Three & four"}}},
        BlocksCase{"PlainTextSplitsAtBlankLines",
                   "First line\r\nstill first\n\n  \nSecond",
                   {{false, "First line still first"}, {false, "Second"}}},
        BlocksCase{"BrokenXmlShowsAsText", "<page><p>open", {{false, "<page><p>open"}}},
        BlocksCase{"NothingButSpace", " \n\t ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsWindow : public LevelScreenWindow {
protected:
    void SetUp() override {
        LevelScreenWindow::SetUp();
        // Pop-ins are spaced from the last one, which an earlier test may have left in its
        // own future on the frame clock.
        gLastPopupAnimation = 0;
    }
};

TEST_F(SettingsWindow, ThePanelOverTheStartScreenHasNoQuitButton) {
    start(360, 640);
    ASSERT_EQ(app()->mScreenState, 1);
    ASSERT_NE(app()->mSettingsOpenButton, nullptr);
    clickNode(app()->mSettingsOpenButton.get());
    run(2.0);
    ASSERT_TRUE(app()->mSettingsShown);
    ASSERT_NE(app()->mQuitButton, nullptr);
    EXPECT_FALSE(app()->mQuitButton->visible());
    ASSERT_NE(app()->mFbDisconnectButton, nullptr);
    EXPECT_TRUE(app()->mFbDisconnectButton->visible());
    expectGolden("settings-start-portrait");
    resize(640, 360);
    run(1.0);
    expectGolden("settings-start-landscape");
    // A tap on the shade above the panel closes it.
    click({320, 60});
    run(1.0);
    EXPECT_FALSE(app()->mSettingsShown);
    EXPECT_EQ(app()->mMusicOnButton, nullptr);
}

TEST_F(SettingsWindow, TheTermsPageShowsOverItsDialogAndGoesWithIt) {
    start(360, 640);
    eng::desktop::registerWebViewMethods();
    app()->settingsAction(nullptr);
    run(1.0);
    ASSERT_NE(top(), nullptr);
    clickNode(ZuNodeGetByName("settings_row_paramsSettingsTerms"));
    run(1.0);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->title, "paramsSettingsTerms");
    eng::Node* page = eng::desktop::webViewPage();
    ASSERT_NE(page, nullptr);
    // The page covers the dialog's page area, inside the window.
    eng::Node* area = ZuNodeGetByName("settings_page_area");
    ASSERT_NE(area, nullptr);
    const eng::Vec2 areaLow = area->convertToWorldSpace({0, 0});
    EXPECT_NEAR(page->position().x, areaLow.x, 2);
    EXPECT_NEAR(page->position().y, areaLow.y, 2);
    EXPECT_NEAR(page->contentSize().width, area->contentSize().width * area->scaleX(), 3);
    expectGolden("settings-terms-portrait");

    clickNode(top()->closeButton.get());
    run(1.0);
    EXPECT_EQ(eng::desktop::webViewPage(), nullptr);
    EXPECT_EQ(app()->mWebView, nullptr);
    EXPECT_EQ(top(), nullptr);
}

}  // namespace
}  // namespace lstest
