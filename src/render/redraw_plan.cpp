#include "redraw_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

namespace {

// One band around two is drawn instead of the two while it covers at most this much
// more than they do: each band drawn costs a walk over the list and the set-up of every
// object that reaches into it, each pixel drawn costs the objects over it.
constexpr double kMergeSlack = 1.3;
// Past this share of the stage, drawing the whole stage at once costs no more.
constexpr double kWholeStageShare = 0.7;
// Draws a unit must have drawn the same before it joins the base: it is drawn once more
// as it joins, and again with the whole base when it changes after all.
constexpr int kDrawsBeforeBase = 12;
// How many times longer than the cover a run of settled units must be to take its place.
constexpr std::size_t kCoverGivesWay = 2;
// Past this many bands apart, each walk over the list costs more than it saves.
constexpr std::size_t kMostAreas = 16;

std::int64_t areaOf(const PixelBox& box) {
    return static_cast<std::int64_t>(box.width) * box.height;
}

PixelBox around(const PixelBox& a, const PixelBox& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

// The rows of the stage's pixels that the box reaches, across the stage's whole width.
std::optional<PixelBox> rowsOf(const DeviceBox& box, const PixelBox& stage) {
    if (!(box.right > stage.x && box.left < stage.right())) {
        return std::nullopt;
    }
    const double top = std::max(std::floor(box.top), static_cast<double>(stage.y));
    const double bottom = std::min(std::ceil(box.bottom), static_cast<double>(stage.bottom()));
    if (!(bottom > top)) {
        return std::nullopt;
    }
    return PixelBox{stage.x, static_cast<int>(top), stage.width, static_cast<int>(bottom - top)};
}

}  // namespace

void planRedraw(const FrameChanges& changes, const PixelBox& stage, std::vector<PixelBox>& areas) {
    areas.clear();
    if (changes.everything) {
        areas.push_back(stage);
        return;
    }
    for (const DeviceBox& changed : changes.areas) {
        const std::optional<PixelBox> pixels = rowsOf(changed, stage);
        if (!pixels) {
            continue;
        }
        // Merging may make a box that meets others merged before it, so merge until
        // no pair is worth it.
        areas.push_back(*pixels);
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i + 1 < areas.size() && !merged; ++i) {
                for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
                    const PixelBox both = around(areas[i], areas[j]);
                    if (static_cast<double>(areaOf(both)) <=
                        kMergeSlack * static_cast<double>(areaOf(areas[i]) + areaOf(areas[j]))) {
                        areas[i] = both;
                        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
                }
            }
        }
    }
    std::int64_t covered = 0;
    if (areas.size() > kMostAreas) {
        areas.assign(1, stage);
    }
    for (const PixelBox& area : areas) {
        covered += areaOf(area);
    }
    if (static_cast<double>(covered) > kWholeStageShare * static_cast<double>(areaOf(stage))) {
        areas.assign(1, stage);
    }
}

BasePlan::Step BasePlan::plan(const FrameRecord& frame, const FrameChanges& changes, bool pictureHolds) {
    const std::vector<UnitRecord>& units = frame.units();
    bool holds = pictureHolds && !changes.everything && keys_.size() <= units.size();
    for (std::size_t i = 0; holds && i < keys_.size(); ++i) {
        holds = units[i].key == keys_[i] && units[i].steadyDraws > 0;
    }
    Step step;
    if (!holds) {
        keys_.clear();
        step.anew = true;
    }
    step.drawFrom = keys_.size();
    std::size_t settled = step.drawFrom;
    while (settled < units.size() && units[settled].steadyDraws >= kDrawsBeforeBase) {
        keys_.push_back(units[settled].key);
        ++settled;
    }
    step.drawTo = settled;
    return step;
}

CoverPlan::Run CoverPlan::plan(const FrameRecord& frame, const FrameChanges& changes, bool pictureHolds,
                               std::size_t baseUnits) {
    const std::vector<UnitRecord>& units = frame.units();
    Run longest;
    for (std::size_t unit = baseUnits; unit < units.size();) {
        std::size_t end = unit;
        while (end < units.size() && units[end].steadyDraws >= kDrawsBeforeBase) {
            ++end;
        }
        if (end - unit > longest.last - longest.first) {
            longest = {unit, end, true};
        }
        unit = end + 1;
    }
    if (!keys_.empty() && pictureHolds && !changes.everything) {
        if (const std::optional<std::size_t> first = frame.indexOf(keys_.front())) {
            bool holds = *first >= baseUnits && *first + keys_.size() <= units.size();
            for (std::size_t i = 0; holds && i < keys_.size(); ++i) {
                holds = units[*first + i].key == keys_[i] && units[*first + i].steadyDraws > 0;
            }
            // A cover chosen while only part of a screen had settled gives way, once, to
            // a run at least twice as long: redrawn once, it saves drawing the rest of
            // that run in every band from then on.
            if (holds && longest.last - longest.first < kCoverGivesWay * keys_.size()) {
                return {*first, *first + keys_.size(), false};
            }
        }
    }
    keys_.clear();
    for (std::size_t unit = longest.first; unit < longest.last; ++unit) {
        keys_.push_back(units[unit].key);
    }
    return longest;
}

}  // namespace render
