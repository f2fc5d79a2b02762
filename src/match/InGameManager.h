#pragma once

#include "core/GameEnums.h"
#include "core/MatchDetails.h"
#include "match/MatchServices.h"
#include "match/PlayersOnSamePos.h"
#include "match/TokenPos.h"
#include "match/WayPoint.h"
#include "online/OnlineMatchListener.h"
#include "online/PlayerProfileImage.h"
#include "platform/Component.h"
#include "platform/Json.h"
#include "platform/Picture.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "rules/TableState.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class Node;
}
class DiceSource;
class MatchObserver;
class PlayerScript;
class TokenChoiceSource;
class TokenScript;

// The match driver of the match scene: it seats the board, switches turns, lays out tokens that share a
// square, records finishes and opens the results. The seats, tokens and dice play their own parts of a
// turn and call back here. Online it is the game-server client's listener: the server's reports seat the
// board, name the turns and the dice, and correct the positions; the other players' rolls, moves, chat
// lines and gifts are replayed here.
class InGameManager : public platform::Component, public OnlineMatchListener {
public:
    static InGameManager* instance;
    static constexpr int SEAT_COUNT = 4;
    static constexpr double WINNER_SCREEN_DELAY = 2.0;
    static constexpr double TOKEN_ANIMATION_DURATION = 2.0;
    // How long the searching screen shows the time-out before the match is left.
    static constexpr double WAITING_TIME_OUT_LEAVE_DELAY = 2.0;
    static constexpr const char* WAITING_FOR_OPPONENT_TEXT = "Waiting For Opponent";
    // The longest the user's turn waits for the opponents' relayed moves to play out on his board; the
    // server's turn timer runs meanwhile.
    static constexpr double RELAYED_MOVES_WAIT_LIMIT = 3.0;

    explicit InGameManager(MatchServices services = {});

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Init(MatchDetails& matchDetails);
    void InitializeBoard(MatchDetails& matchDetails);
    std::vector<WayPoint> GetWayPoint(int boardColorIndex) const;
    PlayerScript* GetPlayerObject(const std::string& id) const;
    const std::array<PlayerScript*, SEAT_COUNT>& GetAllPlayers() const { return playersScript; }
    platform::PictureRef GetPlayerProfileBg(int colorName) const;

    void SwitchTurn(bool isPlayAgain, std::string userIdWhosTurn);
    void ResetAllPlayersTurn();
    PlayerScript* GetNextTurn() const;
    PlayerScript* GetCurrentPlayer() const { return currentPlayer; }
    bool IsGameEnded() const { return isGameEnded; }
    void StopGame();

    std::vector<TokenScript*> GetTokensAtPos(int globalPos) const;
    // The token the rules call `token`, or nullptr when its seat is empty.
    TokenScript* GetToken(rules::TokenRef token) const;
    void ValidateTokensOnSamePos();
    void ManagePlayersOnSamePos();
    void AdjustTokens(const std::vector<PlayersOnSamePos>& playersOnSamePos);

    void OnPlayerWin(const std::string& playerId);
    void ShowWinnerScreen();
    void ShowWinning();
    void LoadMainMenu() override;

    void OnPlayerDataFound(const std::string& serverResponse) override;
    void OnMatchStartCountDownFound(const std::string& serverResponse) override;
    void OnPlayerTurnCountDownFound(const std::string& serverResponse) override;
    void OnDiceResultFound(const std::string& serverResponse) override;
    void OnTokenMoveEventFound(const std::string& serverResponse) override;
    void OnMessageFound(const std::string& serverResponse) override;
    void OnBotFound(const std::string& serverResponse) override;
    void ShowMessageAndChat(const std::string& senderId, const std::string& receiverId, const std::string& title,
                            const std::string& desc) override;

    // Queries on a parsed report (the array of seat entries).
    void ReadPlayerData(const platform::Json& report);
    static std::string GetPlayerIdWhosTurn(const platform::Json& report);
    static std::string GetPlayerDiceNumber(const platform::Json& report);
    static std::string CheckWinnerId(const platform::Json& report);
    // Puts every token where the server's latest report has it.
    void SyncTokenPos();

    // Refreshes the user's account (balances) with the stored credentials.
    void FetchUserData();
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    // The participants' pictures, fetched once per user id and shown on the seats and the searching screen.
    void DownloadPlayerProfile(int userId, bool isBot, const std::string& botImageUrl);
    platform::PictureRef GetPlayerImage(int userId) const;
    void OnPlayerImageSpriteDownloaded(platform::PictureRef picture, const std::string& userId);
    const std::vector<PlayerProfileImage>& GetPlayerProfileImageData() const { return playerProfileImageData; }

