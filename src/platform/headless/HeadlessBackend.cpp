/*
 * Builds the off-screen renderer on the first request and keeps it; a failed attempt is logged
 * once and not retried.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/Log.h"

namespace platform {

Renderer* HeadlessBackend::GetRenderer() {
    if (renderer_ || rendererFailed_) return renderer_.get();
    std::string error;
    renderer_ = SdlRenderer::Offscreen(width_, height_, error);
    if (!renderer_) {
        rendererFailed_ = true;
        LogError(error);
    }
    return renderer_.get();
}

}  // namespace platform
