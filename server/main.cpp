/*
 * The process either runs one admin command or serves until a signal arrives. Serving reads the
 * configuration, creates the app, starts the web listener and then the game server, and blocks the
 * main thread until shutdown. The shutdown object comes first in main because the signals must be
 * blocked before other threads exist.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "server/admin/AdminCommand.h"
#include "server/app/ServerApp.h"
#include "server/common/UsableCores.h"
#include "server/net/DescriptorLimit.h"
#include "server/net/ShutdownSignal.h"

namespace {

// Returns the exit code: 0 after help or a normal stop, 1 when the app cannot be created, 2 for
// bad arguments or a failed start.
int Serve(const std::vector<std::string>& arguments, server::net::ShutdownSignal& shutdown) {
    const auto outcome = server::ServerConfigReader::Read(arguments);
    if (!outcome.config) {
        // Requested help goes to standard output; an argument error goes to standard error,
        // followed by the usage text.
        std::fprintf(outcome.isHelp ? stdout : stderr, "%s%s", outcome.message.c_str(), outcome.isHelp ? "" : "\n");
        if (!outcome.isHelp) std::fputs(server::ServerConfigReader::Usage().c_str(), stderr);
        return outcome.isHelp ? 0 : 2;
    }
    server::net::ServerLog log;
    log.FlushOnFatalSignals();
    // Failures go straight to standard error, after the log lines before them.
    const auto fail = [&log](const std::string& why) {
        log.Flush();
        std::fprintf(stderr, "quilla-server: %s\n", why.c_str());
    };
    // Every connection holds a descriptor: the soft limit (often 1024) would cap the players far below
    // what the machine allows.
    if (auto failure = server::net::DescriptorLimit::RaiseSoftToHard()) log.Write("quilla-server: " + *failure);
    server::SystemClock clock;
    std::string error;
    // The app is declared after the clock and the log it is given, so it is destroyed before them.
    auto app = server::ServerApp::Create(*outcome.config, clock, log, error);
    if (!app) {
        fail(error);
        return 1;
    }
    if (auto failure = app->Start()) {
        fail(*failure);
        return 2;
    }
    log.Write("quilla-server listening on http://" + outcome.config->listen + ":" + std::to_string(app->HttpPort()) +
              " with database " + outcome.config->dbPath + ", " + std::to_string(outcome.config->threads) +
              " threads for the " + std::to_string(server::UsableCores::Count()) + " cores it may run on");
    // The web listener is already running at this point, so a failure has to stop the app before
    // returning.
    if (auto failure = app->StartGame()) {
        fail(*failure);
        app->Stop();
        return 2;
    }
    log.Write("quilla-server game server on http://" + outcome.config->listen + ":" + std::to_string(app->GamePort()) +
              "/socket.io/");
    // Returning earlier would destroy the app while it is serving.
    const int signal = shutdown.Wait();
    log.Write("quilla-server stopping on signal " + std::to_string(signal));
    app->Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked before any thread starts, so that the signals reach Wait() below and nothing else.
    server::net::ShutdownSignal shutdown;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == "admin") {
        // The word "admin" is dropped, so the command sees only what follows it.
        return server::admin::AdminCommand::Run({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr);
    }
    return Serve(arguments, shutdown);
}
