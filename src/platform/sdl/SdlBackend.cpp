#include "platform/sdl/SdlBackend.h"

#include "platform/InputSystem.h"
#include "platform/Log.h"

#include <cstdlib>

namespace platform {

namespace {

// A variable that is set but empty counts as not set.
bool NamesDisplay(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open(int width, int height, std::string& error) {
    // Without a display SDL quietly falls back to drawing into nothing; a player would see no window at all.
    bool driverChosen = NamesDisplay("SDL_VIDEODRIVER");
    if (!driverChosen && !NamesDisplay("DISPLAY") && !NamesDisplay("WAYLAND_DISPLAY")) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        // No backend object exists yet to clean up, so the subsystems are shut down here. A driver
        // named in SDL_VIDEODRIVER skips this check, which lets offscreen or dummy be picked on
        // purpose.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display server answered";
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    backend->window_ = SDL_CreateWindow("Quilla Ludo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // From here on an early return destroys the half-built backend, and its destructor closes
    // whatever was opened.
    if (!backend->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    backend->renderer_ = SdlRenderer::ForWindow(backend->window_, error);
    if (!backend->renderer_) return nullptr;
    std::string audioError;
    backend->audio_ = SdlAudio::Open(audioError);
    if (!backend->audio_) LogWarning(audioError + "; the game stays silent");
    SDL_StartTextInput();
    return backend;
}

SdlBackend::~SdlBackend() {
    // Members would otherwise be destroyed after this body, when the window and the video
    // subsystem are already gone; the renderer has to go before its window.
    audio_.reset();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Audio& SdlBackend::GetAudio() {
    if (audio_) return *audio_;
    return silentAudio_;
}

void SdlBackend::HandleKey(const SDL_KeyboardEvent& key, InputSystem& input) {
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: input.KeyDown(Key::Back); break;
        case SDLK_BACKSPACE: input.BackspaceKey(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: input.KeyDown(Key::Enter); break;
        case SDLK_TAB: input.KeyDown(Key::Tab); break;
        case SDLK_a:
            // While a field has the focus the letter arrives as SDL_TEXTINPUT, so it must not act
            // as a shortcut too.
            if (!input.FocusedField()) input.KeyDown(Key::A);
            break;
        case SDLK_s:
            if (!input.FocusedField()) input.KeyDown(Key::S);
            break;
        default: break;
    }
}

void SdlBackend::PumpEvents(InputSystem& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    input.PointerDown(renderer_->ToDesign(event.button.x, event.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    input.PointerUp(renderer_->ToDesign(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK)
                    input.PointerMove(renderer_->ToDesign(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                // The position is asked for separately, and the sign is turned round: one notch up
                // (y = 1) is passed on as -80.
                input.Wheel(renderer_->ToDesign(x, y), -event.wheel.y * 80.0);
                break;
            }
            case SDL_KEYDOWN:
                // A held key counts once, except Backspace, which keeps repeating.
                if (!event.key.repeat || event.key.keysym.sym == SDLK_BACKSPACE) HandleKey(event.key, input);
                break;
            case SDL_TEXTINPUT: input.TextTyped(event.text.text); break;
            default: break;
        }
    }
}

}  // namespace platform
