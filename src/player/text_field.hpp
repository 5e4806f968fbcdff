#pragma once
// Texts: static text (fixed glyph runs) and the text field, whose text a script can set.

#include <memory>
#include <vector>

#include "definitions.hpp"
#include "display_object.hpp"

namespace player {

class StaticText : public DisplayObject {
  public:
    StaticText(Player& player, std::shared_ptr<const StaticTextDef> def)
        : DisplayObject(player, DisplayKind::StaticText), def_(std::move(def)) {}

    const StaticTextDef& definition() const { return *def_; }

    std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const override;  // its bounds box
    bool containsLocalPoint(Point local) const override;                            // inside its bounds box

  private:
    std::shared_ptr<const StaticTextDef> def_;
};

class TextField : public DisplayObject {
  public:
    TextField(Player& player, std::shared_ptr<const EditTextDef> def);

    const EditTextDef& definition() const { return *def_; }

    // The text as plain characters, paragraphs joined by "\r".
    std::string text() const;
    // Replaces the content with plain text in the field's own format; "\r" or "\n" start
    // a new paragraph.
    void setText(const std::string& text);
    const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }

    // The link under a point in the field's own coordinates, if any. Lines are laid out
    // from the top of the box, each paragraph one line of height size × 1.2 + leading.
    const Paragraph* linkAt(Point local) const;

    std::optional<Rectangle> boundsThrough(const Matrix& toTarget) const override;  // its box
    bool containsLocalPoint(Point local) const override;                            // inside its box

  private:
    std::shared_ptr<const EditTextDef> def_;
    std::vector<Paragraph> paragraphs_;
};

}  // namespace player
