#pragma once

#include "tools/assetgen/AssetCatalog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// Makes the whole set: clears what an earlier run left, then draws, synthesizes and writes
// everything the game loads, and the manifest last. Each picture is one job; jobs run in parallel.
class AssetGenerator {
public:
    AssetGenerator(std::filesystem::path outputFolder, std::vector<std::string> onlyPrefixes = {});

    bool Run();

private:
    bool Wants(const std::string& name) const;
    void Picture(const std::string& name, const std::function<Canvas()>& paint,
                 std::optional<SliceBorder> slice = std::nullopt);
    void MakeBoards();
    void MakeTokens();
    void MakeDice();
    void MakePanels();
    void MakeAvatars();
    void MakeGifts();
    void MakeIcons();
    void MakeInterface();
    void MakeSounds();
    void RunJobs();

    AssetCatalog catalog_;
    std::vector<std::string> onlyPrefixes_;
    std::vector<std::function<void()>> jobs_;
};

}  // namespace assetgen
