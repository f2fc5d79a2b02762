/*
 * Drives a match from binding the scene to leaving it: it seats the participants, passes the turn,
 * lays out stacked tokens and turns the server's events into calls on the seats. A practice match
 * is built and seated in Start; an online one registers as the socket's listener and is seated by
 * the first report that says the match starts. Later reports refresh tokenPos, dicenumber1 and the
 * turn, and after a delay the tokens are put where the server has them. Much of the work runs in
 * delayed routines that share currentPlayer, isGameEnded and turnSwitches_.
 */
#include "match/InGameManager.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "match/AIManager.h"
#include "match/MatchObserver.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "match/WorldPlacement.h"
#include "online/SearchingScreenManager.h"
#include "online/SocketController.h"
#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/TemplateLoader.h"
#include "platform/Text.h"
#include "platform/Tweens.h"
#include "rules/Board.h"
#include "rules/StackLayout.h"
#include "screens/ElementFinder.h"
#include "screens/InGameUiManager.h"
#include "screens/ScreenScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

InGameManager* InGameManager::instance = nullptr;

namespace {

// Where the match scene keeps what the driver works with, relative to the driver's node.
constexpr const char* BackgroundPath = "Background";
constexpr const char* BoardRootPath = "BoardRoot";
constexpr const char* BoardPicturePath = "BoardRoot/board";
constexpr const char* MainWayPointsPath = "BoardRoot/WayPoints/mainWayPoints";
constexpr const char* ChildWayPointPath = "BoardRoot/WayPoints/childWayPoint";
constexpr const char* YardsPath = "BoardRoot/WayPoints/Yards";
constexpr const char* SeatPathPrefix = "BoardRoot/Seat";
constexpr const char* PanelPathPrefix = "PlayerUI";
constexpr const char* UiPosRefPath = "UiPosRef";
constexpr const char* HorizontalLayoutPath = "BoardRoot/TokensHorizontalPos";
constexpr const char* VerticalLayoutPath = "BoardRoot/TokensVerticalPos";
constexpr const char* TokenAnimationPath = "BoardRoot/TokenAnimation";

// Added to the participant's index, so the computer seats of a four-player match get the ids -99,
// -98 and -97.
constexpr int FirstComputerUserId = -100;
constexpr double ChatBubbleOpenSeconds = 0.4;
constexpr double ChatBubbleCloseSeconds = 0.5;
// Longer than the closing tween of 0.5 seconds, so the bubble has shrunk to nothing before it is
// switched off and given its old scale back.
constexpr double ChatBubbleHiddenSeconds = 0.6;
constexpr double GiftFlightSeconds = 0.4;
constexpr double BackgroundOverscan = 1.2;
// The shake strengths were told in scene units; the board is about ten of them wide.
constexpr double DesignPixelsPerSceneUnit = 100.0;

// Waypoint nodes carry their drawing layer as their name: "12" gives 12, and a name that does not
// begin with a number leaves 0.
int LayerFromName(const std::string& name) {
    int layer = 0;
    std::from_chars(name.data(), name.data() + name.size(), layer);
    return layer;
}

WayPoint WayPointOf(const platform::Node& point, const platform::Node& frame) {
    return WayPoint{PositionInFrame(point, frame), LayerFromName(point.Name())};
}

std::string PictureName(std::string_view folder, BoardColors color) {
    return std::string(folder) + "/" + std::string(BoardColorName(color));
}

// The user's place in the participant list: the last entry with the user's id, or 0 when there is none.
int UserIndex(const MatchDetails& matchDetails, const std::string& userId) {
    int index = 0;
    for (std::size_t i = 0; i < matchDetails.playerDetails.size(); ++i) {
        if (matchDetails.playerDetails[i].userId == userId) index = static_cast<int>(i);
    }
    return index;
}

const std::string& LoggedInUserId() {
    // A reference is returned, so the empty fallback has to be static; a local string would be
    // gone by the time the caller reads it.
    static const std::string none;
    return GlobalGameManager::instance ? GlobalGameManager::instance->GetPlayerPersonalDetails().userId : none;
}

// The value of a member of a report entry as text (a number's decimal text too); "" when missing.
std::string TextOf(const platform::Json& entry, std::string_view member) {
    return platform::MemberText(entry, member).value_or("");
}

// A member read as a number, as the report's floating counts are; 0 when missing or not a number.
double NumberOf(const platform::Json& entry, std::string_view member) {
    const platform::Json* value = platform::FindMember(entry, member);
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    std::optional<std::string> text = platform::JsonText(*value);
    if (!text) return 0;
    char* end = nullptr;
    double number = std::strtod(text->c_str(), &end);
    // The leading number is enough: "2.5x" gives 2.5. When strtod has consumed nothing, `end`
    // still points at the start and the result is 0.
    return end == text->c_str() ? 0 : number;
}

int IntegerOf(const platform::Json& entry, std::string_view member, int fallback) {
    const platform::Json* value = platform::FindMember(entry, member);
    std::optional<std::int64_t> number = value ? platform::JsonInteger(*value) : std::nullopt;
    // The range is checked before the cast, so a number beyond 32 bits gives the fallback instead
    // of a cut-off value. Callers pick a fallback that suits them, such as 0 for a dice face,
    // which becomes -1 after their subtraction and is turned down.
    if (!number || *number < INT32_MIN || *number > INT32_MAX) return fallback;
    return static_cast<int>(*number);
}

bool FlagOf(const platform::Json& entry, std::string_view member) {
    const platform::Json* value = platform::FindMember(entry, member);
    return value && platform::IsJsonTrue(*value);
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Element 0 of an event's argument array, the event's payload; null when there is none.
platform::Json PayloadOf(const std::string& serverResponse) {
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    const platform::Json* first = parsed.ok() ? platform::FindElement(parsed.value, 0) : nullptr;
    // The element is copied out, because the parsed document it points into ends with this
    // function.
    return first ? *first : platform::Json();
}

// A decimal integer written as text, as user ids and dice faces travel.
std::optional<int> IntegerInText(const std::string& text) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be the number: "-99" is accepted, while "", "12 " and "12a" give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

SocketState CurrentSocketState() {
    return SocketController::instance ? SocketController::instance->GetSocketState() : SocketState::NULL_;
}

}  // namespace

InGameManager::InGameManager(MatchServices services) : services_(std::move(services)) {}

void InGameManager::Awake() {
    instance = this;
    std::string missing = BindScene();
    // Start and Init do nothing on an unbound scene. The code they lead to can therefore use the
    // nodes BindScene asked for without testing each of them.
    isBound_ = missing.empty();
    if (!isBound_) platform::LogError(GetNode().Path() + ": the match scene lacks " + missing);
}

void InGameManager::OnDestroy() {
    // The old match scene goes a second after the next one came: its hooks were replaced by then.
    if (SocketController::instance) SocketController::instance->SetMatchListener(nullptr);
    if (instance != this) return;
    instance = nullptr;
    if (InGameUiManager::instance) InGameUiManager::instance->hooks = {};
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.stopMatch = nullptr;
}

std::string InGameManager::BindScene() {
    ElementFinder finder(GetNode());
    background = finder.Find(BackgroundPath);
    boardRoot_ = finder.Find(BoardRootPath);
    board = finder.Find(BoardPicturePath);
    mainWayPoints = finder.Find(MainWayPointsPath);
    childWayPoint = finder.Find(ChildWayPointPath);
    yards_ = finder.Find(YardsPath);
    UiPosRef = finder.Find(UiPosRefPath);
    tokensHorizontalPosPrefab = finder.Find(HorizontalLayoutPath);
    tokensVerticalPosPrefab = finder.Find(VerticalLayoutPath);
    tokenAnimation = finder.Find(TokenAnimationPath);
    for (int seat = 0; seat < SEAT_COUNT; ++seat) {
        playersScript[seat] = finder.FindComponent<PlayerScript>(SeatPathPrefix + std::to_string(seat), "PlayerScript");
        playerBoardUI[seat] = finder.Find(PanelPathPrefix + std::to_string(seat));
    }
    // Taken at binding, before a shake can have moved the board. ShakeCamera puts the board back
    // here each time it starts.
    if (boardRoot_) boardRestPosition_ = boardRoot_->Rect().position;
    return finder.Missing();
}

void InGameManager::Start() {
    if (!isBound_) return;
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!game) {
        platform::LogError("the match scene started without the application state");
        return;
    }
    InstallUiHooks();
    tokenAnimation->SetActive(false);
    MatchDetails& matchDetails = game->GetMatchDetails();
    matchDetails.winnersList.clear();
    PlayerTokenData emptyEntry{"", std::vector<TokenPosData>(GameConstant::TOTAL_TOKENS)};
    // There is one entry for each expected player, and ReadPlayerData fills only entries that
    // exist, so positions at a higher index of a report are not kept. The lower limit of 0 matters
    // because a negative count would turn into a huge size in the cast.
    tokenPos.playerTokenPosData.assign(static_cast<std::size_t>(std::max(0, matchDetails.numberOfPlayers)), emptyEntry);
    game->ToggleFirstTimeLoadBool(false);
    FitBackground();
    PlacePanels();
    LogMatchStart(matchDetails.gameMode);
    if (matchDetails.gameMode == GameMode::OFFLINE) {
        StartPracticeMatch(matchDetails);
        return;
    }
    if (SocketController::instance) SocketController::instance->SetMatchListener(this);
}

