/*
 * Lets a script play the game by JSON commands, one to a line, with an answer line for each. A
 * detached thread reads lines into a shared queue, and the main loop takes them out and runs them
 * on its own thread, so the stage is not touched from the reader. A headless run blocks for the
 * next line, while a windowed run takes what has arrived between frames. Execute parses a line,
 * Answer picks the handler, and log messages are collected on the side until a logs command asks
 * for them.
 */
#include "app/AutomationDriver.h"

#include "app/MatchProbe.h"

#include "platform/Backend.h"
#include "platform/Button.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/SceneRenderer.h"
#include "platform/ScrollBar.h"
#include "platform/Text.h"
#include "platform/Toggle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

using platform::Json;

// The queue between the reader thread and the driver. Both hold it through a shared pointer, so a
// reader still blocked on its stream when the driver is destroyed keeps valid memory. The mutex
// guards pending and ended.
struct AutomationDriver::Lines {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> pending;
    bool ended = false;
};

namespace {

constexpr std::size_t MaxRecentLogs = 500;

Json Error(const std::string& message) { return Json{{"ok", false}, {"error", message}}; }
Json Ok() { return Json{{"ok", true}}; }

// "#RRGGBBAA", as templates write colours.
std::string ColourText(const platform::Color& colour) {
    // Clamping comes before scaling, so a channel outside 0 to 1 still fits two hex digits. A
    // value of 0.5 becomes 127.5, rounds to 128 and prints as 80.
    auto channel = [](double value) { return static_cast<unsigned>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channel(colour.r), channel(colour.g), channel(colour.b),
                  channel(colour.a));
    return text;
}

// Describes a node by the components it has: a member such as "text" or "isOn" is there only when
// the matching component is. A reader of the answer has to allow for missing members.
Json DescribeNode(const platform::Node& node, bool recurse) {
    Json description;
    description["name"] = node.Name();
    description["path"] = node.Path();
    description["active"] = node.IsActiveInHierarchy();
    platform::Vec2 centre = node.WorldPosition();
    platform::Vec2 size = node.Size();
    // x and y are the node's world position, the same point Tap presses on a plain node.
    description["rect"] = Json{{"x", centre.x}, {"y", centre.y}, {"width", size.x}, {"height", size.y}};
    if (const auto* text = node.GetComponent<platform::Text>()) {
        description["text"] = text->GetText();
        description["color"] = ColourText(text->GetColor());
    }
    if (const auto* image = node.GetComponent<platform::Image>()) {
        // Null tells an image without a picture from a node without an image, which has no such
        // member.
        description["picture"] = image->GetPicture() ? Json(image->GetPicture()->name) : Json(nullptr);
        if (image->FillAmount() < 1) description["fill"] = image->FillAmount();
    }
    if (const auto* button = node.GetComponent<platform::Button>()) {
        description["event"] = button->EventName();
        description["interactable"] = button->IsInteractable();
    }
    if (const auto* field = node.GetComponent<platform::InputField>()) {
        // A password field gives the text it displays, so a dump does not show what was typed.
        description["input"] =
            field->GetContentType() == platform::ContentType::Password ? field->DisplayText() : field->GetText();
        description["placeholder"] = field->Placeholder();
    }
    if (const auto* toggle = node.GetComponent<platform::Toggle>()) description["isOn"] = toggle->IsOn();
    if (const auto* bar = node.GetComponent<platform::ScrollBar>()) description["value"] = bar->Value();
    if (const auto* collider = node.GetComponent<platform::Collider>()) description["tag"] = collider->Tag();
    if (recurse && node.ChildCount() > 0) {
        Json children = Json::array();
        for (const auto& child : node.Children()) {
            // Nodes marked for destruction may still hang in the tree until the frame ends; they
            // are left out so that the dump shows what will remain.
            if (!child->IsDestroying()) children.push_back(DescribeNode(*child, true));
        }
        description["children"] = std::move(children);
    }
    return description;
}

}  // namespace

