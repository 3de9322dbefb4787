// The generated asset folder as the game will read it: every name the game can ask for
// (files, sheets, animations with their frame patterns, per-world sheets, sounds) is
// there, every sheet and font parses and stays inside its textures, and the manifest
// lists only files that exist. The folder is the build's own output (MORSELMAW_ASSET_DIR).
#include <expat.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = MORSELMAW_ASSET_DIR;

// A folder of that name does not count: the entry has to be a regular file.
bool exists(const std::string& name) {
    struct stat st;
    return stat((kDir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing file reads as "". The callers notice through what follows: readSheet gets a parse
// error, readFont finds no characters and listFolder returns an empty list.
std::string readText(const std::string& name) {
    std::ifstream in(kDir + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels lie row by row, four bytes each, without padding. In a picture 10 wide, pixel (2, 1)
// starts at (1 * 10 + 2) * 4 = 48 and its alpha is byte 51.
struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // True as soon as one pixel of the rectangle is not fully transparent; an empty rectangle
    // gives false. There is no range check, so callers have to keep the rectangle inside the
    // picture.
    bool alphaIn(int x, int y, int w, int h) const {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (rgba[(static_cast<size_t>(j) * width + i) * 4 + 3] != 0) return true;
        return false;
    }
};

// Uses libpng's two-step simplified reading: the first call fills in the size, the second decodes
// the pixels. The contents of out count only when this returns true, since the size is set before
// decoding can fail.
bool readPng(const std::string& name, Png& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, (kDir + "/" + name).c_str())) return false;
    // The format has to be set between the two steps. It makes libpng convert palette or grey
    // pictures to 8-bit RGBA, and PNG_IMAGE_SIZE below depends on it: a 10 x 5 picture needs 200
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows, which is the layout alphaIn relies on.
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// ---- property lists: a dict of dicts of strings and flags is all a sheet holds ----

struct Frame {
    // The text stays as written, for example "{{2,2},{40,40}}"; numbers() takes it apart when a
    // test needs the values.
    std::map<std::string, std::string> values;  // "frame", "offset", "sourceSize", ...
    bool rotated = false;
};

struct Sheet {
    std::map<std::string, Frame> frames;
    std::map<std::string, std::string> metadata;
};

// State carried between the expat callbacks. Inside the dict of picture a.png, path is {"frames",
// "a.png"} and depth is 3: the outermost dict has no key, so path is one shorter than depth. key
// holds the last key read, which names the value or dict that follows it.
struct PlistParse {
    std::vector<std::string> path;  // keys of the dicts we are in
    std::string key, text;
    Sheet sheet;
    int depth = 0;
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char**) {
    auto* p = static_cast<PlistParse*>(user);
    // Drops the white space between the previous tag and this one, so text holds just this
    // element's own characters.
    p->text.clear();
    const std::string tag = name;
    if (tag == "dict") {
        // The outermost dict follows no key, so nothing is pushed for it.
        if (p->depth > 0) p->path.push_back(p->key);
        ++p->depth;
    } else if ((tag == "true" || tag == "false") && p->path.size() == 2 && p->path[0] == "frames") {
        // A flag is an empty element whose value is its tag name, so it is stored here at the
        // start tag instead of in onEnd. Flags other than "rotated" are ignored.
        if (p->key == "rotated") p->sheet.frames[p->path[1]].rotated = tag == "true";
    }
}

// Stores a finished value by where it stands: two keys deep under "frames" it belongs to a frame,
// one key deep under "metadata" to the sheet. Values elsewhere are dropped. Integers are kept as
// text too, which is why the format is later compared with "2".
void XMLCALL onEnd(void* user, const XML_Char* name) {
    auto* p = static_cast<PlistParse*>(user);
    const std::string tag = name;
    if (tag == "key") {
        p->key = p->text;
    } else if (tag == "string" || tag == "integer") {
        if (p->path.size() == 2 && p->path[0] == "frames")
            p->sheet.frames[p->path[1]].values[p->key] = p->text;
        if (p->path.size() == 1 && p->path[0] == "metadata") p->sheet.metadata[p->key] = p->text;
    } else if (tag == "dict") {
        --p->depth;
        // Mirrors onStart: the outermost dict pushed no key, so path is already empty when it
        // closes.
        if (!p->path.empty()) p->path.pop_back();
    }
    p->text.clear();
}

// Expat may deliver one run of text in several calls and does not end it with a zero, so the piece
// is appended by its length.
void XMLCALL onText(void* user, const XML_Char* s, int len) {
    static_cast<PlistParse*>(user)->text.append(s, static_cast<size_t>(len));
}

// Parses a property list into out. False when the text is not well-formed XML or holds no frames;
// out is replaced in either case, so its contents are meaningful only on success.
bool readSheet(const std::string& name, Sheet& out) {
    const std::string text = readText(name);
    PlistParse parse;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    // The final 1 says that this is the whole document, so a file cut off in the middle, or an
    // empty one, is an error.
    const bool ok =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    out = std::move(parse.sheet);
    return ok && !out.frames.empty();
}

// Collects the numbers in order and skips everything between them: "{{2,3},{40,41}}" gives 2, 3,
// 40, 41. A '-' or '.' has to belong to a number, because stod throws when it finds none.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            size_t used = 0;
            out.push_back(std::stod(text.substr(i), &used));
            // stod reports how many characters it used, at least one, so the loop moves on past
            // the whole number.
            i += used;
        } else {
            ++i;
        }
    }
    return out;
}

// Every sheet of a family, the way the game walks them: base + 0, 1, ... until one is missing.
std::vector<std::string> family(const std::string& base, const std::string& suffix) {
    std::vector<std::string> files;
    // The first gap ends the family: with level_0, level_1 and level_3 present, level_3 is not
    // reached. The number must follow base directly, so "level_" does not pick up level_ext_0.
    for (int i = 0; exists(base + std::to_string(i) + suffix + ".plist"); ++i) {
        files.push_back(base + std::to_string(i) + suffix + ".plist");
    }
    return files;
}