void InGameManager::LogMatchStart(GameMode mode) {
    GlobalGameManager* game = GlobalGameManager::instance;
    if (mode == GameMode::OFFLINE) {
        game->LogAnalyticsEvent("PracticeMode", "PlayPracticeMode");
    } else if (mode == GameMode::ONLINE) {
        game->LogAnalyticsEvent("Online_Multiplayer", "OnlineMultiplayer_Start");
    } else {
        game->LogAnalyticsEvent("Play_With_Friends", "PlayWithFriends_Start");
    }
}

void InGameManager::InstallUiHooks() {
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.stopMatch = [this] { StopGame(); };
    if (!InGameUiManager::instance) return;
    InGameUiManager::instance->hooks.showWinnerScreen = [this] { ShowWinnerScreen(); };
    InGameUiManager::instance->hooks.loadMainMenu = [this] { LoadMainMenu(); };
    // Leaving a practice match needs no table to be left first.
    InGameUiManager::instance->hooks.waitAndLeaveTable = [this] { LoadMainMenu(); };
}

void InGameManager::FitBackground() {
    platform::Vec2 size = background->Size();
    // An empty size would make the divisions below divide by zero. Otherwise the two axes are
    // fitted separately: a picture half as wide as the stage gets the x scale 2 * 1.2 = 2.4.
    if (size.x <= 0 || size.y <= 0) return;
    background->Rect().scale = {platform::Stage::DesignWidth / size.x * BackgroundOverscan,
                                platform::Stage::DesignHeight / size.y * BackgroundOverscan};
}

void InGameManager::PlacePanels() {
    for (int seat = 0; seat < SEAT_COUNT && seat < static_cast<int>(UiPosRef->ChildCount()); ++seat) {
        platform::Node* panel = playerBoardUI[seat];
        if (!panel) continue;
        panel->Rect().position = LocalPositionAt(*panel, UiPosRef->Child(seat).WorldPosition());
    }
    // The markers have served once the panels stand. UiPosRef is null from here on, so this method
    // cannot run a second time on the same scene.
    UiPosRef->Destroy();
    UiPosRef = nullptr;
}

void InGameManager::StartPracticeMatch(MatchDetails& matchDetails) {
    if (matchDetails.numberOfPlayers < 2 || matchDetails.numberOfPlayers > SEAT_COUNT) {
        platform::LogError("a practice match is for 2 to 4 players, not " +
                           std::to_string(matchDetails.numberOfPlayers) + "; playing with 2");
        matchDetails.numberOfPlayers = 2;
    }
    std::vector<PlayerDetails> participants;
    // The user is entry 0, so SeatParticipants puts him at seat 0 and CPU_1, CPU_2 and so on take
    // the remaining seats in order. The names are set here, not read from the account.
    participants.push_back(PlayerDetails{LoggedInUserId(), "You"});
    for (int index = 1; index < matchDetails.numberOfPlayers; ++index) {
        participants.push_back(
            PlayerDetails{std::to_string(index + FirstComputerUserId), "CPU_" + std::to_string(index)});
    }
    matchDetails.playerDetails = std::move(participants);
    Init(matchDetails);
}

void InGameManager::Init(MatchDetails& matchDetails) {
    if (!isBound_) return;
    // The guard keeps a second call from removing seats and setting up tokens again. It also
    // matters because the waypoints that InitializeBoard reads are destroyed further down.
    if (!isBoardInitialised) InitializeBoard(matchDetails);
    if (matchDetails.gameMode == GameMode::OFFLINE) {
        // The user is entered as the player before the first turn. SwitchTurn with false then
        // moves on from him, so with two players the seat opposite, seat 2, begins if it is
        // available.
        currentPlayer = GetPlayerObject(LoggedInUserId());
        SwitchTurn(false, "");
    }
    if (SocketController::instance) SocketController::instance->SetSocketState(SocketState::Game_Running);
    // The seats received their paths and the tokens their yard spots in InitializeBoard, so the
    // scaffolding can go. The yards and the lanes lie under the same parent as the main track;
    // their pointers are cleared with it, or they would dangle.
    if (mainWayPoints && mainWayPoints->Parent()) mainWayPoints->Parent()->Destroy();
    mainWayPoints = childWayPoint = yards_ = nullptr;
    FetchUserData();
}

void InGameManager::InitializeBoard(MatchDetails& matchDetails) {
    isBoardInitialised = true;
    platform::Assets& assets = GetNode().GetEngine()->GetAssets();
    if (auto* picture = board->GetComponent<platform::Image>())
        picture->SetPicture(assets.FindPicture(PictureName("Boards", matchDetails.userChoosenColor)));
    // The order matters: the next two steps go by the seats still present, and the tokens must
    // stand in their yards before SeatParticipants sets the seats up, because that is when they
    // remember their spot.
    RemoveEmptySeats(matchDetails);
    PutTokensInYards();
    matchDetails.winnersList.clear();
    SeatParticipants(matchDetails);
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyGameHidePanel();
    if (GlobalGameManager::instance) GlobalGameManager::instance->SetMatchDetails(matchDetails);
}

void InGameManager::RemoveEmptySeats(const MatchDetails& matchDetails) {
    switch (matchDetails.numberOfPlayers) {
        case 2:
            // Seats 0 and 2 remain, so two players sit opposite each other.
            RemoveSeat(1);
            RemoveSeat(3);
            break;
        // Online, the user takes seat 0 wherever he stands in the list, so the empty seat depends
        // on his index. As the first of A, B, C he removes seat 3. As the second he removes seat
        // 2: he sits at 0, C at 1 and A at 3, which keeps the order A, B, C around the board. As
        // the third he removes seat 1.
        case 3:
            if (matchDetails.gameMode == GameMode::OFFLINE) {
                RemoveSeat(3);
                break;
            }
            // Every client sees the three players on consecutive seats in list order, the gap after the third.
            RemoveSeat(3 - std::clamp(UserIndex(matchDetails, LoggedInUserId()), 0, 2));
            break;
        default: break;
    }
}

