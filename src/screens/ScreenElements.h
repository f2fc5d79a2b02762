#pragma once

#include <string>

// A screen component that works on named children of its template. The screen manager binds them before it
// opens the screen, so a template that lacks one is a logged error and the screen does not open.
class ScreenElements {
public:
    virtual ~ScreenElements() = default;
    // Finds the named children; returns what is missing, or "" when all are there.
    virtual std::string BindElements() = 0;
};
