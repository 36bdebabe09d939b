#pragma once
// The stack of states and the queue of command events.

#include <array>
#include <cstdint>

namespace core {

class GameState;

// What became of a state handed to pushState or changeState.
enum class Placement : int32_t {
    Entered,      // on top, and its enter succeeded
    EnterFailed,  // on top, but its enter answered a failure
    Refused,      // not placed; the state was deleted
};

// Owns the states on it, except the fallback state, which it only shows.
// A state removed from the stack is left and deleted inside the call that
// removes it, so a state that pops or replaces itself must not touch its
// own fields afterwards.
class StateStack {
public:
    static constexpr int32_t kCapacity = 10;

    StateStack() = default;
    StateStack(const StateStack&) = delete;
    StateStack& operator=(const StateStack&) = delete;
    ~StateStack();

    void setFallbackState(GameState* fallback) { fallbackState = fallback; }
    GameState* fallback() const { return fallbackState; }

    // Adopts the state (null: a failed allocation, shown as the fallback
    // state on an empty stack) and calls its enter. A push onto a full stack
    // is refused and the state deleted.
    Placement pushState(GameState* state);
    // Replaces the top state; refused (and the new state deleted) when the
    // stack is empty.
    Placement changeState(GameState* state);
    // Leaves and deletes the top state and resumes the one below; refused
    // when the stack is empty.
    void popState();
    void clearStates();

    bool empty() const { return stateTop < 0; }
    int32_t size() const { return stateTop + 1; }
    GameState* top() const { return empty() ? nullptr : slots[stateTop]; }
    GameState* at(int32_t index) const { return slots[index]; }
    // The place of a state on the stack, 0 at the bottom; -1 when it is not on it.
    int32_t indexOf(const GameState* state) const;
    // The state directly under one on the stack; null at the bottom or off it.
    GameState* below(const GameState* state) const;

    // Names one placement of a state on top: equal values mean the same
    // state has stayed on top, even where a deleted state's memory was
    // reused by a new one.
    uint64_t topToken() const { return empty() ? 0 : tokens[stateTop]; }

private:
    Placement place(GameState* state);
    // Takes the top state off, leaves it and deletes it (never the fallback).
    void removeTop();

    std::array<GameState*, kCapacity> slots{};
    std::array<uint64_t, kCapacity> tokens{};
    int32_t stateTop = -1;
    uint64_t placements = 0;
    GameState* fallbackState = nullptr;  // owned by GameApp
};

struct StateEvent {
    int32_t id = 0;
    int32_t flags = 0;
};

class EventQueue {
public:
    static constexpr int32_t kCapacity = 50;

    // Appends the event; a full queue drops it.
    void queueStateEvent(int32_t id, int32_t flags);
    int32_t count() const { return eventCount; }
    // Moves the queued events out, oldest first, and empties the queue.
    int32_t take(std::array<StateEvent, kCapacity>& out);

private:
    std::array<StateEvent, kCapacity> events{};
    int32_t eventCount = 0;
};

}  // namespace core
