#!/usr/bin/env python3
"""Writes data/langues.xml and the text files data/textes_1.xml (English) and
data/textes_2.xml (French) from the tables below, one per screen, and the world names.

    python3 tools/leveldesign/make_texts.py [--check]

Every text id the game can show must be here, in every language; tests/data/TextIdsTest.cpp
checks the code, the level files and the shop against the written files. Deterministic: the
same tables give the same files, and each language's checksum is the MD5 of its texts in
file order. --check builds everything and fails when the files in data/ differ.

Adding texts: put them in the table of their screen, id: (English, French). A new screen
gets a table of its own, named in SCREENS. An id lives in one table only. Write plain
French punctuation ("Bravo !"): the space before ! ? : ; and inside guillemets becomes a
no-break space here, so a line never starts with the mark. Keep texts short: labels are
scaled down to fit their boxes, and a long text ends up small.
"""
import hashlib
import os
import re
import sys
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "..", "data"))

LANGUAGES = [("1", "en"), ("2", "fr")]

# The settings panel and the promotion code dialog (the game also has these built in).
SETTINGS = {
    "paramsSettingsHelp": ("Help", "Aide"),
    "paramsSettingsPrivacy": ("Privacy Policy", "Confidentialité"),
    "paramsSettingsPromo": ("Promo Code", "Code promo"),
    "paramsSettingsTerms": ("Terms & Conditions", "Conditions d'utilisation"),
    "paramsSettingsTitle": ("Settings", "Réglages"),
    "promoCodeEnterTitle": ("Enter Code", "Saisir le code"),
    "promoCodeTitle": ("Promo Code", "Code promo"),
    "promoCodeValidate": ("Redeem", "Valider"),
    "toContinue": ("Continue", "Continuer"),
    "how_to_play": ("How to play", "Comment jouer"),
    "help_1": ("Swap two neighbouring pieces to line up three or more of the same kind.",
               "Échangez deux pièces voisines pour en aligner trois ou plus de la même sorte."),
    "help_2": ("Line up four or five pieces to make a bomb, then match it to set it off.",
               "Alignez-en quatre ou cinq pour créer une bombe, puis faites-la exploser."),
    "help_3": ("Reach the level's goal before your moves or your time run out.",
               "Atteignez l'objectif du niveau avant la fin de vos coups ou de votre temps."),
}

# The start screen and the world map ("toPlay" is the level dialogs' own).
WORLD_MAP = {
    "jelly_shop": ("Shop", "Boutique"),
}

# The level start and end dialogs, the goal dialog and the standard dialogs.
LEVEL_DIALOGS = {
    "toPlay": ("Play", "Jouer"),
    "next": ("Next", "Suivant"),
    "toReplay": ("Replay", "Rejouer"),
    "youWin": ("Victory!", "Victoire !"),
    "youLose": ("Oops!", "Raté !"),
    "game_start_objective": ("Target", "Objectif"),
    "scoreLabel": ("Score", "Score"),
    "ranking": ("Friends", "Amis"),
    "watch_friends_activity": ("Play with your friends!", "Jouez avec vos amis !"),
    "connect_facebook": ("Connect", "Connexion"),
    "Ok": ("OK", "OK"),
    "ok": ("OK", "OK"),
    "Level": ("Level", "Niveau"),
    "key_error": ("Error", "Erreur"),
    "key_ok": ("OK", "OK"),
}

# The end of a level: the win banner, the lose dialog and its offers.
LEVEL_END = {
    "bannerWin": ("Delicious!", "Délicieux !"),
    "game_finished": ("So close!", "Si près du but !"),
    "toLeave": ("Leave", "Quitter"),
    "stroke_43_nom": ("+10 moves", "+10 coups"),
    "stroke_43_description": ("Ten more moves to finish the level.",
                             "Dix coups de plus pour finir le niveau."),
    "time_36_nom": ("+30 seconds", "+30 secondes"),
    "time_36_description": ("Thirty more seconds on the clock.",
                           "Trente secondes de plus au compteur."),
    "levelbuy_37_nom": ("Skip the level", "Passer le niveau"),
    "levelbuy_37_description": ("Win this level and open the next.",
                                "Gagnez ce niveau, ouvrez le suivant."),
}

