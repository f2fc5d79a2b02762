#include "online/SocketController.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "dice/ClientSeed.h"
#include "online/DiceRequest.h"
#include "online/JoiningRequestData.h"
#include "online/PrivateRoomJoinRequest.h"
#include "online/ReconnectData.h"
#include "online/RoomCreateRequestData.h"
#include "online/SendMessageData.h"
#include "online/TokenMoveRequest.h"
#include "platform/Awaiters.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SocketIoClient.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

SocketController* SocketController::instance = nullptr;

namespace {

// The server events the match connection listens to, and the kind each is queued as. "reconnect",
// "reconnecting" and "reconnect_failed" are accepted and ignored: an event without a handler is dropped.
constexpr std::array<std::pair<const char*, SocketEvetns>, 13> kReceivedEvents = {{
    {"reconnect_attempt", SocketEvetns::RECONNECT_ATTEMPT},
    {"playerObject", SocketEvetns::PLAY_GAME},
    {"singlePlayerObj", SocketEvetns::SINGLE_PLAYER_OBJECT},
    {"startRoundWaiting", SocketEvetns::MATCH_MAKING_COUNT_DOWN},
    {"rollDiceTimer", SocketEvetns::ROLL_DICE_COUNT_DOWN},
    {"diceResult", SocketEvetns::ON_DICE_RESULT_FOUND},
    {"moveTokenResult", SocketEvetns::ON_TOKEN_MOVE_EVENT_FOUND},
    {"userReconnectMsg", SocketEvetns::ON_RECONNECTED},
    {"sendMessage", SocketEvetns::ON_MESSAGE_FOUND},
    {"getPrivateRoomDetails", SocketEvetns::ON_ROOM_DETAILS_FOUND},
    {"isBotWinner", SocketEvetns::IS_BOT_WINNER},
    {"onlinePlayerCount", SocketEvetns::ONLINE_PLAYER_COUNT},
    {"diceReveal", SocketEvetns::ON_DICE_REVEALED},
}};

constexpr const char* kReconnectingText = "ReConnecting";
constexpr const char* ReconnectRequestName = "userReconnect";
constexpr const char* kReconnectFailedText = "ReConnect Attempt failed, please check your network connection";
constexpr const char* kPreviousMatchNotFoundText = "Previous match not found";
constexpr const char* kReconnectSuccessText = "Reconnect Success";
constexpr const char* kMatchEndedText = "The match has ended";

MatchDetails& CurrentMatch() { return GlobalGameManager::instance->GetMatchDetails(); }

}  // namespace

SocketController::SocketController(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

SocketController::~SocketController() {
    if (instance == this) instance = nullptr;
}

void SocketController::Register(platform::ComponentRegistry& registry, Dependencies dependencies) {
    registry.Register("SocketController", [dependencies](platform::FieldReader&) {
        return std::make_unique<SocketController>(dependencies);
    });
}

void SocketController::Awake() {
    if (!GlobalGameManager::instance) {
        platform::LogError("SocketController needs the global game manager; it stays idle");
        isOffline_ = true;
        return;
    }
    if (CurrentMatch().gameMode == GameMode::OFFLINE) {
        isOffline_ = true;
        GetNode().Destroy();
        return;
    }
    instance = this;
    GlobalGameManager::instance->hooks.gameResumed = [this] { OnResumeGame(); };
}

void SocketController::Start() {
    if (isOffline_) return;
    isResumingTable_ = GlobalGameManager::isPreviousMatchTableFound;
    if (isResumingTable_) SetTableId(CurrentMatch().tableId);
    clientSeed_ = dependencies_.drawClientSeed ? dependencies_.drawClientSeed() : dice::ClientSeed::Draw();
    // A resumed match was joined by an earlier run of the game, with a seed this run never knew.
    diceWitness_.Begin(OwnUserId(), isResumingTable_ ? "" : clientSeed_);
    socketState = SocketState::NULL_;
    Connect();
    GetNode().StartRoutine(WaitAndCheckInternetConnection());
}

void SocketController::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.gameResumed = nullptr;
    socketManager.reset();
}