// Merges the frame names of all the sheets in a family. A sheet that cannot be read adds nothing,
// so it shows up in the tests as missing names; a family without a sheet 0 gives an empty set.
std::set<std::string> frameNames(const std::string& base, const std::string& suffix) {
    std::set<std::string> names;
    for (const std::string& file : family(base, suffix)) {
        Sheet sheet;
        if (!readSheet(file, sheet)) continue;
        for (const auto& f : sheet.frames) names.insert(f.first);
    }
    return names;
}

// Takes the names from the manifest, not from the directory itself. ".plist" selects the sheets of
// both resolutions, because "-hd" stands before the extension.
std::vector<std::string> listFolder(const std::string& suffix) {
    std::vector<std::string> out;
    std::istringstream manifest(readText("manifest.txt"));
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Without a tab, find gives npos and substr keeps the whole line.
        const std::string file = line.substr(0, line.find('\t'));
        // The length test comes first because the subtraction in compare would wrap round for a
        // name shorter than the suffix.
        if (file.size() >= suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(file);
    }
    return out;
}

// ---- what the game asks for ----

// World w uses the sheets of world mirror(w).
int mirror(int w) {
    // No world on the right appears as a key on the left, so one lookup is enough: mirror(7) is 1,
    // and mirror(1) is 1 again.
    static const std::map<int, int> kMirror = {{7, 1},  {9, 2},  {11, 3},  {13, 4},  {16, 5},
                                               {18, 6}, {19, 8}, {20, 10}, {22, 12}, {23, 14}};
    auto it = kMirror.find(w);
    return it == kMirror.end() ? w : it->second;
}

// Keeps the worlds that are their own mirror. The ten borrowing worlds drop out of 1 to 23,
// leaving 13: 1 to 6, 8, 10, 12, 14, 15, 17 and 21.
std::vector<int> graphicsWorlds() {
    std::vector<int> out;
    for (int w = 1; w <= 23; ++w)
        if (mirror(w) == w) out.push_back(w);
    return out;
}

// Middle parts of the piece frame names, each with its closing underscore so that the frame number
// can follow directly: world 1, piece 1 and "Fixe_" give ss_worlds_1_Piece1Fixe_0.png.
const char* const kPieceKinds[] = {
    "ExplosionBase_", "ExplosionLevel0_", "ExplosionLevel3_", "ExplosionLevel4_", "ExplosionSlice_",
    "Fixe_",          "HSlice1_",         "HSlice2_",         "Locked1_",         "Over_",
    "VSlice1_",       "VSlice2_"};

// Animation names looked up with the "%s%s_%d.png" pattern (prefix "ss_").
const char* const kAnimations[] = {"tile_TileSelected",
                                   "tile_TileHighligh",
                                   "tile_TileLockedExplosion",
                                   "bonus_10_Bonus10Normal",
                                   "bonus_10_Bonus10Zoom",
                                   "bonus_10_Bonus10Explosion",
                                   "bonus_10_Bonus10Blast",
                                   "bonus_11_Bonus11Normal",
                                   "bonus_11_Bonus11Zoom",
                                   "bonus_11_Bonus11Explosion",
                                   "bonus_11_Bonus11Blast",
                                   "bonus_12_Bonus12Normal",
                                   "bonus_12_Bonus12Zoom",
                                   "bonus_12_Bonus12Explosion",
                                   "bonus_12_Bonus12Blast",
                                   "bonus_13_Bonus13Normal",
                                   "bonus_13_Bonus13Zoom",
                                   "bonus_13_Bonus13Explosion",
                                   "bonus_13_Bonus13Blast",
                                   "bonus_14_Bonus14Normal",
                                   "bonus_14_Bonus14Zoom",
                                   "bonus_14_Bonus14Explosion",
                                   "bonus_14_Bonus14Blast",
                                   "jelly_JellyLevel1",
                                   "jelly_JellyLevel2",
                                   "jelly_jellyLevel1Explosion",
                                   "jelly_jellyLevel2Explosion",
                                   "link_link10",
                                   "link_link01",
                                   "link_link11",
                                   "link_link10Explosion",
                                   "link_link01Explosion",
                                   "malus_20_Malus20Normal0",
                                   "malus_20_Malus20Explosion",
                                   "malus_21_Malus21Normal0",
                                   "malus_21_Malus21Explosion",
                                   "malus_21_Malus21Show",
                                   "malus_23_Malus23Normal0",
                                   "malus_23_Malus23Normal1",
                                   "malus_23_Malus23Normal2",
                                   "malus_23_Malus23Zoom0",
                                   "malus_23_Malus23Zoom1",
                                   "malus_23_Malus23Zoom2",
                                   "malus_23_Malus23TileEffect",
                                   "malus_23_Malus23Explosion",
                                   "malus_24_Malus24Malus4",
                                   "malus_24_Malus24Malus4HoleOn",
                                   "malus_24_Malus24Malus4HoleOff",
                                   "malus_24_Malus24MalusAction4",
                                   "malus_24_Malus24MalusEffect4",
                                   "malus_25_Malus25Normal0",
                                   "malus_25_Malus25Explosion",
                                   "malus_25_Malus25Malus5Loop",
                                   "malus_25_Malus25Malus5Skill",
                                   "malus_25_Malus25Malus5Hit",
                                   "malus_25_Malus25Malus5BackStart",
                                   "malus_25_Malus25Malus5BackLoop",
                                   "malus_25_Malus25Malus5BackStop",
                                   "malus_25_Malus25Malus5Descent",
                                   "malus_25_Malus25Malus5Eat",
                                   "malus_27_Malus27Normal0",
                                   "malus_27_Malus27Explosion"};