# Goal kinds (the goal dialog's title) and their descriptions.
GOALS = {
    "gameMode1": ("Score", "Score"),
    "gameMode2": ("Jelly", "Gelée"),
    "gameMode3": ("Against the clock", "Contre la montre"),
    "gameMode4": ("Recipes", "Recettes"),
    "goal_score": ("Reach the target score!", "Atteignez le score visé !"),
    "goal_jelly": ("Clear all the jelly!", "Faites fondre toute la gelée !"),
    "goal_time": ("Score big before time runs out!", "Marquez vite, le temps presse !"),
    "goal_receipe": ("Collect every ingredient!", "Récoltez tous les ingrédients !"),
}

# The saved game: told when it cannot be written or read.
SAVED_GAME = {
    "configSaveFailed": ("Progress not saved. We will try again.",
                         "Progression non enregistrée. Nouvel essai bientôt."),
    "configSetAside": ("Saved game unreadable. A new game begins.",
                       "Partie illisible. Une nouvelle partie commence."),
}

# A level whose file cannot be played: told over the map it returns to.
LEVEL_FILE = {
    "levelRefused": ("This level cannot be played right now. Please try another one.",
                     "Ce niveau ne peut pas être joué pour le moment. Essayez-en un autre."),
}

# The shop, boosters and rule products, lives.
SHOP = {
    "shop": ("Shop", "Boutique"),
    "toBuy": ("Buy", "Acheter"),
    "not_enough_coins": ("You don't have enough coins.", "Vous n'avez pas assez de pièces."),
    "coins": ("coins", "pièces"),
    "bonus_unlock_title": ("New bonus!", "Nouveau bonus !"),
    "bonus_unlock_description": ("You have unlocked p_title. Enjoy!",
                                 "Vous avez débloqué p_title. Profitez-en !"),
    "credits": ("Lives", "Vies"),
    "buyCredits": ("Refill lives", "Recharger les vies"),
    "no_more_lives": ("No more lives", "Plus de vies"),
    "nbLives": ("lives", "vies"),
    "booster_1_nom": ("Line bomb", "Bombe ligne"),
    "booster_1_description": ("Turns a piece into a line bomb.",
                              "Fait d'une pièce une bombe ligne."),
    "booster_2_nom": ("Cross bomb", "Bombe croix"),
    "booster_2_description": ("Clears a row and a column.",
                              "Vide une ligne et une colonne."),
    "booster_3_nom": ("Star bomb", "Bombe étoile"),
    "booster_3_description": ("Clears lines and diagonals.",
                              "Vide lignes et diagonales."),
    "booster_4_nom": ("Wide bomb", "Bombe large"),
    "booster_4_description": ("Clears three rows and three columns.",
                              "Vide trois lignes et trois colonnes."),
    "booster_5_nom": ("Colour bomb", "Bombe couleur"),
    "booster_5_description": ("Clears every piece of one colour.",
                              "Vide une couleur entière."),
    "booster_6_nom": ("Hourglass", "Sablier"),
    "booster_6_description": ("Ten more seconds on the clock.",
                              "Dix secondes de plus au chrono."),
    "booster_7_nom": ("Lucky charm", "Porte-bonheur"),
    "booster_7_description": ("A keepsake that brings luck.",
                              "Un souvenir qui porte chance."),
    "booster_8_nom": ("Power-up", "Renfort"),
    "booster_8_description": ("Powers up a piece or a bomb.",
                              "Renforce une pièce ou une bombe."),
    "product_16_nom": ("Head start", "Départ lancé"),
    "product_16_description": ("Start each level with a line bomb.",
                               "Une bombe ligne au départ."),
    "product_9_nom": ("Cross start", "Départ en croix"),
    "product_9_description": ("Start each level with a cross bomb.",
                              "Une bombe croix au départ."),
    "product_12_nom": ("Rainbow start", "Départ arc-en-ciel"),
    "product_12_description": ("Start each level with a colour bomb.",
                               "Une bombe couleur au départ."),
    "product_13_nom": ("Free hourglasses", "Sabliers offerts"),
    "product_13_description": ("Three free hourglasses a level.",
                               "Trois sabliers par niveau."),
    "product_15_nom": ("Free power-ups", "Renforts offerts"),
    "product_15_description": ("Three free power-ups a level.",
                               "Trois renforts par niveau."),
    "product_46_nom": ("Soft rocks", "Rochers tendres"),
    "product_46_description": ("Rocks break at the first hit.",
                               "Les rochers cassent d'un coup."),
    "product_50_nom": ("Sealed vortex", "Tourbillon scellé"),
    "product_50_description": ("Vortices never swallow bombs.",
                               "Les tourbillons restent fermés."),
    "product_55_nom": ("Sleepy spider", "Araignée endormie"),
    "product_55_description": ("Spiders stay asleep.",
                               "Les araignées dorment."),
}

