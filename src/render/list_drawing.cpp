/*
 * Walks the display list depth-first onto a cairo context, multiplying matrices and alphas down
 * the tree and handing each leaf to the painter for its kind. drawChildren() pairs each mask child
 * with the siblings it masks and passes them to drawMasked(). drawMasked() either clips to a shape
 * mask directly or composites the masked siblings through the mask's coverage in two groups. The
 * box functions measure the same tree without drawing: leafBox() transforms and pads a leaf's
 * local bounds, coverageBox() unites a subtree's leaf boxes, and shownBox() does so for the
 * children that may show. drawObject() uses these boxes to skip leaves outside the visible area.
 */
#include "list_drawing.hpp"

#include <cmath>
#include <variant>

#include "cairo_handles.hpp"
#include "player/shape.hpp"
#include "player/simple_button.hpp"
#include "player/text_field.hpp"

namespace render {

namespace {

// Below this many square device units per square unit an object is far smaller than a
// pixel; cairo also refuses matrices that squash the plane.
constexpr double kSmallestArea = 1e-12;
// Device pixels around a leaf's box for anti-aliasing and hairlines.
constexpr double kBoundsSlack = 2.0;

// The device box of local bounds under m, padded by kBoundsSlack on every side, so a local span of
// 10 to 20 lands at 8 to 22 under the identity. cairo_matrix_t's field order xx, yx, xy, yy, x0,
// y0 matches the player matrix's a, b, c, d, tx, ty.
DeviceBox deviceBox(const player::Rectangle& local, const cairo_matrix_t& m) {
    const player::Rectangle box = player::transformBounds({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, local);
    return {box.x - kBoundsSlack, box.y - kBoundsSlack, box.right() + kBoundsSlack,
            box.bottom() + kBoundsSlack};
}

}  // namespace

// An empty box is the identity of the union, so two empty boxes give an empty one.
std::optional<DeviceBox> unite(const std::optional<DeviceBox>& a, const std::optional<DeviceBox>& b) {
    if (!a || !b) {
        return a ? a : b;
    }
    return DeviceBox{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                     std::max(a->bottom, b->bottom)};
}

bool childMatrix(const player::DisplayObject& object, const cairo_matrix_t& parent, cairo_matrix_t& out) {
    const player::Matrix m = object.matrix();
    const cairo_matrix_t local{m.a, m.b, m.c, m.d, m.tx, m.ty};
    // cairo multiplies so that the result applies the object's matrix first, then the parent's.
    cairo_matrix_multiply(&out, &local, &parent);
    // The determinant gives how many square device units a square unit becomes. A scale of 1e-7
    // both ways gives 1e-14, below kSmallestArea, so the object is not drawn. out is written even
    // when false is returned.
    const double area = out.xx * out.yy - out.xy * out.yx;
    return std::isfinite(out.x0) && std::isfinite(out.y0) && std::isfinite(area) &&
           std::abs(area) >= kSmallestArea;
}

void Painters::buildAhead() {
    shapes.makeFillBufferAhead();
    // The results are discarded: each call is made for the drawing form it builds and keeps.
    for (const auto& [id, def] : movie.characters) {
        if (const auto* shape = std::get_if<player::ShapeDef>(&def)) {
            shapes.bounds(*shape);
        } else if (const auto* text = std::get_if<player::StaticTextDef>(&def)) {
            texts.staticTextBounds(*text);
        } else if (std::holds_alternative<player::BitmapDef>(def)) {
            bitmaps.sourceOf(id);
        }
    }
}

void beginStage(cairo_t* cr, const DeviceBox& clip, const Painters& painters, bool paintBackground) {
    // The identity puts the clip rectangle and the background paint in device units, and the fresh
    // path keeps any leftover path out of the clip. cairo_clip intersects with any clip already on
    // cr.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (paintBackground) {
        const player::Rgba background = painters.movie.background;
        cairo_set_source_rgba(cr, background.r / 255.0, background.g / 255.0, background.b / 255.0,
                              background.a / 255.0);
        cairo_paint(cr);
    }
    // Every drawing starts from default anti-aliasing, even-odd filling and round caps and joins.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_font_options(cr, painters.fonts.options());
}

DeviceBox stageArea(const player::Stage& stage, const cairo_matrix_t& toDevice) {
    // Only the scale and the translation of toDevice are used. A 550 by 400 stage at scale 2 with
    // offset (10, 0) gives left 10, top 0, right 1110 and bottom 800.
    return {toDevice.x0, toDevice.y0, toDevice.x0 + stage.stageWidth() * toDevice.xx,
            toDevice.y0 + stage.stageHeight() * toDevice.yy};
}

void ListDrawing::drawObject(const player::DisplayObject& object, const cairo_matrix_t& parent,
                             double parentAlpha) {
    if (!object.visible()) {
        return;
    }
    // Alpha is clamped to the range 0 to 1 before it multiplies; the negated test also skips an
    // alpha that is not a number.
    const double alpha = parentAlpha * std::clamp(object.alpha(), 0.0, 1.0);
    cairo_matrix_t matrix;
    if (!(alpha > 0.0) || !childMatrix(object, parent, matrix)) {
        return;
    }
    // Only leaves are culled by their boxes; containers and buttons pass their matrix and alpha
    // down.
    if (const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(&object)) {
        drawChildren(container->children().begin(), container->children().end(), matrix, alpha);
    } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
        drawObject(button->shownState(), matrix, alpha);
    } else {
        const std::optional<DeviceBox> box = leafBox(object, matrix);
        if (box && box->meets(visible_)) {
            drawLeaf(object, matrix, alpha, false);
        }
    }
}

