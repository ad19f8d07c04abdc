#include "canvas/draw/tessellation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nevrane {

namespace {

struct vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

vec2 operator+(vec2 p, vec2 q) { return {p.x + q.x, p.y + q.y}; }
vec2 operator-(vec2 p, vec2 q) { return {p.x - q.x, p.y - q.y}; }
vec2 operator*(vec2 p, float s) { return {p.x * s, p.y * s}; }
float Dot(vec2 p, vec2 q) { return p.x * q.x + p.y * q.y; }
float Cross(vec2 p, vec2 q) { return p.x * q.y - p.y * q.x; }
vec2 Of(canvas_point p) { return {p.x, p.y}; }

vec2 Normalised(vec2 v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : vec2{};
}

// Twice the signed area: positive when the outline runs clockwise on a y-down screen.
float DoubleArea(std::span<const vec2> p) {
    float sum = 0.0f;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) sum += p[j].x * p[i].y - p[i].x * p[j].y;
    return sum;
}

// Closer than this, two points are one: a segment this short has no direction to speak of
// (rounding leaves such pairs where a curve comes back to its start).
constexpr float kSamePoint = 1e-3f;

bool Same(vec2 p, vec2 q) { return std::fabs(p.x - q.x) < kSamePoint && std::fabs(p.y - q.y) < kSamePoint; }

// The points without repeats (closing repeat included).
std::vector<vec2> Distinct(std::span<const canvas_point> points, bool drop_closing_repeat) {
    std::vector<vec2> out;
    out.reserve(points.size());
    for (const canvas_point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!out.empty() && Same(out.back(), Of(p))) continue;
        out.push_back(Of(p));
    }
    if (drop_closing_repeat && out.size() > 1 && Same(out.back(), out.front())) out.pop_back();
    return out;
}

void Triangle(covered_triangles& out, vec2 a, float ca, vec2 b, float cb, vec2 c, float cc) {
    out.push_back({a.x, a.y, ca});
    out.push_back({b.x, b.y, cb});
    out.push_back({c.x, c.y, cc});
}

bool Convex(std::span<const vec2> p) {
    float sign = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const vec2 a = p[i];
        const vec2 b = p[(i + 1) % p.size()];
        const vec2 c = p[(i + 2) % p.size()];
        const float turn = Cross(b - a, c - b);
        if (std::fabs(turn) < 1e-9f) continue;
        if (sign == 0.0f) sign = turn;
        if ((turn > 0.0f) != (sign > 0.0f)) return false;
    }
    return true;
}

bool InsideTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    // Clockwise triangles (positive orientation here): p is inside or on an edge.
    return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f && Cross(a - c, p - c) >= 0.0f;
}

std::vector<std::size_t> EarClip(std::span<const vec2> p) {
    std::vector<std::size_t> result;
    const std::size_t n = p.size();
    if (n < 3) return result;
    // Work on a clockwise (positive area) order of indices.
    std::vector<std::size_t> ring(n);
    for (std::size_t i = 0; i < n; ++i) ring[i] = i;
    if (DoubleArea(p) < 0.0f) std::reverse(ring.begin(), ring.end());
    result.reserve((n - 2) * 3);
    std::size_t misses = 0;
    std::size_t i = 0;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        const std::size_t ia = ring[(i + m - 1) % m];
        const std::size_t ib = ring[i % m];
        const std::size_t ic = ring[(i + 1) % m];
        const vec2 a = p[ia], b = p[ib], c = p[ic];
        bool ear = Cross(b - a, c - b) > 0.0f;
        for (std::size_t k = 0; ear && k < m; ++k) {
            const std::size_t other = ring[k];
            if (other == ia || other == ib || other == ic) continue;
            // Only reflex vertices can lie inside an ear.
            const vec2 prev = p[ring[(k + m - 1) % m]];
            const vec2 next = p[ring[(k + 1) % m]];
            if (Cross(p[other] - prev, next - p[other]) > 0.0f) continue;
            if (InsideTriangle(p[other], a, b, c)) ear = false;
        }
        // An outline that is not simple may have no ear left: cut one anyway rather than stop.
        if (ear || misses > m) {
            result.insert(result.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
            misses = 0;
            i = i % ring.size();
        } else {
            ++misses;
            i = (i + 1) % m;
        }
    }
    result.insert(result.end(), {ring[0], ring[1], ring[2]});
    return result;
}

