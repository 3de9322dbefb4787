// The friends' best scores on the level, as rows of the level dialog's ranking strip; the
// pictures of friends arriving (ranking, friend and request rows); and the places of every
// social row, portrait and landscape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsFilename.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Builds the ranking rows of the level dialog, puts arriving pictures into the social rows, and
// places the social nodes for either orientation. rankingRowsBuild gives rows and their parts
// names and then asks for a layout; socialNodeLayout turns a name, and for list rows an index,
// into a position, so a node must be named before it is laid out. socialPicture returns a stored
// picture, or a placeholder while it downloads; the row keeps the placeholder's node, and
// webImageStored later covers it. The ranking, friends and requests lists supply both the rows and
// the counts the layout needs.
constexpr const char* kTraceFile = "ui/ZuAppSocialRanking";
constexpr const char* kRowPrefix = "mRankingScrollViewNode_";
constexpr const char* kPlaceholder = "default_user.jpg";

// Position and size are counted in units of the grid, which tells how many units span the parent.
// Position {1, 0.5} and size {2, 0.25} on grid {3, 1} start a third of the way across and halfway
// down, two thirds wide and a quarter high. Grids such as {627, 938} let a place be given in fine
// units.
struct Metrics {
    eng::Vec2 position, size, grid;
};

// name must match the node's name exactly, or socialNodeLayout passes the row over.
struct Row {
    const char* name;
    Metrics portrait, landscape;
    bool hiddenInPortrait = false;
};

// Parts of a ranking row, then the frames and parts of the friend and message dialogs.
const Row kRows[] = {
    {"mRankingNodeIconBg", {{0.1f, 0.1f}, {0.5f, 0.4f}, {1, 1}}, {{0.1f, 0.1f}, {0.8f, 0.4f}, {3, 1}}},
    {"mRankingNodeIconBorder", {{0, 0}, {0.7f, 0.6f}, {1, 1}}, {{0, 0}, {1, 0.6f}, {3, 1}}},
    {"mRankingNodeRank", {{0, 0.5f}, {0.5f, 0.3f}, {1, 1}}, {{0, 0.6f}, {1, 0.4f}, {3, 1}}},
    {"mRankingNodeSendLives", {{0.5f, 0.4f}, {0.5f, 0.4f}, {1, 1}}, {{1, 0}, {2, 0.5f}, {3, 1}}},
    {"mRankingNodeName", {{1, 0.5f}, {2, 0.25f}, {3, 1}}, {{1, 0.5f}, {2, 0.25f}, {3, 1}}, true},
    {"mRankingNodeScore", {{0.1f, 0.8f}, {0.8f, 0.2f}, {1, 1}}, {{1, 0.75f}, {2, 0.25f}, {3, 1}}},
    {"envoi_vies_quit", {{565, 11}, {51, 51}, {627, 938}}, {{878, 23}, {51, 51}, {952, 620}}},
    // The title's band only: a taller box would let the title run over the list below.
    {"envoi_vies_title", {{82, 49}, {470, 54}, {656, 984}}, {{123, 32}, {699, 48}, {952, 620}}},
    {"envoi_vies_title_msg", {{82, 49}, {470, 54}, {656, 984}}, {{123, 32}, {699, 48}, {952, 620}}},
    {"envoi_vies_scroll_bg", {{34, 95}, {547, 641}, {627, 938}}, {{65, 98}, {828, 397}, {952, 620}}},
    {"envoi_vies_select_all", {{0.15f, 9.6f}, {0.7f, 0.85f}, {1, 12}}, {{0.15f, 4.85f}, {0.7f, 0.8f}, {2, 6}}},
    {"envoi_vies_validate", {{0.15f, 10.6f}, {0.7f, 1}, {1, 12}}, {{1.15f, 4.85f}, {0.7f, 0.8f}, {2, 6}}},
    {"envoi_vies_slot_check", {{0.2f, 0.1f}, {0.8f, 0.8f}, {8, 1}}, {{0.2f, 0.2f}, {0.6f, 0.6f}, {8, 1}}},
    {"envoi_vies_slot_picture_frame", {{1, 0.05f}, {1.3f, 0.9f}, {8, 1}}, {{1, 0.05f}, {1, 0.9f}, {8, 1}}},
    {"envoi_vies_slot_picture", {{1.15f, 0.15f}, {1, 0.7f}, {8, 1}}, {{1.1f, 0.15f}, {0.8f, 0.7f}, {8, 1}}},
    {"envoi_vies_slot_icon", {{6.7f, 0.05f}, {1.2f, 0.9f}, {8, 1}}, {{6.7f, 0.05f}, {1, 0.9f}, {8, 1}}},
    {"envoi_vies_slot_title", {{2.25f, 0.1f}, {4.4f, 0.38f}, {8, 1}}, {{2, 0.1f}, {4.7f, 0.38f}, {8, 1}}},
    {"envoi_vies_slot_description", {{2.25f, 0.6f}, {4.4f, 0.25f}, {8, 1}}, {{2, 0.6f}, {4.7f, 0.25f}, {8, 1}}},
    {"livesDialogInviteButton", {{76, 815}, {460, 82}, {620, 958}}, {{242, 548}, {460, 82}, {952, 645}}},
    {"livesDialogConnectAndInviteButton", {{117, 808}, {387, 99}, {620, 958}}, {{288, 539}, {387, 99}, {952, 645}}},
};

