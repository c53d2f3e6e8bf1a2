#pragma once

// Installs the audio manager's frame and fixed-step updates, the background music's callback pump and
// the player pause into the player loop's subsystem hooks; uninstall clears them.

void InstallAudioHooks();
void UninstallAudioHooks();
