#pragma once
// What the tests of the friends' screens share: the pictures those screens show (so their
// rows have a size) and a search of a node's subtree by name.
#include <string>

#include "engine/Node.h"
#include "support/TempDir.h"
#include "ui/ZuNode.h"
#include "ui/ZuVCTestSupport.h"

namespace socialtest {

inline void writeSocialPictures(const TempDir& bundle) {
    for (const char* name : {
             "startup_connexion_facebook.png", "fb_fond pop up.png", "fb_picto facebook.png",
             "fond_popup_loader.png", "fb_picto en cours.png", "fb_fond valide.png",
             "envoi_vies_cadre.png", "envoi_vies_bouton_select_all.png",
             "envoi_vies_bouton_envoyer.png", "envoi_vies_coche_ligne.png",
             "envoi_vies_logo_envoyer_des_vies.png", "slot_amis.png",
             "envoi_vies_ligne_tableau.png", "messages_logo messages.png",
             "messages_picto message.png", "envoi_vies_icone_vie.png",
             "gamestart_ligne classement.png", "gamestart_cadre_joueur.png",
             "gamestart_cadre_joueur_best.png", "gamestart_envoie de vie.png", "default_user.jpg",
             "gamestart_fond.png", "gamestart_cadre_classement.png", "invite_your_friends.png",
             "fb_fond pop up connexion reussie.png", "fb_bouton ok.png", "map_messages.png"}) {
        uitest::writePng(bundle, name, 40, 40);
    }
}

// The first node below `node` (depth first) with that name, or nullptr.
inline eng::Node* childNamed(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    for (const auto& c : node->children()) {
        if (ZuNodeGetName(c.get()) == name) return c.get();
        if (eng::Node* found = childNamed(c.get(), name)) return found;
    }
    return nullptr;
}

}  // namespace socialtest