// The row's number from its name, -1 for another name.
long rowIndex(const std::string& name) {
    const size_t prefix = std::strlen(kRowPrefix);
    // The length test also turns away the bare prefix, so the number part is never empty, and the
    // strip's own name, "mRankingScrollView", which is shorter.
    if (name.size() <= prefix || name.compare(0, prefix, kRowPrefix) != 0) return -1;
    return ZuStringToLong(name.substr(prefix));
}

eng::ScrollView* rankingStrip() {
    return ZuNodeAsScrollView(ZuNodeGetByName("mRankingScrollView"));
}

}  // namespace

// Sets pictureFile even when the picture is not there yet. Callers compare it with the result:
// equal means the real picture is shown, different means the placeholder is, and its node must be
// kept for webImageStored. Without a URL or a file name no download starts and the placeholder
// stays.
std::string ZuApp::socialPicture(const std::string& url, std::string& pictureFile) {
    pictureFile = ZuUtilsGetLocalJPGFilenameFromFullUrl(url);
    if (!pictureFile.empty() && eng::Files::get().existsInWritableDir(pictureFile)) return pictureFile;
    if (!url.empty() && !pictureFile.empty()) downloadImg(url, pictureFile);
    return kPlaceholder;
}

void ZuApp::webRankingUpdated() {
    rankingRowsBuild();
}

