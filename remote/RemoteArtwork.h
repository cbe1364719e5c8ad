#pragma once

// The receiver's pictures (icon 128, bitmap 130) are a Qt resource inside a static library,
// which the linker keeps only when it is asked for. Call before loading ":/remote/...".
void LoadRemoteArtwork();