void SocketController::Connect() {
    socketState = SocketState::Connecting;
    if (!IsRoutineRunning(responsePump_)) responsePump_ = GetNode().StartRoutine(ResponsePump());
    if (!IsRoutineRunning(requestPump_)) requestPump_ = GetNode().StartRoutine(RequestPump());
    ReConnect();
}

// The client it replaces is destroyed, which ends that connection: a dropped client must never deliver a
// late connect or disconnect into this controller's queue.
void SocketController::ReConnect() {
    socketManager.reset();
    socketManager = CreateClient();
    ++clientNumber_;
    RegisterHandlers(*socketManager);
    std::string error = socketManager->Open();
    if (!error.empty()) platform::LogError("SocketController: " + error);
}

std::unique_ptr<platform::SocketIoConnection> SocketController::CreateClient() {
    platform::SocketIoOptions options;
    options.address = GameConstant::SOCKET_BASE_URL;
    options.connectTimeoutSeconds = CONNECTION_TIME_OUT;
    std::string token = dependencies_.sessionToken ? dependencies_.sessionToken() : "";
    if (!token.empty()) options.auth = platform::Json{{"token", token}};
    if (dependencies_.createClient) return dependencies_.createClient(options);
    return std::make_unique<platform::SocketIoClient>(GetNode().GetEngine()->GetScheduler(), options);
}

void SocketController::RegisterHandlers(platform::SocketIoConnection& client) {
    client.OnConnect([this] { OnServerConnect(); });
    client.OnDisconnect([this](const std::string&) { OnServerDisconnect(); });
    client.OnError([this](const std::string& reason) { OnConnectFailed(reason); });
    for (const auto& [name, eventType] : kReceivedEvents) {
        client.On(name, [this, eventType = eventType](const std::string& data) { Enqueue(eventType, data); });
    }
}

// A first connection that fails produces no disconnect, so nothing else would ever try again and the
// searching screen would say "Connecting...." for good: a fresh client follows after the re-creation period.
void SocketController::OnConnectFailed(const std::string& reason) {
    platform::LogDebug("SocketController: connection failed: " + reason);
    if (socketState != SocketState::Connecting) return;
    GetNode().StartRoutine(RetryFirstConnection(clientNumber_));
}

platform::Routine SocketController::RetryFirstConnection(std::uint64_t failedClient) {
    co_await platform::Wait(GameConstant::RECONNECT_DELAY);
    if (socketState == SocketState::Connecting && clientNumber_ == failedClient) ReConnect();
}

// The turn countdown carries no play, only the time left, and comes every second and right after each
// report: it is shown as it comes, so that it never holds an opponent's move back in the queue.
void SocketController::Enqueue(SocketEvetns eventType, std::string data) {
    if (eventType == SocketEvetns::ROLL_DICE_COUNT_DOWN) {
        if (matchListener_) matchListener_->OnPlayerTurnCountDownFound(data);
        return;
    }
    socketResponse.push_back({eventType, std::move(data)});
}

void SocketController::EnqueueRequest(SocketRequest request) {
    platform::LogDebug("SocketController: queued \"" + request.emitEvent + "\" " + request.requestDataStructure);
    socketRequest.push_back(std::move(request));
}

// At most one event every 0.2 s, and an event that finds the pump idle is handed over in the frame it
// arrives: an opponent's move starts on the board as it comes, not up to 0.2 s later.
platform::Routine SocketController::ResponsePump() {
    while (true) {
        co_await platform::WaitUntil([this] { return !socketResponse.empty(); });
        HandleSocketResponse();
        co_await platform::Wait(RESPONSE_READ_DELAY);
    }
}

platform::Routine SocketController::RequestPump() {
    while (true) {
        co_await platform::Wait(REQUEST_SEND_DELAY);
        SendSocketRequest();
    }
}

