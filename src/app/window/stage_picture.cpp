/*
 * Walks the display tree from the stage, depth first in each container's order of children, and
 * appends to a StagePicture a flat run of 64-bit words per drawn object, plus the text of every
 * field's paragraphs, so that two walks over an unchanged stage give equal records.
 * recordStagePicture empties both vectors and starts the walk at full alpha, outside any mask.
 * PictureRecorder::record writes the words every object has, and recordContent adds what its kind
 * carries, calling record again for a button's shown look and for each child.
 */
#include "app/window/stage_picture.hpp"

#include <algorithm>
#include <bit>

#include "player/display_object_container.hpp"
#include "player/shape.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"

namespace app::window {

namespace {

class PictureRecorder {
  public:
    explicit PictureRecorder(StagePicture& picture) : picture_(&picture) {}

    // `whole`: a mask, or inside one, where nothing is left out.
    void record(const player::DisplayObject& object, double parentAlpha, bool whole) {
        // Alpha multiplies down the tree, each object's own clamped to 0..1: a clip at 0.5 inside
        // one at 0.5 records 0.25. A NaN alpha fails the test below and is skipped.
        const double alpha = parentAlpha * std::clamp(object.alpha(), 0.0, 1.0);
        // Outside a mask, a hidden object or one whose alpha comes to 0 adds nothing, and neither
        // do its children.
        if (!whole && (!object.visible() || !(alpha > 0.0))) {
            return;
        }
        // The object's address tells one object from another, so a child replaced by a different
        // object at the same depth changes the record.
        add(reinterpret_cast<std::uintptr_t>(&object));
        add(static_cast<std::uint64_t>(object.kind()));
        add(static_cast<std::uint64_t>(object.depth()));
        add(static_cast<std::uint64_t>(object.clipDepth().value_or(-1)));
        add(object.visible() ? 1U : 0U);
        const player::Matrix m = object.matrix();
        // Doubles go in by their bit patterns, so the comparison is exact: any change of matrix or
        // alpha, however small, makes the records differ.
        for (const double value : {m.a, m.b, m.c, m.d, m.tx, m.ty, alpha}) {
            add(std::bit_cast<std::uint64_t>(value));
        }
        recordContent(object, alpha, whole);
    }

  private:
    StagePicture* picture_;

    void add(std::uint64_t word) { picture_->words.push_back(word); }
    void addDefinition(const void* definition) { add(reinterpret_cast<std::uintptr_t>(definition)); }

    void recordContent(const player::DisplayObject& object, double alpha, bool whole) {
        switch (object.kind()) {
            case player::DisplayKind::Shape:
                // Leaves add only the address of their definition; what the definition holds is
                // not compared.
                addDefinition(&static_cast<const player::Shape&>(object).definition());
                return;
            case player::DisplayKind::Bitmap:
                addDefinition(&static_cast<const player::Bitmap&>(object).definition());
                return;
            case player::DisplayKind::StaticText:
                addDefinition(&static_cast<const player::StaticText&>(object).definition());
                return;
            case player::DisplayKind::TextField: {
                const auto& field = static_cast<const player::TextField&>(object);
                addDefinition(&field.definition());
                // The paragraph count goes into the words while the texts go into their own
                // vector, so the words still tell how many texts each field owns.
                add(field.paragraphs().size());
                for (const player::Paragraph& paragraph : field.paragraphs()) {
                    picture_->texts.push_back(paragraph.text);
                }
                return;
            }
            case player::DisplayKind::Button: {
                const auto& button = static_cast<const player::SimpleButton&>(object);
                add(static_cast<std::uint64_t>(button.state()));
                // A button adds its state, then records only the look it shows, with the button's
                // alpha and mask status.
                record(button.shownState(), alpha, whole);
                return;
            }
            case player::DisplayKind::Sprite:
            case player::DisplayKind::MovieClip:
            case player::DisplayKind::Stage: {
                const auto& children = static_cast<const player::DisplayObjectContainer&>(object).children();
                // The count is added before the children, so that the same objects split
                // differently between containers give different records.
                add(children.size());
                for (const auto& [depth, child] : children) {
                    if (child) {
                        // A child with a clip depth is a mask and is recorded whole, and so is
                        // everything under it, whatever its visibility or alpha.
                        record(*child, alpha, whole || child->clipDepth().has_value());
                    }
                }
                return;
            }
        }
    }
};

}  // namespace

void recordStagePicture(const player::Stage& stage, StagePicture& picture) {
    picture.words.clear();
    picture.texts.clear();
    PictureRecorder(picture).record(stage, 1.0, false);
}

}  // namespace app::window
