#pragma once
// Small hand-built movies for the renderer's tests: characters, a main timeline with
// one frame, a started player and its stage drawn to pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/player.hpp"
#include "render/stage_renderer.hpp"

namespace render::testing {

struct Pixel {
    int a = 0;
    int r = 0;
    int g = 0;
    int b = 0;
};

inline Pixel pixelAt(const Image& image, int x, int y) {
    const std::uint32_t p = image.pixels.at(
        static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x));
    return {static_cast<int>(p >> 24U), static_cast<int>((p >> 16U) & 0xFFU),
            static_cast<int>((p >> 8U) & 0xFFU), static_cast<int>(p & 0xFFU)};
}

inline bool isWhite(const Pixel& p) {
    return p.r == 255 && p.g == 255 && p.b == 255;
}

constexpr player::Rgba kRed{255, 0, 0, 255};
constexpr player::Rgba kBlue{0, 0, 255, 255};
constexpr player::Rgba kBlack{0, 0, 0, 255};
constexpr player::Rgba kWhite{255, 255, 255, 255};

inline player::PathSegment moveTo(double x, double y) {
    return {player::PathSegment::Kind::MoveTo, {x, y}, {}};
}
inline player::PathSegment lineTo(double x, double y) {
    return {player::PathSegment::Kind::LineTo, {x, y}, {}};
}

// The four sides of a rectangle as one closed contour.
inline void addRectangle(std::vector<player::PathSegment>& segments, double x, double y, double w, double h) {
    segments.push_back(moveTo(x, y));
    segments.push_back(lineTo(x + w, y));
    segments.push_back(lineTo(x + w, y + h));
    segments.push_back(lineTo(x, y + h));
    segments.push_back(lineTo(x, y));
}

inline player::ShapeDef filledRectangle(double x, double y, double w, double h, player::Rgba color) {
    player::ShapePath path;
    addRectangle(path.segments, x, y, w, h);
    path.fill = player::FillStyle{};
    path.fill->color = color;
    return {{path}};
}

inline player::PlaceTag place(int depth, player::CharacterId character, player::Matrix matrix = {},
                              std::optional<double> alpha = std::nullopt,
                              std::optional<int> clipDepth = std::nullopt) {
    player::PlaceTag tag;
    tag.depth = depth;
    tag.character = character;
    tag.matrix = matrix;
    tag.alpha = alpha;
    tag.clipDepth = clipDepth;
    return tag;
}

// The font of the counter display and most texts, drawn by Comic Neue Bold.
inline player::FontDef balloonFont(std::string glyphs = {}) {
    return {"Balloon XBd BT", std::move(glyphs), "Comic Neue", "Bold"};
}

// A movie whose main timeline places `tags` on its only frame, played by a started
// player and drawn by a renderer made for it.
class TestStage {
  public:
    explicit TestStage(double width = 100, double height = 80) {
        movie_->width = width;
        movie_->height = height;
        movie_->fonts.push_back(balloonFont());
    }

    player::MovieDef& movie() { return *movie_; }
    void add(player::CharacterId id, player::CharacterDef def) {
        movie_->characters.emplace(id, std::move(def));
    }
    void show(std::vector<player::FrameTag> tags) {
        movie_->mainTimeline.frames = {player::FrameDef{{}, std::move(tags)}};
    }

    void start() {
        player_ = std::make_unique<player::Player>(movie_, player::ClassRegistry{}, clock_);
        player_->start();
        renderer_ = std::make_unique<StageRenderer>(*movie_);
    }

    player::Player& player() { return *player_; }
    player::DisplayObject& at(int depth) { return *player_->root()->childAtDepth(depth); }
    const StageRenderer& renderer() { return *renderer_; }
    Image render(double scale = 1.0) { return renderStage(*renderer_, player_->stage(), scale); }

  private:
    std::shared_ptr<player::MovieDef> movie_ = std::make_shared<player::MovieDef>();
    player::VirtualClock clock_;
    std::unique_ptr<player::Player> player_;
    std::unique_ptr<StageRenderer> renderer_;
};

}  // namespace render::testing
