#pragma once
// How the areas of a picture drawn afresh are cut into strips of whole rows for the
// workers to draw at once (draw_workers.hpp).
//
// An area becomes a few strips a worker, each at least kFewestStripRows high: each strip
// works out every path that reaches into it, so thinner strips would spend more on paths
// than they save on pixels. The rows of a picture seldom cost alike (in the cross-fade
// a band holds the logo's forty pieces, the rest a plain sky), and the draw lasts as
// long as its slowest strip, so strips are cut to cost about the same by how long each
// row took the last time it was drawn: a picture changes little from one frame to the
// next, so the last frame's times are a fair guess at this one's. Rows never timed
// count as the mean of those that were, or all alike. Where the strips fall changes no
// pixel: cut between whole rows, every pixel is drawn as a draw of the whole area would.

#include <optional>
#include <vector>

#include "list_drawing.hpp"

namespace render {

class StripPlan {
  public:
    // For a picture of `rows` rows, the first at device row `top`; forgets the times
    // when the picture is of another height.
    void setPicture(int top, int rows);

    // `areas` (rows of the picture) cut into the strips `workers` workers draw at once;
    // each area whole for one worker.
    void cut(const std::vector<PixelBox>& areas, int workers, std::vector<PixelBox>& strips) const;

    // That drawing `strip` took `microseconds`.
    void learn(const PixelBox& strip, double microseconds);

    // How long drawing `areas` should take by the last times; nothing when a row of them
    // was never timed.
    std::optional<double> expectedMicroseconds(const std::vector<PixelBox>& areas) const;

  private:
    double rowCost(int row, double unknown) const;

    int top_ = 0;
    std::vector<float> rowCosts_;  // microseconds a row of the picture; 0 when never timed
};

}  // namespace render
