#include "match/InGameManager.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "match/AIManager.h"
#include "match/ChildFinder.h"
#include "match/MatchObserver.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "match/WorldPlacement.h"
#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Tweens.h"
#include "rules/Board.h"
#include "rules/StackLayout.h"
#include "screens/InGameUiManager.h"

#include <algorithm>
#include <charconv>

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

constexpr int FirstComputerUserId = -100;
constexpr double BackgroundOverscan = 1.2;
// The shake strengths were told in scene units; the board is about ten of them wide.
constexpr double DesignPixelsPerSceneUnit = 100.0;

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
    static const std::string none;
    return GlobalGameManager::instance ? GlobalGameManager::instance->GetPlayerPersonalDetails().userId : none;
}

}  // namespace

void InGameManager::Awake() {
    instance = this;
    std::string missing = BindScene();
    isBound_ = missing.empty();
    if (!isBound_) platform::LogError(GetNode().Path() + ": the match scene lacks " + missing);
}

void InGameManager::OnDestroy() {
    // The old match scene goes a second after the next one came: its hooks were replaced by then.
    if (instance != this) return;
    instance = nullptr;
    if (InGameUiManager::instance) InGameUiManager::instance->hooks = {};
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.stopMatch = nullptr;
}

std::string InGameManager::BindScene() {
    ChildFinder finder(GetNode());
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
    tokenPos.playerTokenPosData.assign(static_cast<std::size_t>(std::max(0, matchDetails.numberOfPlayers)), emptyEntry);
    game->ToggleFirstTimeLoadBool(false);
    FitBackground();
    PlacePanels();
    LogMatchStart(matchDetails.gameMode);
    if (matchDetails.gameMode == GameMode::OFFLINE) StartPracticeMatch(matchDetails);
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
    if (!isBoardInitialised) InitializeBoard(matchDetails);
    if (matchDetails.gameMode == GameMode::OFFLINE) {
        currentPlayer = GetPlayerObject(LoggedInUserId());
        SwitchTurn(false, "");
    }
    if (mainWayPoints && mainWayPoints->Parent()) mainWayPoints->Parent()->Destroy();
    mainWayPoints = childWayPoint = yards_ = nullptr;
}

void InGameManager::InitializeBoard(MatchDetails& matchDetails) {
    isBoardInitialised = true;
    platform::Assets& assets = GetNode().GetEngine()->GetAssets();
    if (auto* picture = board->GetComponent<platform::Image>())
        picture->SetPicture(assets.FindPicture(PictureName("Boards", matchDetails.userChoosenColor)));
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
            RemoveSeat(1);
            RemoveSeat(3);
            break;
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
        color = NextBoardColor(color);
        offset += rules::Board::SEAT_OFFSET_STEP;
    }
}

std::vector<WayPoint> InGameManager::GetWayPoint(int boardColorIndex) const {
    std::vector<WayPoint> path;
    if (!mainWayPoints || !childWayPoint || boardColorIndex < 0 || boardColorIndex >= SEAT_COUNT) return path;
    std::size_t mainCount = mainWayPoints->ChildCount();
    if (mainCount == 0) return path;
    platform::Node* lane = childWayPoint->Find(std::to_string(boardColorIndex));
    path.reserve(mainCount - 1 + (lane ? lane->ChildCount() : 0));
    std::size_t index = static_cast<std::size_t>(rules::Board::SEAT_OFFSET_STEP * boardColorIndex) % mainCount;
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
    bool isOffline = IsOffline();
    co_await platform::Wait(isOffline ? GameConstant::TURN_SWITCH_DELAY_OFFLINE
                                      : GameConstant::TURN_SWITCH_DELAY_ONLINE);
    if (isGameEnded) co_return;
    ResetAllPlayersTurn();
    if (isOffline) {
        if (!isPlayAgain) currentPlayer = GetNextTurn();
    } else {
        currentPlayer = GetPlayerObject(userIdWhosTurn);
    }
    if (currentPlayer) currentPlayer->OnTurnStarted();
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
        if (playersScript[seat] && playersScript[seat]->GetPlayerData().userId == currentPlayer->GetPlayerData().userId)
            current = seat;
    }
    if (current < 0) return nullptr;
    for (int step = 1; step <= SEAT_COUNT; ++step) {
        PlayerScript* candidate = playersScript[(current + step) % SEAT_COUNT];
        if (candidate && candidate->IsAvailable()) return candidate;
    }
    return nullptr;
}

