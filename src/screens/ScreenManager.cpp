/*
 * Opens and closes screens in the four layer containers under the scene's canvas. OpenScreen
 * builds and checks the screen away from the canvas, asks CheckLayer about its layer, and then
 * places the screen, gives up, or waits. A waiting opening is a routine that calls OpenScreen
 * again after a delay; waiting_ holds a flag shared with that routine, through which the closing
 * methods can cancel it. A closing screen stays among its layer's children for a while, so the
 * searches for open screens skip it while the occupancy test counts it.
 */
#include "screens/ScreenManager.h"

#include "core/GameConstant.h"
#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "screens/MessagePopUp.h"
#include "screens/ScreenElements.h"
#include "screens/ScreenScript.h"

namespace {

// Indexed by ScreenLayers, so the order must follow that enum.
constexpr std::array<const char*, ScreenLayerCount> LayerNames{"Layer1", "Layer2", "Layer3", "Layer4"};

// Each scene has its own Message value, 3 in the main menu and 5 in the game, and both open a
// MessagePopUp.
bool IsMessage(const ScreenType& type) {
    return type == ScreenType{MainMenuScreens::Message} || type == ScreenType{InGameScreens::Message};
}

std::string Described(const ScreenType& type) {
    std::string_view name = ScreenTypeName(type);
    // A number that names no screen still has to be readable in the log: MainMenuScreens value 40
    // gives "of value 40".
    return name.empty()
               ? "of value " + std::to_string(std::visit([](auto value) { return static_cast<int>(value); }, type))
               : std::string(name);
}

}  // namespace

void ScreenManager::Awake() {
    platform::Node* found = GetNode().Find(canvasPath_);
    if (!found) {
        platform::LogError(GetNode().Path() + ": the screen manager finds no canvas at \"" + canvasPath_ + "\"");
        return;
    }
    canvas = platform::NodeRef(*found);
    for (std::size_t i = 0; i < LayerNames.size(); ++i) {
        platform::Node* layer = found->Find(LayerNames[i]);
        if (!layer) platform::LogError(found->Path() + ": the canvas lacks its layer container " + LayerNames[i]);
        // A missing layer leaves an empty reference and the loop goes on, so the other layers can
        // still be used. BuildScreen refuses screens meant for the missing one.
        screenLayers[i] = layer ? platform::NodeRef(*layer) : platform::NodeRef();
    }
}

ButtonLock& ScreenManager::Lock() {
    // The lock is made on first use, so ISButtonLock must treat a lock not yet made as unlocked.
    if (!lock_) lock_.emplace(GetNode());
    return *lock_;
}

void ScreenManager::ToggleButtonLock(bool isLockButtons) { Lock().Toggle(isLockButtons); }

bool ScreenManager::ISButtonLock() const { return lock_ && lock_->IsLocked(); }

void ScreenManager::UnlockButtonEvents() { Lock().Unlock(); }

std::array<platform::Node*, ScreenLayerCount> ScreenManager::GetLayers() const {
    std::array<platform::Node*, ScreenLayerCount> layers{};
    for (std::size_t i = 0; i < layers.size(); ++i) layers[i] = screenLayers[i].Get();
    return layers;
}

platform::Node* ScreenManager::LayerNode(ScreenLayers layer) const {
    auto index = static_cast<std::size_t>(layer);
    // A value outside the enum gives null, as a missing layer does, so callers need one test for
    // both.
    return index < screenLayers.size() ? screenLayers[index].Get() : nullptr;
}

// Includes screens that are closing; callers filter them if they need to. They loop over this list
// rather than over the container's children while they toggle screens.
std::vector<ScreenScript*> ScreenManager::ScreensIn(ScreenLayers layer) const {
    std::vector<ScreenScript*> screens;
    platform::Node* container = LayerNode(layer);
    if (!container) return screens;
    // Other things may sit in a layer (the match's gift animations); only screens count.
    for (const auto& child : container->Children()) {
        if (auto* screen = child->GetComponent<ScreenScript>()) screens.push_back(screen);
    }
    return screens;
}

ScreenScript* ScreenManager::FirstOpenScreenIn(ScreenLayers layer) const {
    for (ScreenScript* screen : ScreensIn(layer)) {
        // With several open screens in a layer, the first child wins.
        if (!screen->IsClosing()) return screen;
    }
    return nullptr;
}

ScreenScript* ScreenManager::FindOpenScreen(const ScreenType& type) const {
    for (ScreenScript* screen : ScreensIn(LayerOf(type))) {
        if (!screen->IsClosing() && screen->GetScreenType() == type) return screen;
    }
    return nullptr;
}

std::optional<ScreenType> ScreenManager::TopScreenType() const {
    // Runs from Layer4 down to Layer1, so a screen in a higher layer hides those below it from the
    // answer.
    for (int layer = ScreenLayerCount - 1; layer >= 0; --layer) {
        if (ScreenScript* screen = FirstOpenScreenIn(static_cast<ScreenLayers>(layer))) return screen->GetScreenType();
    }
    return std::nullopt;
}

template <typename Picks>
void ScreenManager::DropWaitingOpenings(Picks picks) {
    for (WaitingOpening& opening : waiting_) {
        // Only marks the opening. Its routine reads the flag when the delay ends and removes the
        // entry itself.
        if (picks(opening.type)) *opening.dropped = true;
    }
}

void ScreenManager::CloseLayer(ScreenLayers layer) {
    // Without this, an opening still waiting for the layer would put its screen there after the
    // layer had been closed.
    DropWaitingOpenings([&](const ScreenType& type) { return LayerOf(type) == layer; });
    for (ScreenScript* screen : ScreensIn(layer)) screen->ToggleScreen(false);
}