// Pictures asked for by file name; "-hd" and "-portrait" variants are checked separately.
const char* const kImages[] = {"startup_fond.png",
                               "startup_pieces.png",
                               "startup_perso.png",
                               "startup_logo.png",
                               "startup_logo ZU.png",
                               "startup_bouton_jouer.png",
                               "startup_connexion_facebook.png",
                               "map_ciel.png",
                               "map_chemin fond.png",
                               "map_nuage lvl.png",
                               "map_nuage inter lvl.png",
                               "map_nuage separation 1.png",
                               "map_nuage separation 2.png",
                               "map_nuage separation 3.png",
                               "map_nuage separation 4.png",
                               "map_nuage cadenas.png",
                               "map_cadenas.png",
                               "map_1 etoiles.png",
                               "map_2 etoiles.png",
                               "map_3 etoiles.png",
                               "map_vies.png",
                               "map_coins.png",
                               "map_messages.png",
                               "map_perso_shop_0.png",
                               "map_bouton shop.png",
                               "map_plus.png",
                               "envoi_vies_logo_envoyer_des_vies.png",
                               "partie_border_left.png",
                               "partie_border_right.png",
                               "partie_rond chargement.png",
                               "partie_couteau chargement.png",
                               "partie_fourchette chargement.png",
                               "cell_bg.png",
                               "cell_empty.png",
                               "partie_fond_coups.png",
                               "partie_fond_centre_coups.png",
                               "partie_fond_score.png",
                               "partie_jauge_score.png",
                               "partie_barrette_jauge_score.png",
                               "partie_etoile_off.png",
                               "partie_etoile_on.png",
                               "partie_etoile 1.png",
                               "partie_etoile grise.png",
                               "partie_slot_dash.png",
                               "partie_jauge_temps_bg.png",
                               "partie_jauge_temps_fg.png",
                               "partie_fond slot jelly.png",
                               "partie_logo slot jelly.png",
                               "partie_fond slot recette.png",
                               "partie_coche.png",
                               "partie_slot fond bonus.png",
                               "partie_slot selectionne.png",
                               "partie_slot_compteur_bonus.png",
                               "popup_mode_fond mode de jeu.png",
                               "fond_popup.png",
                               "fond_popup_loader.png",
                               "dialog_quit.png",
                               "gamestart_fond.png",
                               "gamestart_cadre_classement.png",
                               "gamestart_cadre_joueur.png",
                               "gamestart_cadre_joueur_best.png",
                               "gamestart_envoie de vie.png",
                               "gamestart_etoile_1.png",
                               "gamestart_etoile_2.png",
                               "gamestart_etoile_3.png",
                               "gamestart_etoile_grise_1.png",
                               "gamestart_etoile_grise_2.png",
                               "gamestart_etoile_grise_3.png",
                               "gamestart_etoile_score.png",
                               "gamestart_fond_bonus.png",
                               "gamestart_fond_gamestar_bonus.png",
                               "gamestart_fond_points.png",
                               "gamestart_jouer.png",
                               "gamestart_ligne classement.png",
                               "gamestart_nombre bonus.png",
                               "gameend_fond score victoire.png",
                               "gameend_logo_broken_heart.png",
                               "gameend_perso victoire.png",
                               "gameend_perso.png",
                               "button_blue.png",
                               "button_red.png",
                               "bouton_orange_big.png",
                               "aide_fond.png",
                               "aide_bouton.png",
                               "aide_tuto1.png",
                               "aide_tuto2.png",
                               "aide_tuto3.png",
                               "settings_cadre.png",
                               "webview.png",
                               "settings_logo.png",
                               "settings_slot.png",
                               "settings_picto_conditions.png",
                               "settings_picto_privacy.png",
                               "settings_picto_help.png",
                               "settings_picto_code_promo.png",
                               "settings_parametres.png",
                               "reglages_fond.png",
                               "reglages_bouton_fond.png",
                               "reglages_bouton reglage off.png",
                               "reglages_bouton reglage on.png",
                               "reglages_musique.png",
                               "reglages_musique off.png",
                               "reglages_son.png",
                               "reglages_son off.png",
                               "reglages_facebook.png",
                               "reglages_quitter.png",
                               "shop_cadre shop.png",
                               "shop_fond scroll.png",
                               "shop_barre scroll.png",
                               "shop_fond item.png",
                               "shop_details.png",
                               "shop_fond coche.png",
                               "shop_coche.png",
                               "shop_bonus_fond.png",
                               "shop_bonus_rond.png",
                               "shop_bonus_prix.png",
                               "shop_vies_cadre.png",
                               "shop_vies_et_coins_cadre.png",
                               "shop_vies_et_coins_logo vies.png",
                               "shop_vies_et_coins_logo coins.png",
                               "envoi_vies_cadre.png",
                               "envoi_vies_bouton_envoyer.png",
                               "envoi_vies_bouton_select_all.png",
                               "envoi_vies_coche_ligne.png",
                               "envoi_vies_icone_vie.png",
                               "envoi_vies_ligne_tableau.png",
                               "slot_amis.png",
                               "messages_logo messages.png",
                               "messages_picto message.png",
                               "invite_your_friends.png",
                               "fb_bouton ok.png",
                               "fb_fermer.png",
                               "fb_fond pop up connexion reussie.png",
                               "fb_fond pop up.png",
                               "fb_fond valide.png",
                               "fb_picto en cours.png",
                               "fb_picto facebook.png",
                               "popup_bg.png",
                               "popup_mask_disk.png",
                               "popup_mask_tall_rectangle.png",
                               "popup_mask_wide_rectangle.png",
                               "arrow_left.png",
                               "arrow_down.png",
                               "progressBg.png",
                               "progressFg.png",
                               "default_user.jpg",
                               "map_logo lvl 1.png",
                               "map_logo lvl 2.png",
                               "map_logo lvl 3.png",
                               "map_logo lvl 4.png",
                               "gamestart_mode_1.png",
                               "gamestart_mode_2.png",
                               "gamestart_mode_3.png",
                               "gamestart_mode_4.png",
                               "popup_mode_1.png",
                               "popup_mode_2.png",
                               "popup_mode_3.png",
                               "popup_mode_4.png"};

