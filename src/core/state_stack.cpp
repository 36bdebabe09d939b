/*
 * Runs the life of the game states on a fixed stack. Pushes, replacements and pops go through
 * place and removeTop, which pair enter, leave and deletion with the change of the top. The event
 * queue is independent of the stack and holds commands until take drains it.
 */
#include "core/state_stack.h"

#include "base/debug_log.h"
#include "core/game_state.h"

namespace core {

StateStack::~StateStack() {
    // States left on the stack are deleted without leave(): the program is
    // ending and GameApp has already cleared the stack in an orderly way.
    for (int32_t i = stateTop; i >= 0; --i) {
        if (slots[i] != fallbackState) {
            delete slots[i];
        }
    }
}

int32_t StateStack::indexOf(const GameState* state) const {
    for (int32_t i = stateTop; i >= 0; --i) {
        if (slots[i] == state) {
            return i;
        }
    }
    return -1;
}

GameState* StateStack::below(const GameState* state) const {
    // The test i > 0 covers both the bottom state (0) and a state not on the stack (-1).
    const int32_t i = indexOf(state);
    return i > 0 ? slots[i - 1] : nullptr;
}

Placement StateStack::place(GameState* state) {
    ++stateTop;
    // Slot and token are set before enter runs, so top() called from enter already gives this
    // state. A failed enter does not take the state off again.
    slots[stateTop] = state;
    // Counting starts at 1, which keeps 0 for the empty stack.
    tokens[stateTop] = ++placements;
    return state->enter() < 0 ? Placement::EnterFailed : Placement::Entered;
}

void StateStack::removeTop() {
    GameState* state = slots[stateTop];
    // The slot is cleared before leave runs, so leave sees the stack without this state.
    slots[stateTop] = nullptr;
    --stateTop;
    state->leave();
    if (state != fallbackState) {
        delete state;
    }
}

Placement StateStack::pushState(GameState* state) {
    if (state == nullptr) {
        clearStates();
        state = fallbackState;
        if (state == nullptr) {
            return Placement::Refused;
        }
    }
    if (size() >= kCapacity) {
        base::reportMisuse("pushState: the state stack is full (%d states)\n", kCapacity);
        if (state != fallbackState) {
            delete state;
        }
        return Placement::Refused;
    }
    return place(state);
}

Placement StateStack::changeState(GameState* state) {
    if (empty()) {
        base::reportMisuse("changeState: the state stack is empty\n");
        if (state != fallbackState) {
            delete state;
        }
        return Placement::Refused;
    }
    removeTop();
    // The state beneath is not resumed. A null state clears the rest of the stack too and brings
    // up the fallback.
    return pushState(state);
}

void StateStack::popState() {
    if (empty()) {
        base::reportMisuse("popState: the state stack is empty\n");
        return;
    }
    removeTop();
    if (!empty()) {
        top()->resume();
    }
}

void StateStack::clearStates() {
    while (!empty()) {
        // With A under B, B is left, A is resumed, and then A is left.
        popState();
    }
}

void EventQueue::queueStateEvent(int32_t id, int32_t flags) {
    if (eventCount < kCapacity) {
        events[eventCount++] = {id, flags};
    }
}

int32_t EventQueue::take(std::array<StateEvent, kCapacity>& out) {
    const int32_t n = eventCount;
    // Only the first n entries of out are written; the caller must go by the returned count.
    for (int32_t i = 0; i < n; ++i) {
        out[i] = events[i];
    }
    eventCount = 0;
    return n;
}

}  // namespace core
