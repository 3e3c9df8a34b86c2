// The rotation directions, the sectors' edge rays and their factors, and
// the bounds each sector of an oscillator's peaks so far proves, with the
// margins for every rounding argued.
#include "rotd_bounds.h"

#include <cmath>
#include <limits>

#include "two_pi.h"

namespace {

void rotationDirection(int k, double* c, double* s)
{
    const double pi = PI;
    const double theta = (k * pi) / 180.0;
    *c = std::cos(theta);
    *s = std::sin(theta);
}

}  // namespace

void rotationDirections(double* c, double* s)
{
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        rotationDirection(k, c + k, s + k);
    }
}

namespace {

// The unit vector of the ray of t (rotd_kernels.h): (t, 1 - |t|), scaled.
void rayOf(double t, double* e)
{
    const double y = 1.0 - std::fabs(t);
    const double norm = std::sqrt(t * t + y * y);
    e[0] = t / norm;
    e[1] = y / norm;
}

// The factor of an angle whose line runs through a sector: cos(d) = 1 below.
const double THROUGH = 1.0 / ((1.0 + 0x1p-40) + 0x1p-48);

// A point in sector j at distance r from the origin projects along angle k
// to r |x . (c, s)| / r, at most r * cos(d) exactly, d the least angle
// between the sector's rays and the line of (c, s): 0 when the line runs
// through the sector, else the angle to the nearer of its two edge rays.
// The rounding of projectionMagnitude adds at most some 5u r (u = 2^-53;
// |(c, s)| <= 1 + 2u), and the sector a point is given may miss it by a few
// u in t, at most 2^-50 in angle, which adds 2^-50 r; so with
//   secant = 1 / (cos(d) (1 + 2^-40) + 2^-48)
// every point of the sector with r * (1 + 2^-40) <= peak[k] * secant
// projects along k to at most peak[k]. For an edge ray alone, cos(d) is the
// |cosine| between it and (c, s); for the sector, the factor of an angle is
// THROUGH where its line runs through the sector, else the smaller of its
// two edge rays' (rotdBoundsOf).
//
// Each row runs from the angle a quarter turn before the ray to the one
// just short of a quarter turn after it, and is made to grow away from the
// middle (an entry raised by a rounding or two, far inside the margins),
// which RotdBounds relies on to stop early.
void raysOf(RotdDirections* d)
{
    const double degrees = 180.0 / PI;
    constexpr int MIDDLE = ROTD_ANGLES / 2;
    for (int r = 0; r <= ROTD_RAYS; ++r) {
        double e[2];
        rayOf(1.0 - (2.0 * r) / ROTD_SECTORS, e);
        d->e1[r] = e[0];
        d->e2[r] = e[1];
        if (r == ROTD_RAYS) {
            break;  // the last edge: its vector alone
        }
        const int middle = static_cast<int>(std::lround(std::atan2(e[1], e[0]) * degrees));
        const int start = ((middle - MIDDLE) % ROTD_ANGLES + ROTD_ANGLES) % ROTD_ANGLES;
        d->start[r] = start;
        double* row = d->secant + r * ROTD_ANGLES;
        for (int i = 0; i < ROTD_ANGLES; ++i) {
            const int k = (start + i) % ROTD_ANGLES;
            const double cosine = std::fabs(d->c[k] * e[0] + d->s[k] * e[1]);
            row[i] = 1.0 / (cosine * (1.0 + 0x1p-40) + 0x1p-48);
        }
        for (int i = MIDDLE + 1; i < ROTD_ANGLES; ++i) {
            row[i] = row[i] > row[i - 1] ? row[i] : row[i - 1];
        }
        for (int i = MIDDLE - 1; i >= 0; --i) {
            row[i] = row[i] > row[i + 1] ? row[i] : row[i + 1];
        }
    }
    // t of the line of angle k falls from 1 to -1 as k grows (s >= 0:
    // theta_k in [0, pi)), so each sector's are a run of angles.
    for (int j = 0; j < ROTD_SECTORS; ++j) {
        const double hi = 1.0 - (2.0 * j) / ROTD_SECTORS;
        const double lo = 1.0 - (2.0 * (j + 1)) / ROTD_SECTORS;
        d->inner[j] = 0;
        d->inners[j] = 0;
        for (int k = 0; k < ROTD_ANGLES; ++k) {
            const double c = d->c[k], s = d->s[k];
            const double t = c / (std::fabs(c) + s);
            if (t <= hi && t >= lo) {
                d->inner[j] = d->inners[j] == 0 ? k : d->inner[j];
                ++d->inners[j];
            }
        }
    }
}

RotdDirections directionsMade()
{
    RotdDirections d;
    rotationDirections(d.c, d.s);
    raysOf(&d);
    return d;
}

}  // namespace

