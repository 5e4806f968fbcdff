#pragma once
// Script classes by qualified name. A class is defined by its definition routine the
// first time its name is looked up, and never again.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "definitions.hpp"

namespace player {

class MovieClip;
class Player;

// Makes one instance of a script class for a placed character.
using ClassFactory =
    std::function<std::shared_ptr<MovieClip>(Player&, std::shared_ptr<const ClipDef>, CharacterId)>;
// Defines a class: runs its class initialiser and returns how to construct instances.
using DefinitionRoutine = std::function<ClassFactory()>;

class ClassRegistry {
  public:
    void declare(std::string qualifiedName, DefinitionRoutine routine);
    // Defines the class on its first look-up; null for a name nobody declared.
    const ClassFactory* lookUp(const std::string& qualifiedName);
    bool isDefined(const std::string& qualifiedName) const;
    int definitionCount(const std::string& qualifiedName) const;  // 0 or 1

  private:
    struct Entry {
        DefinitionRoutine routine;
        std::optional<ClassFactory> factory;
        int definitions = 0;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace player
