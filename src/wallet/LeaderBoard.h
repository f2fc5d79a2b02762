#pragma once

#include "core/RequestType.h"
#include "platform/Json.h"
#include "screens/ScreenController.h"
#include "wallet/LeaderBoardDetails.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Node;
}

// The top players by available balance, asked for once as the screen opens and ranked here, highest first.
class LeaderBoard : public ScreenController {
public:
    static constexpr const char* RowTemplate = "screens/menu/LeaderBoardRow";
    static constexpr const char* ContainerPath = "List/Content";

    void Start() override;

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    // The rows of a `result` list in rank order: by balance, highest first, equal balances in the order they
    // came. A balance that is no number, or not above zero, shows as "0".
    static std::vector<LeaderBoardDetails> Rank(const platform::Json& result);

protected:
    std::string FindElements() override;

private:
    void ShowRows(const std::vector<LeaderBoardDetails>& rows);

    platform::Node* leadreBoardContainer = nullptr;
};
