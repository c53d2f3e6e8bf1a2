#pragma once

// The unit quad of full-screen passes (image filters, grab passes): corners (0,0), (1,0), (1,1), (0,1)
// at depth 0, each corner also its texture coordinate, drawn through the device's per-frame buffer with
// the current pass's channels. Callers load the full-screen orthographic matrix first.

void DrawScreenQuad();
