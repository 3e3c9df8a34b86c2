// The bounds that decide which rotation directions a pair's percentiles need
// measured (core/measures/direction_bounds.h), against the measures they
// bound computed in every direction: peaks and sums of |x . w| over point
// sets, which are the sublinear functions the bounds rest on; and the ranks
// percentileRanks marks against those rotdPercentile reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "measures/direction_bounds.h"
#include "oscillators/rotd_peaks.h"

namespace {

constexpr std::size_t ANGLES = ROTD_ANGLES;

struct Points {
    const char* what;
    std::vector<double> x1, x2;
};

std::vector<Points> pointSets()
{
    std::mt19937_64 g(5);
    std::normal_distribution<double> d(0.0, 1.0);
    Points noise{"white noise", {}, {}}, elongated{"elongated noise", {}, {}};
    for (int k = 0; k < 500; ++k) {
        noise.x1.push_back(d(g));
        noise.x2.push_back(d(g));
        elongated.x1.push_back(3.0 * d(g));
        elongated.x2.push_back(0.2 * d(g));
    }
    Points circle{"a circle", {}, {}}, line{"a line", {}, {}};
    for (int k = 0; k < 97; ++k) {
        circle.x1.push_back(std::cos(0.0647 * k));
        circle.x2.push_back(std::sin(0.0647 * k));
        line.x1.push_back(0.3 * (k - 40));
        line.x2.push_back(-0.6 * (k - 40));
    }
    return {
        noise, elongated, circle, line, {"one point", {0.7}, {-1.9}}, {"on an axis", {2.0}, {0.0}}};
}

// Every sixth, every twelfth, and an irregular set with gaps of up to 14.
std::vector<std::vector<unsigned char>> knownSets()
{
    std::vector<std::vector<unsigned char>> sets;
    for (std::size_t every : {std::size_t{6}, std::size_t{12}}) {
        std::vector<unsigned char> known(ANGLES, 0);
        for (std::size_t j = 0; j < ANGLES; j += every) {
            known[j] = 1;
        }
        sets.push_back(known);
    }
    std::vector<unsigned char> irregular(ROTD_ANGLES, 0);
    for (int j :
         {0, 1, 9, 23, 30, 31, 32, 45, 58, 70, 84, 90, 101, 115, 120, 133, 147, 150, 163, 177}) {
        irregular[static_cast<std::size_t>(j)] = 1;
    }
    sets.push_back(irregular);
    return sets;
}

TEST(DirectionBoundsTest, BoundsHoldForPeaksAndSumsOfProjections)
{
    // F(w) = max_k |x_k . w| (a PGA) and F(w) = sum_k |x_k . w| (a CAV's
    // shape), rounded as the measures round them: every direction's value
    // within its bounds from the known ones, and the known ones exact.
    double c[ROTD_ANGLES], s[ROTD_ANGLES];
    rotationDirections(c, s);
    for (const Points& p : pointSets()) {
        std::vector<double> peak(ROTD_ANGLES, 0.0), sum(ROTD_ANGLES, 0.0);
        double largest = 0.0, magnitudes = 0.0;
        for (std::size_t k = 0; k < p.x1.size(); ++k) {
            largest = std::max(largest, std::fabs(p.x1[k]) + std::fabs(p.x2[k]));
            magnitudes += std::fabs(p.x1[k]) + std::fabs(p.x2[k]);
            for (std::size_t j = 0; j < ANGLES; ++j) {
                const double x = projectionMagnitude(p.x1[k], p.x2[k], c[j], s[j]);
                peak[j] = std::max(peak[j], x);
                sum[j] += x;
            }
        }
        const double n = static_cast<double>(p.x1.size());
        const struct {
            const char* what;
            const std::vector<double>& value;
            double error;
        } measures[] = {{"peak", peak, 0x1p-50 * largest},
                        {"sum", sum, (n + 16.0) * 0x1p-50 * magnitudes}};
        for (const auto& m : measures) {
            int set = 0;
            for (const std::vector<unsigned char>& known : knownSets()) {
                DirectionWeights w;
                directionWeights(c, s, known.data(), &w);
                double lo[ROTD_ANGLES], hi[ROTD_ANGLES];
                directionBounds(w, m.value.data(), m.error, lo, hi);
                for (std::size_t j = 0; j < ANGLES; ++j) {
                    EXPECT_LE(lo[j], m.value[j])
                        << p.what << ", " << m.what << ", set " << set << ", direction " << j;
                    EXPECT_GE(hi[j], m.value[j])
                        << p.what << ", " << m.what << ", set " << set << ", direction " << j;
                    if (known[j] != 0) {
                        EXPECT_EQ(lo[j], m.value[j]);
                        EXPECT_EQ(hi[j], m.value[j]);
                    }
                }
                ++set;
            }
        }
    }
}

TEST(DirectionBoundsTest, BoundsOfSmoothMeasuresAreTight)
{
    // The bounds are worth having only if they are close: for the peak over
    // a circle of points, a smooth function of the direction (within 1 -
    // cos(1.9 degrees) of 1), from every sixth direction, within 1 % of the
    // value. (Over white noise the peak switches from point to point, and
    // the bounds across such a kink are a few times wider.)
    double c[ROTD_ANGLES], s[ROTD_ANGLES];
    rotationDirections(c, s);
    std::vector<unsigned char> known(ROTD_ANGLES, 0);
    for (int j = 0; j < ROTD_ANGLES; j += 6) {
        known[static_cast<std::size_t>(j)] = 1;
    }
    DirectionWeights w;
    directionWeights(c, s, known.data(), &w);
    for (const Points& p : pointSets()) {
        if (std::string(p.what) != "a circle") {
            continue;
        }
        std::vector<double> peak(ROTD_ANGLES, 0.0);
        for (std::size_t k = 0; k < p.x1.size(); ++k) {
            for (std::size_t j = 0; j < ANGLES; ++j) {
                peak[j] = std::max(peak[j], projectionMagnitude(p.x1[k], p.x2[k], c[j], s[j]));
            }
        }
        double lo[ROTD_ANGLES], hi[ROTD_ANGLES];
        directionBounds(w, peak.data(), 1e-16, lo, hi);
        for (std::size_t j = 0; j < ANGLES; ++j) {
            EXPECT_LT(hi[j] - lo[j], 0.01 * peak[j]) << p.what << ", direction " << j;
        }
    }
}

TEST(DirectionBoundsTest, RanksAreThoseThePercentilesRead)
{
    // Sorted values finite at the marked ranks and NaN elsewhere: a
    // percentile that read an unmarked rank would be NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[] = {0.0,      100.0,    50.0, 37.3, 0.2,   0.3,    0.5,
                            99.7,     99.8,     99.9, -5.0, 250.0, 1e-300, 55.555555555555557,
                            INFINITY, -INFINITY};
    for (double nn : cases) {
        unsigned char rank[ROTD_ANGLES];
        percentileRanks(&nn, 1, rank);
        double sorted[ROTD_ANGLES];
        int marked = 0;
        for (int r = 0; r < ROTD_ANGLES; ++r) {
            sorted[r] = rank[r] != 0 ? r : nan;
            marked += rank[r] != 0;
        }
        EXPECT_FALSE(std::isnan(rotdPercentile(sorted, nn))) << nn;
        EXPECT_LE(marked, 2) << nn;
    }
    unsigned char rank[ROTD_ANGLES];
    const double none[] = {nan};
    percentileRanks(none, 1, rank);
    for (int r = 0; r < ROTD_ANGLES; ++r) {
        EXPECT_EQ(rank[r], 0) << "a NaN percentile reads no rank";
    }
}

}  // namespace