# Tutorial tips: the swap tutorials of levels 1 to 4, the counters, each obstacle.
TIPS = {
    "tip_1_title": ("Recipe done", "Recette terminée"),
    "tip_1_description": ("That ingredient is all collected. Keep going!",
                          "Cet ingrédient est au complet. Continuez !"),
    "tip_2_title": ("Recipes", "Recettes"),
    "tip_2_description": ("Match the pieces shown here to collect them. Collect them all to win.",
                          "Alignez les pièces montrées ici pour les récolter. Récoltez-les toutes pour gagner."),
    "tip_8_title": ("Jelly", "Gelée"),
    "tip_8_description": ("Make matches on the jelly to clear it. Clear it all to win.",
                          "Faites des alignements sur la gelée pour l'enlever. Enlevez-la toute pour gagner."),
    "tip_15_title": ("Double jelly", "Double gelée"),
    "tip_15_description": ("Thick jelly needs two matches on the same cell.",
                           "La gelée épaisse demande deux alignements sur la même case."),
    "tip_100_title": ("Make a line", "Faites une ligne"),
    "tip_100_description": ("Swap these two pieces to line up three of a kind.",
                            "Échangez ces deux pièces pour en aligner trois identiques."),
    "tip_101_title": ("Moves", "Coups"),
    "tip_101_description": ("This is how many moves you have left.",
                            "Voici le nombre de coups qu'il vous reste."),
    "tip_102_title": ("Four in a row", "Quatre d'affilée"),
    "tip_102_description": ("Line up four pieces to make a line bomb.",
                            "Alignez quatre pièces pour créer une bombe ligne."),
    "tip_103_title": ("Line bomb", "Bombe ligne"),
    "tip_103_description": ("Swap the bomb to clear its whole row.",
                            "Échangez la bombe pour vider toute sa ligne."),
    "tip_104_title": ("Cross your lines", "Croisez vos lignes"),
    "tip_104_description": ("Make an L or a T to get a cross bomb.",
                            "Formez un L ou un T pour obtenir une bombe croix."),
    "tip_105_title": ("Cross bomb", "Bombe croix"),
    "tip_105_description": ("Swap it to clear its row and its column.",
                            "Échangez-la pour vider sa ligne et sa colonne."),
    "tip_106_title": ("Five in a row", "Cinq d'affilée"),
    "tip_106_description": ("Line up five pieces for a colour bomb.",
                            "Alignez cinq pièces pour une bombe couleur."),
    "tip_107_title": ("Colour bomb", "Bombe couleur"),
    "tip_107_description": ("Swap it with a piece to clear every piece of that colour.",
                            "Échangez-la avec une pièce pour effacer toutes celles de cette couleur."),
    "tip_201_title": ("Ice", "Glace"),
    "tip_201_description": ("Frozen pieces cannot move. Match them once to break the ice.",
                            "Les pièces gelées ne bougent pas. Alignez-les une fois pour briser la glace."),
    "tip_202_title": ("Against the clock", "Contre la montre"),
    "tip_202_description": ("Score as much as you can before the time runs out.",
                            "Marquez un maximum de points avant la fin du temps."),
    "tip_203_title": ("Crates", "Caisses"),
    "tip_203_description": ("Make matches next to a crate to break it.",
                            "Faites des alignements à côté d'une caisse pour la casser."),
    "tip_205_title": ("Chains", "Chaînes"),
    "tip_205_description": ("Chained pieces cannot be swapped across the chain. Bombs break chains.",
                            "On ne peut pas échanger à travers une chaîne. Les bombes les brisent."),
    "tip_206_title": ("Rocks", "Rochers"),
    "tip_206_description": ("A rock takes three hits from matches beside it before it breaks.",
                            "Un rocher encaisse trois coups d'alignements voisins avant de casser."),
    "tip_207_title": ("Cartons", "Cartons"),
    "tip_207_description": ("Break a carton to see what is inside: a piece, a bomb or an obstacle.",
                            "Cassez un carton pour voir ce qu'il cache : une pièce, une bombe ou un obstacle."),
    "tip_208_title": ("Blobs", "Pâte gluante"),
    "tip_208_description": ("A blob spreads after each move unless you destroy one.",
                            "La pâte gluante s'étend après chaque coup, sauf si vous en détruisez un bout."),
    "tip_209_title": ("Vortex", "Tourbillon"),
    "tip_209_description": ("An open vortex swallows a bomb each move. A hit closes it for a while.",
                            "Un tourbillon ouvert avale une bombe à chaque coup. Un coup le referme un moment."),
    "tip_210_title": ("Spider", "Araignée"),
    "tip_210_description": ("The spider comes down to eat pieces. Hit it to push it back up.",
                            "L'araignée descend manger les pièces. Touchez-la pour la faire remonter."),
    "tip_211_title": ("A star!", "Une étoile !"),
    "tip_211_description": ("You have earned a star. Score more for the next two.",
                            "Vous avez gagné une étoile. Marquez plus pour les deux suivantes."),
    "tip_212_title": ("Collect bombs", "Récoltez des bombes"),
    "tip_212_description": ("Some recipes ask for bombs: make them and set them off.",
                            "Certaines recettes demandent des bombes : créez-les et faites-les exploser."),

}

