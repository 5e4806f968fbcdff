/*
 * Cuts the areas of a picture into strips of rows with about equal expected cost, and learns those
 * costs from timed draws. setPicture ties the row times to the picture's rows and must come before
 * the other calls. learn records each strip's time spread over its rows. cut and
 * expectedMicroseconds read these times back: cut guesses untimed rows, and expectedMicroseconds
 * gives nothing when it meets one.
 */
#include "strip_plan.hpp"

#include <algorithm>

namespace render {

namespace {

// The lowest height of a strip, so cut never makes more strips than the area holds 32-row spans.
constexpr int kFewestStripRows = 32;
// Strips of uneven cost even out among the workers when there are a few per worker.
constexpr int kStripsPerWorker = 3;

}  // namespace

void StripPlan::setPicture(int top, int rows) {
    top_ = top;
    if (static_cast<int>(rowCosts_.size()) != rows) {
        // A picture of another height starts with every row untimed; a negative count gives no
        // rows.
        rowCosts_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0.0F);
    }
}

double StripPlan::rowCost(int row, double unknown) const {
    const int index = row - top_;
    if (index < 0 || index >= static_cast<int>(rowCosts_.size()) || rowCosts_[index] <= 0.0F) {
        return unknown;
    }
    return rowCosts_[index];
}

void StripPlan::cut(const std::vector<PixelBox>& areas, int workers, std::vector<PixelBox>& strips) const {
    strips.clear();
    for (const PixelBox& area : areas) {
        // For example, 200 rows on 4 workers gives 200 / 32 = 6, which lies within 1 to 12, so 6
        // strips; 40 rows give a single strip.
        const int count =
            workers > 1 ? std::clamp(area.height / kFewestStripRows, 1, kStripsPerWorker * workers) : 1;
        if (count == 1) {
            strips.push_back(area);
            continue;
        }
        double known = 0.0;
        int knownRows = 0;
        for (int row = area.y; row < area.bottom(); ++row) {
            const double cost = rowCost(row, 0.0);
            known += cost;
            knownRows += cost > 0.0 ? 1 : 0;
        }
        const double unknown = knownRows > 0 ? known / knownRows : 1.0;
        double total = 0.0;
        for (int row = area.y; row < area.bottom(); ++row) {
            total += rowCost(row, unknown);
        }
        // Each strip ends once it holds its share of the cost and is tall enough, leaving
        // the strips after it their fewest rows.
        int top = area.y;
        // This total runs on across all the strips and is never reset, so strip k ends near
        // k/count of the whole cost.
        double reached = 0.0;
        for (int strip = 1; strip < count; ++strip) {
            const double share = total * strip / count;
            // Leaves room for each strip still to come to have its 32 rows.
            const int latest = area.bottom() - (count - strip) * kFewestStripRows;
            int bottom = top;
            while (bottom < latest && (bottom - top < kFewestStripRows || reached < share)) {
                reached += rowCost(bottom, unknown);
                ++bottom;
            }
            if (bottom > top) {
                strips.push_back({area.x, top, area.width, bottom - top});
                top = bottom;
            }
        }
        strips.push_back({area.x, top, area.width, area.bottom() - top});
    }
}

std::optional<double> StripPlan::expectedMicroseconds(const std::vector<PixelBox>& areas) const {
    double total = 0.0;
    for (const PixelBox& area : areas) {
        for (int row = area.y; row < area.bottom(); ++row) {
            // Here -1 marks a row never timed, which makes the whole estimate unknown.
            const double cost = rowCost(row, -1.0);
            if (cost < 0.0) {
                return std::nullopt;
            }
            total += cost;
        }
    }
    return total;
}

void StripPlan::learn(const PixelBox& strip, double microseconds) {
    // The negated test also turns away NaN.
    if (strip.height <= 0 || !(microseconds >= 0.0)) {
        return;
    }
    const auto perRow = static_cast<float>(microseconds / strip.height);
    const int first = std::max(strip.y - top_, 0);
    const int last = std::min(strip.bottom() - top_, static_cast<int>(rowCosts_.size()));
    for (int index = first; index < last; ++index) {
        // Kept above 0, so that a timed row never reads as never timed.
        rowCosts_[index] = std::max(perRow, 1e-3F);
    }
}

}  // namespace render