// A request waits while there is no open connection, and stays first in line when the emit fails: a move
// made during a lost connection still reaches the table once the next connection is bound to the seat. Until
// a fresh connection's connect is handled it is bound to no seat, and only the request that binds it leaves.
void SocketController::SendSocketRequest() {
    if (socketRequest.empty() || !IsConnectionOpen()) return;
    const SocketRequest& request = socketRequest.front();
    bool isBound = socketState != SocketState::Connecting && socketState != SocketState::ReConnecting;
    if (!isBound && request.emitEvent != ReconnectRequestName) return;
    platform::Json argument;
    if (request.plainDataToBeSend) {
        argument = *request.plainDataToBeSend;
    } else if (request.jsonDataToBeSend) {
        argument = *request.jsonDataToBeSend;
    } else {
        platform::LogWarning("SocketController: dropped \"" + request.emitEvent + "\" without an argument");
        socketRequest.pop_front();
        return;
    }
    if (!socketManager->Emit(request.emitEvent, argument)) return;
    if (request.playedRoll) unconfirmedPlays_.push_back(std::move(socketRequest.front()));
    socketRequest.pop_front();
}

void SocketController::HandleSocketResponse() {
    if (socketResponse.empty()) return;
    SocketResponse response = std::move(socketResponse.front());
    socketResponse.pop_front();
    OnlineMatchListener* match = matchListener_;
    const std::string& data = response.data;
    switch (response.eventType) {
        case SocketEvetns::CONNECT: return OnConnectHandled();
        case SocketEvetns::DISCONNECT: return StartReconnectProcedure();
        case SocketEvetns::PLAY_GAME: return OnPlayGame(data);
        case SocketEvetns::MATCH_MAKING_COUNT_DOWN:
            if (match) match->OnMatchStartCountDownFound(data);
            return;
        case SocketEvetns::ROLL_DICE_COUNT_DOWN:
            if (match) match->OnPlayerTurnCountDownFound(data);
            return;
        case SocketEvetns::ON_DICE_RESULT_FOUND:
            if (match) match->OnDiceResultFound(data);
            return;
        case SocketEvetns::ON_TOKEN_MOVE_EVENT_FOUND:
            if (match) match->OnTokenMoveEventFound(data);
            return;
        case SocketEvetns::ON_RECONNECTED: return OnReconnectedHandled(data);
        case SocketEvetns::ON_MESSAGE_FOUND:
            if (match) match->OnMessageFound(data);
            return;
        case SocketEvetns::ON_ROOM_DETAILS_FOUND:
            if (privateRoomListener_) privateRoomListener_->OnRoomDataFound(data);
            return;
        case SocketEvetns::IS_BOT_WINNER:
            if (match) match->OnBotFound(data);
            return;
        case SocketEvetns::ON_DICE_REVEALED: return OnDiceRevealed(data);
        default: return;  // RECONNECT_ATTEMPT, SINGLE_PLAYER_OBJECT, TOKEN_MOVE_DELAY, ONLINE_PLAYER_COUNT, NULL_
    }
}

void SocketController::OnConnectHandled() {
    if (socketState == SocketState::ReConnecting) return RequestForMatchStatus();
    if (socketState != SocketState::Connecting) return CloseSocketMessage();
    socketState = SocketState::WaitingForOpponent;
    if (isResumingTable_) return RequestForMatchStatus();
    if (CurrentMatch().gameMode == GameMode::ONLINE) SendJoiningRequest();
}

// The report after a reconnect resumes the state the cut interrupted: a table that was still filling waits
// for its start report, which seats the board.
void SocketController::OnPlayGame(const std::string& data) {
    const platform::Json report = FirstArgument(data);
    diceWitness_.OnReport(report);
    ConfirmPlays(report);
    if (!matchListener_) return;
    if (socketState == SocketState::ReConnecting) {
        socketState = stateBeforeCut_ == SocketState::WaitingForOpponent ? SocketState::WaitingForOpponent
                                                                         : SocketState::Game_Running;
        CloseSocketMessage();
        ResendUnconfirmedPlays();
        if (IsPlayOfTurnWaiting(reportedRoll_)) {
            platform::LogInfo("SocketController: the report after the rejoin waits for the plays of its turn");
            return;
        }
    }
    matchListener_->OnPlayerDataFound(data);
}