const RotdDirections& rotdDirections()
{
    // 48 KiB of cosines, sines and secants, 6120 divisions and 360 sines and
    // cosines: made once, not at every call. (A static of a function is
    // initialised once even when several threads reach it.)
    static const RotdDirections directions = directionsMade();
    return directions;
}

void rotdPeaksAtRest(RotdPeaks* p)
{
    for (int k = 0; k < ROTD_ANGLES; ++k) {
        p->peak[k] = 0.0;
    }
    // The rows and the columns written from the values, not the columns
    // read back from the rows (a wide load of narrow stores just made
    // waits for them to reach the cache).
    const double none = -std::numeric_limits<double>::infinity();
    const double rest[ROTD_BOUND] = {0.0, 0.0, 0.0, none};
    for (int s = 0; s < ROTD_SECTORS; ++s) {
        for (int f = 0; f < ROTD_BOUND; ++f) {
            p->bound[ROTD_BOUND * s + f] = rest[f];
            p->bound[ROTD_BOUND * ROTD_SECTORS + f * ROTD_SECTORS + s] = rest[f];
        }
    }
    p->disc = p->outer = 0.0;
    p->stale = false;
}

// The bounds for the peaks so far. With H[k] the peak held to [2^-400,
// 2^400] (0 below, rotdHeld; a smaller height bounds less), rho[j] the least over the
// angles k of the rounded H[k] times the sector's factor for k (raysOf:
// THROUGH, or the smaller of its edge rays' secants), and q = rho[j] (1 -
// 2^-40), rho2[j] = (q * q)(1 - 2^-40). A point under it has r
// (1 + 2^-40) below rho[j] however x1*x1 + x2*x2 and the products round, so
// it projects along each k to at most the peak, and the comparison being
// strict, raises nothing. The range keeps every square and product normal
// and finite: a coordinate whose square underflows is then far inside, one
// whose square overflows is kept.
//
// The chord. With rho_a the same least over the upper edge ray e_a alone
// and A = (rho_a (1 - 2^-40)) e_a (rounded), A satisfies
//   |A . w_k| (1 + 2^-40) + 2^-49 |A| <= H[k]   for every k
// by the argument above (the 2^-48 less the table's rounding of the
// cosine, 2^-52), and so does B on the lower edge ray, the origin, and (the
// form being convex) every point of the triangle O A B; and the rounding of
// a projection stays within those margins, so each point of the triangle
// raises nothing. With any n for which n . A and n . B are
// positive, the points y between the rays with n . y <= min(n . A, n . B)
// make a triangle O, lambda A, mu B with lambda, mu <= 1, inside O A B.
// Here n = (B2 - A2, A1 - B1) / R, R = max(|A|, |B|) (both rounded), and
// the test is fl(n . y) < c = fl(min(n . A, n . B)) (1 - 2^-42). Where |n1|
// + |n2| <= 64 c / R, a y between the rays has n . y >= |y| c / R, so a y
// passing the test has |y| <= R (1 + 2^-45), and its dot product and c are
// rounded by at most 2^-44.9 c together, within the 2^-42: it lies in the
// triangle shrunk by 2^-43. A turned point of the sector may lie off it by
// 2^-50 in angle while |x1| + |x2| is finite (ROTD_CHORD_REACH makes sure
// of it), that is within 2^-50 |y| of a point y' between the rays with n .
// y' below c (1 - 2^-43 + 2^-44); the 2^-49 |y'| of the form covers that
// and leaves y, within the 2^-43, the form with 2^-50.1 |y| in place of
// 2^-49 |y|: more than the rounding of its projection, 5u |y| (u = 2^-53),
// as a box's corners need (rotd_kernels.h). Elsewhere (a flat corner, a
// zero peak) c is -infinity.
void rotdBoundsOf(const RotdOps& ops, const RotdDirections& d, RotdPeaks* p)
{
    // The heights held, twice round, so that each ray's angles lie one
    // after another, and each ray's reach, in the path's vectors
    // (RotdBounds). For each sector the least of the heights whose line
    // runs through it, times THROUGH: the least of their products, the
    // rounding being monotone (there is no NaN). Then the sectors, in the
    // path's vectors (RotdSectors: the recipe of rotdSectorsScalar below).
    alignas(32) double heights[2 * ROTD_ANGLES];
    alignas(32) double rho[ROTD_RAYS + 1];
    ops.bounds(p->peak, heights, d.secant, d.start, ROTD_RAYS, rho);
    rho[ROTD_RAYS] = rho[0];
    alignas(32) double through[ROTD_SECTORS + 1];
    for (int j = 0; j < ROTD_SECTORS; ++j) {
        double lowest = std::numeric_limits<double>::infinity();
        for (int k = d.inner[j]; k < d.inner[j] + d.inners[j]; ++k) {
            lowest = heights[k] < lowest ? heights[k] : lowest;
        }
        through[j] = lowest * THROUGH;
    }
    through[ROTD_SECTORS] = std::numeric_limits<double>::infinity();
    ops.sectors(rho, through, d.e1, d.e2, p->bound, &p->disc, &p->outer);
}