void InGameManager::StopGame() {
    isGameEnded = true;
    for (PlayerScript* player : playersScript) {
        if (player) player->StopGame();
    }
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
            table.MarkSeatLeft(seat);
            continue;
        }
        for (TokenScript* token : player->GetAllTokens()) {
            if (!token) continue;
            int position = token->IsReturningToYard() ? rules::Board::YARD_POS : token->GetCurrentPos();
            table.SetTokenPosition({seat, token->GetTokenId()}, position);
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
    std::vector<PlayersOnSamePos> groups;
    for (const rules::StackGroup& group : rules::StackLayout::GroupTokens(TableSnapshot())) {
        PlayersOnSamePos stack{group.key, {}, group.isOnHorizontalLane};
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
        std::size_t pointIndex = static_cast<std::size_t>(first.GetCurrentPos() - 1);
        platform::Node* layouts = group.isOnHorizontalLane ? tokensHorizontalPosPrefab : tokensVerticalPosPrefab;
        if (pointIndex >= path.size() || !layouts || layouts->ChildCount() == 0) continue;
        const WayPoint& point = path[pointIndex];
        layouts->Rect().position = LocalPositionFor(*layouts, *boardRoot_, point.pos);
        const platform::Node& arrangement = layouts->Child(std::min(group.tokens.size(), layouts->ChildCount()) - 1);
        for (std::size_t k = 0; k < group.tokens.size(); ++k) {
            TokenScript& token = *group.tokens[k];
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
    if (std::find(winners.begin(), winners.end(), playerId) == winners.end()) winners.push_back(playerId);
    if (matchDetails.gameMode != GameMode::OFFLINE) return;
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
    if (!ui || ui->IsScreenActive(InGameScreens::WinnerScreen)) return;
    ui->ShowScreen(InGameScreens::WinnerScreen);
}

void InGameManager::LoadMainMenu() { GetNode().StartRoutine(LeaveMatch()); }

platform::Routine InGameManager::LeaveMatch() {
    if (InGameUiManager::instance) InGameUiManager::instance->ShowScreen(InGameScreens::LoadingScreen);
    if (GlobalGameManager::instance) GlobalGameManager::instance->GetMatchDetails().tableId.clear();
    if (AIManager::instance) AIManager::instance->WriteActionParametrs();
    co_await platform::WaitFrame();
    if (GlobalGameManager::instance) GlobalGameManager::instance->LoadScene(GameScenes::MainMenu);
}

void InGameManager::ShowTokenAnimation() {
    if (!tokenAnimation) return;
    if (hideTokenAnimation_) GetNode().StopRoutine(hideTokenAnimation_);
    tokenAnimation->SetActive(true);
    tokenAnimation->Rect().scale = {0.2, 0.2};
    platform::ScaleTo(*tokenAnimation, {1, 1}, 0.4).SetEase(platform::Ease::OutBack);
    hideTokenAnimation_ = GetNode().StartRoutine(HideTokenAnimationLater());
}

platform::Routine InGameManager::HideTokenAnimationLater() {
    co_await platform::Wait(TOKEN_ANIMATION_DURATION);
    tokenAnimation->SetActive(false);
    hideTokenAnimation_ = 0;
}

void InGameManager::ShakeCamera(double seconds, double strength, int vibrato, double randomness, bool fadeOut) {
    if (!boardRoot_) return;
    // A shake starts from where the board rests, so shakes that overlap never leave it displaced.
    platform::TweenRunner& tweens = GetNode().GetEngine()->Tweens();
    if (boardShake_) tweens.Kill(boardShake_);
    boardRoot_->Rect().position = boardRestPosition_;
    boardShake_ =
        platform::Shake(*boardRoot_, seconds, strength * DesignPixelsPerSceneUnit, vibrato, randomness, fadeOut)
            .OnComplete([this] { boardShake_ = 0; })
            .Id();
}