void ZuApp::rankingRowsBuild() {
    ZuTraceScope trace(kTraceFile, "rankingRowsBuild");
    // A player alone is not ranked.
    if (ranking.size() == 1 && ranking[0].isPlayer != 0 && ranking[0].id.empty()) ranking.clear();
    eng::ScrollView* strip = rankingStrip();
    // ranking keeps its data when the level dialog is not there to show it.
    if (!levelVcNode() || !strip || ranking.empty()) return;
    eng::Node* container = strip->container();
    if (!container) return;
    // A newer answer replaces the rows of an older one.
    const std::vector<eng::Ref<eng::Node>> old = container->children();
    for (const auto& child : old) ZuNodeDestroy(child.get());
    // Must agree with socialNodeLayout, which sets the ranking rows side by side in portrait and
    // one below the other in landscape.
    strip->setDirection(mIsPortrait ? eng::ScrollDirection::Horizontal
                                    : eng::ScrollDirection::Vertical);
    for (size_t i = 0; i < ranking.size(); ++i) {
        ZuAppRankingItem& item = ranking[i];
        eng::MenuItem* row = createImage(container, "gamestart_ligne classement.png");
        if (!row) continue;
        char name[48];
        // rowIndex reads this number back for the layout. Index 7 ends the name in "07". The 23
        // characters of the prefix, up to 20 digits and the closing zero make 44, which fits in
        // 48.
        std::snprintf(name, sizeof name, "%s%02zu", kRowPrefix, i);
        ZuNodeSetName(row, name);
        const std::string picture = socialPicture(item.img, item.pictureFile);
        eng::MenuItem* icon = createImage(row, picture);
        ZuNodeSetName(icon, "mRankingNodeIconBg");
        item.pictureNode = picture == item.pictureFile ? nullptr : icon;
        // The best frame only for a leader strictly ahead of the next one.
        const bool best = i == 0 && (ranking.size() == 1 || ranking[1].score < ranking[0].score);
        // Only the second entry is compared with the first, so the list has to come sorted with
        // the best score on top.
        ZuNodeSetName(createImage(row, best ? "gamestart_cadre_joueur_best.png"
                                            : "gamestart_cadre_joueur.png"),
                      "mRankingNodeIconBorder");
        // The rank is the place in the list, so two equal scores at the top still read 1 and 2.
        eng::MenuItem* rank = createLabel(row, ZuStringConvert(static_cast<long>(i + 1)),
                                          ZuLabelCenter, true, false, 1);
        setLabelColor(rank, item.isPlayer != 0 ? mColorOrange : mColorTeal);
        ZuNodeSetName(rank, "mRankingNodeRank");
        if (item.addLife != 0 && item.isPlayer == 0) {
            if (eng::MenuItem* send = createButton(row, "gamestart_envoie de vie.png")) {
                // shareLife finds the friend by this index in ranking.
                send->setTag(static_cast<int>(i));
                send->setCallback([this](eng::MenuItem* s) { shareLife(s); });
                ZuNodeSetName(send, "mRankingNodeSendLives");
            }
        }
        eng::MenuItem* player = createLabel(row, "", ZuLabelCenter, false, false, 1);
        setLabelText(player, item.name, false);
        setLabelColor(player, mColorBlue);
        ZuNodeSetName(player, "mRankingNodeName");
        eng::MenuItem* score = createLabel(row, ZuStringConvert(static_cast<long>(item.score)),
                                           ZuLabelCenter, false, false, 1);
        setLabelColor(score, mColorTeal);
        ZuNodeSetName(score, "mRankingNodeScore");
    }
    // One layout for the whole strip, after the rows and parts have their names. The content size
    // is fitted last because it depends on where the rows lie.
    nodeApplyLayout(strip, true, false);
    ZuNodeFitScrollContentSize(strip);
}

void ZuApp::shareLife(eng::Node* sender) {
    if (!sender) return;
    const int tag = sender->tag();
    // Covers a list that has become shorter or empty since the button was made.
    if (tag < 0 || static_cast<size_t>(tag) >= ranking.size()) return;
    // No friend dialog is open over the level dialog: the row's gift is a life sent.
    shareLives({ranking[static_cast<size_t>(tag)].id}, true);
}

void ZuApp::webImageStored(const std::string& file) {
    // The picture goes in as a child filling the placeholder, which stays beneath it. Dropping the
    // reference keeps a second report of the same file from adding another. The loops below do not
    // stop at a match, since several rows may wait for one file.
    auto show = [this, &file](const std::string& pictureFile, eng::Ref<eng::Node>& placeholder) {
        if (!placeholder || pictureFile != file) return;
        eng::MenuItem* image = createImage(placeholder.get(), {0, 0}, {1, 1}, {1, 1}, file);
        if (image) nodeFadeIn(image, 1);
        placeholder.reset();
    };
    if (rankingStrip()) {
        for (auto& item : ranking) show(item.pictureFile, item.pictureNode);
    }
    if (mRequestsScrollView) {
        for (auto& r : requests) show(r.pictureFile, r.pictureNode);
    }
    // The friends' placeholders matter only while a friend dialog still has its name; quitting
    // blanks it.
    if (ZuNodeGetByName("sendLivesDialogScroll") || ZuNodeGetByName("requestLivesDialogScroll")) {
        for (auto& f : friends) show(f.pictureFile, f.pictureNode);
    }
}

// Gives the columns and the rows visible at once. Height grows in step with the columns, so cells
// keep their proportions. In portrait 3 columns by 4.3 rows hold 51.6 friends on four screens; 60
// friends need 4 columns, with 4 * 4.3 / 3 = 5.73 rows. Growth ends at 6 columns in portrait and 8
// in landscape, and longer lists scroll further.
eng::Vec2 ZuApp::friendGridShape(size_t n, bool portrait) {
    const double c0 = portrait ? 3 : 4;
    const double h0 = portrait ? 4.3 : 2.6;
    double c = c0, h = h0;
    // Up to four screens of rows before the grid gets denser, at most twice the columns.
    while (c * h * 4 < static_cast<double>(n) && c < 2 * c0) {
        c += 1;
        h = c * h0 / c0;
    }
    return {static_cast<float>(c), static_cast<float>(h)};
}

