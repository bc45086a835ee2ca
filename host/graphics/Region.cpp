// Regions: sets of rectangles kept as disjoint row bands, for clipping and update areas.
#include <algorithm>

#include "host/Graphics.h"
#include "host/graphics/Canvas_p.h"

namespace host {

// Rectangles enter regions clamped as drawing rectangles are (host/graphics/Canvas_p.h), so that offsets and the
// band arithmetic stay in range; the union of everything a region can hold is unchanged on any surface.
TRegion::TRegion(const TRect& R) {
    if (!R.IsEmpty()) FRects.push_back(detail::ClampRect(R));
}

TRect TRegion::Bounds() const {
    TRect b;
    for (const TRect& r : FRects)
        b = UnionRect(b, r);
    return b;
}

bool TRegion::Contains(int X, int Y) const {
    for (const TRect& r : FRects)
        if (PtInRect(r, Point(X, Y))) return true;
    return false;
}

void TRegion::Intersect(const TRect& R) {
    std::vector<TRect> out;
    out.reserve(FRects.size());
    for (const TRect& r : FRects) {
        TRect i;
        if (IntersectRect(i, r, R)) out.push_back(i);
    }
    FRects.swap(out);
}

void TRegion::Intersect(const TRegion& Other) {
    std::vector<TRect> out;
    for (const TRect& a : FRects)
        for (const TRect& b : Other.FRects) {
            TRect i;
            if (IntersectRect(i, a, b)) out.push_back(i);
        }
    FRects.swap(out);
    Normalize();
}

void TRegion::Subtract(const TRect& R) {
    if (R.IsEmpty()) return;
    std::vector<TRect> out;
    out.reserve(FRects.size() + 4);
    for (const TRect& r : FRects) {
        TRect i;
        if (!IntersectRect(i, r, R)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: above, below, left and right of the cut.
        if (r.Top < i.Top) out.push_back(Rect(r.Left, r.Top, r.Right, i.Top));
        if (i.Bottom < r.Bottom) out.push_back(Rect(r.Left, i.Bottom, r.Right, r.Bottom));
        if (r.Left < i.Left) out.push_back(Rect(r.Left, i.Top, i.Left, i.Bottom));
        if (i.Right < r.Right) out.push_back(Rect(i.Right, i.Top, r.Right, i.Bottom));
    }
    FRects.swap(out);
    Normalize();
}

void TRegion::Union(const TRect& R) {
    if (R.IsEmpty()) return;
    // Keep the rectangles disjoint: add only the parts of R not yet covered.
    TRegion rest(R);
    for (const TRect& r : FRects)
        rest.Subtract(r);
    FRects.insert(FRects.end(), rest.FRects.begin(), rest.FRects.end());
    Normalize();
}

void TRegion::Offset(int DX, int DY) {
    auto moved = [](int V, int D) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{V} + D, -detail::CoordLimit, detail::CoordLimit));
    };
    std::vector<TRect> out;
    out.reserve(FRects.size());
    for (const TRect& r : FRects) {
        const TRect m = Rect(moved(r.Left, DX), moved(r.Top, DY), moved(r.Right, DX), moved(r.Bottom, DY));
        if (!m.IsEmpty()) out.push_back(m); // pushed past the limit: gone
    }
    FRects = std::move(out);
}

void TRegion::Normalize() {
    // Sorted by rows then columns, and horizontally adjacent pieces of one band merged, so that equal areas built
    // in different orders mostly compare equal and stay few.
    std::sort(FRects.begin(), FRects.end(), [](const TRect& a, const TRect& b) {
        if (a.Top != b.Top) return a.Top < b.Top;
        if (a.Bottom != b.Bottom) return a.Bottom < b.Bottom;
        return a.Left < b.Left;
    });
    std::vector<TRect> out;
    for (const TRect& r : FRects) {
        if (!out.empty() && out.back().Top == r.Top && out.back().Bottom == r.Bottom && out.back().Right == r.Left)
            out.back().Right = r.Right;
        else
            out.push_back(r);
    }
    // Vertically adjacent pieces with the same columns merged.
    std::vector<TRect> merged;
    for (const TRect& r : out) {
        bool done = false;
        for (TRect& m : merged)
            if (m.Left == r.Left && m.Right == r.Right && m.Bottom == r.Top) {
                m.Bottom = r.Bottom;
                done = true;
                break;
            }
        if (!done) merged.push_back(r);
    }
    FRects.swap(merged);
}

} // namespace host
