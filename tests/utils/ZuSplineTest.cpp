#include "utils/ZuSpline.h"

#include <gtest/gtest.h>

namespace {

// The world map's path: up to a hill in the middle, down to the end.
ZuSpline mapPath() {
    ZuSpline s;
    const double points[][2] = {{1, 0}, {2, 0.1},  {3, 0.3},  {4, 0.75}, {5, 1.15},
                                {6, 1.1}, {7, 0.6}, {8, 0.25}, {9, 0.1},  {10, 0}};
    for (const auto& p : points) s.addPoint({p[0], p[1], 0});
    return s;
}

TEST(ZuSpline, PassesThroughEveryPointAtItsShareOfTheParameter) {
    ZuSpline s = mapPath();
    for (size_t k = 0; k < s.size(); ++k) {
        ZuV3 at;
        ASSERT_TRUE(s.evaluatePoint(at, static_cast<double>(k) / 9.0));
        EXPECT_NEAR(at.x, s.points()[k].position.x, 1e-9) << k;
        EXPECT_NEAR(at.y, s.points()[k].position.y, 1e-9) << k;
    }
}

TEST(ZuSpline, HandlesComeFromTheNeighboursWithEndsAtTwiceTheWeight) {
    ZuSpline s = mapPath();
    s.evaluateHandles();
    const auto& p = s.points();
    // First point: half of the way to the next one.
    EXPECT_NEAR(p[0].handleOut.x, 1.5, 1e-12);
    EXPECT_NEAR(p[0].handleOut.y, 0.05, 1e-12);
    EXPECT_NEAR(p[0].handleIn.x, 0.5, 1e-12);
    // Interior point 4 (5, 1.15): a quarter of (6, 1.1) - (4, 0.75).
    EXPECT_NEAR(p[4].handleIn.x, 4.5, 1e-12);
    EXPECT_NEAR(p[4].handleIn.y, 1.15 - 0.0875, 1e-12);
    EXPECT_NEAR(p[4].handleOut.y, 1.15 + 0.0875, 1e-12);
    // Last point: half of the way from the one before.
    EXPECT_NEAR(p[9].handleIn.x, 9.5, 1e-12);
    EXPECT_NEAR(p[9].handleIn.y, 0.05, 1e-12);
}

TEST(ZuSpline, HalfwayAlongTheFirstPieceIsTheBezierOfItsHandles) {
    ZuSpline s = mapPath();
    ZuV3 at;
    ASSERT_TRUE(s.evaluatePoint(at, 1.0 / 18.0));
    // (P0 + 3 out0 + 3 in1 + P1) / 8 with out0 = (1.5, 0.05) and in1 = (1.5, 0.025).
    EXPECT_NEAR(at.x, 1.5, 1e-12);
    EXPECT_NEAR(at.y, 0.325 / 8, 1e-12);
}

TEST(ZuSpline, TensionScalesTheHandlesAndSharpHandlesStay) {
    ZuSpline s;
    s.addPoint({0, 0, 0}, 0.0);
    s.addPoint({4, 2, 0}, 2.0);
    s.evaluateHandles();
    // No tension: the handle sits on the point.
    EXPECT_DOUBLE_EQ(s.points()[0].handleOut.x, 0);
    // Twice the tension: the whole step back.
    EXPECT_DOUBLE_EQ(s.points()[1].handleIn.x, 0);
    EXPECT_DOUBLE_EQ(s.points()[1].handleIn.y, 0);
}

TEST(ZuSpline, PointsAddedAfterAnEvaluationAreTakenIntoAccount) {
    ZuSpline s;
    s.addPoint({0, 0, 0});
    s.addPoint({1, 1, 0});
    ZuV3 at;
    ASSERT_TRUE(s.evaluatePoint(at, 1.0));
    EXPECT_NEAR(at.x, 1, 1e-12);
    s.addPoint({2, 5, 0});
    ASSERT_TRUE(s.evaluatePoint(at, 1.0));
    EXPECT_NEAR(at.y, 5, 1e-12);
    // The middle point's handles were remade from both neighbours.
    EXPECT_NEAR(s.points()[1].handleOut.y, 1 + 5.0 / 4, 1e-12);
}

TEST(ZuSpline, AnEmptySplineGivesNoPointAndOnePointGivesItself) {
    ZuSpline s;
    ZuV3 at{7, 7, 7};
    EXPECT_FALSE(s.evaluatePoint(at, 0.5));
    EXPECT_EQ(at.x, 7);
    s.addPoint({3, 4, 5});
    ASSERT_TRUE(s.evaluatePoint(at, 0.5));
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.z, 5);
}

TEST(ZuSpline, BezierComponentAtItsEndsAndMiddle) {
    EXPECT_DOUBLE_EQ(ZuSplineEvalBezier(1, 2, 3, 4, 0), 1);
    EXPECT_DOUBLE_EQ(ZuSplineEvalBezier(1, 2, 3, 4, 1), 4);
    EXPECT_DOUBLE_EQ(ZuSplineEvalBezier(0, 0.1, 0.2, 1, 0.5), (0.3 + 0.6) / 8 + 1.0 / 8);
}

}  // namespace