std::optional<DeviceBox> ListDrawing::shownBox(ChildIterator first, ChildIterator last,
                                               const cairo_matrix_t& matrix) {
    std::optional<DeviceBox> box;
    for (ChildIterator it = first; it != last; ++it) {
        const player::DisplayObject* child = it->second.get();
        // Masks, hidden children and those with no alpha are left out. The box of each remaining
        // child takes in every leaf under it, whatever the visibility or alpha of its own
        // descendants.
        if (child == nullptr || child->clipDepth() || !child->visible() || !(child->alpha() > 0.0)) {
            continue;
        }
        box = unite(box, coverageBox(*child, matrix));
    }
    return box;
}

void ListDrawing::drawChildren(ChildIterator first, ChildIterator last, const cairo_matrix_t& matrix,
                               double alpha) {
    for (ChildIterator it = first; it != last;) {
        const player::DisplayObject* child = it->second.get();
        // The iterator moves on before the child is handled, so it already names the first sibling
        // a mask may take.
        ++it;
        if (child == nullptr) {
            continue;
        }
        if (const std::optional<int> clipDepth = child->clipDepth()) {
            ChildIterator masked = it;
            // A mask takes the following siblings whose depth is at most its clip depth. A mask at
            // depth 3 with clip depth 6, over siblings at 4, 5, 6 and 7, masks the first three,
            // and the one at 7 is drawn on its own.
            while (it != last && it->first <= *clipDepth) {
                ++it;
            }
            drawMasked(*child, masked, it, matrix, alpha);
            continue;
        }
        drawObject(*child, matrix, alpha);
    }
}

void ListDrawing::drawMasked(const player::DisplayObject& mask, ChildIterator first, ChildIterator last,
                             const cairo_matrix_t& parent, double alpha) {
    cairo_matrix_t maskMatrix;
    // With nothing to mask, or a mask whose matrix cannot draw, neither the mask nor the siblings
    // it takes are drawn.
    if (first == last || !childMatrix(mask, parent, maskMatrix)) {
        return;
    }
    cairo_save(cr_);
    const auto* shape = dynamic_cast<const player::Shape*>(&mask);
    // When clipTo() succeeds, the siblings draw straight into that clip. shapeClips_ counts such
    // clips so that drawLeaf() stops passing clipBox_, which is then no longer cr's whole clip.
    if (shape != nullptr && painters_.shapes.clipTo(cr_, shape->definition(), maskMatrix)) {
        ++shapeClips_;
        // Masked siblings are drawn under the parent's matrix, not under the mask's.
        drawChildren(first, last, parent, alpha);
        --shapeClips_;
        cairo_restore(cr_);
        return;
    }
    // Anything else masks by its rendered coverage, through two groups no larger than
    // the mask's box.
    const std::optional<DeviceBox> box = coverageBox(mask, parent);
    // A mask that covers nothing visible hides everything it masks.
    if (!box || !box->meets(visible_)) {
        cairo_restore(cr_);
        return;
    }
    // The mask's box within the visible area, rounded out to whole pixels so that partly covered
    // edge pixels stay inside it.
    const double left = std::floor(std::max(box->left, visible_.left));
    const double top = std::floor(std::max(box->top, visible_.top));
    const double right = std::ceil(std::min(box->right, visible_.right));
    const double bottom = std::ceil(std::min(box->bottom, visible_.bottom));
    // The rectangle is in device units, so the matrix is reset first; the save above brings the
    // old matrix and clip back afterwards.
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, left, top, right - left, bottom - top);
    cairo_clip(cr_);
    // cairo sizes a group to the clip, so this clip keeps both groups no larger than the
    // rectangle.
    cairo_push_group(cr_);
    drawChildren(first, last, parent, alpha);
    CairoPattern content(cairo_pop_group(cr_));
    // An alpha-only group keeps just the mask's coverage. The mask is drawn at alpha 1 after an
    // opaque source is set, as its colours play no part.
    cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr_, 0.0, 0.0, 0.0, 1.0);
    drawCoverage(mask, parent);
    CairoPattern coverage(cairo_pop_group(cr_));
    // The content is composited through the coverage in device space.
    cairo_identity_matrix(cr_);
    cairo_set_source(cr_, content.get());
    cairo_mask(cr_, coverage.get());
    cairo_restore(cr_);
}