// Screens whose portrait layout gives these pictures another shape.
const char* const kPortrait[] = {"startup_fond.png",
                                 "map_ciel.png",
                                 "partie_border_left.png",
                                 "partie_border_right.png",
                                 "partie_slot_dash.png",
                                 "partie_jauge_temps_bg.png",
                                 "partie_jauge_temps_fg.png",
                                 "partie_fond slot jelly.png",
                                 "partie_fond slot recette.png",
                                 "shop_cadre shop.png",
                                 "shop_bonus_fond.png",
                                 "shop_bonus_prix.png",
                                 "shop_vies_cadre.png",
                                 "envoi_vies_cadre.png",
                                 "gamestart_fond.png",
                                 "world_1_bg.png",
                                 "planetes_map_01.png"};

// Products the rules name: boosters 1..8 and the rewards that change the rules.
const int kProducts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 16, 36, 37, 43, 46, 50, 55};

// These are keys of sound_names.txt, not files looked up in the folder: the test follows each one
// to the file named there and expects wave data in it, whatever the extension here says.
const char* const kSounds[] = {"sound_apparition_interface.m4a",
                               "sound_bouton.m4a",
                               "sound_echange.m4a",
                               "sound_echange_refuse.m4a",
                               "sound_etoile.m4a",
                               "sound_gameend_win.m4a",
                               "sound_caisse_cassee.m4a",
                               "sound_chaine_cassee.m4a",
                               "sound_creation_eclair_crea_bombe_fusion.m4a",
                               "sound_declenchement_bombes.m4a",
                               "sound_declenchement_eclair.m4a",
                               "sound_destruction_piece.m4a",
                               "sound_gameend_loose.m4a",
                               "sound_glace_cassee.m4a",
                               "sound_tac.m4a",
                               "sound_tic.m4a",
                               "music_main.m4a",
                               "music_game.m4a",
                               "music_end.m4a"};

// Puts the suffix before the last four characters, so "startup_fond.png" with "-hd" becomes
// "startup_fond-hd.png". This needs a name with a dot and a three-letter extension;
// default_user.jpg works as well.
std::string withSuffix(const std::string& name, const std::string& suffix) {
    return name.substr(0, name.size() - 4) + suffix + name.substr(name.size() - 4);
}

// Adds the names built from numbers to the fixed list: two for each of the 23 worlds, a spinner
// for each of the 13 worlds with graphics of their own, and two icons for each product. Checks use
// EXPECT, so one run reports all the missing files.
TEST(AssetgenOutput, EveryPictureTheScreensNameExistsInBothResolutions) {
    std::vector<std::string> names(std::begin(kImages), std::end(kImages));
    char buf[64];
    for (int w = 1; w <= 23; ++w) {
        // The two patterns write the number differently: world 3 gives world_3_bg.png but
        // planetes_map_03.png.
        std::snprintf(buf, sizeof buf, "world_%d_bg.png", w);
        names.push_back(buf);
        std::snprintf(buf, sizeof buf, "planetes_map_%02d.png", w);
        names.push_back(buf);
    }
    for (int w : graphicsWorlds()) names.push_back("world_" + std::to_string(w) + "_spinner.png");
    for (int id : kProducts) {
        names.push_back("product_" + std::to_string(id) + "_icon.png");
        names.push_back("product_" + std::to_string(id) + "_icon_big.png");
    }
    for (const std::string& n : names) {
        EXPECT_TRUE(exists(n)) << "missing " << n;
        EXPECT_TRUE(exists(withSuffix(n, "-hd"))) << "missing " << withSuffix(n, "-hd");
    }
    for (const char* n : kPortrait) {
        EXPECT_TRUE(exists(withSuffix(n, "-portrait"))) << "missing " << withSuffix(n, "-portrait");
        // The order of the suffixes matters: the file is startup_fond-hd-portrait.png, with "-hd"
        // first.
        EXPECT_TRUE(exists(withSuffix(n, "-hd-portrait")))
            << "missing " << withSuffix(n, "-hd-portrait");
    }
}

TEST(AssetgenOutput, HighResolutionPicturesHaveTwiceThePixels) {
    for (const char* n :
         {"cell_bg.png", "dialog_quit.png", "settings_cadre.png", "startup_fond.png"}) {
        Png base, hd;
        ASSERT_TRUE(readPng(n, base)) << n;
        ASSERT_TRUE(readPng(withSuffix(n, "-hd"), hd)) << n;
        // One pixel of tolerance leaves room for rounding: for a base width of 101, a large width
        // from 201 to 203 passes.
        EXPECT_NEAR(hd.width, base.width * 2, 1) << n;
        EXPECT_NEAR(hd.height, base.height * 2, 1) << n;
    }
    // Portrait variants turn the landscape shape round.
    Png landscape, portrait;
    ASSERT_TRUE(readPng("shop_bonus_fond-hd.png", landscape));
    ASSERT_TRUE(readPng("shop_bonus_fond-hd-portrait.png", portrait));
    EXPECT_GT(landscape.width, landscape.height);
    EXPECT_LT(portrait.width, portrait.height);
}

