/*
 * Asks the game server over its own connection whether the stored match still runs, and carries
 * out the player's choice. Start reads the stored table and connects; OnConnect sends the
 * questions, and the answers come back as events. A successful reconnect answer waits for the main
 * menu and becomes a dialog, whose answer leads to ResumeMatch or LeaveMatch; another answer goes
 * straight to DistroyObject, as does leaving after a pause. The flags isEnded_ and isOfferWaiting_
 * keep late or repeated answers from starting this again.
 */
#include "online/CheckPreviousGameStatus.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "online/AmountText.h"
#include "online/ReconnectData.h"
#include "platform/Awaiters.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SocketIoClient.h"
#include "screens/MainMenuController.h"
#include "screens/MenuHandller.h"

#include <cmath>

CheckPreviousGameStatus* CheckPreviousGameStatus::instance = nullptr;

namespace {

constexpr const char* ReconnectSuccessText = "Reconnect Success";

GlobalGameManager& Game() { return *GlobalGameManager::instance; }

}  // namespace

CheckPreviousGameStatus::~CheckPreviousGameStatus() {
    // Clears the pointer only while it still names this object, so the end of an older one does
    // not wipe out its successor.
    if (instance == this) instance = nullptr;
}

void CheckPreviousGameStatus::Register(platform::ComponentRegistry& registry, Dependencies dependencies) {
    // The dependencies are captured by value, since the factory runs after Register has returned.
    registry.Register("CheckPreviousGameStatus", [dependencies](platform::FieldReader&) {
        return std::make_unique<CheckPreviousGameStatus>(dependencies);
    });
}

void CheckPreviousGameStatus::Awake() { instance = this; }

void CheckPreviousGameStatus::OnDestroy() {
    if (instance == this) instance = nullptr;
    // The client's handlers capture this object, so the connection is closed and released before
    // the object goes.
    if (socketManager) socketManager->Close();
    socketManager.reset();
}

void CheckPreviousGameStatus::Start() {
    if (!GlobalGameManager::instance) {
        platform::LogError("the previous-match check needs the application state; it stays idle");
        return;
    }
    const MatchDetails& stored = Game().GetMatchDetails();
    tableId = stored.tableId;
    // An empty table id means there is no match to ask about. The connection is still made, for
    // the player counts.
    isIgnorePreviousGame = tableId.empty();
    if (!isIgnorePreviousGame) lastMatchCoins = AmountText::ParseDecimal(stored.entryAmount);
    Connect();
}

void CheckPreviousGameStatus::Connect() {
    platform::SocketIoOptions options;
    options.address = GameConstant::SOCKET_BASE_URL;
    std::string token = dependencies_.sessionToken ? dependencies_.sessionToken() : "";
    if (!token.empty()) options.auth = platform::Json{{"token", token}};
    if (dependencies_.createClient) {
        socketManager = dependencies_.createClient(options);
    } else {
        socketManager = std::make_unique<platform::SocketIoClient>(GetNode().GetEngine()->GetScheduler(), options);
    }
    // The handlers are attached before Open, so that no early event finds them missing.
    socketManager->OnConnect([this] { OnConnect(); });
    socketManager->OnError(
        [](const std::string& reason) { platform::LogDebug("the previous-match check could not connect: " + reason); });
    socketManager->On("userReconnectMsg", [this](const std::string& arguments) { OnUserReconnectMsg(arguments); });
    socketManager->On("onlinePlayerCount", [this](const std::string& arguments) { OnPlayerCount(arguments); });
    std::string error = socketManager->Open();
    if (!error.empty()) platform::LogError("CheckPreviousGameStatus: " + error);
}

void CheckPreviousGameStatus::OnConnect() {
    const std::string& userId = Game().GetPlayerPersonalDetails().userId;
    // The reconnect question needs both a stored table and a known user; the count request below
    // goes out regardless.
    if (!isIgnorePreviousGame && !userId.empty())
        socketManager->Emit("userReconnect", ReconnectData::Create(userId, tableId).ToJson());
    socketManager->Emit("onlinePlayerCount", platform::Json(""));
}

