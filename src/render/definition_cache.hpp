#pragma once
// What the renderer builds from a character definition (cairo paths, bitmap surfaces,
// glyph layouts), kept for the definitions of the movie it was made for. Those live as
// long as the movie, so their addresses are stable keys. A definition from anywhere
// else gets no entry: its drawing form is built for one draw and dropped, so that a
// new definition at a recycled address can never pick up another's picture.

#include <memory>
#include <unordered_map>

namespace render {

template <typename Def, typename Built>
class DefinitionCache {
  public:
    void add(const Def& def) { entries_.emplace(&def, nullptr); }

    // The built form of a definition added before, made by build(def) on first use;
    // null for a definition that was not added.
    template <typename Build>
    Built* find(const Def& def, Build&& build) {
        const auto it = entries_.find(&def);
        if (it == entries_.end()) {
            return nullptr;
        }
        if (!it->second) {
            it->second = std::make_unique<Built>(build(def));
        }
        return it->second.get();
    }

  private:
    std::unordered_map<const Def*, std::unique_ptr<Built>> entries_;
};

}  // namespace render
