#pragma once

#include "platform/ButtonListener.h"
#include "platform/Component.h"
#include "platform/ImageCodec.h"
#include "platform/PictureFile.h"
#include "platform/Routine.h"

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace platform {

class Engine;

// The desktop's photo album: a panel above every scene listing the PNG and JPEG files of the player's
// picture folders, with a field for typing any other path. The chosen file is read and decoded off the
// main thread; a file that is not a PNG or JPEG picture is refused with a toast and the panel stays open.
// Exactly one of the two handlers is called: `picked` with the image, or `cancelled`.
class PhotoPicker : public Component, public ButtonListener {
public:
    using Picked = std::function<void(DecodedImage)>;
    static constexpr const char* TemplateName = "screens/common/PhotoPicker";
    static constexpr const char* RowTemplateName = "screens/common/PhotoPickerRow";
    static constexpr const char* NodeName = "PhotoPicker";

    PhotoPicker(Picked picked, std::function<void()> cancelled, std::vector<std::filesystem::path> files)
        : picked_(std::move(picked)), cancelled_(std::move(cancelled)), files_(std::move(files)) {}
    ~PhotoPicker() override;

    // Shows a new picker (closing one already open, as cancelled). Nothing when the template cannot be built.
    static PhotoPicker* Open(Engine& engine, const std::vector<std::filesystem::path>& folders, Picked picked,
                             std::function<void()> cancelled);

    // A listed file or the typed path; ignored while a file is being read.
    void Choose(const std::filesystem::path& file);
    void ChooseTypedPath();
    void Cancel();

    const std::vector<std::filesystem::path>& Files() const { return files_; }
    bool IsReading() const { return reading_; }

    void Awake() override;
    void OnDestroy() override;
    void OnClickOnButton(const std::string& eventName) override;

private:
    Routine Read(std::filesystem::path file);
    void AddRows();
    void JoinReader();

    Picked picked_;
    std::function<void()> cancelled_;
    std::vector<std::filesystem::path> files_;
    std::thread reader_;
    bool reading_ = false;
};

}  // namespace platform
