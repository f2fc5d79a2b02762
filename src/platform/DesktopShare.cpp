/*
 * Shares a text by copying it to the clipboard and saving a fresh picture of the stage. The two
 * halves are independent: a failed copy does not stop the picture, and the outcome records each
 * for the toast.
 */
#include "platform/DesktopShare.h"

#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/SceneRenderer.h"

#include <ctime>
#include <system_error>

namespace platform {

std::string ShareOutcome::Summary() const {
    std::string text = copied ? "Copied to the clipboard." : "Could not copy to the clipboard.";
    // Share fills either the screenshot path or the error, so one of the two endings always has
    // something to show.
    if (!screenshot.empty()) return text + " Screenshot saved to " + screenshot.string();
    return text + " No screenshot: " + error;
}

ShareOutcome DesktopShare::Share(const std::string& text) {
    ShareOutcome outcome;
    Backend* backend = engine_.GetBackend();
    // Without a backend the copy counts as failed, and SaveScreenshot gives its own reason.
    outcome.copied = backend && backend->SetClipboardText(text);
    std::filesystem::path file = NextScreenshotFile();
    outcome.error = SaveScreenshot(file);
    if (outcome.error.empty()) outcome.screenshot = file;
    return outcome;
}

std::filesystem::path DesktopShare::NextScreenshotFile() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = ScreenshotFolder() / ("share-" + std::string(stamp) + ".png");
    // Stamps go down to the second, so a second share within it gets "-2" and a third "-3" rather
    // than overwriting the first.
    for (int copy = 2; std::filesystem::exists(file); ++copy) {
        file = ScreenshotFolder() / ("share-" + std::string(stamp) + "-" + std::to_string(copy) + ".png");
    }
    return file;
}

std::string DesktopShare::SaveScreenshot(const std::filesystem::path& file) {
    Backend* backend = engine_.GetBackend();
    Renderer* renderer = backend ? backend->GetRenderer() : nullptr;
    if (!renderer) return "this machine cannot draw the screen";
    std::error_code failure;
    std::filesystem::create_directories(file.parent_path(), failure);
    if (failure) return "cannot make " + file.parent_path().string() + ": " + failure.message();
    // Drawn afresh, so the picture shows the screen as it is now, headless runs included.
    RenderStage(engine_.GetStage(), *renderer, engine_.GetScheduler().NowSeconds());
    std::string error;
    // An empty text means success to Share, so a renderer that fails without a reason must still
    // yield one.
    if (!renderer->SavePng(file, error)) return error.empty() ? "cannot save " + file.string() : error;
    return {};
}

}  // namespace platform
