// The application layer as a view controller: the toolkit's share of its start and of its
// per-frame update, the layout rows of its own views, and the shader rebuild after the
// drawing context came back.
#include "ui/ZuApp.h"
#include "ui/ZuShaders.h"

void ZuApp::viewInit() {
    ZuVC::init();
    ZuNodeSetName(this, "ZuApp");
}

void ZuApp::viewUpdate(float dt) {
    ZuVC::update(dt);
}

void ZuApp::reloadShaders() {
    ZuShadersRebuild(this);
}

// One chain keyed by the node's name; the screens add their rows here.
bool ZuApp::nodeLayout(eng::Node* node) {
    if (progressNodeLayout(node)) return true;
    if (shopNodeLayout(node)) return true;
    if (worldsNodeLayout(node)) return true;
    if (settingsNodeLayout(node)) return true;
    if (levelDialogNodeLayout(node)) return true;
    if (socialNodeLayout(node)) return true;
    return false;
}

void ZuApp::openUrl(const std::string& url) {
    ZuOpenUrl(url);
}