// An animation may sit in either level family, so the names of both are joined before the lookup.
// Just frame 0 of each animation is required here; the vortex is the one whose frames are counted.
TEST(AssetgenOutput, LevelSheetsHoldEveryAnimationTheBoardNames) {
    for (const char* suffix : {"", "-hd"}) {
        std::set<std::string> frames = frameNames("level_", suffix);
        const std::set<std::string> ext = frameNames("level_ext_", suffix);
        // Both families are checked before they are joined; afterwards one could hide that the
        // other is missing.
        ASSERT_FALSE(frames.empty()) << "no level_0" << suffix << ".plist";
        ASSERT_FALSE(ext.empty()) << "no level_ext_0" << suffix << ".plist";
        frames.insert(ext.begin(), ext.end());
        for (const char* anim : kAnimations) {
            const std::string first = std::string("ss_") + anim + "_0.png";
            EXPECT_EQ(frames.count(first), 1u) << "missing " << first << " (" << suffix << ")";
        }
        EXPECT_EQ(frames.count("cell_empty.png"), 1u) << suffix;
        // The vortex opens a third of its frames per move: the count must split in thirds.
        int vortex = 0;
        // Counts from frame 0 up to the first missing number. Frames 0 to 8 give 9, which passes,
        // while a gap at 4 gives 4 and fails the test for thirds.
        while (frames.count("ss_malus_24_Malus24Malus4_" + std::to_string(vortex) + ".png"))
            ++vortex;
        // Needed besides the remainder test, since a count of 0 also divides by three.
        EXPECT_GE(vortex, 3);
        EXPECT_EQ(vortex % 3, 0);
    }
}

TEST(AssetgenOutput, EveryGraphicsWorldHasItsSixPiecesWithAllTwelveKinds) {
    for (int w = 1; w <= 23; ++w) {
        const std::string base = "world_" + std::to_string(w) + "_";
        // A borrowing world is finished once its own sheet 0 is known to be absent; its pieces are
        // covered by the world it borrows from.
        if (mirror(w) != w) {
            // Borrowed graphics: the level loader must not find sheets of its own.
            EXPECT_FALSE(exists(base + "0.plist")) << base;
            continue;
        }
        for (const char* suffix : {"", "-hd"}) {
            // The pieces may be spread over several numbered sheets, so the whole family is
            // gathered first. Six pieces times twelve kinds makes 72 names for each world and
            // resolution.
            const std::set<std::string> frames = frameNames(base, suffix);
            ASSERT_FALSE(frames.empty()) << "missing " << base << "0" << suffix << ".plist";
            for (int p = 1; p <= 6; ++p) {
                for (const char* kind : kPieceKinds) {
                    char name[96];
                    std::snprintf(name, sizeof name, "ss_worlds_%d_Piece%d%s0.png", w, p, kind);
                    EXPECT_EQ(frames.count(name), 1u)
                        << "missing " << name << " (" << suffix << ")";
                }
            }
        }
    }
}

// Checks the geometry of every frame of one sheet; returns the source size of every frame.
void checkSheet(const std::string& file, std::map<std::string, std::pair<int, int>>& sizes) {
    Sheet sheet;
    // A failed ASSERT leaves this function but not the calling test, which goes on with the sizes
    // collected so far.
    ASSERT_TRUE(readSheet(file, sheet)) << file;
    // A missing metadata entry reads as "" through operator[], so it fails the comparison.
    EXPECT_EQ(sheet.metadata["format"], "2") << file;
    const std::string texture = sheet.metadata["textureFileName"];
    Png png;
    ASSERT_TRUE(readPng(texture, png)) << file << " names " << texture;
    const std::vector<double> size = numbers(sheet.metadata["size"]);
    ASSERT_EQ(size.size(), 2u) << file;
    // The size written in the sheet has to equal that of the decoded picture, because frame
    // rectangles are given in pixels of that picture.
    EXPECT_EQ(size[0], png.width) << file;
    EXPECT_EQ(size[1], png.height) << file;
    for (const auto& [name, f] : sheet.frames) {
        // The rectangle is x, y, width, height. A frame without one of these four entries makes
        // at() throw, which ends the test as a failure.
        const std::vector<double> r = numbers(f.values.at("frame"));
        const std::vector<double> src = numbers(f.values.at("sourceSize"));
        const std::vector<double> color = numbers(f.values.at("sourceColorRect"));
        const std::vector<double> off = numbers(f.values.at("offset"));
        ASSERT_EQ(r.size(), 4u) << name;
        ASSERT_EQ(src.size(), 2u) << name;
        ASSERT_EQ(color.size(), 4u) << name;
        ASSERT_EQ(off.size(), 2u) << name;
        // The bounds below take r[2] and r[3] as the width and height in the texture, which holds
        // for upright frames.
        EXPECT_FALSE(f.rotated) << name;
        EXPECT_GE(r[0], 0) << name;
        EXPECT_GE(r[1], 0) << name;
        EXPECT_LE(r[0] + r[2], png.width) << name << " leaves " << texture;
        EXPECT_LE(r[1] + r[3], png.height) << name << " leaves " << texture;
        // The trimmed part lies inside the source and matches the region's size.
        EXPECT_EQ(color[2], r[2]) << name;
        EXPECT_EQ(color[3], r[3]) << name;
        EXPECT_GE(color[0], 0) << name;
        EXPECT_GE(color[1], 0) << name;
        EXPECT_LE(color[0] + color[2], src[0]) << name;
        EXPECT_LE(color[1] + color[3], src[1]) << name;
        // Offset: centre of the trimmed part minus centre of the source, y up.
        EXPECT_DOUBLE_EQ(off[0], color[0] + color[2] / 2 - src[0] / 2) << name;
        EXPECT_DOUBLE_EQ(off[1], src[1] / 2 - (color[1] + color[3] / 2)) << name;
        // cell_empty frames may be fully transparent, so they are left out. The upper bounds are
        // tested again since a failed EXPECT does not stop the loop and alphaIn has no range check
        // of its own.
        if (name.rfind("cell_empty", 0) != 0 && r[0] + r[2] <= png.width &&
            r[1] + r[3] <= png.height) {
            EXPECT_TRUE(png.alphaIn(static_cast<int>(r[0]), static_cast<int>(r[1]),
                                    static_cast<int>(r[2]), static_cast<int>(r[3])))
                << name << " is blank";
        }
        // Entries are added to what the caller passed in, so several sheets can be gathered in one
        // map; a repeated name keeps the last size.
        sizes[name] = {static_cast<int>(src[0]), static_cast<int>(src[1])};
    }
}