void InGameManager::RemoveSeat(int seat) {
    if (playersScript[seat]) playersScript[seat]->GetNode().Destroy();
    if (playerBoardUI[seat]) playerBoardUI[seat]->Destroy();
    // A null entry marks the unused seat from here on: TableSnapshot counts it as absent, and the
    // loops over the seats skip it.
    playersScript[seat] = nullptr;
    playerBoardUI[seat] = nullptr;
}

// The yards of the waypoint scaffolding give each token its spot; a token remembers it when it is set up.
void InGameManager::PutTokensInYards() {
    for (int seat = 0; seat < SEAT_COUNT; ++seat) {
        platform::Node* spots = yards_->Find(std::to_string(seat));
        if (!playersScript[seat] || !spots) continue;
        platform::Node& seatNode = playersScript[seat]->GetNode();
        for (int tokenId = 0; tokenId < GameConstant::TOTAL_TOKENS; ++tokenId) {
            platform::Node* token = seatNode.Find(std::to_string(tokenId));
            platform::Node* spot = spots->Find(std::to_string(tokenId));
            if (!token || !spot) continue;
            token->Rect().position = LocalPositionAt(*token, spot->WorldPosition());
        }
    }
}

void InGameManager::SeatParticipants(MatchDetails& matchDetails) {
    if (matchDetails.playerDetails.empty()) return;
    platform::Assets& assets = GetNode().GetEngine()->GetAssets();
    // Filling starts with the user's own entry, whatever his place in the list, and wraps around
    // at its end. For the list A, B, C with B as the user, the occupied seats get B, C, A.
    std::size_t participant = static_cast<std::size_t>(UserIndex(matchDetails, LoggedInUserId()));
    BoardColors color = matchDetails.userChoosenColor;
    int offset = 0;
    for (int seat = 0; seat < SEAT_COUNT; ++seat) {
        if (playersScript[seat]) {
            PlayerDetails& details = matchDetails.playerDetails[participant];
            details.boardColor = color;
            playersScript[seat]->Init(details, assets.FindPicture(PictureName("Tokens", color)), offset,
                                      GetWayPoint(seat), ToNumber(color), *playerBoardUI[seat],
                                      assets.FindPicture(PictureName("Left", color)));
            participant = (participant + 1) % matchDetails.playerDetails.size();
        }
        // Colour and track offset belong to the board's corners and advance for an empty seat too,
        // while the participant advances only for an occupied one. With two players the second one
        // therefore gets seat 2, the colour two steps on and twice the offset step.
        color = NextBoardColor(color);
        offset += rules::Board::SEAT_OFFSET_STEP;
    }
}

std::vector<WayPoint> InGameManager::GetWayPoint(int boardColorIndex) const {
    std::vector<WayPoint> path;
    if (!mainWayPoints || !childWayPoint || boardColorIndex < 0 || boardColorIndex >= SEAT_COUNT) return path;
    std::size_t mainCount = mainWayPoints->ChildCount();
    // With no points the remainder below would divide by zero, and mainCount - 1 would wrap around
    // to a huge number.
    if (mainCount == 0) return path;
    platform::Node* lane = childWayPoint->Find(std::to_string(boardColorIndex));
    path.reserve(mainCount - 1 + (lane ? lane->ChildCount() : 0));
    std::size_t index = static_cast<std::size_t>(rules::Board::SEAT_OFFSET_STEP * boardColorIndex) % mainCount;
    // A seat walks one point less than the full track and then turns into its lane. Were there 52
    // points and an offset step of 13, seat 1 would take 13 to 51 and 0 to 11, which is 51 points,
    // and leave out 12, the one just before its start.
    for (std::size_t step = 0; step + 1 < mainCount; ++step) {
        path.push_back(WayPointOf(mainWayPoints->Child(index), *boardRoot_));
        index = (index + 1) % mainCount;
    }
    if (!lane) return path;
    for (const auto& point : lane->Children()) path.push_back(WayPointOf(*point, *boardRoot_));
    return path;
}

PlayerScript* InGameManager::GetPlayerObject(const std::string& id) const {
    for (PlayerScript* player : playersScript) {
        if (player && player->GetPlayerData().userId == id) return player;
    }
    return nullptr;
}

platform::PictureRef InGameManager::GetPlayerProfileBg(int colorName) const {
    std::optional<BoardColors> color = BoardColorFromNumber(colorName);
    if (!color) return nullptr;
    return GetNode().GetEngine()->GetAssets().FindPicture(PictureName("Panels", *color));
}

bool InGameManager::IsOffline() const {
    return !GlobalGameManager::instance || GlobalGameManager::instance->GetMatchDetails().gameMode == GameMode::OFFLINE;
}

void InGameManager::SwitchTurn(bool isPlayAgain, std::string userIdWhosTurn) {
    GetNode().StartRoutine(SwitchTurnAfterDelay(isPlayAgain, std::move(userIdWhosTurn)));
}

platform::Routine InGameManager::SwitchTurnAfterDelay(bool isPlayAgain, std::string userIdWhosTurn) {
    // The number marks this request. After the open-ended wait for the opponents' moves it is
    // compared with the latest one, so that a switch overtaken by a newer report does not start an
    // outdated turn.
    const int turnSwitch = ++turnSwitches_;
    bool isOffline = IsOffline();
    co_await platform::Wait(isOffline ? GameConstant::TURN_SWITCH_DELAY_OFFLINE
                                      : GameConstant::TURN_SWITCH_DELAY_ONLINE);
    if (isGameEnded) co_return;
    // The report counts the opponents' moves relayed before it: the user's move is planned on a board
    // where they have ended, or it would miss a capture the server makes.
    if (!isOffline && userIdWhosTurn == LoggedInUserId() && IsAnOpponentsMovePlaying()) {
        const platform::Scheduler& clock = GetNode().GetEngine()->GetScheduler();
        // The limit keeps a walk that does not end from holding up the user's turn for good; once
        // it has passed, the turn starts with the moves still playing.
        const double giveUpAt = clock.NowSeconds() + RELAYED_MOVES_WAIT_LIMIT;
        co_await platform::WaitUntil(
            [this, &clock, giveUpAt] { return !IsAnOpponentsMovePlaying() || clock.NowSeconds() >= giveUpAt; });
        if (isGameEnded || turnSwitch != turnSwitches_) co_return;
    }
    ResetAllPlayersTurn();
    // In a practice match playing again keeps currentPlayer, whose turn then starts afresh after
    // the reset above. Online the server's id decides, also when the same player goes again, and
    // isPlayAgain is not looked at. An id that fits no seat leaves currentPlayer null and starts
    // no turn.
    if (isOffline) {
        if (!isPlayAgain) currentPlayer = GetNextTurn();
    } else {
        currentPlayer = GetPlayerObject(userIdWhosTurn);
    }
    if (currentPlayer) currentPlayer->OnTurnStarted();
    if (isOffline) co_return;
    // The correction comes after the turn has started. The flag is tested again because the match
    // may have been stopped during this second wait.
    co_await platform::Wait(GameConstant::POS_VALIDATE_DELAY);
    if (!isGameEnded) SyncTokenPos();
}

bool InGameManager::IsAnOpponentsMovePlaying() const {
    return std::any_of(playersScript.begin(), playersScript.end(), [](const PlayerScript* player) {
        return player && !player->IsMe() && (player->IsMovingAnyToken() || player->HasRelayedMovesWaiting());
    });
}

