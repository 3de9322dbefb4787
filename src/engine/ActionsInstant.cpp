#include "engine/Actions.h"
#include "engine/Node.h"

namespace eng {

void InstantAction::start(Node* target) {
    Action::start(target);
    mDone = false;
}

void InstantAction::step(float dt) {
    (void)dt;
    Node* node = target();
    if (mDone || !node) return;
    // Done before the work runs: a callback that finishes its own chain must not fire
    // this part a second time.
    mDone = true;
    // The work may stop this action, remove the node or drop the last reference to
    // either; both stay alive until it returns.
    Ref<Action> self(this);
    Ref<Node> keep(node);
    fire(*node);
}

void Call::fire(Node& target) {
    (void)target;
    if (mFn) mFn();
}

void CallWithNode::fire(Node& target) {
    if (mFn) mFn(&target);
}

void SetVisible::fire(Node& target) {
    target.setVisible(mVisible);
}

void Detach::fire(Node& target) {
    target.removeFromParent(mCleanup);
}

void SetPosition::fire(Node& target) {
    target.setPosition(mPosition);
}

namespace act {

Ref<Action> call(std::function<void()> fn) {
    return make<Call>(std::move(fn));
}
Ref<Action> callWithNode(std::function<void(Node*)> fn) {
    return make<CallWithNode>(std::move(fn));
}
Ref<Action> show() {
    return make<SetVisible>(true);
}
Ref<Action> hide() {
    return make<SetVisible>(false);
}
Ref<Action> detach(bool cleanup) {
    return make<Detach>(cleanup);
}
Ref<Action> setPosition(Vec2 position) {
    return make<SetPosition>(position);
}

}  // namespace act

}  // namespace eng