AutomationDriver::AutomationDriver(platform::Engine& engine, platform::Backend& backend, std::ostream& out)
    : engine_(engine), backend_(backend), out_(out), lines_(std::make_shared<Lines>()) {
    // Log lines stay visible on standard error and are kept for {"logs":true}.
    logCapture_.emplace([this](platform::LogLevel level, std::string_view message) {
        std::string line = std::string(platform::LogLevelName(level)) + ": " + std::string(message);
        std::fprintf(stderr, "[%s]\n", line.c_str());
        // Messages can come from other threads, and TakeLogs empties the same queue. The print
        // above needs no lock because line is local.
        std::lock_guard lock(logMutex_);
        recentLogs_.push_back(std::move(line));
        // At 501 lines the oldest goes, so a long run without a logs command does not keep
        // growing.
        if (recentLogs_.size() > MaxRecentLogs) recentLogs_.pop_front();
    });
}

AutomationDriver::~AutomationDriver() = default;

void AutomationDriver::StartReading(std::istream& in) {
    // The reader may still be blocked on the stream when the game quits; it then ends with the process.
    std::thread([lines = lines_, &in] {
        std::string line;
        // The blocking read happens in the loop condition, outside the lock, so the driver can
        // take lines while the reader waits.
        while (std::getline(in, line)) {
            std::lock_guard lock(lines->mutex);
            lines->pending.push_back(line);
            lines->arrived.notify_one();
        }
        // Set under the lock so that a driver about to wait cannot miss the change and sleep for
        // good.
        std::lock_guard lock(lines->mutex);
        lines->ended = true;
        lines->arrived.notify_one();
    }).detach();
}

// Waits for one line, runs it and writes its answer. Returns false when no further command should
// be run: after quit, whose answer is still written, or at the end of the input.
bool AutomationDriver::RunNextCommand() {
    if (quit_) return false;
    std::string line;
    {
        std::unique_lock lock(lines_->mutex);
        lines_->arrived.wait(lock, [this] { return lines_->ended || !lines_->pending.empty(); });
        // An empty queue after the wait means the input has ended. Lines queued before the end are
        // still handed out first.
        if (lines_->pending.empty()) return false;
        line = std::move(lines_->pending.front());
        lines_->pending.pop_front();
    }
    out_ << Execute(line) << std::endl;
    return !quit_;
}

// Runs commands until the queue is empty, a wait is in force or quit was given. It does not block,
// and the end of the input does not end a windowed run.
void AutomationDriver::RunPendingCommands() {
    while (!quit_) {
        if (waitUntil_ >= 0) {
            // While a wait is running, later commands stay in the queue, which keeps the answers
            // in the order of the commands.
            if (engine_.GetScheduler().NowSeconds() < waitUntil_) return;
            waitUntil_ = -1;
            Reply(Ok());
        }
        std::string line;
        {
            std::lock_guard lock(lines_->mutex);
            if (lines_->pending.empty()) return;
            line = std::move(lines_->pending.front());
            lines_->pending.pop_front();
        }
        std::string answer = Execute(line);
        // A wait has just set waitUntil_, so its answer is held back and sent at the top of the
        // loop once the time has come.
        if (waitUntil_ < 0) out_ << answer << std::endl;
    }
}

void AutomationDriver::Reply(const Json& answer) { out_ << platform::WriteJson(answer) << std::endl; }

std::string AutomationDriver::Execute(const std::string& line) {
    platform::JsonResult parsed = platform::ParseJson(line);
    if (!parsed.ok()) return platform::WriteJson(Error("malformed command: " + parsed.error));
    // With two members there would be no telling which to run first. This check is also what lets
    // Answer read the first member without testing for one.
    if (!parsed.value.is_object() || parsed.value.size() != 1) {
        return platform::WriteJson(Error("a command is an object with one member, such as {\"tap\":\"path\"}"));
    }
    return platform::WriteJson(Answer(parsed.value));
}

