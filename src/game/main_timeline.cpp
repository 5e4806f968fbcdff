/*
 * Builds the main timeline: it gives the state fields their start values, registers the frame
 * scripts, and binds named stage instances to typed fields. forEachInstanceField is the one list
 * of names and fields. setInstanceField writes through it and instanceFields reads through it, so
 * a field added to that list is covered by both.
 */
#include "game/main_timeline.hpp"

namespace torvenil_fla {

MainTimeline::MainTimeline(player::Player& player, std::shared_ptr<const player::ClipDef> def,
                           player::CharacterId character)
    : player::MovieClip(player, std::move(def), character) {}

// Frame-script keys are zero-based frame indexes: 0 runs frame1, 137 runs frame138, and 299, 300
// and 301 run frames 300 to 302.
void MainTimeline::construct() {
    // The state fields get their start values before the base clip is set up.
    xx = kNaN;
    yy = kNaN;
    velocidad = kNaN;
    controlpaso = kNaN;
    evento = kNaN;
    // Until it is assigned, scriptToString would show this counter as "undefined".
    contador = player::Value::undefined();
    a = player::Value::undefined();
    // The base constructor's work (a working movie clip to register scripts on) is
    // done by the player before it calls construct().
    addFrameScript({0, player::bindFrameScript(this, &MainTimeline::frame1, "frame1"),  //
                    137, player::bindFrameScript(this, &MainTimeline::frame138, "frame138"), 299,
                    player::bindFrameScript(this, &MainTimeline::frame300, "frame300"), 300,
                    player::bindFrameScript(this, &MainTimeline::frame301, "frame301"), 301,
                    player::bindFrameScript(this, &MainTimeline::frame302, "frame302")});
}

// The order of the visits is the order instanceFields reports, and it matches the declarations in
// the header.
template <class Self, class Visit>
void MainTimeline::forEachInstanceField(Self& self, Visit&& visit) {
    visit("colision", self.colision);
    visit("caja_contador", self.caja_contador);
    visit("reiniciador", self.reiniciador);
    visit("coche", self.coche);
    visit("tierra", self.tierra);
    visit("reloj", self.reloj);
    visit("bArriba", self.bArriba);
    visit("control2", self.control2);
    visit("bDerecha", self.bDerecha);
    visit("control1", self.control1);
    visit("asfalto", self.asfalto);
    visit("empezarjuego", self.empezarjuego);
    visit("bAbajo", self.bAbajo);
    visit("meta", self.meta);
    visit("sonidos", self.sonidos);
    visit("bIzquierda", self.bIzquierda);
}

void MainTimeline::setInstanceField(std::string_view name, const player::DisplayObjectPtr& instance) {
    // Every field is visited and compared by name, so an unknown name matches nothing and no field
    // changes.
    forEachInstanceField(*this, [&](std::string_view fieldName, auto& field) {
        if (fieldName == name) {
            using Field = typename std::remove_reference_t<decltype(field)>::element_type;
            // A null instance, or one of another type, makes the cast yield null, which overwrites
            // any earlier binding of that field.
            field = std::dynamic_pointer_cast<Field>(instance);
        }
    });
}

std::vector<std::pair<std::string_view, const player::DisplayObject*>> MainTimeline::instanceFields() const {
    std::vector<std::pair<std::string_view, const player::DisplayObject*>> fields;
    // Sixteen is the number of visits in forEachInstanceField.
    fields.reserve(16);
    forEachInstanceField(*this, [&](std::string_view fieldName, const auto& field) {
        // These raw pointers are null for unbound fields and stay valid only while the fields
        // still hold their objects.
        fields.emplace_back(fieldName, field.get());
    });
    return fields;
}

}  // namespace torvenil_fla