// "ss_bonus_11_Bonus11Normal_3.png" -> "ss_bonus_11_Bonus11Normal_"; piece frames end in the
// kind text right before the number.
std::string animationOf(const std::string& frame) {
    // Skips the four characters of the extension, then the digits before it. A name without a
    // number keeps its whole stem: "cell_empty.png" gives "cell_empty".
    size_t end = frame.size() - 4;
    while (end > 0 && frame[end - 1] >= '0' && frame[end - 1] <= '9') --end;
    return frame.substr(0, end);
}

TEST(AssetgenOutput, SheetFramesLieInsideTheirTexturesAndShareASizePerAnimation) {
    const std::vector<std::string> plists = listFolder(".plist");
    ASSERT_FALSE(plists.empty());
    for (const std::string& file : plists) {
        // A new map for each sheet keeps the normal and the large resolution apart, whose frames
        // differ in size.
        std::map<std::string, std::pair<int, int>> sizes;
        checkSheet(file, sizes);
        // The screens' atlases hold whole pictures named after their files, no animations.
        if (file.rfind("ui_", 0) == 0) continue;
        // A tile animation is sized from its first frame, so all its frames share one size.
        std::map<std::string, std::pair<int, int>> first;
        // The first frame met in name order sets the size for its animation and the later ones are
        // compared with it. If frame 0 is 88 x 88, a frame 1 of 87 x 88 fails.
        for (const auto& [name, size] : sizes) {
            const std::string anim = animationOf(name);
            auto it = first.find(anim);
            if (it == first.end())
                first[anim] = size;
            else
                EXPECT_EQ(it->second, size) << name << " in " << file;
        }
    }
}