// A report naming the turn whose plays are still to go shows the table before them: the board here already
// shows the user's roll and move, and the report would take the move back and offer him the turn he played.
bool SocketController::IsPlayOfTurnWaiting(std::int64_t roll) const {
    return roll >= 0 && std::any_of(socketRequest.begin(), socketRequest.end(),
                                    [roll](const SocketRequest& request) { return request.playedRoll == roll; });
}

// One roll a turn, so a report naming a later roll than a play's has it, or has let its turn pass: either
// way the play is done with. A report with nobody on turn ends them all.
void SocketController::ConfirmPlays(const platform::Json& report) {
    if (!report.is_array()) return;
    reportedRoll_ = -1;
    for (const platform::Json& seat : report) {
        if (!seat.is_object() || seat.value("isturn", false) != true) continue;
        const auto roll = seat.find("diceRoll");
        if (roll != seat.end() && roll->is_number_integer()) reportedRoll_ = roll->get<std::int64_t>();
    }
    std::erase_if(unconfirmedPlays_,
                  [this](const SocketRequest& play) { return reportedRoll_ < 0 || *play.playedRoll < reportedRoll_; });
}

// Called with the report that follows the rejoin, which has confirmed what the server had: the rest goes again,
// once, before anything made since. A play the server had after all is refused by its roll number.
void SocketController::ResendUnconfirmedPlays() {
    for (const SocketRequest& play : unconfirmedPlays_)
        platform::LogInfo("SocketController: sending \"" + play.emitEvent + "\" again " + play.requestDataStructure);
    socketRequest.insert(socketRequest.begin(), std::make_move_iterator(unconfirmedPlays_.begin()),
                         std::make_move_iterator(unconfirmedPlays_.end()));
    unconfirmedPlays_.clear();
}

platform::Json SocketController::FirstArgument(const std::string& data) {
    const platform::Json arguments = platform::Json::parse(data, nullptr, false);
    if (!arguments.is_array() || arguments.empty()) return nullptr;
    return arguments[0];
}

void SocketController::OnDiceRevealed(const std::string& data) {
    const dice::DiceVerdict& verdict = diceWitness_.OnReveal(FirstArgument(data));
    if (verdict.isVerified) {
        platform::LogInfo("SocketController: " + verdict.Text());
    } else {
        platform::LogWarning("SocketController: " + verdict.Text());
    }
}

void SocketController::CheckQueuedReveal() {
    const auto reveal = std::find_if(socketResponse.begin(), socketResponse.end(), [](const SocketResponse& response) {
        return response.eventType == SocketEvetns::ON_DICE_REVEALED;
    });
    if (reveal == socketResponse.end()) return;
    const std::string data = std::move(reveal->data);
    socketResponse.erase(reveal);
    OnDiceRevealed(data);
}

// A table that ended during a cut sends its final report before saying so; the report already ended the
// wait for the table, and the match shows its result instead of the pop-up.
void SocketController::OnReconnectedHandled(const std::string& data) {
    if (data.find(kReconnectSuccessText) != std::string::npos) return;
    if (data.find(kPreviousMatchNotFoundText) != std::string::npos && IsSearchCut()) return JoinAgain();
    // Any other answer means the match is over for this player; its reveal may follow.
    diceWitness_.OnMatchOver();
    bool isDecidedByReport = socketState != SocketState::ReConnecting && socketState != SocketState::WaitingForOpponent;
    if (data.find(kMatchEndedText) != std::string::npos && isDecidedByReport) return;
    if (!screens_) {
        platform::LogWarning(std::string("SocketController: no screens to show \"") + kPreviousMatchNotFoundText +
                             "\"");
        return;
    }
    screens_->ShowMessage(kPreviousMatchNotFoundText, WhileAlive([](SocketController& controller) {
                              if (controller.matchListener_) controller.matchListener_->LoadMainMenu();
                          }),
                          "OK");
}

