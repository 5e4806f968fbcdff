/*
 * Gives static text and text fields their bounds, shape tests, plain-text access and link lookup.
 * StaticText answers from its definition's bounds and TextField from its box. A TextField keeps
 * its content as paragraphs, starting from the definition's initial text: setText splits a string
 * into paragraphs, text() joins them again, and linkAt maps a point to a paragraph by a fixed line
 * height.
 */
#include "text_field.hpp"

#include <cmath>

namespace player {

std::optional<Rectangle> StaticText::boundsThrough(const Matrix& toTarget) const {
    return transformBounds(toTarget, def_->bounds);
}

bool StaticText::containsLocalPoint(Point local) const {
    return def_->bounds.contains(local);
}

TextField::TextField(Player& player, std::shared_ptr<const EditTextDef> def)
    : DisplayObject(player, DisplayKind::TextField), def_(std::move(def)), paragraphs_(def_->initialText) {}

std::string TextField::text() const {
    std::string joined;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i > 0) {
            joined += '\r';
        }
        joined += paragraphs_[i].text;
    }
    return joined;
}

void TextField::setText(const std::string& text) {
    // Starting with one empty paragraph means empty text gives a single empty paragraph, and a
    // trailing break adds an empty last one: "a\n" gives "a" and "".
    std::vector<Paragraph> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // "\r\n" is one line break, as text pasted from elsewhere writes it.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                // Consuming the '\n' here makes "a\r\nb" two paragraphs, while "a\n\rb" gives
                // three: "a", "" and "b".
                ++i;
            }
            paragraphs.emplace_back();
        } else {
            paragraphs.back().text += c;
        }
    }
    paragraphs_ = std::move(paragraphs);
}

const Paragraph* TextField::linkAt(Point local) const {
    const Rectangle& box = def_->box;
    if (!box.contains(local)) {
        return nullptr;
    }
    const double lineHeight = def_->size * 1.2 + def_->leading;
    // The negated test also rejects NaN, so a zero, negative or non-finite height finds no link
    // instead of being divided by.
    if (!(lineHeight > 0.0) || !std::isfinite(lineHeight)) {
        return nullptr;
    }
    // Example: size 10 and leading 2 give a lineHeight of 14, so a point 30 below the box top is
    // on line floor(30 / 14) = 2, the third paragraph.
    const double line = std::floor((local.y - box.y) / lineHeight);
    // A NaN line fails the first test; a point inside the box but below the last paragraph finds
    // nothing.
    if (!(line >= 0.0) || line >= static_cast<double>(paragraphs_.size())) {
        return nullptr;
    }
    const Paragraph& paragraph = paragraphs_[static_cast<std::size_t>(line)];
    return paragraph.url.empty() ? nullptr : &paragraph;
}

std::optional<Rectangle> TextField::boundsThrough(const Matrix& toTarget) const {
    return transformBounds(toTarget, def_->box);
}

bool TextField::containsLocalPoint(Point local) const {
    return def_->box.contains(local);
}

}  // namespace player