void InGameManager::ResetAllPlayersTurn() {
    for (PlayerScript* player : playersScript) {
        if (player) player->ResetTurn();
    }
}

PlayerScript* InGameManager::GetNextTurn() const {
    if (!currentPlayer) return nullptr;
    int current = -1;
    for (int seat = 0; seat < SEAT_COUNT; ++seat) {
        // Seats are compared by user id, and the last match counts. A current player whose seat is
        // not found gives no next turn.
        if (playersScript[seat] && playersScript[seat]->GetPlayerData().userId == currentPlayer->GetPlayerData().userId)
            current = seat;
    }
    if (current < 0) return nullptr;
    // The last step comes back to the current seat itself: from seat 2 the order is 3, 0, 1, 2. A
    // player who is the only one available therefore goes again, and null means that no seat can
    // play.
    for (int step = 1; step <= SEAT_COUNT; ++step) {
        PlayerScript* candidate = playersScript[(current + step) % SEAT_COUNT];
        if (candidate && candidate->IsAvailable()) return candidate;
    }
    return nullptr;
}

void InGameManager::StopGame() {
    // Set first, because turn switches that are still waiting test it when they wake and then end
    // without starting a turn.
    isGameEnded = true;
    if (SocketController::instance) SocketController::instance->ResetConnection();
    for (PlayerScript* player : playersScript) {
        if (player) player->StopGame();
    }
    // The walks stopped here may not have ended: the board stays as the last report has it, which is the
    // final board once the match is decided.
    if (!IsOffline()) PlaceTokensAsReported();
}

std::vector<TokenScript*> InGameManager::GetTokensAtPos(int globalPos) const {
    std::vector<TokenScript*> found;
    for (PlayerScript* player : playersScript) {
        if (!player) continue;
        for (TokenScript* token : player->GetAllTokens()) {
            if (token && token->GetGlobalPos() == globalPos) found.push_back(token);
        }
    }
    return found;
}

TokenScript* InGameManager::GetToken(rules::TokenRef token) const {
    // The ids are tested before they are used as indices. A valid seat that is not in use gives
    // null as well.
    if (!rules::Board::IsValidSeat(token.seat) || !rules::Board::IsValidTokenId(token.tokenId)) return nullptr;
    PlayerScript* player = playersScript[static_cast<std::size_t>(token.seat)];
    return player ? player->GetAllTokens()[static_cast<std::size_t>(token.tokenId)] : nullptr;
}

rules::TableState InGameManager::TableSnapshot() const {
    std::array<bool, SEAT_COUNT> present{};
    for (int seat = 0; seat < SEAT_COUNT; ++seat) present[seat] = playersScript[seat] != nullptr;
    rules::TableState table(present);
    for (int seat = 0; seat < SEAT_COUNT; ++seat) {
        PlayerScript* player = playersScript[seat];
        if (!player) continue;
        if (player->IsLeft()) {
            // The seat stays in the table as one that has left, and its tokens are passed over, so
            // they cannot form stacks or enter a computer's choice by their old positions.
            table.MarkSeatLeft(seat);
            continue;
        }
        for (TokenScript* token : player->GetAllTokens()) {
            if (!token) continue;
            // A token on its way back to the yard counts as home already. Its own position may
            // still be a square of the track, and the rules would otherwise find it there.
            int position = token->IsReturningToYard() ? rules::Board::YARD_POS : token->GetCurrentPos();
            // A new table has every token in the yard; every roll takes a few snapshots, so those are skipped.
            if (position != rules::Board::YARD_POS) table.SetTokenPosition({seat, token->GetTokenId()}, position);
        }
    }
    return table;
}

void InGameManager::ValidateTokensOnSamePos() { GetNode().StartRoutine(ValidateTokensAfterDelay()); }

platform::Routine InGameManager::ValidateTokensAfterDelay() {
    co_await platform::Wait(GameConstant::POS_VALIDATE_DELAY);
    ManagePlayersOnSamePos();
}

void InGameManager::ManagePlayersOnSamePos() { AdjustTokens(GroupTokensOnSamePos()); }

std::vector<PlayersOnSamePos> InGameManager::GroupTokensOnSamePos() const {
    // Once per turn, and the heap is busy by then: one allocation for the list and one for each stack.
    const rules::StackGroupList found = rules::StackLayout::GroupTokens(TableSnapshot());
    std::vector<PlayersOnSamePos> groups;
    groups.reserve(found.size());
    for (const rules::StackGroup& group : found) {
        PlayersOnSamePos stack{group.key, {}, group.isOnHorizontalLane};
        stack.tokens.reserve(group.tokens.size());
        // The groups come from a snapshot in which unused and left seats contribute no tokens, so
        // the seat pointers behind these references are set.
        for (rules::TokenRef token : group.tokens)
            stack.tokens.push_back(playersScript[token.seat]->GetAllTokens()[token.tokenId]);
        groups.push_back(std::move(stack));
    }
    return groups;
}

void InGameManager::AdjustTokens(const std::vector<PlayersOnSamePos>& playersOnSamePos) {
    for (const PlayersOnSamePos& group : playersOnSamePos) {
        if (group.tokens.empty()) continue;
        const TokenScript& first = *group.tokens.front();
        const std::vector<WayPoint>& path = first.GetParentScript()->GetWayPoint();
        // Positions on the path count from 1, so position 1 is path[0]. Position 0 gives -1, which
        // becomes a huge index in the cast and fails the size test below.
        std::size_t pointIndex = static_cast<std::size_t>(first.GetCurrentPos() - 1);
        platform::Node* layouts = group.isOnHorizontalLane ? tokensHorizontalPosPrefab : tokensVerticalPosPrefab;
        if (pointIndex >= path.size() || !layouts || layouts->ChildCount() == 0) continue;
        const WayPoint& point = path[pointIndex];
        // The slots are read relative to the board, so the shared layout is first moved onto the
        // square in question. It has to happen for each group, since the previous one left the
        // layout at its own square.
        layouts->Rect().position = LocalPositionFor(*layouts, *boardRoot_, point.pos);
        // Child n - 1 is the arrangement for n tokens, and a larger group takes the last one. With
        // four arrangements a group of six uses child 3; if that has four slots, tokens 4 and 5 go
        // to slots 0 and 1.
        const platform::Node& arrangement = layouts->Child(std::min(group.tokens.size(), layouts->ChildCount()) - 1);
        for (std::size_t k = 0; k < group.tokens.size(); ++k) {
            TokenScript& token = *group.tokens[k];
            // A walking token is not pulled out of its walk, but its number k stays used, so the
            // others stand as if it were already there.
            if (token.IsTokenMoving() || arrangement.ChildCount() == 0) continue;
            // Groups larger than the largest arrangement share its slots.
            const platform::Node& slot = arrangement.Child(k % arrangement.ChildCount());
            token.SetPos(PositionInFrame(slot, *boardRoot_));
            token.SetScale(static_cast<float>(slot.Rect().scale.x));
            token.SetLayer(point.layer + slot.Order().value_or(0));
        }
    }
}

void InGameManager::OnPlayerWin(const std::string& playerId) {
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!game) return;
    MatchDetails& matchDetails = game->GetMatchDetails();
    std::vector<std::string>& winners = matchDetails.winnersList;
    // A winner is entered once, because the length of the list decides below whether the match is
    // over; a repeated call for the same player must not count twice.
    if (std::find(winners.begin(), winners.end(), playerId) == winners.end()) winners.push_back(playerId);
    if (matchDetails.gameMode != GameMode::OFFLINE) return;
    // The match is decided when one player is left without a win: at the third winner of four, or
    // at the first of two. Online this point is not reached, and the winner screen follows from
    // the server's report instead.
    if (static_cast<int>(winners.size()) >= matchDetails.numberOfPlayers - 1) {
        if (observer_) observer_->OnMatchDecided();
        ShowWinnerScreen();
    }
    if (playerId == LoggedInUserId() && InGameUiManager::instance)
        InGameUiManager::instance->ToggleLeaveRoomButton(true);
}