// The recipe argued above, one sector after another; the vector paths do
// the same operations a vector of sectors at a time (rotd_kernel_body.h).
void rotdSectorsScalar(const double* rho, const double* through, const double* e1, const double* e2,
                       double* bounds, double* disc, double* outer)
{
    double least = std::numeric_limits<double>::infinity(), most = 0.0;
    for (int j = 0; j < ROTD_SECTORS; ++j) {
        const double ra = rho[j], rb = rho[j + 1];
        double r = ra < rb ? ra : rb;
        r = through[j] < r ? through[j] : r;
        const double q = r * (1.0 - 0x1p-40);
        const double r2 = (q * q) * (1.0 - 0x1p-40);
        double* b = bounds + ROTD_BOUND * j;
        b[0] = r2;
        least = r2 < least ? r2 : least;
        most = r2 > most ? r2 : most;

        const double qa = ra * (1.0 - 0x1p-40), qb = rb * (1.0 - 0x1p-40);
        const double a1 = qa * e1[j], a2 = qa * e2[j], b1 = qb * e1[j + 1], b2 = qb * e2[j + 1];
        const double R = (qa > qb ? qa : qb) * (1.0 + 0x1p-40);
        const double scale = 1.0 / R;
        const double n1 = (b2 - a2) * scale, n2 = (a1 - b1) * scale;
        const double ca = n1 * a1 + n2 * a2, cb = n1 * b1 + n2 * b2;
        const double c = (ca < cb ? ca : cb) * (1.0 - 0x1p-42);
        const bool sound = c > 0.0 && (std::fabs(n1) + std::fabs(n2)) * R <= 64.0 * c;
        b[1] = sound ? n1 : 0.0;
        b[2] = sound ? n2 : 0.0;
        b[3] = sound ? c : -std::numeric_limits<double>::infinity();
        for (int f = 0; f < ROTD_BOUND; ++f) {
            bounds[ROTD_BOUND * ROTD_SECTORS + f * ROTD_SECTORS + j] = b[f];
        }
    }
    *disc = least;
    *outer = most;
}
