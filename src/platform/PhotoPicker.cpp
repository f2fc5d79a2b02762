/*
 * Shows a panel of picture files and reports the outcome through one of two handlers. Open builds
 * the panel from a template, and waking it fills the list; a click on a row or a typed path ends
 * in Choose, which starts the Read routine. Read loads the file on a worker thread, waits for the
 * result, and either shows a toast and lets the player try again or closes the panel and passes
 * the image on.
 */
#include "platform/PhotoPicker.h"

#include "platform/AsyncResult.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/PictureFolders.h"
#include "platform/Text.h"
#include "platform/ToastOverlay.h"
#include "platform/VerticalLayout.h"

namespace platform {

// Destroying a std::thread that is still joinable ends the program, so the reader is joined here
// as well as in OnDestroy.
PhotoPicker::~PhotoPicker() { JoinReader(); }

PhotoPicker* PhotoPicker::Open(Engine& engine, const std::vector<std::filesystem::path>& folders, Picked picked,
                               std::function<void()> cancelled) {
    Node& overlay = engine.GetStage().Overlay();
    if (Node* old = overlay.Find(NodeName)) {
        // The old panel's cancelled handler runs here, before the new panel is built.
        if (auto* open = old->GetComponent<PhotoPicker>()) open->Cancel();
    }
    TemplateResult built = engine.Templates().Instantiate(TemplateName);
    if (!built.ok()) {
        LogError("cannot show the photo picker: " + built.error);
        return nullptr;
    }
    built.node->SetName(NodeName);
    // The component is added before the node joins the overlay, so it is in place when AddChild
    // wakes the tree.
    auto& picker = built.node->AddComponent<PhotoPicker>(std::move(picked), std::move(cancelled),
                                                         PictureFolders::PictureFiles(folders));
    overlay.AddChild(std::move(built.node));
    return &picker;
}

void PhotoPicker::Awake() { AddRows(); }

void PhotoPicker::AddRows() {
    Node* content = GetNode().Find("Panel/List/Content");
    Engine* engine = GetNode().GetEngine();
    if (!content || !engine) return;
    if (Node* empty = GetNode().Find("Panel/Empty")) empty->SetActive(files_.empty());
    for (const std::filesystem::path& file : files_) {
        TemplateResult row = engine->Templates().Instantiate(RowTemplateName);
        if (!row.ok()) {
            LogError("cannot list a photo: " + row.error);
            return;
        }
        if (Node* label = row.node->Find("Label")) {
            if (auto* text = label->GetComponent<Text>()) text->SetText(file.filename().string());
        }
        // The row keeps its own copy of the path, so it does not depend on the loop variable.
        if (auto* button = row.node->GetComponent<Button>()) button->SetOnClick([this, file] { Choose(file); });
        content->AddChild(std::move(row.node));
    }
    if (auto* layout = content->GetComponent<VerticalLayout>()) layout->Arrange();
}

void PhotoPicker::OnClickOnButton(const std::string& eventName) {
    if (eventName == "open") return ChooseTypedPath();
    if (eventName == "cancel") return Cancel();
    LogError("UnHandlled Event found in PhotoPicker: " + eventName);
}

void PhotoPicker::ChooseTypedPath() {
    Node* field = GetNode().Find("Panel/Path");
    auto* input = field ? field->GetComponent<InputField>() : nullptr;
    std::string typed = input ? input->GetText() : std::string();
    Engine* engine = GetNode().GetEngine();
    if (typed.empty()) {
        if (engine) ToastOverlay::Show(*engine, "Type the path of a PNG or JPEG picture first");
        return;
    }
    Choose(PictureFolders::ExpandTypedPath(typed));
}

void PhotoPicker::Choose(const std::filesystem::path& file) {
    // Only one read runs at a time, and a closing panel takes no further choice.
    if (reading_ || GetNode().IsDestroying()) return;
    reading_ = true;
    GetNode().StartRoutine(Read(file));
}

void PhotoPicker::Cancel() {
    if (GetNode().IsDestroying()) return;
    picked_ = nullptr;
    // Both handlers are emptied before the call, so a handler that reenters the picker cannot set
    // off a second report.
    std::function<void()> cancelled = std::move(cancelled_);
    cancelled_ = nullptr;
    GetNode().Destroy();
    if (cancelled) cancelled();
}

// The path is taken by value because the routine outlives the call that started it.
Routine PhotoPicker::Read(std::filesystem::path file) {
    Engine& engine = *GetNode().GetEngine();
    auto created = AsyncResult<PictureFileResult>::Create(engine.GetScheduler());
    // An earlier refused file leaves a finished but joinable thread, and assigning over a joinable
    // thread would end the program.
    JoinReader();
    // The thread works on copies and never touches the picker.
    reader_ = std::thread([file, resolver = created.second] { resolver.Resolve(PictureFile::Load(file)); });
    PictureFileResult result = co_await created.first;
    // Cleared before the check, so after a refused file the player can choose again.
    reading_ = false;
    if (!result.ok()) {
        ToastOverlay::Show(engine, result.error);
        co_return;
    }
    Picked picked = std::move(picked_);
    picked_ = nullptr;
    cancelled_ = nullptr;
    GetNode().Destroy();
    if (picked) picked(std::move(*result.image));
}

// Blocks until a load under way has finished.
void PhotoPicker::OnDestroy() { JoinReader(); }

void PhotoPicker::JoinReader() {
    if (reader_.joinable()) reader_.join();
}

}  // namespace platform
