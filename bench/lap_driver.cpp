#include "lap_driver.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace bench {

namespace {

// The middle of the lane, once round in the direction of a lap: up the right-hand
// straight from the finish line, left along the top, down the left side through the
// zigzag, right along the bottom and up to the line again.
constexpr std::array<player::Point, 24> kWaypoints{{
    {261, 200}, {261, 110}, {248, 72},  {215, 58},  {150, 60},  {95, 75},   {65, 110},  {57, 160},
    {60, 215},  {85, 245},  {130, 268}, {172, 292}, {170, 318}, {130, 332}, {85, 348},  {50, 372},
    {38, 405},  {50, 432},  {85, 443},  {150, 443}, {215, 442}, {250, 430}, {261, 395}, {261, 330},
}};
constexpr double kReached = 18;  // px from a waypoint that count as passing it
// A player starts a turn once clearly off course and holds it until about on course,
// rather than tapping at every small error.
constexpr double kStartTurning = 9;  // degrees off course
constexpr double kStopTurning = 3;
constexpr double kTightBend = 40;     // degrees off course that call for slowing down
constexpr double kCruisingSpeed = 4;  // px per loop
constexpr double kBendSpeed = 2;

// Degrees to turn clockwise (negative: anticlockwise) to head from `from` to `to`, for
// a car of the given rotation. The car moves along (-sin r, cos r) in stage pixels.
double courseError(double rotationDegrees, player::Point from, player::Point to) {
    const double r = rotationDegrees * std::numbers::pi / 180;
    const double headingX = -std::sin(r);
    const double headingY = std::cos(r);
    const double wantX = to.x - from.x;
    const double wantY = to.y - from.y;
    const double cross = headingX * wantY - headingY * wantX;
    const double dot = headingX * wantX + headingY * wantY;
    return std::atan2(cross, dot) * 180 / std::numbers::pi;
}

bool holding(const LapDriver& driver, std::optional<player::Point> arrow) {
    if (!driver.heldArrow || !arrow) {
        return driver.heldArrow.has_value() == arrow.has_value();
    }
    return driver.heldArrow->x == arrow->x && driver.heldArrow->y == arrow->y;
}

// Moves the finger to `arrow` (lifts it for none); a finger already there stays down.
void hold(player::Player& player, LapDriver& driver, std::optional<player::Point> arrow) {
    if (holding(driver, arrow)) {
        return;
    }
    if (driver.heldArrow) {
        player.pointerUp(0, driver.heldArrow->x, driver.heldArrow->y);
    }
    if (arrow) {
        player.pointerDown(0, arrow->x, arrow->y);
        ++driver.touches;
    }
    driver.heldArrow = arrow;
}

// Which arrow to hold for the coming loop.
std::optional<player::Point> choose(const torvenil_fla::MainTimeline& game, LapDriver& driver) {
    const player::Point car{game.coche->x(), game.coche->y()};
    player::Point target = kWaypoints[driver.nextWaypoint];
    if (std::hypot(target.x - car.x, target.y - car.y) < kReached) {
        driver.nextWaypoint = (driver.nextWaypoint + 1) % kWaypoints.size();
        target = kWaypoints[driver.nextWaypoint];
    }
    const double error = courseError(game.coche->rotation(), car, target);
    const double speed = game.velocidad;
    const double wanted = std::abs(error) > kTightBend ? kBendSpeed : kCruisingSpeed;
    if (speed < 1 || (speed < wanted && std::abs(error) < kTightBend)) {
        return kUpArrow;  // a car standing still cannot turn
    }
    if (speed > wanted) {
        return kDownArrow;
    }
    if (error > (holding(driver, kRightArrow) ? kStopTurning : kStartTurning)) {
        return kRightArrow;
    }
    if (error < -(holding(driver, kLeftArrow) ? kStopTurning : kStartTurning)) {
        return kLeftArrow;
    }
    return std::nullopt;
}

}  // namespace

DrivenLoop driveOneLoop(GameScreen& screen, LapDriver& driver) {
    player::Player& player = screen.player();
    DrivenLoop driven = DrivenLoop::OnGameScreen;
    if (screen.onWinScreen()) {
        hold(player, driver, std::nullopt);
        player.pointerDown(0, kRestartButton.x, kRestartButton.y);
        player.pointerUp(0, kRestartButton.x, kRestartButton.y);
        if (screen.onWinScreen()) {
            return DrivenLoop::StuckOnWinScreen;
        }
        driver.nextWaypoint = 0;
        driven = DrivenLoop::RestartedAfterWin;
    }
    if (screen.game().coche) {
        hold(player, driver, choose(screen.game(), driver));
    }
    screen.runLoop();
    return driven;
}

}  // namespace bench
