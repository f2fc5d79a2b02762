#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/SocketIoConnection.h"
#include "screens/MainMenuController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class ComponentRegistry;
}

// At every start of the main menu: a short-lived connection to the game server asks whether the table of
// the stored match still runs and, once the main menu is ready for the player, offers to continue it ("Yes"
// resumes it in the match scene, "No" leaves it); it also fetches the numbers of players online that the
// searching screen shows. It sits on a node of its own in the main-menu scene; it ends (and its node goes 3 s
// later) once the stored table is settled, and stays for the life of the scene when there was none. Unlike
// the match's connection it emits at once and acts on each event as it comes.
class CheckPreviousGameStatus : public platform::Component {
public:
    static CheckPreviousGameStatus* instance;
    static constexpr const char* ResumeQuestion =
        "Previous match is not ended yet, do you wants to continue from last match?";
    static constexpr double LeaveWait = 3.0;
    static constexpr double DestroyDelay = 3.0;

    using ClientFactory =
        std::function<std::unique_ptr<platform::SocketIoConnection>(const platform::SocketIoOptions&)>;

    // What the check needs from outside the online folder; each is optional.
    struct Dependencies {
        // Makes the client; by default the platform's SocketIoClient on the engine's scheduler.
        ClientFactory createClient;
        // The session token of the logged-in player, carried in the connect payload as {"token": ...}.
        std::function<std::string()> sessionToken;
    };

    explicit CheckPreviousGameStatus(Dependencies dependencies = {}) : dependencies_(std::move(dependencies)) {}
    ~CheckPreviousGameStatus() override;

    static void Register(platform::ComponentRegistry& registry, Dependencies dependencies);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    const std::string& TableId() const { return tableId; }
    bool IsIgnoringPreviousGame() const { return isIgnorePreviousGame; }
    bool IsEnded() const { return isEnded_; }

private:
    void Connect();
    void OnConnect();
    void OnPlayerCount(const std::string& arguments);
    void OnUserReconnectMsg(const std::string& arguments);
    void OfferToResume(MainMenuController::ShownBalance balance);
    void ResumeMatch();
    void LeaveMatch();
    void DistroyObject();
    platform::Routine LeaveThenEnd();
    platform::Routine DestroyLater();

    Dependencies dependencies_;
    std::unique_ptr<platform::SocketIoConnection> socketManager;
    std::string tableId;
    bool isIgnorePreviousGame = true;
    float lastMatchCoins = 0;
    bool isEnded_ = false;
    bool isOfferWaiting_ = false;
};
