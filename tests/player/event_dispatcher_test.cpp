/*
 * Checks EventDispatcher's per-type listener lists. Each listener is a method of a Listening
 * object bound with bindListener, and each call appends a tagged string to a shared vector that
 * the tests compare afterwards. The fixture's tick() dispatches a fresh "tick" event. The
 * Listening methods that add, remove or throw act on the dispatcher while that dispatch is still
 * running, which shows what a running dispatch sees. Listening's source and calls must be set
 * before any of its methods runs, because they are used without a null check; SetUp sets them for
 * the fixture's object.
 */
#include "player/event_dispatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/errors.hpp"

namespace player {
namespace {

// An object whose methods are listeners, as the game's timeline is.
struct Listening {
    // The dispatcher that removesItself, removesSecond and addsThird change, and that
    // checksTargets compares the event's targets with.
    EventDispatcher* source = nullptr;
    std::vector<std::string>* calls = nullptr;
    // Prefixes every recorded string except in checksTargets, so two Listening objects on one
    // dispatcher can be told apart, as with "other.first".
    std::string tag;

    void first(Event&) { calls->push_back(tag + "first"); }
    void second(Event&) { calls->push_back(tag + "second"); }
    void third(Event&) { calls->push_back(tag + "third"); }
    void removesItself(Event&) {
        // A freshly bound listener for the same object and method removes the registered one. The
        // line after it still runs, so removal does not cut short the current call.
        source->removeEventListener("tick", bindListener(this, &Listening::removesItself, "removesItself"));
        calls->push_back(tag + "removesItself finished");
    }
    void removesSecond(Event&) {
        calls->push_back(tag + "removesSecond");
        // Listed ahead of second in the test that uses it. Because second still runs in this
        // dispatch, the dispatch works from the list as it stood when it began.
        source->removeEventListener("tick", bindListener(this, &Listening::second, "second"));
    }
    void addsThird(Event&) {
        calls->push_back(tag + "addsThird");
        // Runs on every dispatch. Adding a listener that is already listed keeps one entry, so
        // third is listed once however many ticks happen.
        source->addEventListener("tick", bindListener(this, &Listening::third, "third"));
    }
    void fails(Event&) {
        calls->push_back(tag + "fails");
        // The test expects dispatchEvent to absorb this and go on to the next listener.
        throw TypeError("null object reference");
    }
    void checksTargets(Event& event) {
        // Records a fixed string rather than tag, so the result only says whether the dispatcher
        // set both targets to itself before calling.
        calls->push_back(event.target() == source && event.currentTarget() == source ? "targets set"
                                                                                     : "wrong");
    }
};

class EventDispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        object.source = &source;
        object.calls = &calls;
    }
    // The name is what listenerNames reports for this listener.
    Listener listener(void (Listening::*method)(Event&), const char* name) {
        return bindListener(&object, method, name);
    }
    void tick() {
        // A new Event per tick, so nothing on the event carries over between dispatches.
        Event event("tick");
        source.dispatchEvent(event);
    }

    EventDispatcher source;
    std::vector<std::string> calls;
    Listening object;
};

TEST_F(EventDispatcherTest, ListenersRunInTheOrderAddedAndADuplicateKeepsItsPlace) {
    source.addEventListener("tick", listener(&Listening::first, "first"));
    source.addEventListener("tick", listener(&Listening::second, "second"));
    // Adding first again neither makes a second entry nor moves it behind second.
    source.addEventListener("tick", listener(&Listening::first, "first"));
    EXPECT_EQ(source.listenerNames("tick"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(source.listenerCount("tick"), 2u);
    EXPECT_FALSE(source.hasEventListener("other"));
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EventDispatcherTest, TheSameMethodOfAnotherObjectIsAnotherListener) {
    Listening other{&source, &calls, "other."};
    source.addEventListener("tick", listener(&Listening::first, "first"));
    source.addEventListener("tick", bindListener(&other, &Listening::first, "first"));
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other.first"}));
    // Only the fixture object's binding goes; other's first, bound to another object, stays.
    source.removeEventListener("tick", listener(&Listening::first, "first"));
    calls.clear();
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"other.first"}));
}

TEST_F(EventDispatcherTest, AListenerThatRemovesItselfFinishesItsCallAndIsNotCalledAgain) {
    source.addEventListener("tick", listener(&Listening::removesItself, "removesItself"));
    source.addEventListener("tick", listener(&Listening::first, "first"));
    tick();
    tick();
    // Tick one records "removesItself finished" then "first"; tick two records only "first".
    EXPECT_EQ(calls, (std::vector<std::string>{"removesItself finished", "first", "first"}));
    EXPECT_EQ(source.listenerNames("tick"), (std::vector<std::string>{"first"}));
}

TEST_F(EventDispatcherTest, AListenerRemovedDuringADispatchStillHasThatEventButNoLaterOne) {
    source.addEventListener("tick", listener(&Listening::removesSecond, "removesSecond"));
    source.addEventListener("tick", listener(&Listening::second, "second"));
    source.addEventListener("tick", listener(&Listening::first, "first"));
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"removesSecond", "second", "first"}));
    calls.clear();
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"removesSecond", "first"}));
}

TEST_F(EventDispatcherTest, ListenersAddedDuringADispatchWaitForTheNextOne) {
    source.addEventListener("tick", listener(&Listening::addsThird, "addsThird"));
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"addsThird"}));
    tick();
    // Tick one runs only addsThird, which lists third. Tick two runs addsThird, whose re-add is a
    // duplicate, then third.
    EXPECT_EQ(calls, (std::vector<std::string>{"addsThird", "addsThird", "third"}));
}

TEST_F(EventDispatcherTest, ARemovedAndAddedAgainListenerGoesToTheEnd) {
    source.addEventListener("tick", listener(&Listening::first, "first"));
    source.addEventListener("tick", listener(&Listening::second, "second"));
    source.removeEventListener("tick", listener(&Listening::first, "first"));
    // The removed listener comes back at the end, behind second.
    source.addEventListener("tick", listener(&Listening::first, "first"));
    EXPECT_EQ(source.listenerNames("tick"), (std::vector<std::string>{"second", "first"}));
    source.removeEventListener("other", listener(&Listening::first, "first"));  // nothing there: no effect
}

TEST_F(EventDispatcherTest, AFailingListenerEndsAloneAndTheEventGoesOn) {
    source.addEventListener("tick", listener(&Listening::fails, "fails"));
    source.addEventListener("tick", listener(&Listening::checksTargets, "checksTargets"));
    EXPECT_NO_THROW(tick());
    EXPECT_EQ(calls, (std::vector<std::string>{"fails", "targets set"}));
}

}  // namespace
}  // namespace player
