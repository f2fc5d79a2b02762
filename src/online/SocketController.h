#pragma once

#include "dice/DiceWitness.h"
#include "online/OnlineMatchListener.h"
#include "online/PrivateRoomListener.h"
#include "online/SocketEnums.h"
#include "online/SocketRequest.h"
#include "online/SocketResponse.h"
#include "online/SocketScreens.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/SocketIoConnection.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class ComponentRegistry;
}

// The match scene's client of the game server. It owns the connection, a queue of outgoing requests and
// one of incoming events, and two pumps that drain them on the main thread, one message each way every
// 0.2 s. Incoming events are handed to the match driver or the private-room screen; a lost connection is
// recovered by the reconnect procedure with fresh clients. It sits on a node of its own in the match scene
// (in a practice match it destroys that node at once) and lives with the scene.
class SocketController : public platform::Component {
public:
    static SocketController* instance;

    static constexpr float RESPONSE_READ_DELAY = 0.2f;
    static constexpr float REQUEST_SEND_DELAY = 0.2f;
    static constexpr const char* PLAYER_TYPE = "Real";
    static constexpr double CONNECTION_TIME_OUT = 4.0;
    static constexpr int RECONNECT_CHECK_LIMIT = 30;

    using ClientFactory =
        std::function<std::unique_ptr<platform::SocketIoConnection>(const platform::SocketIoOptions&)>;

    // What the controller needs from outside the online folder; each is optional.
    struct Dependencies {
        // Makes a fresh client; by default the platform's SocketIoClient on the engine's scheduler.
        ClientFactory createClient;
        // Whether the device reports any network reachability (WebServices.IsInternetAvailable). Without
        // it the internet watch never closes the connection.
        std::function<bool()> isInternetAvailable;
        // The session token of the logged-in player, carried in the connect payload as {"token": ...}.
        std::function<std::string()> sessionToken;
        // The player's share of the match's dice, drawn once per match; by default from the secure generator.
        std::function<std::string()> drawClientSeed;
    };

    explicit SocketController(Dependencies dependencies = {});
    ~SocketController() override;

    // Registers the component type "SocketController" for templates, with the given dependencies.
    static void Register(platform::ComponentRegistry& registry, Dependencies dependencies);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The consumers of events and the screens; each registers itself and unregisters (nullptr) when it goes.
    void SetMatchListener(OnlineMatchListener* listener) { matchListener_ = listener; }
    void SetPrivateRoomListener(PrivateRoomListener* listener) { privateRoomListener_ = listener; }
    void SetScreens(SocketScreens* screens) { screens_ = screens; }

    // Requests: each enqueues and returns at once.
    void SendDiceRequest(int numberToGenerate);
    void SendTokenMoveEvent(const std::string& tokenStatus, int tokenIndex);
    void SendMessage(const std::string& receiverId, const std::string& title, const std::string& desc);
    void LeaveTable();
    void SendCreateRoomRequest();
    void GetRoomDetails(const std::string& roomId);
    void SendPrivateRoomJoiningRequst(const std::string& tableId);

    void SetTableId(const std::string& tableId);
    const std::string& GetTableId() const { return TABLE_ID; }
    SocketState GetSocketState() const { return socketState; }
    // What the player saw of the match's dice and, after the reveal, whether they are the committed ones.
    const dice::DiceWitness& GetDiceWitness() const { return diceWitness_; }
    // Checks a reveal that came but still waits in the event queue: the result screen opens as the queue is
    // dropped, and shows the verdict.
    void CheckQueuedReveal();
    const std::string& GetClientSeed() const { return clientSeed_; }
    void SetSocketState(SocketState state) { socketState = state; }
    bool IsProcedureRunning() const { return isPreocedureRunning; }

    // Replaces the current client by a fresh one and opens it.
    void ReConnect();
    void ResetConnection();
    void OnResumeGame();

private:
    void Connect();
    bool IsConnectionOpen() const { return socketManager && socketManager->IsConnected(); }
    std::unique_ptr<platform::SocketIoConnection> CreateClient();
    void RegisterHandlers(platform::SocketIoConnection& client);
    void OnServerConnect() { Enqueue(SocketEvetns::CONNECT, ""); }
    void OnServerDisconnect() { Enqueue(SocketEvetns::DISCONNECT, ""); }
    void OnConnectFailed(const std::string& reason);
    void Enqueue(SocketEvetns eventType, std::string data);
    void EnqueueRequest(SocketRequest request);

    void HandleSocketResponse();
    void SendSocketRequest();
    void OnConnectHandled();
    void OnPlayGame(const std::string& data);
    void OnReconnectedHandled(const std::string& data);
    bool IsSearchCut() const;
    void JoinAgain();
    // The dice's reveal once the match is over: checked against every face the reports announced.
    void OnDiceRevealed(const std::string& data);
    // The first argument of an event's argument list, or null when the text is not one.
    static platform::Json FirstArgument(const std::string& data);
    void RequestForMatchStatus();
    // A play leaves the queue when it is sent, and is kept until a report shows the server has it: a cut may
    // lose it on the way, and a play the player made must count.
    void EnqueuePlay(std::string emitEvent, platform::Json body);
    void ConfirmPlays(const platform::Json& report);
    void ResendUnconfirmedPlays();
    bool IsPlayOfTurnWaiting(std::int64_t roll) const;
    void SendJoiningRequest();
    void StartReconnectProcedure();
    void AskToRetryReconnect();

    platform::Routine ResponsePump();
    platform::Routine RequestPump();
    platform::Routine WaitForReconnect();
    platform::Routine WaitAndCheckInternetConnection();
    platform::Routine RetryFirstConnection(std::uint64_t failedClient);
    platform::Routine CloseLoadingScreenLater();

    // Wraps a pop-up callback so that it does nothing once this controller is gone.
    std::function<void()> WhileAlive(std::function<void(SocketController&)> action);
    void ShowSocketMessage(const std::string& text);
    void CloseSocketMessage();
    bool IsRoutineRunning(platform::RoutineId routine) const;
    const std::string& OwnUserId() const;

    Dependencies dependencies_;
    OnlineMatchListener* matchListener_ = nullptr;
    PrivateRoomListener* privateRoomListener_ = nullptr;
    SocketScreens* screens_ = nullptr;
    bool isOffline_ = false;

    std::unique_ptr<platform::SocketIoConnection> socketManager;
    std::uint64_t clientNumber_ = 0;  // counts the clients made, so a late retry leaves a newer one alone
    std::deque<SocketResponse> socketResponse;
    std::deque<SocketRequest> socketRequest;
    std::deque<SocketRequest> unconfirmedPlays_;  // sent, oldest first, and not yet shown by a report
    std::int64_t reportedRoll_ = -1;              // the roll number of the latest report's turn, -1 for none
    std::string TABLE_ID;
    SocketState socketState = SocketState::NULL_;
    // Drawn when the controller starts: the same seed goes with every join and rejoin of this match.
    std::string clientSeed_;
    dice::DiceWitness diceWitness_;
    bool isPreocedureRunning = false;
    bool isResumingTable_ = false;                            // this match scene resumes the stored table
    SocketState stateBeforeCut_ = SocketState::Game_Running;  // what the reconnect procedure interrupted
    platform::RoutineId responsePump_ = 0;
    platform::RoutineId requestPump_ = 0;
};
