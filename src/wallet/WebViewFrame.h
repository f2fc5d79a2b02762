#pragma once

// Where the web view sits on a screen, in pixels from the top left: the full width, leaving a band of about
// a tenth of the height free above it and about a sixth below, for the screen's own header and buttons.
struct WebViewFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    static WebViewFrame ForScreen(int screenWidth, int screenHeight);
};