// A mask covers with its shape alone: colours, alphas and visibility inside it play no
// part, and masks inside it do not mask.
void ListDrawing::drawCoverage(const player::DisplayObject& object, const cairo_matrix_t& parent) {
    cairo_matrix_t matrix;
    if (!childMatrix(object, parent, matrix)) {
        return;
    }
    // Unlike drawObject(), nothing here is culled by the visible area.
    if (const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(&object)) {
        for (const auto& [depth, child] : container->children()) {
            if (child != nullptr && !child->clipDepth()) {
                drawCoverage(*child, matrix);
            }
        }
    } else if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
        drawCoverage(button->shownState(), matrix);
    } else {
        drawLeaf(object, matrix, 1.0, true);
    }
}

std::optional<DeviceBox> ListDrawing::coverageBox(const player::DisplayObject& object,
                                                  const cairo_matrix_t& parent) {
    cairo_matrix_t matrix;
    // Follows the same tree as drawCoverage(), so the box holds everything the coverage draws. It
    // is empty when the matrix cannot draw or no leaf has a box.
    if (!childMatrix(object, parent, matrix)) {
        return std::nullopt;
    }
    if (const auto* container = dynamic_cast<const player::DisplayObjectContainer*>(&object)) {
        std::optional<DeviceBox> box;
        for (const auto& [depth, child] : container->children()) {
            if (child != nullptr && !child->clipDepth()) {
                box = unite(box, coverageBox(*child, matrix));
            }
        }
        return box;
    }
    if (const auto* button = dynamic_cast<const player::SimpleButton*>(&object)) {
        return coverageBox(button->shownState(), matrix);
    }
    return leafBox(object, matrix);
}

std::optional<DeviceBox> ListDrawing::leafBox(const player::DisplayObject& object,
                                              const cairo_matrix_t& matrix) {
    // Local bounds by kind: a bitmap covers 0 to its width and height, and a text field covers its
    // definition's box. A leaf of any other kind has no box, and drawObject() then skips it.
    std::optional<player::Rectangle> local;
    if (const auto* shape = dynamic_cast<const player::Shape*>(&object)) {
        local = painters_.shapes.bounds(shape->definition());
    } else if (const auto* bitmap = dynamic_cast<const player::Bitmap*>(&object)) {
        const player::BitmapDef& def = bitmap->definition();
        local = player::Rectangle{0.0, 0.0, static_cast<double>(def.width), static_cast<double>(def.height)};
    } else if (const auto* text = dynamic_cast<const player::StaticText*>(&object)) {
        local = painters_.texts.staticTextBounds(text->definition());
    } else if (const auto* field = dynamic_cast<const player::TextField*>(&object)) {
        local = field->definition().box;
    }
    if (!local) {
        return std::nullopt;
    }
    return deviceBox(*local, matrix);
}

void ListDrawing::drawLeaf(const player::DisplayObject& object, const cairo_matrix_t& matrix, double alpha,
                           bool coverage) {
    if (const auto* shape = dynamic_cast<const player::Shape*>(&object)) {
        // A shape is given the clip rectangle only when one was given and no shape mask is
        // clipping. Leaves of any other kind draw nothing.
        painters_.shapes.paint(cr_, shape->definition(), matrix, alpha, coverage,
                               shapeClips_ == 0 && clipBox_ ? &*clipBox_ : nullptr);
    } else if (const auto* bitmap = dynamic_cast<const player::Bitmap*>(&object)) {
        painters_.bitmaps.paint(cr_, bitmap->definition(), matrix, alpha, coverage);
    } else if (const auto* text = dynamic_cast<const player::StaticText*>(&object)) {
        painters_.texts.paintStaticText(cr_, text->definition(), matrix, alpha, coverage);
    } else if (const auto* field = dynamic_cast<const player::TextField*>(&object)) {
        painters_.texts.paintTextField(cr_, *field, matrix, alpha, coverage);
    }
}

}  // namespace render
