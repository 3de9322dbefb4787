// Which draws the render list batches together: a draw joins an earlier batch of its
// texture only when nothing drawn in between overlaps it, so the picture is unchanged.
#include "engine/Render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::RenderList;
using eng::RenderOp;

// A quad of texture `tex` ('a'..'c') over [x, x + w) × [y, y + h), or a clip command
// ('(' begin, '|' mask complete, ')' end).
struct Step {
    char what;
    float x = 0, y = 0, w = 0, h = 0;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // Each draw batch as its texture then the quads it draws, by their number in the
    // order they were added: "a:0,2" is texture a drawing quads 0 and 2 in that order.
    std::vector<std::string> batches;
};

eng::Vertex corner(float x, float y) {
    eng::Vertex v;
    v.x = x;
    v.y = y;
    return v;
}

TEST(RenderListBatching, DrawsJoinAnEarlierBatchOnlyWhenNothingBetweenOverlapsThem) {
    const Case cases[] = {
        {"alternating sheets side by side: one batch each",
         {{'a', 0, 0, 10, 10}, {'b', 20, 0, 10, 10}, {'a', 40, 0, 10, 10}, {'b', 60, 0, 10, 10}},
         {"a:0,2", "b:1,3"}},
        {"a picture over the one before keeps the order",
         {{'a', 0, 0, 10, 10}, {'b', 5, 5, 10, 10}, {'a', 8, 8, 10, 10}},
         {"a:0", "b:1", "a:2"}},
        {"edges that only touch do not overlap",
         {{'a', 0, 0, 10, 10}, {'b', 10, 0, 10, 10}, {'a', 0, 10, 10, 10}},
         {"a:0,2", "b:1"}},
        {"the latest batch of the texture is joined, past one it may not jump",
         {{'a', 0, 0, 10, 10},
          {'b', 0, 0, 10, 10},
          {'a', 0, 0, 10, 10},
          {'c', 50, 0, 5, 5},
          {'a', 0, 0, 10, 10}},
         {"a:0", "b:1", "a:2,4", "c:3"}},
        {"a draw blocked by a later batch stays after it although an earlier one is clear",
         {{'a', 0, 0, 10, 10}, {'b', 30, 0, 10, 10}, {'c', 60, 0, 10, 10}, {'b', 62, 2, 4, 4}},
         {"a:0", "b:1", "c:2", "b:3"}},
        {"no draw moves across a clip",
         {{'a', 0, 0, 10, 10},
          {'('},
          {'b', 0, 0, 50, 50},
          {'|'},
          {'a', 20, 0, 10, 10},
          {')'},
          {'a', 40, 0, 10, 10}},
         {"a:0", "b:1", "a:2", "a:3"}},
        {"inside a clip, draws batch as anywhere",
         {{'('},
          {'b', 0, 0, 50, 50},
          {'|'},
          {'a', 0, 0, 5, 5},
          {'c', 10, 0, 5, 5},
          {'a', 20, 0, 5, 5},
          {')'}},
         {"b:0", "a:1,3", "c:2"}},
        {"mask pictures keep their order",
         {{'('}, {'a', 0, 0, 5, 5}, {'b', 10, 0, 5, 5}, {'a', 20, 0, 5, 5}, {'|'}, {')'}},
         {"a:0", "b:1", "a:2"}},
    };
    eng::Texture textures[3] = {{4, 4}, {4, 4}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        for (const Step& s : c.steps) {
            switch (s.what) {
                case '(':
                    list.clipBegin(false, 1);
                    break;
                case '|':
                    list.clipMask();
                    break;
                case ')':
                    list.clipEnd();
                    break;
                default: {
                    const eng::Vertex v[4] = {corner(s.x, s.y), corner(s.x + s.w, s.y),
                                              corner(s.x, s.y + s.h), corner(s.x + s.w, s.y + s.h)};
                    list.quad(&textures[s.what - 'a'], nullptr, eng::Blend::Alpha, v);
                }
            }
        }
        std::vector<std::string> batches;
        const auto& indices = list.indices();
        for (const auto& command : list.commands()) {
            if (command.op != RenderOp::Draw) continue;
            std::string text(1, static_cast<char>('a' + (command.batch.texture - textures)));
            text += ':';
            ASSERT_EQ(command.batch.indexCount % 6, 0u);
            for (uint32_t k = 0; k < command.batch.indexCount; k += 6) {
                const uint32_t first = indices[command.batch.firstIndex + k];
                // The two triangles of a quad name its own four corners.
                for (uint32_t j = 1; j < 6; ++j) {
                    EXPECT_EQ(indices[command.batch.firstIndex + k + j] / 4, first / 4);
                }
                if (k > 0) text += ',';
                text += std::to_string(first / 4);
            }
            batches.push_back(text);
        }
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(list.drawCalls(), static_cast<int>(c.batches.size()));
        EXPECT_EQ(indices.size(), list.vertices().size() / 4 * 6);
    }
}

// Triangles of a shape batch by their box like quads, and a list built again after
// clear() starts from nothing.
TEST(RenderListBatching, TrianglesUseTheirBoxAndClearForgetsEverything) {
    eng::Texture a(4, 4), b(4, 4);
    RenderList list;
    for (int round = 0; round < 2; ++round) {
        list.clear();
        const eng::Vertex t1[3] = {corner(0, 0), corner(10, 0), corner(0, 10)};
        const eng::Vertex q[4] = {corner(8, 8), corner(12, 8), corner(8, 12), corner(12, 12)};
        const eng::Vertex t2[3] = {corner(20, 0), corner(30, 0), corner(20, 10)};
        list.triangles(&a, nullptr, eng::Blend::Alpha, t1, 3);
        // Inside the first triangle's box although not on it: the box decides.
        list.quad(&b, nullptr, eng::Blend::Alpha, q);
        list.triangles(&a, nullptr, eng::Blend::Alpha, t2, 3);
        ASSERT_EQ(list.drawCalls(), 2);
        const auto& commands = list.commands();
        EXPECT_EQ(commands[0].batch.texture, &a);
        EXPECT_EQ(commands[0].batch.indexCount, 6u);
        EXPECT_EQ(commands[1].batch.firstIndex, 6u);
        const std::vector<uint32_t> expected = {0, 1, 2, 7, 8, 9, 3, 4, 5, 5, 4, 6};
        EXPECT_EQ(list.indices(), expected);
    }
}

}  // namespace