// The game shows a screen picture's atlas rectangle in place of its file: the rectangle
// holds exactly the file's pixels, whole and upright, and the pixels just outside it
// repeat its edge so filtering at the edge reads the picture itself.
TEST(AssetgenOutput, AtlasPicturesHoldExactlyTheirFilesWithRepeatedEdges) {
    // Counts the pictures compared, so that the test cannot pass just because no atlas was found.
    int pictures = 0;
    for (const std::string& file : listFolder(".plist")) {
        if (file.rfind("ui_", 0) != 0) continue;
        Sheet sheet;
        ASSERT_TRUE(readSheet(file, sheet)) << file;
        Png atlas;
        ASSERT_TRUE(readPng(sheet.metadata["textureFileName"], atlas)) << file;
        for (const auto& [name, f] : sheet.frames) {
            SCOPED_TRACE(name + " in " + file);
            const std::vector<double> r = numbers(f.values.at("frame"));
            ASSERT_EQ(r.size(), 4u);
            Png own;
            // The frame's name is also the name of the separate file, so one name leads to both
            // copies of the picture.
            ASSERT_TRUE(readPng(name, own));
            EXPECT_FALSE(f.rotated);
            // These are ASSERTs because the loops below index both pictures by this size; a
            // mismatch would read outside one of them.
            ASSERT_EQ(own.width, static_cast<int>(r[2]));
            ASSERT_EQ(own.height, static_cast<int>(r[3]));
            const int x0 = static_cast<int>(r[0]), y0 = static_cast<int>(r[1]);
            // Two pixels of border are compared on each side, so they have to exist. A picture 40
            // wide at x 2 needs an atlas at least 44 wide.
            ASSERT_GE(x0, 2);
            ASSERT_GE(y0, 2);
            ASSERT_LE(x0 + own.width + 2, atlas.width);
            ASSERT_LE(y0 + own.height + 2, atlas.height);
            int wrong = 0, wrongEdge = 0;
            // Gives the four bytes of one pixel. It does no range check; the assertions above and
            // the clamping below keep the coordinates valid.
            const auto at = [](const Png& p, int x, int y) {
                return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            };
            for (int y = -2; y < own.height + 2; ++y) {
                for (int x = -2; x < own.width + 2; ++x) {
                    // Clamping turns a border position into the nearest pixel of the file. For a
                    // width of 40, x = -2 reads column 0 and x = 41 reads column 39; a corner of
                    // the border repeats the corner pixel.
                    const int ox = std::clamp(x, 0, own.width - 1),
                              oy = std::clamp(y, 0, own.height - 1);
                    const bool same =
                        std::memcmp(at(atlas, x0 + x, y0 + y), at(own, ox, oy), 4) == 0;
                    // True when clamping changed nothing, so the position belongs to the picture
                    // and not to its border.
                    const bool inside = x == ox && y == oy;
                    // Differences are counted and checked once after the loops, so a bad picture
                    // gives one message instead of one for each pixel.
                    wrong += inside && !same;
                    wrongEdge += !inside && !same;
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(wrongEdge, 0);
            ++pictures;
        }
    }
    // The count covers both resolutions together.
    EXPECT_GT(pictures, 100) << "the screens' atlases are missing";
}

// An atlas is held whole while any of its pictures shows: a picture in two atlases
// would keep whichever was registered last, the level screen's atlas must not carry the
// shop's and dialogs' pictures through every level, and the settings gear, on every
// screen, must hold no atlas at all.
TEST(AssetgenOutput, EachScreenPictureLivesInOneAtlasAndTheLevelsHoldsNoDialogPicture) {
    for (const char* suffix : {"", "-hd"}) {
        // Maps each picture to the atlas family that holds it. It starts afresh for each
        // resolution, as the names carry their own suffix.
        std::map<std::string, std::string> atlasOf;
        for (const char* base : {"ui_hud_", "ui_map_", "ui_dialog_"}) {
            for (const std::string& name : frameNames(base, suffix)) {
                // emplace leaves an existing entry alone, so on a clash the message names the
                // family found first and the current one.
                const auto [it, fresh] = atlasOf.emplace(name, base);
                EXPECT_TRUE(fresh) << name << " is in " << it->second << " and " << base;
            }
        }
        // The names stand without extension so that the resolution can be put before it:
        // "slot_amis" becomes "slot_amis-hd.png".
        for (const char* name :
             {"product_1_icon_big", "product_7_icon_big", "slot_amis", "gamestart_jouer"}) {
            const std::string file = std::string(name) + suffix + ".png";
            // Looked up with count first, because operator[] below would add an empty entry for a
            // missing name.
            ASSERT_TRUE(atlasOf.count(file)) << file << " is in no atlas";
            EXPECT_EQ(atlasOf[file], "ui_dialog_") << file;
        }
        for (const char* name : {"product_1_icon", "partie_fond_coups", "arrow_left"}) {
            const std::string file = std::string(name) + suffix + ".png";
            ASSERT_TRUE(atlasOf.count(file)) << file << " is in no atlas";
            // A picture used by the level screen belongs here even when other screens show it too,
            // since one name may live in one family only.
            EXPECT_EQ(atlasOf[file], "ui_hud_") << file;
        }
        for (const char* name : {"reglages_bouton_fond", "reglages_bouton reglage off",
                                 "reglages_bouton reglage on"}) {
            const std::string file = std::string(name) + suffix + ".png";
            // The gear's pictures have to exist as separate files, because they may not be taken
            // from an atlas.
            EXPECT_TRUE(exists(file)) << file;
            // The lookup in the message runs only when the check fails, so a passing run adds no
            // entry to the map.
            EXPECT_EQ(atlasOf.count(file), 0u) << file << " is in " << atlasOf[file];
        }
    }
}

TEST(AssetgenOutput, PiecesFillExactlyOneTileOfTheBoard) {
    // The board's tile size is 74/88 of the selection frame's width; a resting piece of
    // that width is drawn exactly one cell wide.
    for (const char* suffix : {"", "-hd"}) {
        std::map<std::string, std::pair<int, int>> level, world;
        checkSheet(std::string("level_0") + suffix + ".plist", level);
        // World 1 may have several sheets; their sizes are gathered in one map, so the piece is
        // found whichever sheet holds it.
        for (const std::string& f : family("world_1_", suffix)) checkSheet(f, world);
        ASSERT_TRUE(level.count("ss_tile_TileSelected_0.png")) << suffix;
        ASSERT_TRUE(world.count("ss_worlds_1_Piece1Fixe_0.png")) << suffix;
        // Multiplying first matters in whole numbers: a frame 88 wide gives 6512 / 88 = 74,
        // whereas 74 / 88 on its own would be 0. The result is rounded down, so a width of 50
        // gives 42.
        const int tile = level["ss_tile_TileSelected_0.png"].first * 74 / 88;
        // Widths are compared exactly, and they are source widths, so trimming transparent edges
        // in the sheet does not change the result.
        EXPECT_EQ(world["ss_worlds_1_Piece1Fixe_0.png"].first, tile) << suffix;
        EXPECT_EQ(level["ss_bonus_11_Bonus11Normal_0.png"].first, tile) << suffix;
        EXPECT_EQ(level["ss_jelly_JellyLevel1_0.png"].first, tile) << suffix;
    }
}

// What the tests need from a text font description. page holds the file name of the last page line
// and pages counts those lines; chars is keyed by character code and kernings holds pairs of such
// codes.
struct Font {
    std::map<std::string, long> common;
    std::string page;
    int pages = 0;
    struct Char {
        long x, y, w, h;
    };
    std::map<long, Char> chars;
    std::vector<std::pair<long, long>> kernings;
};

// Finds " key=" with the blank and the equals sign, so "x" matches " x=10" but not " xoffset=1". A
// missing field gives -1, which the range checks in the font test then reject.
long field(const std::string& line, const std::string& key) {
    const std::string pat = " " + key + "=";
    const size_t at = line.find(pat);
    return at == std::string::npos ? -1 : std::stol(line.substr(at + pat.size()));
}

bool readFont(const std::string& name, Font& out) {
    std::istringstream in(readText(name));
    std::string line;
    while (std::getline(in, line)) {
        // The whole first word is compared, so a "chars" line with the count is not taken for a
        // "char" line.
        const std::string tag = line.substr(0, line.find(' '));
        if (tag == "common") {
            for (const char* k : {"lineHeight", "base", "scaleW", "scaleH", "pages"})
                out.common[k] = field(line, k);
        } else if (tag == "page") {
            const size_t q = line.find("file=\"");
            if (q == std::string::npos) return false;
            // Skips the six characters of file=" and reads up to the closing quote, so a file name
            // may contain blanks.
            out.page = line.substr(q + 6, line.find('"', q + 6) - q - 6);
            ++out.pages;
        } else if (tag == "char") {
            // The braces fill Char in the order of its members, so x, y, width and height must
            // stay in this order. A second line for the same code replaces the first.
            out.chars[field(line, "id")] = {field(line, "x"), field(line, "y"),
                                            field(line, "width"), field(line, "height")};
        } else if (tag == "kerning") {
            out.kernings.emplace_back(field(line, "first"), field(line, "second"));
        }
    }
    return !out.chars.empty();
}

// Asks for 199 characters in each font: 95 of ASCII from the blank to '~', 96 of Latin-1 from 160
// to 255, and the eight typographic ones added below.
TEST(AssetgenOutput, FontsCoverTheLanguagesAndStayInsideTheirPages) {
    std::vector<long> needed;
    for (long c = 32; c < 127; ++c) needed.push_back(c);
    for (long c = 160; c < 256; ++c) needed.push_back(c);
    // French ligatures and capital Y with diaeresis, typographic quotes, ellipsis, euro.
    for (long c : {0x152L, 0x153L, 0x178L, 0x2019L, 0x201CL, 0x201DL, 0x2026L, 0x20ACL})
        needed.push_back(c);
    for (const char* font : {"FontRaw", "FontWithOutline", "FontWithShadow"}) {
        for (const char* suffix : {"", "-hd"}) {
            const std::string name = std::string(font) + suffix + ".fnt";
            Font f;
            ASSERT_TRUE(readFont(name, f)) << name;
            // suffix[0] is the closing zero for "", so the normal font has to be 64 high and the
            // "-hd" one 128.
            EXPECT_EQ(f.common["lineHeight"], suffix[0] ? 128 : 64) << name;
            EXPECT_EQ(f.common["pages"], 1) << name;
            // The line above checks the number the font states, this one the page lines really
            // read. One page is needed because readFont keeps a single file name, and the glyphs
            // are measured against that picture.
            EXPECT_EQ(f.pages, 1) << name;
            // A missing field was stored as -1 and fails here.
            EXPECT_GT(f.common["base"], 0) << name;
            EXPECT_LT(f.common["base"], f.common["lineHeight"]) << name;
            Png page;
            ASSERT_TRUE(readPng(f.page, page)) << name << " names " << f.page;
            EXPECT_EQ(f.common["scaleW"], page.width) << name;
            EXPECT_EQ(f.common["scaleH"], page.height) << name;
            for (long c : needed)
                EXPECT_EQ(f.chars.count(c), 1u) << name << " lacks U+" << std::hex << c;
            for (const auto& [id, g] : f.chars) {
                EXPECT_GE(g.x, 0) << name << " " << id;
                EXPECT_GE(g.y, 0) << name << " " << id;
                EXPECT_LE(g.x + g.w, page.width) << name << " " << id;
                EXPECT_LE(g.y + g.h, page.height) << name << " " << id;
                // The blank and the no-break space (160) may be empty, as may a glyph without
                // area. The bounds are repeated because the EXPECT checks above let the loop go
                // on.
                if (id > 32 && id != 160 && g.w > 0 && g.x + g.w <= page.width &&
                    g.y + g.h <= page.height) {
                    EXPECT_TRUE(page.alphaIn(static_cast<int>(g.x), static_cast<int>(g.y),
                                             static_cast<int>(g.w), static_cast<int>(g.h)))
                        << name << " glyph " << id << " is blank";
                }
            }
            // Both characters of a kerning pair have to be in the font, or the pair could never
            // apply.
            for (const auto& [a, b] : f.kernings) {
                EXPECT_TRUE(f.chars.count(a) && f.chars.count(b))
                    << name << " kerns " << a << "," << b;
            }
        }
    }
}

TEST(AssetgenOutput, EverySoundNameMapsToAPlayableWave) {
    // Filled from tab-separated lines: the name the game asks for, then the file that holds the
    // sound. Blank lines and lines starting with '#' are passed over.
    std::map<std::string, std::string> names;
    std::istringstream in(readText("sound_names.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // Stops before the two substr calls, which need a real tab position to split the line.
        ASSERT_NE(tab, std::string::npos) << line;
        names[line.substr(0, tab)] = line.substr(tab + 1);
    }
    for (const char* sound : kSounds) {
        ASSERT_EQ(names.count(sound), 1u) << "no file for " << sound;
        const std::string bytes = readText(names[sound]);
        // The fields read below end at byte 43, so this keeps the indexing in range and also asks
        // for at least one byte of sound after the header.
        ASSERT_GT(bytes.size(), 44u) << names[sound];
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << names[sound];
        // Checks two tags at once: the format chunk has to follow "WAVE" directly, and that fixes
        // the offsets used below.
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << names[sound];
        // Reads a little-endian 16-bit value, so bytes 16 and 0 give 16. The casts stop a negative
        // char from spreading its sign into the upper bits.
        auto u16 = [&](size_t at) {
            return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
        };
        EXPECT_EQ(u16(20), 1) << names[sound] << " is not PCM";
        // Offset 34 holds the bits per sample; the silence check below steps through the data in
        // pairs of bytes on that basis.
        EXPECT_EQ(u16(34), 16) << names[sound];
        // Finding "data" at 36 means a 16-byte format chunk with no other chunk after it.
        EXPECT_EQ(bytes.substr(36, 4), "data") << names[sound];
        // A little-endian 32-bit length. The top byte is widened before its shift, since a value
        // of 128 or more shifted by 24 does not fit a signed int.
        const size_t data = static_cast<uint8_t>(bytes[40]) | static_cast<uint8_t>(bytes[41]) << 8 |
                            static_cast<uint8_t>(bytes[42]) << 16 |
                            static_cast<size_t>(static_cast<uint8_t>(bytes[43])) << 24;
        // The sound data has to reach the end of the file exactly: a length of 1000 needs a file
        // of 1044 bytes, with no chunk after it.
        EXPECT_EQ(data + 44, bytes.size()) << names[sound];
        // Something is audible: not every sample is zero.
        bool sound_ = false;
        // Looks at one 16-bit value at a time and stops at the first that is not zero; i + 1 keeps
        // the second byte of the pair in range.
        for (size_t i = 44; i + 1 < bytes.size() && !sound_; i += 2) sound_ = u16(i) != 0;
        EXPECT_TRUE(sound_) << names[sound] << " is silent";
    }
}

TEST(AssetgenOutput, TheManifestListsOnlyFilesThatExist) {
    std::istringstream manifest(readText("manifest.txt"));
    std::string line;
    int files = 0;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string file = line.substr(0, line.find('\t'));
        EXPECT_TRUE(exists(file)) << "listed but missing: " << file;
        // The first and last tab have to differ, so a line needs at least two. With a single tab,
        // or none at all, both searches give the same result and the check fails.
        EXPECT_NE(line.find('\t'), line.rfind('\t')) << "no use given for " << file;
        ++files;
    }
    // An absent or empty manifest would pass the loop without a single check, so at least one
    // entry is required.
    EXPECT_GT(files, 0);
}

}  // namespace