void CheckPreviousGameStatus::OnPlayerCount(const std::string& arguments) {
    platform::JsonResult parsed = platform::ParseJson(arguments);
    // The arguments form a JSON array whose first element holds the counts: [{"online": 12,
    // "private": 3}] sets 12 and 3. A missing or non-integer member leaves its earlier number
    // standing.
    const platform::Json* counts = parsed.ok() ? platform::FindElement(parsed.value, 0) : nullptr;
    if (!counts) return;
    const platform::Json* online = platform::FindMember(*counts, "online");
    const platform::Json* inPrivate = platform::FindMember(*counts, "private");
    if (auto value = online ? platform::JsonInteger(*online) : std::nullopt)
        Game().ONLINE_PLAYERS = static_cast<int>(*value);
    if (auto value = inPrivate ? platform::JsonInteger(*inPrivate) : std::nullopt)
        Game().PRIVATE_TABLE_ONLINE_PLAYERS = static_cast<int>(*value);
}

void CheckPreviousGameStatus::OnUserReconnectMsg(const std::string& arguments) {
    if (isEnded_) return;
    // The success text is searched for anywhere in the raw arguments. An answer without it counts
    // as the table being gone, so the stored id is cleared and the check ends.
    if (arguments.find(ReconnectSuccessText) == std::string::npos) {
        MatchDetails& match = Game().GetMatchDetails();
        match.tableId = "";
        Game().SetMatchDetails(match);
        DistroyObject();
        return;
    }
    // While one offer waits for the menu, a repeated success answer must not queue a second
    // dialog.
    if (!MainMenuController::instance || isOfferWaiting_) return;
    // The answer usually comes during the splash, before the start-up has logged the account in again: a match
    // resumed then would start on a session not refreshed yet, so the offer waits for the main menu.
    isOfferWaiting_ = true;
    MainMenuController::instance->WhenMainMenuReady(
        [this, self = platform::NodeRef(GetNode())](MainMenuController::ShownBalance balance) {
            // The menu may call back after this node is gone, so the node reference is tested
            // before any member is read.
            if (!self || isEnded_) return;
            isOfferWaiting_ = false;
            OfferToResume(balance);
        });
}

// The shown balance leaves out the fee the running table holds: the back end's balance already does, the one
// stored at the last login (taken before the match) does not.
void CheckPreviousGameStatus::OfferToResume(MainMenuController::ShownBalance balance) {
    if (balance == MainMenuController::ShownBalance::Stored) {
        PlayerPersonalDetails& player = Game().GetPlayerPersonalDetails();
        // Coins of "500.75" and a fee of 50 leave 450.75, which is cut to "450". With a balance
        // that is not the stored one this is skipped, or the fee would come off twice.
        double left = std::trunc(static_cast<double>(AmountText::ParseDecimal(player.coins)) - lastMatchCoins);
        player.coins = std::to_string(static_cast<long long>(left));
        if (MenuHandller::instance) MenuHandller::instance->UpdateText();
    }
    // The dialog can outlast this node as well, so both answers check the reference before
    // touching the object.
    platform::NodeRef self(GetNode());
    MainMenuController::instance->ShowMessage(
        ResumeQuestion,
        [this, self] {
            if (self) ResumeMatch();
        },
        [this, self] {
            if (self) LeaveMatch();
        },
        "Yes", "No");
}

void CheckPreviousGameStatus::ResumeMatch() {
    // Set before the scene loads, so that it already holds when the match scene starts.
    GlobalGameManager::isPreviousMatchTableFound = true;
    if (MainMenuController::instance) MainMenuController::instance->LoadInGameScene();
}

void CheckPreviousGameStatus::LeaveMatch() {
    if (socketManager) socketManager->Emit("leftFromTable", platform::Json(""));
    // The connection stays open for LeaveWait so that the leave message can go out. With
    // DestroyDelay after it, the node goes about 6 s after "No".
    GetNode().StartRoutine(LeaveThenEnd());
}

platform::Routine CheckPreviousGameStatus::LeaveThenEnd() {
    co_await platform::Wait(LeaveWait);
    DistroyObject();
}

void CheckPreviousGameStatus::DistroyObject() {
    // Set first, so an answer arriving during the remaining seconds is ignored.
    isEnded_ = true;
    GlobalGameManager::isPreviousMatchTableFound = false;
    MatchDetails& match = Game().GetMatchDetails();
    // Start takes an empty id as no previous match, so the settled table is not offered again.
    match.tableId = "";
    Game().SetMatchDetails(match);
    if (socketManager) socketManager->Close();
    GetNode().StartRoutine(DestroyLater());
}

platform::Routine CheckPreviousGameStatus::DestroyLater() {
    co_await platform::Wait(DestroyDelay);
    GetNode().Destroy();
}
