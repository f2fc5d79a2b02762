#pragma once

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "screens/ButtonLock.h"
#include "screens/ScreenEnums.h"
#include "screens/ScreenParameters.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScreenScript;

// What the layer check of a scene found in the target layer.
enum class LayerCheck { Free = 0, Occupied = 1, AlreadyOpen = 2 };

// What the screen managers of both scenes share: the canvas with its four layer containers (Layer1 drawn
// lowest), opening a screen by its identity with the 0.2 s retry, the queries over the open screens, and
// the 0.5 s button lock. At most one kind of page is open per layer. The scenes differ in their layer check,
// their layer table and what they hand a screen as it opens.
class ScreenManager : public platform::Component {
public:
    explicit ScreenManager(std::string canvasPath) : canvasPath_(std::move(canvasPath)) {}

    void Awake() override;

    void ToggleButtonLock(bool isLockButtons);
    bool ISButtonLock() const;
    void UnlockButtonEvents();

    platform::Node* GetCanvas() const { return canvas.Get(); }
    // The four layer containers, Layer1 first; empty entries when the canvas lacks them.
    std::array<platform::Node*, ScreenLayerCount> GetLayers() const;
    platform::Node* LayerNode(ScreenLayers layer) const;

protected:
    // Locks the buttons, builds and checks the screen's template, runs the layer check, and opens the screen
    // now, 0.2 s later, or not at all. A screen that cannot be built, or whose items do not fit it, is a logged
    // error and changes nothing on show.
    void OpenScreen(const ScreenType& type, ScreenParameters otherParameters);

    // The screens of a layer in child order, those closed in this frame included (they still hold the
    // layer until the frame ends).
    std::vector<ScreenScript*> ScreensIn(ScreenLayers layer) const;
    ScreenScript* FirstOpenScreenIn(ScreenLayers layer) const;
    ScreenScript* FindOpenScreen(const ScreenType& type) const;
    // The kind of the first open screen of the highest layer that has one.
    std::optional<ScreenType> TopScreenType() const;
    // Closing also drops the openings of those screens still waiting for their layer: an answer that closes
    // the loading screen before its delayed opening must not leave it covering the scene afterwards.
    void CloseLayer(ScreenLayers layer);
    void CloseScreensOfType(const ScreenType& type);
    // Closes the layer's screens; with `keepSameKind`, an open screen of that kind stays.
    LayerCheck CloseLayerFor(const ScreenType& type, bool keepSameKind);

    virtual ScreenLayers LayerOf(const ScreenType& type) const = 0;
    // The template of the screen, or "" for a value that names no screen.
    virtual std::string TemplateOf(const ScreenType& type) const = 0;
    virtual LayerCheck CheckLayer(const ScreenType& type) = 0;
    // What the scene checks and fills in a screen beyond its identity; the base class does the message pop-up.
    virtual std::string CheckOpening(platform::Node& screen, const ScreenType& type,
                                     const ScreenParameters& otherParameters);
    virtual void FillOpenedScreen(platform::Node& screen, const ScreenType& type,
                                  const ScreenParameters& otherParameters);

private:
    struct Built {
        std::unique_ptr<platform::Node> node;
        std::string error;
    };
    Built BuildScreen(const ScreenType& type, const ScreenParameters& otherParameters);
    void SpawnScreen(std::unique_ptr<platform::Node> screen, const ScreenType& type,
                     const ScreenParameters& otherParameters);
    struct WaitingOpening {
        ScreenType type;
        std::shared_ptr<bool> dropped;
    };
    platform::Routine WaitAndShowScreen(ScreenType type, ScreenParameters otherParameters,
                                        std::shared_ptr<bool> dropped);
    template <typename Picks>
    void DropWaitingOpenings(Picks picks);
    ButtonLock& Lock();

    std::string canvasPath_;
    platform::NodeRef canvas;
    std::array<platform::NodeRef, ScreenLayerCount> screenLayers;
    std::optional<ButtonLock> lock_;
    std::vector<WaitingOpening> waiting_;
};