// A search cut before the game learnt its table: the server frees a waiting seat whose connection goes, and
// the join may have been lost on the way. A search in a room of the player's choosing only; a friends' room
// names its table from the start.
bool SocketController::IsSearchCut() const {
    bool wasSearching =
        stateBeforeCut_ == SocketState::Connecting || stateBeforeCut_ == SocketState::WaitingForOpponent;
    return socketState == SocketState::ReConnecting && wasSearching && TABLE_ID.empty() && !isResumingTable_ &&
           CurrentMatch().gameMode == GameMode::ONLINE;
}

// The search goes on as it began, with the same seed; a join still waiting from before the cut goes as it is.
void SocketController::JoinAgain() {
    platform::LogInfo("SocketController: the server has no seat for the search the cut interrupted; joining again");
    socketState = SocketState::WaitingForOpponent;
    CloseSocketMessage();
    bool isJoinQueued = std::any_of(socketRequest.begin(), socketRequest.end(),
                                    [](const SocketRequest& request) { return request.emitEvent == "joinRoom"; });
    if (!isJoinQueued) SendJoiningRequest();
}

// The server takes a match's requests only on the connection bound to the seat, so the binding request goes
// before any request still waiting from the lost connection.
void SocketController::RequestForMatchStatus() {
    ReconnectData data = ReconnectData::Create(OwnUserId(), TABLE_ID);
    data.clientSeed = clientSeed_;
    SocketRequest request = SocketRequest::WithRecord(ReconnectRequestName, data.ToJson());
    platform::LogDebug("SocketController: queued \"" + request.emitEvent + "\" first");
    socketRequest.push_front(std::move(request));
}

void SocketController::SendJoiningRequest() {
    const auto& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    JoiningRequestData request = JoiningRequestData::Create(player, CurrentMatch());
    request.clientSeed = clientSeed_;
    EnqueueRequest(SocketRequest::WithRecord("joinRoom", request.ToJson()));
}

void SocketController::SendDiceRequest(int numberToGenerate) {
    EnqueuePlay("diceRoll", DiceRequest::Create(numberToGenerate, TABLE_ID, OwnUserId()).ToJson());
}

void SocketController::SendTokenMoveEvent(const std::string& tokenStatus, int tokenIndex) {
    EnqueuePlay("moveToken", TokenMoveRequest::Create(tokenStatus, tokenIndex, TABLE_ID, OwnUserId()).ToJson());
}

// The play names its turn as the reports do, so that the server can tell it from a later turn's when it comes
// again after a cut.
void SocketController::EnqueuePlay(std::string emitEvent, platform::Json body) {
    if (reportedRoll_ >= 0) body["diceRoll"] = reportedRoll_;
    SocketRequest request = SocketRequest::WithRecord(std::move(emitEvent), body);
    request.playedRoll = reportedRoll_;
    EnqueueRequest(std::move(request));
}

void SocketController::SendMessage(const std::string& receiverId, const std::string& title, const std::string& desc) {
    if (matchListener_) matchListener_->ShowMessageAndChat(OwnUserId(), receiverId, title, desc);
    auto body = SendMessageData::Create(OwnUserId(), receiverId, title, desc, TABLE_ID).ToJson();
    EnqueueRequest(SocketRequest::WithRecord("sendMessage", body));
}

void SocketController::LeaveTable() { EnqueueRequest(SocketRequest::WithPlainText("leftFromTable", "")); }

void SocketController::SendCreateRoomRequest() {
    RoomCreateRequestData request = RoomCreateRequestData::Create(CurrentMatch());
    request.clientSeed = clientSeed_;
    EnqueueRequest(SocketRequest::WithRecord("createPrivateRoom", request.ToJson()));
}

void SocketController::GetRoomDetails(const std::string& roomId) {
    EnqueueRequest(SocketRequest::WithRecord("getPrivateRoomDetails", platform::Json{{"tableId", roomId}}));
}

void SocketController::SendPrivateRoomJoiningRequst(const std::string& tableId) {
    const auto& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    PrivateRoomJoinRequest request = PrivateRoomJoinRequest::Create(player, CurrentMatch(), tableId);
    request.clientSeed = clientSeed_;
    auto body = request.ToJson();
    EnqueueRequest(SocketRequest::WithRecord("joinPrivateRoom", body));
}