// One cross-section of a stroke: the band runs from p + plus * w to p - minus * w.
struct section {
    vec2 p;
    vec2 plus;
    vec2 minus;
    float coverage;  // 1 normally; 0 for the outer ends of a butt cap's feather
};

// The four points of a section across the band: outer +, inner +, inner -, outer -.
std::array<covered_point, 4> Across(const section& s, float w, float feather) {
    const vec2 a = s.p + s.plus * (w + feather);
    const vec2 b = s.p + s.plus * (w - feather);
    const vec2 c = s.p - s.minus * (w - feather);
    const vec2 d = s.p - s.minus * (w + feather);
    return {covered_point{a.x, a.y, 0.0f}, covered_point{b.x, b.y, s.coverage},
            covered_point{c.x, c.y, s.coverage}, covered_point{d.x, d.y, 0.0f}};
}

void Quad(covered_triangles& out, const covered_point& a, const covered_point& b, const covered_point& c,
          const covered_point& d) {
    out.insert(out.end(), {a, b, c, a, c, d});
}

void Bridge(covered_triangles& out, const section& s, const section& t, float w, float feather) {
    const auto a = Across(s, w, feather);
    const auto b = Across(t, w, feather);
    if (feather > 0.0f) {
        Quad(out, a[0], a[1], b[1], b[0]);
        Quad(out, a[2], a[3], b[3], b[2]);
    }
    Quad(out, a[1], a[2], b[2], b[1]);
}

vec2 Rotated(vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The sections at a corner between the directions d0 and d1.
void JoinSections(std::vector<section>& sections, vec2 p, vec2 d0, vec2 d1, stroke_join join, float round_step) {
    const vec2 n0{-d0.y, d0.x};
    const vec2 n1{-d1.y, d1.x};
    const float along = Dot(n0, n1);
    if (along <= -0.9999f) {  // the path turns back on itself: square off both segments
        sections.push_back({p, n0, n0, 1.0f});
        sections.push_back({p, n1, n1, 1.0f});
        return;
    }
    const vec2 mitre = (n0 + n1) * (1.0f / (1.0f + along));
    const float turn = Cross(d0, d1);
    const float mitre_length = std::sqrt(Dot(mitre, mitre));
    if (std::fabs(turn) < 1e-4f || (join == stroke_join::mitre && mitre_length <= kMitreLimit)) {
        sections.push_back({p, mitre, mitre, 1.0f});
        return;
    }
    // The inner side meets at the mitre point; the outer side goes round or across.
    const bool plus_inner = turn > 0.0f;
    const vec2 from = plus_inner ? n0 * -1.0f : n0;
    const vec2 to = plus_inner ? n1 * -1.0f : n1;
    auto add = [&](vec2 outer) {
        if (plus_inner) {
            sections.push_back({p, mitre, outer * -1.0f, 1.0f});
        } else {
            sections.push_back({p, outer, mitre, 1.0f});
        }
    };
    add(from);
    if (join == stroke_join::round) {
        const float angle = std::atan2(Cross(from, to), Dot(from, to));
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(angle) / std::max(round_step, 0.01f))));
        for (int k = 1; k < steps; ++k) add(Rotated(from, angle * static_cast<float>(k) / static_cast<float>(steps)));
    }
    add(to);
}

}  // namespace

void append_arc_points(std::vector<canvas_point>& points, float cx, float cy, float radius_x, float radius_y,
                       float start, float sweep, int segments) {
    for (int i = 0; i <= segments; ++i) {
        const float angle = start + sweep * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({cx + radius_x * std::cos(angle), cy + radius_y * std::sin(angle)});
    }
}

int arc_segments(float pixels, float sweep) {
    const float radius = std::max(pixels, 0.5f);
    // A chord of angle a strays radius * (1 - cos(a / 2)) from the arc.
    const float step = 2.0f * std::acos(std::max(1.0f - 0.1f / radius, -1.0f));
    const int count = static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3f)));
    return std::clamp(count, 3, 1024);
}

