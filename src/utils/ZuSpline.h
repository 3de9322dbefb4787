#pragma once
// A spline through ordered points, each a cubic Bezier piece to the next with handles
// made from the neighbours (smooth points). The world map lays a world's level buttons
// along one. Plain values; any thread.
#include <cstddef>
#include <vector>

struct ZuV3 {
    double x = 0, y = 0, z = 0;
};

inline ZuV3 operator+(ZuV3 a, ZuV3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline ZuV3 operator-(ZuV3 a, ZuV3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline ZuV3 operator*(ZuV3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

struct ZuSplinePoint {
    ZuV3 position;
    ZuV3 handleIn;   // the handle the piece arriving here bends towards
    ZuV3 handleOut;  // the handle the piece leaving here starts along
    double tension = 1.0;
    // Smooth handles are made from the neighbours; others keep what they were given.
    bool smoothIn = true;
    bool smoothOut = true;
};

// One component of the cubic Bezier from p0 to p3 with control values p1, p2, at s in [0, 1].
double ZuSplineEvalBezier(double p0, double p1, double p2, double p3, double s);

class ZuSpline {
public:
    void addPoint(ZuV3 position, double tension = 1.0);
    const std::vector<ZuSplinePoint>& points() const { return mPoints; }
    size_t size() const { return mPoints.size(); }

    // Recomputes the smooth handles: an interior point's from its two neighbours, an end
    // point's from its one neighbour at twice the weight.
    void evaluateHandles();
    // The point at u in [0, 1] along the whole spline (u = 0 the first point, u = 1 the
    // last). False, and `out` untouched, for a spline without points.
    bool evaluatePoint(ZuV3& out, double u);

private:
    std::vector<ZuSplinePoint> mPoints;
    bool mDirty = true;
};