void SocketController::SetTableId(const std::string& tableId) {
    TABLE_ID = tableId;
    MatchDetails& match = CurrentMatch();
    match.tableId = tableId;
    GlobalGameManager::instance->SetMatchDetails(match);
}

void SocketController::StartReconnectProcedure() {
    if (isPreocedureRunning) return;
    GetNode().StartRoutine(WaitForReconnect());
}

platform::Routine SocketController::WaitForReconnect() {
    isPreocedureRunning = true;
    ShowSocketMessage(kReconnectingText);
    if (socketState != SocketState::ReConnecting) stateBeforeCut_ = socketState;
    socketState = SocketState::ReConnecting;
    socketManager.reset();
    ReConnect();
    int counter = 0;
    const int checkLimit = RECONNECT_CHECK_LIMIT;
    const int recreationPeriod = static_cast<int>(GameConstant::RECONNECT_DELAY);
    while (counter < checkLimit) {
        co_await platform::Wait(1.0);
        if (IsConnectionOpen()) {
            counter = checkLimit;
        } else if (counter % recreationPeriod == 0) {
            ReConnect();
        }
        ++counter;
    }
    if (!IsConnectionOpen()) AskToRetryReconnect();
    isPreocedureRunning = false;
}

void SocketController::AskToRetryReconnect() {
    CloseSocketMessage();
    if (!screens_) {
        platform::LogWarning(std::string("SocketController: no screens to show \"") + kReconnectFailedText + "\"");
        return;
    }
    screens_->ShowMessage(kReconnectFailedText,
                          WhileAlive([](SocketController& controller) { controller.StartReconnectProcedure(); }),
                          WhileAlive([](SocketController& controller) {
                              if (controller.matchListener_) controller.matchListener_->LoadMainMenu();
                          }),
                          "Retry", "Cancel");
}

platform::Routine SocketController::WaitAndCheckInternetConnection() {
    while (true) {
        co_await platform::Wait(GameConstant::NETWORK_CHECK_DELAY);
        if (socketState != SocketState::Game_Running || !dependencies_.isInternetAvailable) continue;
        if (!dependencies_.isInternetAvailable() && socketManager) socketManager->Close();
    }
}

void SocketController::OnResumeGame() {
    if (screens_) screens_->ShowLoadingScreen();
    GetNode().StartRoutine(CloseLoadingScreenLater());
}

platform::Routine SocketController::CloseLoadingScreenLater() {
    co_await platform::Wait(GameConstant::LOADING_DELAY_AFTER_MINIMIZE);
    if (screens_) screens_->CloseLoadingScreen();
}

// The close below reports its disconnect at once, into the queue cleared right after: it is discarded. Every
// way out of a match resets its connection, so a resumed table is done with here: a later match of the same
// run must join a new table, not ask for this one again.
void SocketController::ResetConnection() {
    if (isResumingTable_) GlobalGameManager::isPreviousMatchTableFound = false;
    isResumingTable_ = false;
    if (IsConnectionOpen()) socketManager->Close();
    socketResponse.clear();
    socketRequest.clear();
    unconfirmedPlays_.clear();
    reportedRoll_ = -1;
    GetNode().StopRoutine(responsePump_);
    GetNode().StopRoutine(requestPump_);
    responsePump_ = 0;
    requestPump_ = 0;
    socketState = SocketState::NULL_;
}

std::function<void()> SocketController::WhileAlive(std::function<void(SocketController&)> action) {
    platform::NodeRef node(GetNode());
    return [node, action = std::move(action), this] {
        if (node.Get()) action(*this);
    };
}

void SocketController::ShowSocketMessage(const std::string& text) {
    if (screens_) screens_->ShowSocketMessage(text);
}

void SocketController::CloseSocketMessage() {
    if (screens_) screens_->CloseSocketMessage();
}

bool SocketController::IsRoutineRunning(platform::RoutineId routine) const {
    return routine != 0 && GetNode().GetEngine()->GetScheduler().IsRunning(routine);
}

const std::string& SocketController::OwnUserId() const {
    return GlobalGameManager::instance->GetPlayerPersonalDetails().userId;
}
