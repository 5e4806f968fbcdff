#pragma once
// The class of the movie's main timeline. Its one object holds the whole state of the
// game in its fields; its methods are the frame scripts, the button and per-frame
// listeners and the lap counter's tick. The player constructs it once at start-up and
// keeps it for the whole run; the game never copies or replaces it.
//
// Failures: a listener or script that meets a null stage-instance field raises
// player::TypeError, which the player catches around the call; the call ends there and
// the movie plays on.

#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "player/class_registry.hpp"
#include "player/event.hpp"
#include "player/movie_clip.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"
#include "player/value.hpp"

namespace torvenil_fla {

class MainTimeline : public player::MovieClip {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  public:
    MainTimeline(player::Player& player, std::shared_ptr<const player::ClipDef> def,
                 player::CharacterId character);

    // The constructor body: the start values of the state fields and the frame scripts.
    void construct() override;

    // Binds a named instance of the main timeline to the field of the same name. An
    // instance of the wrong type leaves the field null; other names are ignored.
    void setInstanceField(std::string_view name, const player::DisplayObjectPtr& instance) override;

    // ---- stage instances, bound by the player; never written by the game -------------
    std::shared_ptr<player::MovieClip> colision;
    std::shared_ptr<player::TextField> caja_contador;
    std::shared_ptr<player::SimpleButton> reiniciador;
    std::shared_ptr<player::MovieClip> coche;
    std::shared_ptr<player::MovieClip> tierra;
    std::shared_ptr<player::MovieClip> reloj;
    std::shared_ptr<player::SimpleButton> bArriba;
    std::shared_ptr<player::MovieClip> control2;
    std::shared_ptr<player::SimpleButton> bDerecha;
    std::shared_ptr<player::MovieClip> control1;
    std::shared_ptr<player::MovieClip> asfalto;
    std::shared_ptr<player::SimpleButton> empezarjuego;
    std::shared_ptr<player::SimpleButton> bAbajo;
    std::shared_ptr<player::MovieClip> meta;
    std::shared_ptr<player::MovieClip> sonidos;
    std::shared_ptr<player::SimpleButton> bIzquierda;

    // ---- driving state ------------------------------------------------------------------
    double xx = kNaN;           // this frame's step along x, px
    double yy = kNaN;           // this frame's step along y, px
    double velocidad = kNaN;    // px per frame along the car's own +y axis
    double controlpaso = kNaN;  // lap progress: 0, 1 (checkpoint 1 passed), 2 (both passed)
    double evento = kNaN;       // direction command: 0 none, 37 left, 38 up, 39 right, 40 down
    player::Value contador;     // lap counter, whole seconds
    player::Value a;            // identifier of the lap counter's interval timer

    // ---- listeners and the timer's callback ---------------------------------------------
    void loading(player::Event& event);
    void empezadorjuego(player::MouseEvent& event);
    void moverArriba(player::MouseEvent& event);
    void moverAbajo(player::MouseEvent& event);
    void moverDerecha(player::MouseEvent& event);
    void moverIzquierda(player::MouseEvent& event);
    void pararmovimiento(player::MouseEvent& event);
    void mi_funcion(player::Event& event);
    void moviendo(player::Event& event);
    void sumar();
    void empezador(player::MouseEvent& event);

    // The sixteen stage-instance fields as (name, object) in declared order, for traces and tests.
    std::vector<std::pair<std::string_view, const player::DisplayObject*>> instanceFields() const;

  private:
    // Frame scripts. Only this class registers them (in construct()) and only the player
    // calls them, through the registration; nothing else in the game may run them.
    void frame1();
    void frame138();
    void frame300();
    void frame301();
    void frame302();

    // Calls visit(name, field) for each stage-instance field in declared order.
    template <class Self, class Visit>
    static void forEachInstanceField(Self& self, Visit&& visit);
};

// Declares torvenil_fla.MainTimeline, torvenil_fla.S_22, torvenil_fla.S_30 and
// torvenil_fla.S_42 in the registry. Each class is defined on its first look-up; the
// class initialisers do nothing.
void registerClasses(player::ClassRegistry& registry);

}  // namespace torvenil_fla
