#pragma once

#include "core/RequestType.h"
#include "platform/Json.h"
#include "screens/ScreenController.h"

#include <string>
#include <string_view>

namespace platform {
class Node;
class VerticalLayout;
}  // namespace platform

// The player's money transactions, one page of the back end's list at a time, with buttons for the next and
// the previous page. It serves the transaction history screen, which fetches the first page as it opens,
// and any screen that shows the history as one of its pages ("screens/menu/HistoryPage" with this component
// on it), which calls ShowFirstPage when the page comes into view:
//
//     {"name": "History", "include": "screens/menu/HistoryPage",
//      "components": [{"type": "TransactionRecord", "historyContainer": "List/Content", "fetchOnStart": false}]}
//
// Each page that brings rows replaces the rows on show; a page that brings none keeps the list and the page
// number as they were.
class TransactionRecord : public ScreenController {
public:
    static constexpr const char* RowTemplate = "screens/menu/HistoryRow";
    static constexpr const char* NoRecordText = "No record found";
    static constexpr const char* FrontPageText = "You are on front page";

    TransactionRecord(std::string historyContainerPath, bool fetchOnStart)
        : historyContainerPath_(std::move(historyContainerPath)), fetchOnStart_(fetchOnStart) {}

    void Start() override;

    void ShowFirstPage();
    void FetchHistory(int historyIndex);
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void SpawnHistoryData(const platform::Json& answer);
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    int CurrentPage() const { return currentHistoryPageIndex; }
    // "Date - 5/3/2021   Time - 9:7:3" for "2021-03-05 09:07:03"; "Date - " and the text as it came when it
    // is no date and time.
    static std::string DateText(std::string_view transactionDate);

protected:
    std::string FindElements() override;

private:
    void ChangePage(int step);
    void ReturnToShownPage();
    void ClearRows();

    std::string historyContainerPath_;
    bool fetchOnStart_;
    platform::Node* historyContainer = nullptr;
    int currentHistoryPageIndex = 0;
    int prevPageIndex = 0;
};
