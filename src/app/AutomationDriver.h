#pragma once

#include "platform/Json.h"
#include "platform/Log.h"

#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

namespace platform {
class Backend;
class Engine;
class Node;
}  // namespace platform

// Drives the game from JSON lines on an input stream, one JSON answer line each, so that tests, benchmarks
// and people can reach every screen without a mouse:
//   {"tap":"MainMenu/Buttons/online"}  {"tap":[x, y]}  {"type":{"path":"…","text":"abc"}}  {"key":"back"}
//   {"wait":1.5}  {"dump":"path"}  {"screenshot":"out.png"}  {"logs":true}  {"device":true}  {"match":true}
//   {"quit":true}
// ("device" tells the device states a player sees but no node holds: whether the display is kept on; "match"
// describes the board of a match on show, see MatchProbe.)
// A dump tells each node's texts with their colours, pictures, fills, events and field contents.
// Headless, time stands still between commands and "wait" advances the virtual clock; with a window the
// game runs in real time and "wait" lets it run that long before the next command.
class AutomationDriver {
public:
    AutomationDriver(platform::Engine& engine, platform::Backend& backend, std::ostream& out);
    ~AutomationDriver();

    // Reads lines from the stream on a thread of its own until it ends.
    void StartReading(std::istream& in);
    // Headless: waits for the next line and carries it out. False once the input has ended or "quit" came.
    bool RunNextCommand();
    // With a window: carries out the lines that have arrived, unless a "wait" is still running.
    void RunPendingCommands();
    // One command line to one answer line (without the newline).
    std::string Execute(const std::string& line);
    bool QuitRequested() const { return quit_; }

private:
    struct Lines;
    platform::Json Answer(const platform::Json& command);
    platform::Json Tap(const platform::Json& target);
    platform::Json Type(const platform::Json& request);
    platform::Json PressKey(const platform::Json& key);
    platform::Json WaitFor(const platform::Json& seconds);
    platform::Json Dump(const platform::Json& path);
    platform::Json Screenshot(const platform::Json& file);
    platform::Json TakeLogs();
    platform::Json DeviceState();
    platform::Node* FindVisible(const std::string& path, std::string& error);
    void SettleFrame();
    void Reply(const platform::Json& answer);

    platform::Engine& engine_;
    platform::Backend& backend_;
    std::ostream& out_;
    std::shared_ptr<Lines> lines_;
    std::optional<platform::ScopedLogSink> logCapture_;
    std::mutex logMutex_;  // log lines may come from worker threads
    std::deque<std::string> recentLogs_;
    double waitUntil_ = -1;
    bool quit_ = false;
};
