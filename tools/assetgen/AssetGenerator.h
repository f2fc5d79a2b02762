#pragma once

#include "tools/assetgen/AssetCatalog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// Makes the whole set: clears what an earlier run left, then draws, synthesizes and writes
// everything the game loads, and the manifest last.
class AssetGenerator {
public:
    AssetGenerator(std::filesystem::path outputFolder, std::vector<std::string> onlyPrefixes = {});

    bool Run();

private:
    bool Wants(const std::string& name) const;
    void Picture(const std::string& name, const std::function<Canvas()>& paint, std::optional<SliceBorder> slice = std::nullopt);
    void MakeBoards();
    void MakeTokens();
    void MakeDice();
    void MakePanels();
    void MakeAvatars();
    void MakeGifts();
    void MakeIcons();
    void MakeInterface();
    void MakeSounds();

    AssetCatalog catalog_;
    std::vector<std::string> onlyPrefixes_;
};

}  // namespace assetgen