    // The table as the rules see it: the seats present, who left, and where every token stands. A token
    // walking back after a capture is already in its yard.
    rules::TableState TableSnapshot() const;
    void ShowTokenAnimation();
    // The board shakes where a camera would: the whole board moves, and comes back to rest.
    void ShakeCamera(double seconds, double strength, int vibrato, double randomness, bool fadeOut);
    bool IsOffline() const;
    // The frame in which paths, yards and stack slots are given (see WorldPlacement.h).
    platform::Node* BoardFrame() const { return boardRoot_; }

    // Every seat, the user's too, played by the computer: the simulation's matches.
    void SetAutoPlay(bool isAutoPlay) { isAutoPlay_ = isAutoPlay; }
    bool IsAutoPlay() const { return isAutoPlay_; }
    void SetObserver(MatchObserver* observer) { observer_ = observer; }
    MatchObserver* Observer() const { return observer_; }
    void SetDiceSource(DiceSource* diceSource) { diceSource_ = diceSource; }
    DiceSource* GetDiceSource() const { return diceSource_; }
    void SetChoiceSource(TokenChoiceSource* choiceSource) { choiceSource_ = choiceSource; }
    TokenChoiceSource* GetChoiceSource() const { return choiceSource_; }

    bool isBoardInitialised = false;
    bool isGameEnded = false;
    bool isBotWinner = false;
    TokenPos tokenPos;
    int dicenumber1 = 0;
    // The seat whose "Gift" button was pressed last.
    PlayerScript* targetPlayerForGift = nullptr;
    std::string pictureData;
    std::string socialIdData;

private:
    std::string BindScene();
    void StartPracticeMatch(MatchDetails& matchDetails);
    void FitBackground();
    void PlacePanels();
    void RemoveEmptySeats(const MatchDetails& matchDetails);
    void RemoveSeat(int seat);
    void SeatParticipants(MatchDetails& matchDetails);
    void PutTokensInYards();
    void InstallUiHooks();
    void LogMatchStart(GameMode mode);
    std::vector<PlayersOnSamePos> GroupTokensOnSamePos() const;
    platform::Routine SwitchTurnAfterDelay(bool isPlayAgain, std::string userIdWhosTurn);
    platform::Routine ValidateTokensAfterDelay();
    platform::Routine ShowWinningAfterDelay();
    platform::Routine HideTokenAnimationLater();
    platform::Routine LeaveMatch();
    platform::Routine LeaveAfterWaitingTimeOut();
    platform::Routine SyncTokenPosLater();
    platform::Routine ShowPicturesNextFrame();
    platform::Routine WaitAndShowChatsAndGifts(std::string senderId, std::string title, std::string desc,
                                               std::string receiverId);
    platform::Routine FlyGift(std::string senderId, std::string receiverId, std::string giftName);
    void StartOnlineMatch(const platform::Json& report);
    void FetchPicturesOf(const platform::Json& report);
    void CheckBoardAgainstReport() const;
    // Whether an opponent's relayed move still walks, or waits to, on this board.
    bool IsAnOpponentsMovePlaying() const;
    // Puts every token where the last report has it, without telling a difference.
    void PlaceTokensAsReported();
    void LoadPicture(const platform::Json& progress, const std::string& userId);
    void ApplyLoginAnswer(const std::string& serverResponse);
    void ApplyProgressAnswer(const std::string& serverResponse);

    std::array<PlayerScript*, SEAT_COUNT> playersScript{};
    std::array<platform::Node*, SEAT_COUNT> playerBoardUI{};
    platform::Node* UiPosRef = nullptr;
    platform::Node* board = nullptr;
    platform::Node* boardRoot_ = nullptr;
    platform::Node* background = nullptr;
    platform::Node* mainWayPoints = nullptr;
    platform::Node* childWayPoint = nullptr;
    platform::Node* yards_ = nullptr;
    platform::Node* tokensHorizontalPosPrefab = nullptr;
    platform::Node* tokensVerticalPosPrefab = nullptr;
    platform::Node* tokenAnimation = nullptr;
    PlayerScript* currentPlayer = nullptr;
    platform::RoutineId hideTokenAnimation_ = 0;
    platform::TweenId boardShake_ = 0;
    platform::Vec2 boardRestPosition_;
    bool isBound_ = false;
    bool isAutoPlay_ = false;
    MatchServices services_;
    std::vector<PlayerProfileImage> playerProfileImageData;
    MatchObserver* observer_ = nullptr;
    DiceSource* diceSource_ = nullptr;
    TokenChoiceSource* choiceSource_ = nullptr;
    // Counts the turn switches, so that one still waiting when a newer report came does nothing.
    int turnSwitches_ = 0;
};