Json AutomationDriver::Answer(const Json& command) {
    auto member = command.begin();
    const std::string& verb = member.key();
    const Json& argument = member.value();
    if (verb == "tap") return Tap(argument);
    if (verb == "type") return Type(argument);
    if (verb == "key") return PressKey(argument);
    if (verb == "wait") return WaitFor(argument);
    if (verb == "dump") return Dump(argument);
    if (verb == "screenshot") return Screenshot(argument);
    if (verb == "logs") return TakeLogs();
    if (verb == "device") return DeviceState();
    if (verb == "match") return MatchProbe::Describe();
    if (verb == "quit") {
        // Two flags for two loops: quit_ stops the driver from taking more commands, and
        // RequestQuit ends the main loop.
        quit_ = true;
        backend_.RequestQuit();
        return Ok();
    }
    return Error("unknown command \"" + verb +
                 "\"; known: tap, type, key, wait, dump, screenshot, logs, device, match, quit");
}

// Returns null with error filled in, or a node that is showing. Commands that act on a node go
// through here, so that a script cannot press what a player could not see.
platform::Node* AutomationDriver::FindVisible(const std::string& path, std::string& error) {
    platform::Node* node = engine_.GetStage().Find(path);
    if (!node) {
        error = "no node at \"" + path + "\"";
        return nullptr;
    }
    if (!node->IsActiveInHierarchy()) {
        error = "\"" + path + "\" is not showing";
        return nullptr;
    }
    return node;
}

// Lets a command's effects happen (a closed screen goes at the end of the frame) before answering.
void AutomationDriver::SettleFrame() {
    // A headless clock stands still between commands, so it is advanced by nothing to run what is
    // due. In a window the main loop runs a frame after the commands anyway.
    if (backend_.IsHeadless()) engine_.GetScheduler().Advance(0);
}

// Takes a point or a node path. A point goes through the pointer input. A node with a toggle,
// button or text field is worked directly through that component, tried in this order, and any
// other node is pressed at its position.
Json AutomationDriver::Tap(const Json& target) {
    platform::InputSystem& input = engine_.Input();
    auto tapAt = [&](platform::Vec2 point) {
        input.PointerDown(point);
        input.PointerUp(point);
    };
    if (target.is_array() && target.size() == 2 && target[0].is_number() && target[1].is_number()) {
        tapAt({target[0].get<double>(), target[1].get<double>()});
        SettleFrame();
        return Ok();
    }
    if (!target.is_string()) return Error("tap takes a node path or a design-space point [x, y]");
    std::string error;
    platform::Node* node = FindVisible(target.get<std::string>(), error);
    if (!node) return Error(error);
    if (auto* toggle = node->GetComponent<platform::Toggle>()) {
        if (!toggle->IsInteractable()) return Error("\"" + node->Path() + "\" is not interactable");
        toggle->Press();
    } else if (auto* button = node->GetComponent<platform::Button>()) {
        // Click tells whether the button acted, so a press without effect becomes an error and not
        // a false success.
        if (!button->Click()) return Error("\"" + node->Path() + "\" did not act (not interactable or nobody listens)");
    } else if (auto* field = node->GetComponent<platform::InputField>()) {
        input.Focus(field);
    } else {
        tapAt(node->WorldPosition());
    }
    SettleFrame();
    return Ok();
}

Json AutomationDriver::Type(const Json& request) {
    const Json* path = platform::FindMember(request, "path");
    const Json* text = platform::FindMember(request, "text");
    if (!path || !path->is_string() || !text || !text->is_string())
        return Error("type takes {\"path\": \"...\", \"text\": \"...\"}");
    std::string error;
    platform::Node* node = FindVisible(path->get<std::string>(), error);
    if (!node) return Error(error);
    auto* field = node->GetComponent<platform::InputField>();
    if (!field) return Error("\"" + node->Path() + "\" is not a text field");
    if (!field->IsInteractable()) return Error("\"" + node->Path() + "\" is not interactable");
    // Focus is given before the text is set and dropped after it, so the field goes through the
    // start and the end of an edit as it would for a player.
    engine_.Input().Focus(field);
    field->SetText(text->get<std::string>());
    engine_.Input().Focus(nullptr);
    SettleFrame();
    Json answer = Ok();
    // Read back from the field, not copied from the request, so the script sees what the field
    // really holds.
    answer["text"] = field->GetText();
    return answer;
}