void InGameManager::ShowWinnerScreen() { GetNode().StartRoutine(ShowWinningAfterDelay()); }

platform::Routine InGameManager::ShowWinningAfterDelay() {
    co_await platform::Wait(WINNER_SCREEN_DELAY);
    ShowWinning();
}

void InGameManager::ShowWinning() {
    InGameUiManager* ui = InGameUiManager::instance;
    // Several requests can be waiting, since online reports ask for the screen as long as they
    // name a winner. Once it is active, the others end here.
    if (!ui || ui->IsScreenActive(InGameScreens::WinnerScreen)) return;
    ui->ShowScreen(InGameScreens::WinnerScreen);
}

void InGameManager::LoadMainMenu() { GetNode().StartRoutine(LeaveMatch()); }

// Leaving clears the stored table id, so a later start-up offers no table to resume.
platform::Routine InGameManager::LeaveMatch() {
    if (InGameUiManager::instance) InGameUiManager::instance->ShowScreen(InGameScreens::LoadingScreen);
    if (GlobalGameManager* game = GlobalGameManager::instance) {
        // The id is cleared in the live details first, so the call below hands on details without
        // a table.
        game->GetMatchDetails().tableId.clear();
        game->SetMatchDetails(game->GetMatchDetails());
    }
    if (!IsOffline() && SocketController::instance) {
        SocketController::instance->LeaveTable();
        // The connection is closed only after a pause that gives the leave message time to go out.
        // The controller is looked up again afterwards, because it may have gone during the wait.
        co_await platform::Wait(GameConstant::BUFFER_TIME_TO_SEND_DATA);
        if (SocketController::instance) SocketController::instance->ResetConnection();
    }
    // The moves learnt in this match are written now, before the next scene replaces this one. It
    // happens after an online match too when an AIManager exists.
    if (AIManager::instance) AIManager::instance->WriteActionParametrs();
    co_await platform::WaitFrame();
    if (GlobalGameManager::instance) GlobalGameManager::instance->LoadScene(GameScenes::MainMenu);
}

void InGameManager::ShowTokenAnimation() {
    if (!tokenAnimation) return;
    // A hiding routine left from an earlier call would cut the new showing short, so it is stopped
    // and its time starts over.
    if (hideTokenAnimation_) GetNode().StopRoutine(hideTokenAnimation_);
    tokenAnimation->SetActive(true);
    tokenAnimation->Rect().scale = {0.2, 0.2};
    platform::ScaleTo(*tokenAnimation, {1, 1}, 0.4).SetEase(platform::Ease::OutBack);
    hideTokenAnimation_ = GetNode().StartRoutine(HideTokenAnimationLater());
}

platform::Routine InGameManager::HideTokenAnimationLater() {
    co_await platform::Wait(TOKEN_ANIMATION_DURATION);
    tokenAnimation->SetActive(false);
    // Zero says that no hiding is pending, so the next call does not try to stop a routine that
    // has ended.
    hideTokenAnimation_ = 0;
}

void InGameManager::ShakeCamera(double seconds, double strength, int vibrato, double randomness, bool fadeOut) {
    if (!boardRoot_) return;
    // A shake starts from where the board rests, so shakes that overlap never leave it displaced.
    platform::TweenRunner& tweens = GetNode().GetEngine()->Tweens();
    if (boardShake_) tweens.Kill(boardShake_);
    boardRoot_->Rect().position = boardRestPosition_;
    // A strength of 0.2 scene units moves the board by up to about 20 design pixels. The id is
    // cleared on completion, so a later shake does not kill a tween that is already over.
    boardShake_ =
        platform::Shake(*boardRoot_, seconds, strength * DesignPixelsPerSceneUnit, vibrato, randomness, fadeOut)
            .OnComplete([this] { boardShake_ = 0; })
            .Id();
}

// Handles the server's report on the table according to the socket state. While an opponent is
// awaited it feeds the searching screen and seats the board once the report says so; during the
// match it refreshes positions, lives, dice and turn. In other states nothing counts except a
// winner.
void InGameManager::OnPlayerDataFound(const std::string& serverResponse) {
    platform::Json report = PayloadOf(serverResponse);
    if (!report.is_array()) {
        platform::LogWarning("a player report that is no list of seats: " + serverResponse.substr(0, 200));
        return;
    }
    // The winner counts in every state, even before the board is seated or after the match stopped.
    std::string winnerId = CheckWinnerId(report);
    if (!winnerId.empty() && GlobalGameManager::instance) {
        std::vector<std::string>& winners = GlobalGameManager::instance->GetMatchDetails().winnersList;
        if (std::find(winners.begin(), winners.end(), winnerId) == winners.end()) winners.push_back(winnerId);
        ShowWinnerScreen();
    }
    SocketState state = CurrentSocketState();
    if (state == SocketState::WaitingForOpponent) {
        if (SearchingScreenManager* searching = SearchingScreenManager::instance) {
            searching->OnServerResponseFound(report);
            searching->ShowMessage(WAITING_FOR_OPPONENT_TEXT);
        }
        FetchPicturesOf(report);
        // The emptiness test comes first because element 0 is read next. Past this line the report
        // is the starting one, and it goes on into the common part below, so the first turn comes
        // from the same report that seats the board.
        if (report.empty() || !FlagOf(report[0], "isStart")) return;
        StartOnlineMatch(report);
        // A table joined while it runs (a resumed one) is seated with its tokens where the server has them,
        // not in the yards until the next correction.
        ReadPlayerData(report);
        // Done at once, without the delay of the usual correction. It relies on ReadPlayerData
        // having run after the seating, since seats are found by user id.
        PlaceTokensAsReported();
    } else if (state != SocketState::Game_Running) {
        return;
    }
    ReadPlayerData(report);
    // Stored before the turn is switched, because the dice reads the announced face from here.
    // Text that is not a whole integer becomes 0, which the dice takes as no announcement.
    dicenumber1 = IntegerInText(GetPlayerDiceNumber(report)).value_or(0);
    std::string userIdWhosTurn = GetPlayerIdWhosTurn(report);
    // A report that names nobody on turn changes no turn; it still corrects the board, so that the final
    // report shows the final board on a device that missed a move.
    if (!userIdWhosTurn.empty()) {
        SwitchTurn(false, userIdWhosTurn);
    } else {
        GetNode().StartRoutine(SyncTokenPosLater());
    }
}

void InGameManager::FetchPicturesOf(const platform::Json& report) {
    for (const platform::Json& entry : report) {
        std::optional<int> userId = IntegerInText(TextOf(entry, "userId"));
        if (!userId) continue;
        std::string image = TextOf(entry, "image");
        // A bot counts as one here only if the report brings an image address. Otherwise its
        // picture is asked for through the progress request, as for a person.
        bool isBot = Contains(TextOf(entry, "type"), "Bot") && !image.empty();
        DownloadPlayerProfile(*userId, isBot, isBot ? image : "");
    }
}

