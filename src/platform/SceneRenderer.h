#pragma once

namespace platform {

class Renderer;
class Stage;

// Draws every scene on the stage, back to front: each node's Image, then its Text or its InputField's text.
// Pressed buttons show their pressed picture or darken; a focused field shows a caret.
void RenderStage(const Stage& stage, Renderer& renderer, double nowSeconds);

}  // namespace platform