# Names of the 23 worlds (category 4 products: world_N_nom, world_N_description).
WORLDS = [
    ("Biscuit Bay", "Baie des Biscuits"), ("Candy Meadow", "Prairie Sucrée"),
    ("Jam Hills", "Collines de Confiture"), ("Crumble Cliffs", "Falaises de Crumble"),
    ("Toffee Falls", "Chutes de Caramel"), ("Pepper Peaks", "Pics Poivrés"),
    ("Honey Hollow", "Creux de Miel"), ("Sorbet Shore", "Rivage Sorbet"),
    ("Waffle Woods", "Bois de Gaufres"), ("Praline Plains", "Plaines Pralinées"),
    ("Nougat Narrows", "Détroit de Nougat"), ("Custard Caves", "Grottes de Crème"),
    ("Marzipan Marsh", "Marais de Massepain"), ("Licorice Lane", "Allée Réglisse"),
    ("Fudge Fjord", "Fjord Fondant"), ("Brioche Bluffs", "Buttes Briochées"),
    ("Meringue Mesa", "Plateau Meringue"), ("Gingerbread Gorge", "Gorges de Pain d'Épice"),
    ("Cocoa Crater", "Cratère Cacao"), ("Sherbet Summit", "Sommet Sorbet"),
    ("Treacle Tundra", "Toundra Mélasse"), ("Pudding Pass", "Col du Pudding"),
    ("Morsel Mountain", "Mont Morceau"),
]

# What the game server's answers show: the social link made, a mandatory update.
ONLINE = {
    "facebook_success": ("Connected", "Connecté"),
    "facebook_connection_success": ("Your friends are here now!", "Vos amis sont là !"),
    "update_the_app": ("A new version is out: please update the game.",
                       "Une nouvelle version est sortie : mettez le jeu à jour."),
}

# Friends: the link, sending and asking lives, the messages, the invitation codes. Texts of
# small buttons and titles keep to one line (no-break spaces): a label wraps at its box.
SOCIAL = {
    "connection": ("Friends", "Amis"),
    "deconnection": ("Log out", "Déconnexion"),
    "facebook_in_progress": ("Connecting...", "Connexion..."),
    "facebook_logout": ("Your friends will no longer see your scores.",
                        "Vos amis ne verront plus vos scores."),
    "to_logout": ("Log out", "Se déconnecter"),
    "fbe:deviceerror": ("No connection. Try again later.", "Pas de connexion. Réessayez plus tard."),
    "invite_friends_button": ("Ask\u00a0your\u00a0friends", "Demandez\u00a0à\u00a0vos\u00a0amis"),
    "shareCredits": ("Send\u00a0lives", "Envoyer\u00a0des\u00a0vies"),
    "requestCredits": ("Ask\u00a0for\u00a0lives", "Demander\u00a0des\u00a0vies"),
    "Messages": ("Messages", "Messages"),
    "selectAll": ("Select\u00a0all", "Tout\u00a0choisir"),
    "toSend": ("Send", "Envoyer"),
    "toCollect": ("Collect", "Récupérer"),
    "my_friend_code": ("Your\u00a0code", "Votre\u00a0code"),
    "friend_code_hint": ("A\u00a0friend's\u00a0code", "Code\u00a0d'un\u00a0ami"),
    "add_friend": ("Add", "Ajouter"),
    "friend_added": ("You are friends now!", "Vous êtes amis !"),
    "login_name": ("Name", "Nom"),
    "login_password": ("Password", "Mot de passe"),
    "to_login": ("Log\u00a0in", "Se\u00a0connecter"),
}

