#pragma once

#include <string_view>

// What a screen controller does with a button's event name: it acts on it, it knows the name as one whose
// screen comes with a later part of the game (the press is logged as unhandled and changes nothing), or it
// does not know it at all.
enum class ButtonEventKind { Handled, OwnedByLaterScreen, Unknown };

// Implemented by every controller that receives button presses, from the same table its dispatch uses, so
// that a test can check each template's event names against its controller.
class ButtonEventCatalog {
public:
    virtual ~ButtonEventCatalog() = default;
    virtual ButtonEventKind KindOfEvent(std::string_view eventName) const = 0;
};