// The start report seats the board once: the participants in the server's order, the user at the bottom.
void InGameManager::StartOnlineMatch(const platform::Json& report) {
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!game) return;
    // The caller has made sure that the report is not empty, so element 0 exists. The table id is
    // read from that entry alone.
    if (SocketController::instance) SocketController::instance->SetTableId(TextOf(report[0], "tableId"));
    MatchDetails& matchDetails = game->GetMatchDetails();
    matchDetails.playerDetails.clear();
    for (const platform::Json& entry : report) {
        PlayerDetails participant;
        participant.userId = TextOf(entry, "userId");
        participant.userName = TextOf(entry, "userName");
        // Lives may arrive as a floating number or as text and are cut towards zero: 2.7 counts as
        // 2, and a missing count as 0.
        participant.playerLife = static_cast<int>(std::trunc(NumberOf(entry, "totalLifes")));
        participant.isBotPlayer = Contains(TextOf(entry, "type"), "Bot");
        matchDetails.playerDetails.push_back(std::move(participant));
    }
    game->SetMatchDetails(matchDetails);
    // The details are complete before this call, because the seating reads the participant list
    // and the user's place in it. The searching screen is removed afterwards.
    Init(matchDetails);
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyOldScreen(InGameScreens::SearchingScreen);
}

void InGameManager::ReadPlayerData(const platform::Json& report) {
    if (!report.is_array()) return;
    std::vector<PlayerTokenData>& entries = tokenPos.playerTokenPosData;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const platform::Json& entry = report[i];
        std::string userId = TextOf(entry, "userId");
        PlayerScript* seat = GetPlayerObject(userId);
        // The comparison minds the case, so "Inactive" does not contain "Active" and counts as
        // having left; so does a missing status. The stored positions of such an entry are not
        // refreshed.
        if (!Contains(TextOf(entry, "status"), "Active")) {
            if (seat) seat->OnPlayerLeft();
        } else if (i < entries.size()) {
            // The entry follows the order of the report, not the seat number. The user id is kept
            // with it so that the placing can find the right seat.
            entries[i].userId = userId;
            const platform::Json* tokens = platform::FindMember(entry, "fourToken");
            // A missing list or one that is too long leaves the last known positions as they are.
            // A shorter one overwrites the first places and keeps the rest from before.
            if (tokens && tokens->is_array() &&
                tokens->size() <= static_cast<std::size_t>(GameConstant::TOTAL_TOKENS)) {
                entries[i].tokenPos.resize(static_cast<std::size_t>(GameConstant::TOTAL_TOKENS));
                for (std::size_t j = 0; j < tokens->size(); ++j) {
                    entries[i].tokenPos[j] = {IntegerOf((*tokens)[j], "tokenIndex", 0),
                                              IntegerOf((*tokens)[j], "position", 0)};
                }
            }
        }
        if (seat) seat->UpdateLife(static_cast<int>(std::trunc(NumberOf(entry, "totalLifes"))));
        // The boosters ("randomBooster", "choiseBooster") are reported and not used.
    }
}

std::string InGameManager::GetPlayerIdWhosTurn(const platform::Json& report) {
    if (!report.is_array()) return "";
    for (const platform::Json& entry : report) {
        // The first entry flagged as on turn wins. GetPlayerDiceNumber looks for its entry in the
        // same way, so the id and the announced face belong to the same player.
        if (FlagOf(entry, "isturn")) return TextOf(entry, "userId");
    }
    return "";
}

std::string InGameManager::GetPlayerDiceNumber(const platform::Json& report) {
    if (!report.is_array()) return "";
    for (const platform::Json& entry : report) {
        if (FlagOf(entry, "isturn")) return TextOf(entry, "nextturndice");
    }
    return "";
}

std::string InGameManager::CheckWinnerId(const platform::Json& report) {
    if (!report.is_array()) return "";
    for (const platform::Json& entry : report) {
        if (FlagOf(entry, "isWin")) return TextOf(entry, "userId");
    }
    return "";
}

void InGameManager::SyncTokenPos() {
    // The comparison has to come before the placing, which would wipe out the differences it looks
    // for.
    CheckBoardAgainstReport();
    PlaceTokensAsReported();
}

// A report counts every move relayed before it, so a seat whose relayed moves still wait is left to them:
// corrected now, its tokens would walk those moves a second time from where the report has them.
void InGameManager::PlaceTokensAsReported() {
    for (const PlayerTokenData& entry : tokenPos.playerTokenPosData) {
        PlayerScript* seat = entry.userId.empty() ? nullptr : GetPlayerObject(entry.userId);
        if (!seat) continue;
        // A seat that has left is told so again and keeps out of the placing, since its reported
        // positions stopped being refreshed when it went.
        if (seat->IsLeft()) {
            seat->OnPlayerLeft();
            continue;
        }
        if (seat->HasRelayedMovesWaiting()) continue;
        for (std::size_t j = 0; j < entry.tokenPos.size() && j < static_cast<std::size_t>(GameConstant::TOTAL_TOKENS);
             ++j) {
            const TokenPosData& reported = entry.tokenPos[j];
            // The reported number is used as an index into the seat's tokens, so one outside the
            // valid ids is passed over.
            if (!rules::Board::IsValidTokenId(reported.tokenId)) continue;
            if (TokenScript* token = seat->GetAllTokens()[static_cast<std::size_t>(reported.tokenId)])
                token->ValidatePos(reported.tokenPos);
        }
    }
}

// A board at rest that differs from the server's report shows a move played differently here: the
// correction that follows hides it, so it is told in the log.
void InGameManager::CheckBoardAgainstReport() const {
    for (PlayerScript* player : playersScript) {
        // One walking token or waiting move anywhere is enough to skip the comparison: the report
        // may already count moves that are still to be shown, and the difference would say
        // nothing.
        if (player && (player->IsMovingAnyToken() || player->HasRelayedMovesWaiting())) return;
    }
    std::string differences;
    for (const PlayerTokenData& entry : tokenPos.playerTokenPosData) {
        PlayerScript* seat = entry.userId.empty() ? nullptr : GetPlayerObject(entry.userId);
        if (!seat || seat->IsLeft()) continue;
        for (const TokenPosData& reported : entry.tokenPos) {
            if (!rules::Board::IsValidTokenId(reported.tokenId)) continue;
            TokenScript* token = seat->GetAllTokens()[static_cast<std::size_t>(reported.tokenId)];
            // A negative reported position is compared as 0, so a token at 0 does not count as
            // different.
            int expected = std::max(reported.tokenPos, 0);
            if (!token || token->GetCurrentPos() == expected) continue;
            differences += " user " + entry.userId + " token " + std::to_string(reported.tokenId) + " at " +
                           std::to_string(token->GetCurrentPos()) + ", reported " + std::to_string(expected) + ";";
        }
    }
    if (!differences.empty()) platform::LogWarning("the board differs from the table's report:" + differences);
}

// The searching screen shows the seconds left, or the time-out, after which the match is left.
void InGameManager::OnMatchStartCountDownFound(const std::string& serverResponse) {
    SearchingScreenManager* searching = SearchingScreenManager::instance;
    if (!searching) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok()) return;
    // ShowCountDown both updates the screen and tells whether the time is up; any other result
    // leaves the match waiting.
    if (searching->ShowCountDown(parsed.value) == SearchingScreenManager::CountDown::TimedOut)
        GetNode().StartRoutine(LeaveAfterWaitingTimeOut());
}

platform::Routine InGameManager::SyncTokenPosLater() {
    // Together the two delays are what a turn switch waits before its own correction, apart from
    // waiting for relayed moves. The board is thus corrected about equally long after a report
    // with or without a turn.
    co_await platform::Wait(GameConstant::TURN_SWITCH_DELAY_ONLINE + GameConstant::POS_VALIDATE_DELAY);
    SyncTokenPos();
}

