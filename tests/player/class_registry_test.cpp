/*
 * Checks that ClassRegistry runs a declared name's definer only on the first lookUp and hands back
 * the same factory pointer on later look-ups, while an undeclared name gives null, a count of zero
 * and stays undefined.
 */
#include "player/class_registry.hpp"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(ClassRegistry, DefinesAClassOnItsFirstLookUpOnly) {
    ClassRegistry registry;
    int runs = 0;
    registry.declare("pkg.Clip", [&] {
        ++runs;
        return ClassFactory([](Player&, std::shared_ptr<const ClipDef>, CharacterId) { return nullptr; });
    });
    EXPECT_FALSE(registry.isDefined("pkg.Clip"));
    EXPECT_EQ(registry.definitionCount("pkg.Clip"), 0);
    // The definer counts its runs, so runs == 1 after two look-ups shows the second one reused the
    // stored factory.
    const ClassFactory* first = registry.lookUp("pkg.Clip");
    const ClassFactory* second = registry.lookUp("pkg.Clip");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(registry.isDefined("pkg.Clip"));
    EXPECT_EQ(registry.definitionCount("pkg.Clip"), 1);
}

TEST(ClassRegistry, UnknownNamesGiveNothing) {
    ClassRegistry registry;
    EXPECT_EQ(registry.lookUp("pkg.Missing"), nullptr);
    EXPECT_FALSE(registry.isDefined("pkg.Missing"));
    EXPECT_EQ(registry.definitionCount("pkg.Missing"), 0);
}

}  // namespace
}  // namespace player
