// Handles and evaluation of the open, smooth splines the world map draws its paths with.
#include "utils/ZuSpline.h"

#include <cmath>

// The four weights add up to 1, so the curve starts at p0 and ends at p3. For 0, 0, 8, 8 at s =
// 0.25 the result is 1.125 + 0.125 = 1.25.
double ZuSplineEvalBezier(double p0, double p1, double p2, double p3, double s) {
    const double r = 1 - s;
    return r * r * r * p0 + 3 * s * r * r * p1 + 3 * s * s * r * p2 + s * s * s * p3;
}

void ZuSpline::addPoint(ZuV3 position, double tension) {
    ZuSplinePoint p;
    p.position = position;
    p.handleIn = position;
    p.handleOut = position;
    p.tension = tension;
    mPoints.push_back(p);
    mDirty = true;
}

void ZuSpline::evaluateHandles() {
    mDirty = false;
    const size_t m = mPoints.size();
    if (m < 2) return;
    for (size_t i = 0; i < m; ++i) {
        ZuSplinePoint& p = mPoints[i];
        ZuV3 v;
        // An end point spans one gap and an interior point two, hence 0.5 against 0.25: with
        // points 10 apart and tension 1, every handle lies 5 from its point.
        if (i == 0) {
            v = (mPoints[1].position - p.position) * (0.5 * p.tension);
        } else if (i + 1 == m) {
            v = (p.position - mPoints[m - 2].position) * (0.5 * p.tension);
        } else {
            v = (mPoints[i + 1].position - mPoints[i - 1].position) * (0.25 * p.tension);
        }
        if (p.smoothIn) p.handleIn = p.position - v;
        if (p.smoothOut) p.handleOut = p.position + v;
    }
}

bool ZuSpline::evaluatePoint(ZuV3& out, double u) {
    const size_t m = mPoints.size();
    if (m == 0) return false;
    if (mDirty) evaluateHandles();
    // The whole part of c picks the piece and the rest is the place within it: with 4 points, u =
    // 0.5 gives c = 1.5, halfway from the second point to the third.
    const double c = u * static_cast<double>(m - 1);
    const double whole = std::floor(c);
    // At u = 1 the piece is the one leaving the last point, at s = 0: the last point.
    long i = static_cast<long>(whole) % static_cast<long>(m);
    // The remainder keeps the sign of a negative u, so the index is brought back into range.
    if (i < 0) i += static_cast<long>(m);
    const double s = c - whole;
    const size_t j = (static_cast<size_t>(i) + 1) % m;
    const ZuSplinePoint& a = mPoints[static_cast<size_t>(i)];
    const ZuSplinePoint& b = mPoints[j];
    out.x = ZuSplineEvalBezier(a.position.x, a.handleOut.x, b.handleIn.x, b.position.x, s);
    out.y = ZuSplineEvalBezier(a.position.y, a.handleOut.y, b.handleIn.y, b.position.y, s);
    out.z = ZuSplineEvalBezier(a.position.z, a.handleOut.z, b.handleIn.z, b.position.z, s);
    return true;
}