void ScreenManager::CloseScreensOfType(const ScreenType& type) {
    DropWaitingOpenings([&](const ScreenType& waiting) { return waiting == type; });
    for (ScreenScript* screen : ScreensIn(LayerOf(type))) {
        if (screen->GetScreenType() == type) screen->ToggleScreen(false);
    }
}

// Closes the open screens of the type's layer, sparing one of the same type if keepSameKind is
// set, and reports what it found. An empty layer is Free. An open Wallet met by a request for
// another screen of its layer is closed and gives Occupied. A screen of the same type gives
// AlreadyOpen, whether it was spared or closed.
LayerCheck ScreenManager::CloseLayerFor(const ScreenType& type, bool keepSameKind) {
    bool found = false;
    bool occupied = false;
    for (ScreenScript* screen : ScreensIn(LayerOf(type))) {
        occupied = true;
        // A screen closed earlier in this frame is no longer open, but it holds the layer until the frame
        // ends: a pop-up whose button opens the next pop-up must get the new one after the retry.
        if (screen->IsClosing()) continue;
        bool sameKind = screen->GetScreenType() == type;
        found = found || sameKind;
        if (!(sameKind && keepSameKind)) screen->ToggleScreen(false);
    }
    if (found) return LayerCheck::AlreadyOpen;
    return occupied ? LayerCheck::Occupied : LayerCheck::Free;
}

std::string ScreenManager::CheckOpening(platform::Node& screen, const ScreenType& type,
                                        const ScreenParameters& otherParameters) {
    if (!IsMessage(type)) return "";
    // Refusing here is what lets FillOpenedScreen use the component without testing for null.
    if (!screen.GetComponent<MessagePopUp>()) return "the template carries no message pop-up";
    return MessagePopUp::CheckParameters(otherParameters);
}

void ScreenManager::FillOpenedScreen(platform::Node& screen, const ScreenType& type,
                                     const ScreenParameters& otherParameters) {
    if (!IsMessage(type)) return;
    screen.GetComponent<MessagePopUp>()->ShowFromParameters(otherParameters);
}

// Returns either a node ready to be placed or a null node with the reason. Nothing on the canvas
// is touched.
ScreenManager::Built ScreenManager::BuildScreen(const ScreenType& type, const ScreenParameters& otherParameters) {
    std::string templateName = TemplateOf(type);
    if (templateName.empty()) return {nullptr, "no screen has that value"};
    if (!LayerNode(LayerOf(type))) return {nullptr, "the scene's canvas lacks the screen's layer"};
    platform::TemplateResult built = GetNode().GetEngine()->Templates().Instantiate(templateName);
    if (!built.ok()) return {nullptr, built.error};
    auto* identity = built.node->GetComponent<ScreenScript>();
    // Later searches recognise a screen by its ScreenScript alone, so one with a wrong identity
    // could not be found or closed by its type.
    if (!identity || identity->GetScreenType() != type) {
        return {nullptr, "the template " + templateName + " does not carry the ScreenScript of this screen"};
    }
    std::vector<ScreenElements*> parts;
    built.node->CollectComponentsInChildren(parts);
    // The parts are bound before the screen is placed, so a missing child stops the opening
    // instead of showing a broken screen.
    for (ScreenElements* part : parts) {
        std::string missing = part->BindElements();
        if (!missing.empty()) return {nullptr, templateName + ": " + missing};
    }
    std::string problem = CheckOpening(*built.node, type, otherParameters);
    if (!problem.empty()) return {nullptr, problem};
    return {std::move(built.node), ""};
}

void ScreenManager::OpenScreen(const ScreenType& type, ScreenParameters otherParameters) {
    ToggleButtonLock(true);
    // Building precedes CheckLayer, so a screen that cannot be built never gets as far as the
    // layer check.
    Built built = BuildScreen(type, otherParameters);
    if (!built.node) {
        platform::LogError("the screen " + Described(type) + " cannot be opened: " + built.error);
        return;
    }
    LayerCheck check = CheckLayer(type);
    // Leaving here or in the waiting branch discards the node just built.
    if (check == LayerCheck::AlreadyOpen) return;
    if (check == LayerCheck::Occupied) {
        auto dropped = std::make_shared<bool>(false);
        // The list and the routine share the same flag, so a mark set through one is seen by the
        // other.
        waiting_.push_back({type, dropped});
        GetNode().StartRoutine(WaitAndShowScreen(type, std::move(otherParameters), std::move(dropped)));
        return;
    }
    SpawnScreen(std::move(built.node), type, otherParameters);
}

void ScreenManager::SpawnScreen(std::unique_ptr<platform::Node> screen, const ScreenType& type,
                                const ScreenParameters& otherParameters) {
    // BuildScreen has already made sure of the layer and the ScreenScript, so neither is tested
    // again.
    platform::Node& placed = LayerNode(LayerOf(type))->AddChild(std::move(screen));
    placed.GetComponent<ScreenScript>()->ToggleScreen(true);
    FillOpenedScreen(placed, type, otherParameters);
}

// Type and parameters are taken by value because the routine outlives the OpenScreen call whose
// references they came from.
platform::Routine ScreenManager::WaitAndShowScreen(ScreenType type, ScreenParameters otherParameters,
                                                   std::shared_ptr<bool> dropped) {
    co_await platform::Wait(GameConstant::NEXT_SCREEN_COME_DELAY);
    // The flag's address identifies the entry, so two waiting openings of the same type stay
    // apart. The entry goes before the flag is tested, so dropped openings leave the list too.
    std::erase_if(waiting_, [&](const WaitingOpening& opening) { return opening.dropped == dropped; });
    if (*dropped) co_return;
    // Starts over from the beginning: the screen is built anew and the layer checked again, so the
    // opening waits another round if the layer is still occupied.
    OpenScreen(type, std::move(otherParameters));
}