std::vector<std::size_t> triangulate_polygon(std::span<const canvas_point> points) {
    std::vector<vec2> p;
    p.reserve(points.size());
    for (const canvas_point& q : points) p.push_back(Of(q));
    return EarClip(p);
}

void fill_polygon(std::span<const canvas_point> outline, float feather, covered_triangles& out) {
    const std::vector<vec2> p = Distinct(outline, true);
    const std::size_t n = p.size();
    if (n < 3) return;
    const float area = DoubleArea(p);
    if (area == 0.0f) return;
    // Outward normals of the edges; for a clockwise outline (positive area) outward is (dy, -dx).
    const float outward = area > 0.0f ? 1.0f : -1.0f;
    std::vector<vec2> inner(n), outer(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (feather <= 0.0f) {
            inner[i] = outer[i] = p[i];
            continue;
        }
        const vec2 before = Normalised(p[i] - p[(i + n - 1) % n]);
        const vec2 after = Normalised(p[(i + 1) % n] - p[i]);
        const vec2 n_before = vec2{before.y, -before.x} * outward;
        const vec2 n_after = vec2{after.y, -after.x} * outward;
        vec2 offset = (n_before + n_after) * 0.5f;
        const float length_squared = Dot(offset, offset);
        // Each edge moves out by the feather; sharp corners are capped at twice that.
        offset = length_squared > 1e-6f ? offset * std::min(1.0f / length_squared, 4.0f) : n_before;
        inner[i] = p[i] - offset * feather;
        outer[i] = p[i] + offset * feather;
    }
    if (Convex(p)) {
        for (std::size_t i = 1; i + 1 < n; ++i) Triangle(out, inner[0], 1, inner[i], 1, inner[i + 1], 1);
    } else {
        const std::vector<std::size_t> triangles = EarClip(p);
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            Triangle(out, inner[triangles[i]], 1, inner[triangles[i + 1]], 1, inner[triangles[i + 2]], 1);
        }
    }
    if (feather <= 0.0f) return;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        Triangle(out, inner[i], 1, inner[j], 1, outer[j], 0);
        Triangle(out, inner[i], 1, outer[j], 0, outer[i], 0);
    }
}

void stroke_path(std::span<const canvas_point> path, bool closed, float half_width, stroke_join join, float feather,
                 float round_step, covered_triangles& out, const canvas_point* end_directions) {
    const std::vector<vec2> p = Distinct(path, closed);
    const std::size_t n = p.size();
    if (n < 2 || half_width <= 0.0f) return;
    if (closed && n < 3) closed = false;
    const std::size_t segment_count = closed ? n : n - 1;
    std::vector<vec2> direction(segment_count);
    for (std::size_t i = 0; i < segment_count; ++i) direction[i] = Normalised(p[(i + 1) % n] - p[i]);

    std::vector<section> sections;
    sections.reserve(n * 2 + 4);
    if (closed) {
        for (std::size_t i = 0; i < n; ++i) {
            JoinSections(sections, p[i], direction[(i + segment_count - 1) % segment_count], direction[i], join,
                         round_step);
        }
        sections.push_back(sections.front());
    } else {
        const vec2 d_first = end_directions != nullptr ? Of(end_directions[0]) : direction.front();
        const vec2 n_first{-d_first.y, d_first.x};
        // Butt ends: the end's feather runs along the path, from full coverage just inside the
        // end to none just outside.
        if (feather > 0.0f) sections.push_back({p[0] - d_first * feather, n_first, n_first, 0.0f});
        sections.push_back({p[0] + d_first * feather, n_first, n_first, 1.0f});
        for (std::size_t i = 1; i + 1 < n; ++i) JoinSections(sections, p[i], direction[i - 1], direction[i], join, round_step);
        const vec2 d_last = end_directions != nullptr ? Of(end_directions[1]) : direction.back();
        const vec2 n_last{-d_last.y, d_last.x};
        sections.push_back({p[n - 1] - d_last * feather, n_last, n_last, 1.0f});
        if (feather > 0.0f) sections.push_back({p[n - 1] + d_last * feather, n_last, n_last, 0.0f});
    }
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) Bridge(out, sections[i], sections[i + 1], half_width, feather);
}

}  // namespace nevrane
