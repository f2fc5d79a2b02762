#include "wallet/WebViewFrame.h"

WebViewFrame WebViewFrame::ForScreen(int screenWidth, int screenHeight) {
    // Single precision, as the frame was always computed, so the bands land on the same pixels.
    float topBand = static_cast<float>(screenHeight) * 0.104166f;
    WebViewFrame frame;
    frame.left = 0;
    frame.top = static_cast<int>(topBand);
    frame.width = screenWidth;
    frame.height = static_cast<int>(static_cast<float>(screenHeight) - 2.5f * topBand);
    return frame;
}
