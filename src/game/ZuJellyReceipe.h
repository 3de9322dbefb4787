#pragma once
// A recipe goal of a level: collect `value` more contents of cell id `param`. Made from the
// level file, in file order; counted down when such a content is destroyed. The view
// pointers are the recipe's slot on the level screen, owned by the scene graph.
#include <cstdint>

namespace eng {
class Node;
}

struct ZuJellyReceipe {
    int32_t param = 0;  // the cell id to collect
    int32_t value = 0;  // how many are still needed; never below 0
    eng::Node* viewButton = nullptr;
    eng::Node* viewBackground = nullptr;
    eng::Node* viewIcon = nullptr;
    eng::Node* viewCount = nullptr;
    eng::Node* viewCheck = nullptr;
};