platform::Routine InGameManager::LeaveAfterWaitingTimeOut() {
    co_await platform::Wait(WAITING_TIME_OUT_LEAVE_DELAY);
    LoadMainMenu();
}

void InGameManager::OnPlayerTurnCountDownFound(const std::string& serverResponse) {
    if (!currentPlayer) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    const platform::Json* first = parsed.ok() ? platform::FindElement(parsed.value, 0) : nullptr;
    if (!first) return;
    // NumberOf reads a member, so the bare element is wrapped in an object with one. That way 12
    // and "12" both give 12 seconds, and something unreadable gives 0.
    currentPlayer->ShowRemainingTime(static_cast<float>(NumberOf(platform::Json{{"t", *first}}, "t")));
}

void InGameManager::OnDiceResultFound(const std::string& serverResponse) {
    platform::Json roll = PayloadOf(serverResponse);
    std::string userId = TextOf(roll, "userId");
    // Ids are compared as numbers, so "7" and "007" are the same user. If one of them is no
    // integer, the roll is not taken for the user's own.
    std::optional<int> own = IntegerInText(LoggedInUserId());
    std::optional<int> sender = IntegerInText(userId);
    // The user's own roll was shown as it was made.
    if (sender && own && *sender == *own) return;
    // Faces travel as 1 to 6 and are kept as 0 to 5: a 4 becomes 3. A missing face becomes -1 and
    // is turned down, and the warning shows the number after this subtraction.
    int diceNumber = IntegerOf(roll, "diceNumber", 0) - 1;
    if (diceNumber < 0 || diceNumber > 5) {
        platform::LogWarning("Unexpected Dice Number found = " + std::to_string(diceNumber));
        return;
    }
    if (PlayerScript* seat = GetPlayerObject(userId)) seat->OnDiceRollEventFound(static_cast<DiceNumber>(diceNumber));
}

void InGameManager::OnTokenMoveEventFound(const std::string& serverResponse) {
    platform::Json move = PayloadOf(serverResponse);
    std::string userId = TextOf(move, "userId");
    // The user's own move is not played a second time when the server relays it; here the ids are
    // compared as text.
    if (userId == LoggedInUserId()) return;
    int tokenIndex = IntegerOf(move, "tokenIndex", -1);
    int diceNumber = IntegerOf(move, "diceNum", 0) - 1;
    if (diceNumber < 0 || diceNumber > 5) return;
    if (PlayerScript* seat = GetPlayerObject(userId))
        seat->OnTokenMoveEventFound(tokenIndex, static_cast<DiceNumber>(diceNumber));
}

void InGameManager::OnBotFound(const std::string& serverResponse) {
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    const platform::Json* first = parsed.ok() ? platform::FindElement(parsed.value, 0) : nullptr;
    // Each event sets the flag anew: text containing "Yes" raises it, and anything else, an
    // unreadable answer included, lowers it.
    isBotWinner = first && Contains(platform::JsonText(*first).value_or(""), "Yes");
}

void InGameManager::FetchUserData() {
    GlobalGameManager* game = GlobalGameManager::instance;
    // A guest has no stored credentials to log in with.
    if (!game || !game->GetPlayerPersonalDetails().IsLoggedIn()) return;
    if (!services_.sendRequest || !services_.loginBody) {
        platform::LogDebug("the match has no web client: the account is not refreshed");
        return;
    }
    // The answer can arrive after the match scene has gone. The callback therefore asks the node
    // reference first and touches `this` only while the node still exists; the other requests of
    // this class do the same.
    platform::NodeRef self(GetNode());
    services_.sendRequest(RequestType::Login, platform::WriteJson(services_.loginBody()),
                          [self, this](RequestType requestType, const std::string& answer, bool isShowErrorMessage,
                                       const std::string& errorMessage) {
                              if (self.Get())
                                  OnServerResponseFound(requestType, answer, isShowErrorMessage, errorMessage);
                          });
}

void InGameManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool,
                                          const std::string& errorMessage) {
    // Failed and empty answers change nothing, so the account and the pictures stay as they were.
    if (!errorMessage.empty() || serverResponse.empty()) return;
    if (requestType == RequestType::Login) return ApplyLoginAnswer(serverResponse);
    if (requestType == RequestType::GetplayerProgressData) return ApplyProgressAnswer(serverResponse);
}

void InGameManager::ApplyLoginAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    const platform::Json* success = platform::FindMember(answer.value, "success");
    // An answer without a readable integer holds no value, which is unequal to 1 as well, so it is
    // refused along with a reported failure.
    if (!success || platform::JsonInteger(*success) != 1) return;
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!game || !services_.applyLoginResult) return;
    services_.applyLoginResult(answer.value);
    game->SetPlayerPersonalDetails(game->GetPlayerPersonalDetails());
}

void InGameManager::DownloadPlayerProfile(int userId, bool isBot, const std::string& botImageUrl) {
    for (const PlayerProfileImage& cached : playerProfileImageData) {
        // One entry per user is enough to hold back further requests, however many reports name
        // him. A cached id that is no integer does not equal a number and is passed over.
        if (IntegerInText(cached.userId) == userId) return;
    }
    std::string id = std::to_string(userId);
    // The default avatar is entered before anything is asked for. It fills the time until the
    // answer comes, and it makes the test above stop the next report from asking again.
    playerProfileImageData.push_back({id, GetNode().GetEngine()->GetAssets().FindPicture("user_icon/user")});
    platform::NodeRef self(GetNode());
    if (isBot && !botImageUrl.empty()) {
        if (!services_.downloadImage) return;
        std::string url = botImageUrl;
        const std::string& placeholder = GameConstant::BOT_PICTURE_PLACEHOLDER;
        // The search goes on behind the inserted text, so a replacement that itself contained the
        // placeholder would not be replaced over and over. An empty placeholder would be found at
        // every position and the loop would not advance properly, hence the test for it.
        for (std::size_t at = url.find(placeholder); !placeholder.empty() && at != std::string::npos;
             at = url.find(placeholder, at + GameConstant::BOT_PICTURE_SERVER.size())) {
            url.replace(at, placeholder.size(), GameConstant::BOT_PICTURE_SERVER);
        }
        services_.downloadImage(url, "botPic", [self, this, id](platform::PictureRef picture) {
            if (self.Get()) OnPlayerImageSpriteDownloaded(std::move(picture), id);
        });
        return;
    }
    if (!services_.sendRequest) return;
    services_.sendRequest(RequestType::GetplayerProgressData, platform::WriteJson(platform::Json{{"userId", id}}),
                          [self, this](RequestType requestType, const std::string& answer, bool isShowErrorMessage,
                                       const std::string& errorMessage) {
                              if (self.Get())
                                  OnServerResponseFound(requestType, answer, isShowErrorMessage, errorMessage);
                          });
}

void InGameManager::ApplyProgressAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    // The success member is searched as text here, so 1 and "1" both pass.
    if (!answer.ok() || !Contains(platform::MemberText(answer.value, "success").value_or(""), "1")) return;
    const platform::Json* result = platform::FindMember(answer.value, "result");
    if (!result) return;
    std::string userId = TextOf(*result, "userId");
    std::string progressText = TextOf(*result, "playerProgress");
    // Text of ten characters or fewer is taken as no stored progress, and the user is shown with
    // the default avatar.
    if (progressText.size() <= 10) {
        OnPlayerImageSpriteDownloaded(GetNode().GetEngine()->GetAssets().FindPicture("user_icon/user"), userId);
        return;
    }
    // The progress is JSON carried inside a string and may still have its quotes escaped. Dropping
    // the backslashes turns {\"socialId\":\"5\"} into {"socialId":"5"}, which can be parsed.
    progressText.erase(std::remove(progressText.begin(), progressText.end(), '\\'), progressText.end());
    platform::JsonResult progress = platform::ParseJson(progressText);
    if (!progress.ok() || !progress.value.is_object()) return;
    LoadPicture(progress.value, userId);
}

