#pragma once
// One open dialog of the application's dialog stack (ZuApp::dialogs, last = top). The
// nodes live in the dialog layer; the record only keeps them reachable while the dialog is
// open and is discarded when its closing slide starts. Main thread.
#include <string>

#include "engine/Menu.h"
#include "engine/Node.h"

struct ZuDialog {
    eng::Ref<eng::Node> root;     // full-screen container of the elements; slides in and out
    eng::Ref<eng::Node> content;  // the drawing area inside root: the background, or empty
    eng::Ref<eng::Node> shade;    // black, swallows every touch below the dialog
    eng::Ref<eng::MenuItem> closeButton;
    eng::Ref<eng::MenuItem> mainButton;  // pops in and breathes when shown animated
    eng::Ref<eng::Node> spinner;
    bool shown = false;
    std::string title;
    eng::Ref<eng::Node> titleNode;
};
