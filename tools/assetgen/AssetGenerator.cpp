/*
 * Builds the asset set in two phases. The Make functions only queue closures; RunJobs then
 * executes the queue on several threads, where the closures paint or synthesize and hand the
 * result to the catalog. Run fixes the order: clear, queue, execute, then write the template and
 * the manifest. The queue is filled by one thread and left unchanged while workers read it, so it
 * needs no lock; the catalog guards its own records.
 */
#include "tools/assetgen/AssetGenerator.h"

#include "tools/assetgen/AvatarPainter.h"
#include "tools/assetgen/BoardPainter.h"
#include "tools/assetgen/DicePainter.h"
#include "tools/assetgen/GiftPainter.h"
#include "tools/assetgen/IconPainter.h"
#include "tools/assetgen/InterfacePainter.h"
#include "tools/assetgen/LogoPainter.h"
#include "tools/assetgen/MusicLoop.h"
#include "tools/assetgen/PanelPainter.h"
#include "tools/assetgen/SoundEffects.h"
#include "tools/assetgen/TokenPainter.h"
#include "tools/assetgen/WayPointTemplate.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

namespace assetgen {

AssetGenerator::AssetGenerator(std::filesystem::path outputFolder, std::vector<std::string> onlyPrefixes)
    : catalog_(std::move(outputFolder)), onlyPrefixes_(std::move(onlyPrefixes)) {}

bool AssetGenerator::Run() {
    const std::filesystem::path& output = catalog_.OutputFolder();
    std::error_code ignored;
    // The prefix list plays no part here, so a run limited to some names also removes the files of
    // the others. Errors are dropped because a folder that does not exist yet is no reason to
    // stop.
    for (const char* folder : {"pictures", "sounds", "templates/generated"})
        std::filesystem::remove_all(output / folder, ignored);
    // Without an error_code this call throws, so a run that cannot have its output folder ends
    // before work is queued.
    std::filesystem::create_directories(output);
    MakeBoards();
    MakeTokens();
    MakeDice();
    MakePanels();
    MakeAvatars();
    MakeGifts();
    MakeIcons();
    MakeInterface();
    MakeSounds();
    // Returns only when the queue is finished, which the manifest and the counts below rely on.
    RunJobs();
    bool wroteTemplate = WayPointTemplate::Write(output / "templates" / "generated" / "MatchWayPoints.json");
    bool wroteManifest = catalog_.WriteManifest();
    std::cout << "quilla-assetgen: " << catalog_.PictureCount() << " pictures, " << catalog_.SoundCount()
              << " sounds in " << output.string() << '\n';
    // Results are combined only at the end, so one picture that fails to write does not keep the
    // others, the template or the manifest from being tried.
    return wroteTemplate && wroteManifest && catalog_.FailureCount() == 0;
}

bool AssetGenerator::Wants(const std::string& name) const {
    if (onlyPrefixes_.empty()) return true;
    // Prefixes are compared with the full asset name, including its group but not the pictures or
    // sounds folder: "UI/Tab" selects both UI/Tab and UI/TabSelected, while "Tab" selects neither.
    for (const std::string& prefix : onlyPrefixes_) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

void AssetGenerator::Picture(const std::string& name, const std::function<Canvas()>& paint,
                             std::optional<SliceBorder> slice) {
    if (!Wants(name)) return;
    // Name, painter and slice are captured by value because the job runs after this call has
    // returned and its arguments are gone.
    jobs_.push_back([this, name, paint, slice] { catalog_.AddPicture(name, paint(), slice); });
}

void AssetGenerator::RunJobs() {
    // Pictures are independent of each other, so they are drawn on every core the build allows.
    std::atomic<std::size_t> next{0};
    // The atomic increment gives each index to exactly one worker. With three jobs, the workers
    // take 0, 1 and 2, and whoever draws 3 or more leaves the loop, so quick threads pick up more
    // work than slow ones.
    auto worker = [this, &next] {
        for (std::size_t job = next++; job < jobs_.size(); job = next++) jobs_[job]();
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1. On
    // 12 hardware threads it gives 8: seven started here, plus the calling thread.
    unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < threadCount; ++i) threads.emplace_back(worker);
    worker();
    // Joining must come before the queue is cleared and before next goes out of scope, since the
    // workers use both by reference.
    for (std::thread& thread : threads) thread.join();
    jobs_.clear();
}

void AssetGenerator::MakeBoards() {
    for (BoardColor color : Palette::kBoardColors) {
        // The colour is captured by value, as the loop variable no longer exists when the job
        // runs.
        Picture("Boards/" + Palette::Name(color), [color] { return BoardPainter(color).PaintBoard(); });
    }
    Picture("Boards/Frame", [] { return BoardPainter::PaintFrame(); });
}

void AssetGenerator::MakeTokens() {
    for (BoardColor color : Palette::kBoardColors) {
        Picture("Tokens/" + Palette::Name(color), [color] { return TokenPainter::PaintToken(color); });
        Picture("Left/" + Palette::Name(color), [color] { return TokenPainter::PaintLeftMarker(color); });
    }
    Picture("Tokens/ActiveTokenEffect", [] { return TokenPainter::PaintActiveTokenEffect(); });
}
void AssetGenerator::MakeDice() {
    for (BoardColor color : Palette::kBoardColors) {
        // Only the start of a folder name: the loops below append "Dice/" for the faces and
        // "DiceAnimation/" for the roll.
        std::string folder = "Dices/" + Palette::Name(color);
        for (int pips = 1; pips <= 6; ++pips) {
            Picture(folder + "Dice/" + std::to_string(pips),
                    [color, pips] { return DicePainter::PaintFace(color, pips); });
        }
        for (int frame = 0; frame < DicePainter::kRollFrames; ++frame) {
            // Padded to two digits so that names sort in frame order: 7 becomes "07", 12 stays
            // "12".
            std::string number = (frame < 10 ? "0" : "") + std::to_string(frame);
            Picture(folder + "DiceAnimation/" + number,
                    [color, frame] { return DicePainter::PaintRollFrame(color, frame); });
        }
    }
    Picture("Dices/Glow", [] { return DicePainter::PaintGlow(); });
}
void AssetGenerator::MakePanels() {
    for (BoardColor color : Palette::kBoardColors) {
        // The slice goes only into the manifest entry; it does not change the painted pixels.
        Picture(
            "Panels/" + Palette::Name(color), [color] { return PanelPainter::PaintSeatPanel(color); },
            PanelPainter::kSeatPanelSlice);
    }
    Picture(
        "Panels/TurnGlow", [] { return PanelPainter::PaintTurnGlow(); }, PanelPainter::kTurnGlowSlice);
    Picture(
        "Panels/TimerBar", [] { return PanelPainter::PaintTimerBar(); }, PanelPainter::kTimerBarSlice);
    Picture("Panels/Arrow", [] { return PanelPainter::PaintTurnArrow(); });
    Picture("Life/Full", [] { return PanelPainter::PaintLife(true); });
    Picture("Life/Empty", [] { return PanelPainter::PaintLife(false); });
}
void AssetGenerator::MakeAvatars() {
    for (const std::string& name : AvatarPainter::AvatarNames()) {
        // The painter draws into a canvas it is given, so the job creates one of the matching size
        // and returns it.
        Picture("user_icon/" + name, [name] {
            Canvas canvas(AvatarPainter::kAvatarSize, AvatarPainter::kAvatarSize);
            AvatarPainter::Paint(name, canvas);
            return canvas;
        });
    }
}
void AssetGenerator::MakeGifts() {
    for (const std::string& name : GiftPainter::GiftNames()) {
        Picture("Gift/" + name, [name] {
            Canvas canvas(GiftPainter::kGiftSize, GiftPainter::kGiftSize);
            GiftPainter::Paint(name, canvas);
            return canvas;
        });
    }
}
void AssetGenerator::MakeIcons() {
    for (const std::string& name : IconPainter::IconNames()) {
        Picture("Icons/" + name, [name] {
            Canvas canvas(IconPainter::kIconSize, IconPainter::kIconSize);
            IconPainter::PaintIcon(name, canvas);
            return canvas;
        });
        // The coin gets an icon but no glyph; the other names get both.
        if (name == "coin") continue;
        Picture("Glyphs/" + name, [name] {
            Canvas canvas(IconPainter::kIconSize, IconPainter::kIconSize);
            IconPainter::PaintGlyph(name, canvas);
            return canvas;
        });
    }
}
void AssetGenerator::MakeInterface() {
    using Painter = InterfacePainter;
    for (const ButtonStyle& style : Painter::ButtonStyles()) {
        // Copies just the colour, so the queued jobs hold no reference to the style list.
        Color face = style.face;
        Picture(
            "UI/Button" + style.name, [face] { return Painter::PaintButton(face, false); }, Painter::kButtonSlice);
        Picture(
            "UI/Button" + style.name + "Pressed", [face] { return Painter::PaintButton(face, true); },
            Painter::kButtonSlice);
    }
    Picture(
        "UI/Panel", [] { return Painter::PaintPanel(); }, Painter::kPanelSlice);
    Picture(
        "UI/PanelDark", [] { return Painter::PaintDarkPanel(); }, Painter::kPanelSlice);
    Picture(
        "UI/Card", [] { return Painter::PaintCard(); }, Painter::kCardSlice);
    Picture(
        "UI/Input", [] { return Painter::PaintInput(); }, Painter::kInputSlice);
    Picture("UI/ToggleOn", [] { return Painter::PaintToggle(true); });
    Picture("UI/ToggleOff", [] { return Painter::PaintToggle(false); });
    Picture(
        "UI/BarFrame", [] { return Painter::PaintBarFrame(); }, Painter::kBarSlice);
    Picture(
        "UI/BarFill", [] { return Painter::PaintBarFill(); }, SliceBorder{16, 15, 16, 15});
    Picture("UI/Background", [] { return Painter::PaintBackground(); });
    Picture("UI/Logo", [] { return LogoPainter::Paint(); });
    Picture("UI/PhotoFrame", [] { return Painter::PaintPhotoFrame(); });
    Picture("UI/PhotoMask", [] { return Painter::PaintPhotoMask(); });
    Picture("UI/White", [] { return Painter::PaintWhite(); });
    Picture("UI/Circle", [] { return Painter::PaintCircle(); });
    Picture("UI/Glow", [] { return Painter::PaintGlow(); });
    Picture(
        "UI/Bubble", [] { return Painter::PaintChatBubble(); }, Painter::kBubbleSlice);
    Picture(
        "UI/Header", [] { return Painter::PaintHeader(); }, Painter::kHeaderSlice);
    // Zero top and bottom borders leave only the 40 pixels at the left and right ends unscaled.
    Picture(
        "UI/Divider", [] { return Painter::PaintDivider(); }, SliceBorder{40, 0, 40, 0});
    Picture("UI/Spinner", [] { return Painter::PaintSpinner(); });
    Picture("UI/Checkbox", [] { return Painter::PaintCheckbox(false); });
    Picture("UI/CheckboxOn", [] { return Painter::PaintCheckbox(true); });
    Picture(
        "UI/Tab", [] { return Painter::PaintTab(false); }, Painter::kTabSlice);
    Picture(
        "UI/TabSelected", [] { return Painter::PaintTab(true); }, Painter::kTabSlice);
}
void AssetGenerator::MakeSounds() {
    // The effects share one noise source, so they are made in one job, in order, to come out the same every build.
    jobs_.push_back([this] {
        SoundEffects effects;
        for (const std::string& name : SoundEffects::Names()) {
            // The filter is applied inside the job, so this job is queued even if no effect is
            // wanted.
            if (Wants(name)) catalog_.AddSound(name, effects.Make(name));
        }
    });
    // Music does not use the effects object above, so it is a job of its own and can run beside
    // the effects.
    if (Wants("Music")) jobs_.push_back([this] { catalog_.AddSound("Music", MusicLoop().Compose()); });
}

}  // namespace assetgen