void InGameManager::LoadPicture(const platform::Json& progress, const std::string& userId) {
    const platform::Json* picture = platform::FindMember(progress, "profilePicture");
    // A missing, null or unreadable picture name becomes "user", which leads to the same default
    // icon the cache starts with. Both members hold the latest answer only, so the download
    // callback carries its own copy of the user id.
    pictureData = picture && !picture->is_null() ? platform::JsonText(*picture).value_or("user") : "user";
    socialIdData = TextOf(progress, "socialId");
    // A name containing "facebook" means a download by the social id. Another name is a bundled
    // icon: "cat" is looked up as "user_icon/cat".
    if (Contains(pictureData, "facebook")) {
        if (!services_.downloadImage) return;
        platform::NodeRef self(GetNode());
        services_.downloadImage(GameConstant::FACEBOOK_GRAPH_URL + socialIdData + "/picture?type=large", "facebook",
                                [self, this, userId](platform::PictureRef downloaded) {
                                    if (self.Get()) OnPlayerImageSpriteDownloaded(std::move(downloaded), userId);
                                });
        return;
    }
    OnPlayerImageSpriteDownloaded(GetNode().GetEngine()->GetAssets().FindPicture("user_icon/" + pictureData), userId);
}

void InGameManager::OnPlayerImageSpriteDownloaded(platform::PictureRef picture, const std::string& userId) {
    // A failed download keeps the default avatar.
    if (picture) {
        for (PlayerProfileImage& cached : playerProfileImageData) {
            if (cached.userId == userId) cached.profileImage = picture;
        }
    }
    // The display is refreshed even when the download failed, which shows the avatar already in
    // the cache.
    GetNode().StartRoutine(ShowPicturesNextFrame());
}

platform::Routine InGameManager::ShowPicturesNextFrame() {
    co_await platform::WaitFrame();
    if (SearchingScreenManager* searching = SearchingScreenManager::instance)
        searching->UpdatedUserProfile(playerProfileImageData);
    for (PlayerScript* player : playersScript) {
        if (!player) continue;
        // Seats are matched to the cache by number. A seat whose id is no integer, or has no
        // cached picture, keeps what it shows.
        std::optional<int> userId = IntegerInText(player->GetPlayerData().userId);
        if (platform::PictureRef picture = userId ? GetPlayerImage(*userId) : nullptr)
            player->UpdatedPlayerProfile(picture);
    }
}

platform::PictureRef InGameManager::GetPlayerImage(int userId) const {
    for (const PlayerProfileImage& cached : playerProfileImageData) {
        if (IntegerInText(cached.userId) == userId) return cached.profileImage;
    }
    return nullptr;
}

void InGameManager::ShowMessageAndChat(const std::string& senderId, const std::string& receiverId,
                                       const std::string& title, const std::string& desc) {
    GetNode().StartRoutine(WaitAndShowChatsAndGifts(senderId, title, desc, receiverId));
}

void InGameManager::OnMessageFound(const std::string& serverResponse) {
    platform::Json message = PayloadOf(serverResponse);
    std::string from = TextOf(message, "from");
    // The user's own lines were shown as they were sent.
    if (from == LoggedInUserId()) return;
    GetNode().StartRoutine(
        WaitAndShowChatsAndGifts(from, TextOf(message, "title"), TextOf(message, "desc"), TextOf(message, "to")));
}

// The texts are taken by value because the routine goes on after its caller has returned, and
// OnMessageFound passes texts read from a payload that ends with it. A gift is handed to a routine
// of its own, a chat line is shown in the sender's bubble, and another title is dropped.
platform::Routine InGameManager::WaitAndShowChatsAndGifts(std::string senderId, std::string title, std::string desc,
                                                          std::string receiverId) {
    PlayerScript* sender = GetPlayerObject(senderId);
    if (!sender) co_return;
    if (title == GameConstant::GIFT_IDENTIFIER_TEXT) {
        GetNode().StartRoutine(FlyGift(senderId, receiverId, desc));
        co_return;
    }
    if (title != GameConstant::MESSAGE_IDENTIFIER_TEXT) co_return;
    platform::Node* bubble = sender->GetMessagePopUp();
    if (!bubble) co_return;
    platform::NodeRef bubbleRef(*bubble);
    // Remembered before the bubble is set to zero for the opening; it is the size the opening
    // grows to and the one restored at the end.
    platform::Vec2 scale = bubble->Rect().scale;
    if (bubble->ChildCount() > 0) {
        if (auto* text = bubble->Child(0).GetComponent<platform::Text>()) text->SetText(desc);
    }
    bubble->Rect().scale = {0, 0};
    bubble->SetActive(true);
    platform::ScaleTo(*bubble, scale, ChatBubbleOpenSeconds);
    co_await platform::Wait(GameConstant::MESSAGE_POPUP_ACTIVE_DURATION);
    // The bubble belongs to the scene and may be destroyed during the wait, so the reference is
    // asked before the plain one is used again.
    if (!bubbleRef.Get()) co_return;
    platform::ScaleTo(*bubble, {0, 0}, ChatBubbleCloseSeconds);
    co_await platform::Wait(ChatBubbleHiddenSeconds);
    if (!bubbleRef.Get()) co_return;
    bubble->SetActive(false);
    // Restored while the bubble is hidden, since the next line to be shown takes its full size
    // from here.
    bubble->Rect().scale = scale;
}

platform::Routine InGameManager::FlyGift(std::string senderId, std::string receiverId, std::string giftName) {
    PlayerScript* sender = GetPlayerObject(senderId);
    PlayerScript* receiver = GetPlayerObject(receiverId);
    InGameUiManager* ui = InGameUiManager::instance;
    platform::Node* layer = ui ? ui->LayerNode(ScreenLayers::Layer2) : nullptr;
    // Both seats and the layer are needed before the gift is created, so a sender or receiver who
    // is not seated here leaves nothing behind on the screen.
    if (!sender || !receiver || !layer) co_return;
    platform::Engine& engine = *GetNode().GetEngine();
    platform::TemplateResult made = engine.Templates().Instantiate(ui->GetGiftObject());
    if (!made.ok()) {
        platform::LogError("the gift cannot be shown: " + made.error);
        co_return;
    }
    platform::Node& gift = layer->AddChild(std::move(made.node));
    platform::NodeRef giftRef(gift);
    if (auto* picture = gift.GetComponent<platform::Image>())
        picture->SetPicture(engine.GetAssets().FindPicture("Gift/" + giftName));
    gift.Rect().position = LocalPositionAt(gift, sender->GetGiftPos());
    gift.Rect().scale = {0, 0};
    platform::ScaleTo(gift, {1, 1}, GiftFlightSeconds);
    platform::MoveTo(gift, LocalPositionAt(gift, receiver->GetGiftPos()), GiftFlightSeconds);
    // The gift flies for 0.4 seconds and then rests at the receiver for the remaining time.
    co_await platform::Wait(GiftFlightSeconds + GameConstant::GIFT_ICON_ACTIVE_DURATION);
    // The layer may have lost the gift in the meantime, so it is destroyed only if the reference
    // still finds it.
    if (platform::Node* shown = giftRef.Get()) shown->Destroy();
}