# Every table of texts, by screen.
SCREENS = [
    ("settings", SETTINGS),
    ("world map", WORLD_MAP),
    ("level dialogs", LEVEL_DIALOGS),
    ("level end", LEVEL_END),
    ("goals", GOALS),
    ("saved game", SAVED_GAME),
    ("level file", LEVEL_FILE),
    ("shop", SHOP),
    ("tips", TIPS),
    ("online", ONLINE),
    ("social", SOCIAL),
]

# The shape of a text id (a text shown with this shape is an id left untranslated).
ID_PATTERN = re.compile(r"^[A-Za-z][A-Za-z0-9]*(_[A-Za-z0-9]+)+$|^[a-z]+[A-Z][A-Za-z0-9]*$")
NBSP = "\u00a0"


def french_spacing(text):
    """The space before ! ? : ; and inside guillemets made a no-break space."""
    text = re.sub(r" ([!?:;»])", NBSP + r"\1", text)
    return re.sub(r"« ", "«" + NBSP, text)


def all_texts():
    texts = {}
    errors = []
    for screen, table in SCREENS:
        for tid, pair in table.items():
            if tid in texts:
                errors.append("%s: %s is already in another table" % (screen, tid))
            if len(pair) != len(LANGUAGES) or any(not t.strip() for t in pair):
                errors.append("%s: %s needs a text in each of %d languages"
                              % (screen, tid, len(LANGUAGES)))
                continue
            for t in pair:
                # A text that reads like an id, or a placeholder left behind.
                if ID_PATTERN.match(t) or re.search(r"TODO|XXX|\?\?\?", t):
                    errors.append("%s: %s reads %r" % (screen, tid, t))
            texts[tid] = pair
    if errors:
        raise SystemExit("\n".join(errors))
    for n, (en, fr) in enumerate(WORLDS, start=1):
        texts["world_%d_nom" % n] = (en, fr)
        texts["world_%d_description" % n] = ("World %d: %s." % (n, en), "Monde %d : %s." % (n, fr))
    return {tid: (en, french_spacing(fr)) for tid, (en, fr) in texts.items()}


def check_data(texts):
    """Every tip and product key the packaged data names has a text."""
    missing = []
    with open(os.path.join(DATA, "levels.xml")) as f:
        for tid in re.findall(r'tid="([^"]+)"', f.read()):
            if tid not in texts:
                missing.append(tid)
    with open(os.path.join(DATA, "world.xml")) as f:
        for tid in re.findall(r'tid="([^"]+)"', f.read()):
            if tid not in texts:
                missing.append(tid)
    if missing:
        raise SystemExit("texts missing: %s" % sorted(set(missing)))


def text_file(texts, index):
    body = "".join('    <text id=%s>%s</text>\n' % (quoteattr(k), escape(v[index]))
                   for k, v in sorted(texts.items()))
    md5 = hashlib.md5(body.encode("utf-8")).hexdigest()
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<root>\n  <texts md5="%s">\n%s  </texts>\n'
            "</root>\n" % (md5, body)), md5


def main():
    check = "--check" in sys.argv[1:]
    texts = all_texts()
    check_data(texts)
    files = {}
    entries = []
    for index, (lid, code) in enumerate(LANGUAGES):
        content, md5 = text_file(texts, index)
        files["textes_%s.xml" % lid] = content
        entries.append('    <language id="%s" md5="%s">\n      <code>%s</code>\n    </language>\n'
                       % (lid, md5, code))
    files["langues.xml"] = ('<?xml version="1.0" encoding="UTF-8"?>\n<root>\n  <languages>\n%s'
                            "  </languages>\n</root>\n" % "".join(entries))
    stale = []
    for name, content in sorted(files.items()):
        path = os.path.join(DATA, name)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != content:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)
    if check:
        if stale:
            raise SystemExit("out of date, run tools/leveldesign/make_texts.py: %s"
                             % ", ".join("data/" + n for n in stale))
        print("data/langues.xml and the text files are up to date (%d texts)" % len(texts))
        return
    print("wrote %s (%d texts)" % (", ".join("data/" + n for n in sorted(files)), len(texts)))


if __name__ == "__main__":
    main()