Json AutomationDriver::PressKey(const Json& key) {
    if (!key.is_string()) return Error("key takes a name: back, backspace, enter, tab, a, s");
    const std::string& name = key.get_ref<const std::string&>();
    platform::InputSystem& input = engine_.Input();
    if (name == "back") {
        input.KeyDown(platform::Key::Back);
    } else if (name == "backspace") {
        // Backspace has a method of its own on the input system, unlike the other keys.
        input.BackspaceKey();
    } else if (name == "enter") {
        input.KeyDown(platform::Key::Enter);
    } else if (name == "tab") {
        input.KeyDown(platform::Key::Tab);
    } else if (name == "a") {
        input.KeyDown(platform::Key::A);
    } else if (name == "s") {
        input.KeyDown(platform::Key::S);
    } else {
        return Error("unknown key \"" + name + "\"; known: back, backspace, enter, tab, a, s");
    }
    SettleFrame();
    return Ok();
}

// Headless, the whole time passes inside this call. In a window it just sets a deadline: a wait of
// 2 given at 10 seconds ends at 12, and RunPendingCommands then sends the answer.
Json AutomationDriver::WaitFor(const Json& seconds) {
    if (!seconds.is_number() || seconds.get<double>() < 0 || seconds.get<double>() > 86400) {
        return Error("wait takes a number of seconds from 0 to 86400");
    }
    double duration = seconds.get<double>();
    if (backend_.IsHeadless()) {
        engine_.GetScheduler().Advance(duration);
        return Ok();
    }
    waitUntil_ = engine_.GetScheduler().NowSeconds() + duration;
    return Ok();
}

// Unlike a tap, a dump also works on hidden nodes; their "active" member says so. The empty path
// lists every scene under "scenes", while a single node comes back under "node".
Json AutomationDriver::Dump(const Json& path) {
    if (!path.is_string()) return Error("dump takes a node path (\"\" for every scene)");
    Json answer = Ok();
    const std::string& wanted = path.get_ref<const std::string&>();
    if (wanted.empty()) {
        Json scenes = Json::array();
        for (const auto& scene : engine_.GetStage().Scenes()) scenes.push_back(DescribeNode(*scene, true));
        answer["scenes"] = std::move(scenes);
        return answer;
    }
    platform::Node* node = engine_.GetStage().Find(wanted);
    if (!node) return Error("no node at \"" + wanted + "\"");
    answer["node"] = DescribeNode(*node, true);
    return answer;
}

Json AutomationDriver::Screenshot(const Json& file) {
    if (!file.is_string() || file.get_ref<const std::string&>().empty()) return Error("screenshot takes a file name");
    platform::Renderer* renderer = backend_.GetRenderer();
    if (!renderer) return Error("no renderer is available to draw the frame");
    // Draws the stage now, so the file includes the effect of the commands before it, even if no
    // frame has been drawn since.
    platform::RenderStage(engine_.GetStage(), *renderer, engine_.GetScheduler().NowSeconds());
    std::string error;
    if (!renderer->SavePng(file.get<std::string>(), error)) return Error(error);
    Json answer = Ok();
    answer["file"] = file;
    return answer;
}

Json AutomationDriver::DeviceState() {
    Json answer = Ok();
    answer["displayKeptAwake"] = backend_.IsDisplayKeptAwake();
    return answer;
}

// Hands over the collected lines and empties the store, so a line is reported once.
Json AutomationDriver::TakeLogs() {
    Json answer = Ok();
    Json lines = Json::array();
    // Keep log calls out of this method: the capture takes the same mutex and would add to the
    // queue being read.
    std::lock_guard lock(logMutex_);
    for (auto& line : recentLogs_) lines.push_back(std::move(line));
    // The loop leaves moved-from strings behind, which have to go before new lines are added.
    recentLogs_.clear();
    answer["lines"] = std::move(lines);
    return answer;
}
