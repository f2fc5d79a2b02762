#pragma once

#include "platform/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// Draws the design space scaled into a window or an off-screen picture with SDL's renderer: pictures as
// textured triangles (so rotation, partial fills and nine-slice stretching all come from one path) and
// text with SDL_ttf in DejaVu Sans. The design space keeps its proportions; the rest is a dark border.
class SdlRenderer final : public Renderer {
public:
    static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, std::string& error);
    // Needs no window and no display.
    static std::unique_ptr<SdlRenderer> Offscreen(int width, int height, std::string& error);
    ~SdlRenderer() override;

    void BeginFrame() override;
    void SetClip(const std::optional<ClipRect>& clip) override;
    void DrawPicture(const PictureDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    void EndFrame() override {}
    [[nodiscard]] bool SavePng(const std::filesystem::path& file, std::string& error) override;
    // Shows the frame in the window (nothing off-screen).
    void Present();

    // The design-space point under a pixel of the output (for the mouse).
    Vec2 ToDesign(double pixelX, double pixelY) const;

    // How a text is set: the pixel size it is drawn at once shrink-to-fit has stepped down, and its lines.
    // A size of 0 when no font could be had.
    struct TextLayout {
        int pixelSize = 0;
        std::vector<std::string> lines;
    };
    TextLayout LayOut(const TextDraw& draw);

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    void UpdateLayout();
    SDL_FPoint ToPixel(Vec2 design) const;
    SDL_Texture* TextureOf(const Picture& picture);
    TTF_Font* FontOf(int pixelSize, bool bold);
    SDL_Texture* LineTexture(TTF_Font* font, int pixelSize, bool bold, const std::string& line, int& width,
                             int& height);
    void DrawQuad(SDL_Texture* texture, const Affine& world, Vec2 lower, Vec2 upper, Vec2 uvLower, Vec2 uvUpper,
                  SDL_Color color);
    void DrawFan(SDL_Texture* texture, const Affine& world, const std::vector<Vec2>& points,
                 const std::vector<Vec2>& uvs, SDL_Color color);
    void DrawSliced(SDL_Texture* texture, const Picture& picture, const Affine& world, Vec2 lower, Vec2 size,
                    SDL_Color color);
    std::vector<std::string> WrapLines(TTF_Font* font, const std::string& text, int maxWidth, bool wrap) const;

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;  // off-screen only
    SDL_Texture* white_ = nullptr;
    int width_ = 0, height_ = 0;
    double scale_ = 1, offsetX_ = 0, offsetY_ = 0;
    std::unordered_map<std::uint64_t, SDL_Texture*> pictures_;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, SDL_Texture*> lines_;
    bool ttfStarted_ = false;
};

}  // namespace platform