// True means the node was placed here; false means the name is empty or not one of these and
// nothing was changed. List rows depend on the current list sizes as well as on the orientation,
// so the lists must be filled before their rows are laid out.
bool ZuApp::socialNodeLayout(eng::Node* node) {
    const std::string name = ZuNodeGetName(node);
    if (name.empty()) return false;
    for (const Row& row : kRows) {
        if (name != row.name) continue;
        const Metrics& m = mIsPortrait ? row.portrait : row.landscape;
        ZuNodeSetMetrixAndLayout(node, m.position, m.size, m.grid);
        // Set both ways, so that a node hidden in portrait comes back in landscape.
        if (row.hiddenInPortrait) node->setVisible(!mIsPortrait);
        return true;
    }
    const long t = rowIndex(name);
    if (t >= 0) {
        // In landscape 5 rows are shifted up by 5 - 3 = 2: the first lies at -2 and the last at 2,
        // the bottom one of the three visible places. Up to 3 rows start at the top. In portrait
        // the 2.8 columns show part of the third row.
        const float n = static_cast<float>(ranking.size());
        const float i = static_cast<float>(t);
        if (mIsPortrait) {
            ZuNodeSetMetrixAndLayout(node, {i, 0}, {1, 1}, {2.8f, 1});
        } else {
            // Three rows show; with more the first lie above and the last ends at the bottom.
            ZuNodeSetMetrixAndLayout(node, {0, i - std::max(0.0f, n - 3)}, {1, 1}, {1, 3});
        }
        animatePopupWithDelay(node, 0);
        return true;
    }
    if (name == "envoi_vies_slot") {
        const size_t n = friends.size();
        const eng::Vec2 shape = friendGridShape(n, mIsPortrait);
        // friendGridShape starts from 3 or 4 and adds whole columns, so the cast loses nothing and
        // the divisions below never meet zero.
        const int c = static_cast<int>(shape.x);
        const int tag = std::max(0, node->tag());
        // Rows past the visible height shift the grid up. In portrait 20 friends make 7 rows for
        // 4.3 visible, a shift of 2.7; tag 19 falls in column 1, row 6, at 6 - 2.7 = 3.3, and ends
        // exactly at the bottom.
        const float rows = std::ceil(static_cast<float>(n) / static_cast<float>(c));
        ZuNodeSetMetrixAndLayout(node,
                                 {static_cast<float>(tag % c),
                                  static_cast<float>(tag / c) - std::max(0.0f, rows - shape.y)},
                                 {1, 1}, shape);
        return true;
    }
    if (name == "envoi_vies_invite") {
        // One whole row after the friends.
        const eng::Vec2 shape = friendGridShape(friends.size(), mIsPortrait);
        // Same row count and shift as for the slots, or the invitation would overlap them. With 20
        // friends in portrait it lies at 7 - 2.7 = 4.3, just below the last row; with none it lies
        // at the top.
        const float rows = std::ceil(static_cast<float>(friends.size()) / shape.x);
        ZuNodeSetMetrixAndLayout(node, {0, rows - std::max(0.0f, rows - shape.y)},
                                 {shape.x, std::min(1.0f, shape.y)}, shape);
        return true;
    }
    if (name == "mRequestsScrollViewButton") {
        const float n = static_cast<float>(requests.size());
        // Rows visible at once. In portrait 6 requests shift up by 6 - 3.65 = 2.35, so the last
        // starts at 5 - 2.35 + 0.03 = 2.68 and ends at 3.64, just inside the view. The 0.96 height
        // leaves a thin gap between rows.
        const float h = mIsPortrait ? 3.65f : 3.3f;
        const float t2 = static_cast<float>(std::max(0, node->tag()));
        ZuNodeSetMetrixAndLayout(node, {0.005f, t2 - std::max(0.0f, n - h) + 0.03f}, {0.99f, 0.96f},
                                 {1, h});
        return true;
    }
    return false;
}
